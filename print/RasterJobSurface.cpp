#include "print/RasterJobSurface.h"

#include "core/Error.h"
#include "print/EscPosCommands.h"
#include "print/PrinterFont.h"
#include "print/PrinterPort.h"
#include "print/ReceiptIncomplete.h"

#include <QCoreApplication>
#include <QPainter>

namespace {
constexpr double InchesPerMetre = 1 / 0.0254;

// A blank image at the printer's resolution: fonts given in points come out at 203 dpi on it.
QImage imageAtPrinterResolution(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.setDotsPerMeterX(qRound(RasterJobSurface::Resolution * InchesPerMetre));
    image.setDotsPerMeterY(qRound(RasterJobSurface::Resolution * InchesPerMetre));
    image.fill(Qt::white);
    return image;
}

QFont rasterFont(int points)
{
    // Unhinted, so that the glyphs and their measures are those of the font itself on every
    // display server, as in the PDF receipt. A dot is ink or paper: grey edges would only come out
    // ragged at the threshold, so the glyphs are drawn without them, at a size of whole dots.
    QFont font = printerFont(points);
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setPixelSize(std::max(1, qRound(points * RasterJobSurface::Resolution / 72.0)));
    return font;
}
} // namespace

RasterJobSurface::RasterJobSurface(std::unique_ptr<PrinterPort> port, int dots, PrinterConfig::Cut cut)
    : m_port(std::move(port))
    , m_dots(dots)
    , m_cut(cut)
    , m_measuringDevice(imageAtPrinterResolution(1, 1))
    , m_font(rasterFont(8))
    , m_metrics(m_font, &m_measuringDevice)
{}

RasterJobSurface::~RasterJobSurface() = default;

void RasterJobSurface::setFontPointSize(int points)
{
    m_font = rasterFont(points);
    m_metrics = QFontMetrics(m_font, &m_measuringDevice);
}

QSize RasterJobSurface::textExtent(const QString& text) const
{
    if (text.isEmpty()) {
        return {0, 0};
    }
    return {m_metrics.horizontalAdvance(text), m_metrics.height()};
}

int RasterJobSurface::characterHeight() const
{
    return m_metrics.height();
}

void RasterJobSurface::drawText(int x, int top, const QString& text)
{
    m_texts.append({x, top, m_font, text});
    m_tallest = std::max(m_tallest, m_metrics.height());
    m_height = std::max(m_height, top + m_metrics.height());
}

void RasterJobSurface::fillRects(const QList<QRect>& rects)
{
    for (const QRect& rect : rects) {
        m_rects.append(rect);
        m_height = std::max(m_height, rect.bottom() + 1);
    }
}

void RasterJobSurface::finishDrawing()
{
    // As long as what was drawn, not a page: no blank tail on the roll.
    m_job = EscPos::begin();
    qsizetype firstText = 0;
    qsizetype firstRect = 0;
    for (int top = 0; top < m_height; top += EscPos::MaxStripRows) {
        drawStrip(top, std::min(EscPos::MaxStripRows, m_height - top), firstText, firstRect);
    }
    EscPos::end(m_job, m_cut);
    m_texts.clear();
    m_rects.clear();
}

void RasterJobSurface::drawStrip(int top, int rows, qsizetype& firstText, qsizetype& firstRect)
{
    QImage strip = imageAtPrinterResolution(m_dots, rows);
    if (strip.isNull()) {
        throw Error(
            QCoreApplication::translate("RasterJobSurface", "The receipt could not be drawn: out of memory"));
    }
    QPainter painter(&strip);
    painter.setPen(Qt::black);
    painter.translate(0, -top);
    // Texts come down the roll in order. A glyph may reach a little beyond its line, so a text
    // is drawn on every strip it comes near, and the strip clips it.
    while (firstText < m_texts.size() && m_texts[firstText].top + 2 * m_tallest < top) {
        ++firstText;
    }
    for (qsizetype i = firstText; i < m_texts.size() && m_texts[i].top - m_tallest < top + rows; ++i) {
        const Text& text = m_texts[i];
        painter.setFont(text.font);
        painter.drawText(QPoint(text.x, text.top + painter.fontMetrics().ascent()), text.text);
    }
    while (firstRect < m_rects.size() && m_rects[firstRect].bottom() < top) {
        ++firstRect;
    }
    for (qsizetype i = firstRect; i < m_rects.size() && m_rects[i].top() < top + rows; ++i) {
        painter.fillRect(m_rects[i], Qt::black);
    }
    painter.end();
    EscPos::appendStrip(m_job, strip);
}

void RasterJobSurface::handOver()
{
    if (!m_port) {
        return;
    }
    // The hand-over may run on a thread of its own, where nothing of the application's may run.
    m_port->setWhileWaiting({});
    try {
        m_port->write(m_job);
        m_port->finish();
    } catch (const Error& error) {
        const qint64 taken = m_port->bytesTaken();
        const QString address = m_port->address();
        m_port.reset();
        // Once the printer has acknowledged a byte, part of the receipt may have been printed.
        if (taken == 0) {
            throw Error(QCoreApplication::translate("RasterJobSurface",
                                                    "The receipt printer \"%1\" did not take the receipt: %2")
                            .arg(address, error.message()));
        }
        throw ReceiptIncomplete(
            QCoreApplication::translate("RasterJobSurface",
                                        "The receipt printer \"%1\" stopped taking the receipt after at most "
                                        "%2 of %3 bytes (%4), so the receipt may be incomplete")
                .arg(address)
                .arg(taken)
                .arg(m_job.size())
                .arg(error.message()));
    }
    m_port.reset();
}

void RasterJobSurface::abort()
{
    m_port.reset();
}
