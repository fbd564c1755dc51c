#include "print/PrinterLineDevice.h"

#include "app/Error.h"

#include <QTextBoundaryFinder>

namespace {
// Pasted text can carry control characters that would draw as boxes; each becomes one space.
QString printableText(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (QChar& c : text) {
        if (c == u'\t' || c == u'\f' || c == u'\r' || c == u'\n') {
            c = u' ';
        }
    }
    return text;
}

qsizetype previousGraphemeBoundary(const QString& text, qsizetype position)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    finder.setPosition(position);
    return std::max<qsizetype>(finder.toPreviousBoundary(), 0);
}

qsizetype nextGraphemeBoundary(const QString& text)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    const qsizetype next = finder.toNextBoundary();
    return next > 0 ? next : text.size();
}
} // namespace

PrinterLineDevice::PrinterLineDevice(std::unique_ptr<PrintTarget> target)
    : m_target(std::move(target))
{}

PrinterLineDevice::~PrinterLineDevice()
{
    abort();
}

void PrinterLineDevice::open()
{
    if (m_surface) {
        throw Error(QStringLiteral("Printing in progress"));
    }
    auto surface = m_target->beginJob();
    surface->setFontPointSize(m_pointSize);
    m_right = surface->printableWidth();
    m_bottom = surface->printableHeight();
    m_x = 0;
    m_y = 0;
    m_lineHeight = 0;
    m_surface = std::move(surface);
}

void PrinterLineDevice::setSize(int points)
{
    m_pointSize = points;
    if (m_surface) {
        m_surface->setFontPointSize(points);
    }
}

void PrinterLineDevice::writeLine(const QString& text)
{
    if (!m_surface) {
        throw Error(QStringLiteral("Printer is not currently printing"));
    }
    drawWrapped(printableText(text));
    lineBreak();
    spool();
}

void PrinterLineDevice::close()
{
    if (!m_surface) {
        return;
    }
    spool();
    auto surface = std::move(m_surface);
    try {
        surface->finish();
    } catch (...) {
        surface->abort();
        throw;
    }
}

void PrinterLineDevice::abort()
{
    if (auto surface = std::move(m_surface)) {
        surface->abort();
    }
}

void PrinterLineDevice::drawWrapped(const QString& text)
{
    QString rest = text;
    while (!rest.isEmpty()) {
        QString piece = rest;
        QSize extent = m_surface->textExtent(piece);
        while (!piece.isEmpty() && m_x + extent.width() > m_right) {
            piece.truncate(previousGraphemeBoundary(piece, piece.size()));
            extent = m_surface->textExtent(piece);
        }
        if (piece.isEmpty()) {
            // Not one character fits the paper: print it cut off rather than loop for ever.
            piece = rest.left(nextGraphemeBoundary(rest));
            extent = m_surface->textExtent(piece);
        }
        if (extent.height() > m_lineHeight) {
            m_lineHeight = extent.height() + 2;
        }
        m_surface->drawText(m_x, m_y, piece);
        rest.remove(0, piece.size());
        if (rest.isEmpty()) {
            m_x += extent.width();
        } else {
            lineBreak();
        }
    }
}

void PrinterLineDevice::lineBreak()
{
    m_x = 0;
    m_y += m_lineHeight > 0 ? m_lineHeight : m_surface->characterHeight();
    if (m_y > m_bottom - 2 * m_lineHeight) {
        m_surface->newPage();
        m_y = 0;
    }
    m_lineHeight = 0;
}

void PrinterLineDevice::spool()
{
    if (m_abortCallback) {
        m_abortCallback();
    }
}

PrintJob::PrintJob(PrinterLineDevice& device)
    : m_device(device)
{
    m_device.open();
}

PrintJob::~PrintJob()
{
    if (!m_closed) {
        m_device.abort();
    }
}

void PrintJob::close()
{
    m_closed = true;
    m_device.close();
}
