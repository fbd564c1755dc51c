#include "print/spooler/SpoolerJobSurface.h"

#include "core/Error.h"
#include "print/PrinterFont.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>
#include <QPrinter>
#include <QtPrintSupport/private/qpaintengine_alpha_p.h>
#include <QtPrintSupport/private/qprintengine_win_p.h>

#include <windows.h>

namespace {
// Why the spooler did not take the job, in the system's words where it gives them.
QString spoolerReason()
{
    const DWORD error = GetLastError();
    if (error == ERROR_SUCCESS) {
        return QCoreApplication::translate("SpoolerJobSurface", "the spooler refused the job");
    }
    // Without the full stop, as the message quoting it closes itself.
    QString reason = qt_error_string(int(error));
    if (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return reason;
}

// Qt's Windows print engine draws each page only as it ends it, and ends the document without
// looking at what EndPage and EndDoc answer. So the last page is drawn and the document ended here,
// on the engine's own device context, so that a job the spooler refuses is not taken for printed;
// the engine is then told the document was given up, which it leaves as it is.
struct EngineAccess : QAlphaPaintEngine
{
    static void drawLastPage(QWin32PrintEngine& engine) { (engine.*&EngineAccess::flushAndInit)(false); }
    static QWin32PrintEnginePrivate& privateOf(QWin32PrintEngine& engine)
    {
        return static_cast<QWin32PrintEnginePrivate&>(*(engine.*&EngineAccess::d_ptr));
    }
};

// The spooler's answer at the end of the document: empty when it took the job.
QString endDocument(QWin32PrintEngine& engine)
{
    EngineAccess::drawLastPage(engine);
    QWin32PrintEnginePrivate& state = EngineAccess::privateOf(engine);
    QString failure;
    if (EndPage(state.hdc) <= 0 || EndDoc(state.hdc) <= 0) {
        failure = spoolerReason();
        AbortDoc(state.hdc);
    }
    state.state = QPrinter::Aborted;
    return failure;
}

Error notTaken(const QPrinter& printer, const QString& reason)
{
    return Error(
        QCoreApplication::translate("SpoolerJobSurface", "The printer %1 did not take the receipt: %2")
            .arg(printer.printerName(), reason));
}
} // namespace

SpoolerJobSurface::SpoolerJobSurface(std::unique_ptr<QPrinter> printer)
    : m_printer(std::move(printer))
{}

SpoolerJobSurface::~SpoolerJobSurface() = default;

int SpoolerJobSurface::printableWidth() const
{
    return m_printer->width();
}

int SpoolerJobSurface::printableHeight() const
{
    return m_printer->height();
}

int SpoolerJobSurface::resolution() const
{
    return m_printer->resolution();
}

void SpoolerJobSurface::setFontPointSize(int points)
{
    m_points = points;
}

QSize SpoolerJobSurface::textExtent(const QString& text) const
{
    if (text.isEmpty()) {
        return {0, 0};
    }
    // Measured on the printer, at its resolution, as the hand-over draws it.
    const QFontMetrics metrics(printerFont(m_points), m_printer.get());
    return {metrics.horizontalAdvance(text), metrics.height()};
}

int SpoolerJobSurface::characterHeight() const
{
    return QFontMetrics(printerFont(m_points), m_printer.get()).height();
}

void SpoolerJobSurface::drawText(int x, int top, const QString& text)
{
    const QFontMetrics metrics(printerFont(m_points), m_printer.get());
    m_texts.append({m_page, m_points, QPoint(x, top + metrics.ascent()), text});
}

void SpoolerJobSurface::fillRects(const QList<QRect>& rects)
{
    m_shapes.append({m_page, rects});
}

void SpoolerJobSurface::newPage()
{
    ++m_page;
}

void SpoolerJobSurface::finishDrawing()
{
    // The drawing is kept whole until the hand-over.
}

void SpoolerJobSurface::handOver()
{
    auto& engine = dynamic_cast<QWin32PrintEngine&>(*m_printer->printEngine());
    QPainter painter;
    if (!painter.begin(m_printer.get())) {
        throw notTaken(*m_printer, spoolerReason());
    }
    int page = 0;
    // Starts the pages up to the given one; a page the spooler refuses ends the job with nothing of
    // it printed.
    const auto turnTo = [&](int next) {
        for (; page < next; ++page) {
            if (!m_printer->newPage()) {
                const QString reason = spoolerReason();
                m_printer->abort();
                painter.end();
                throw notTaken(*m_printer, reason);
            }
        }
    };
    // Pages come in order: each page's texts, then its shapes.
    qsizetype nextShape = 0;
    const auto fillShapesUpTo = [&](int lastPage) {
        for (; nextShape < m_shapes.size() && m_shapes[nextShape].page <= lastPage; ++nextShape) {
            const Shape& shape = m_shapes[nextShape];
            turnTo(shape.page);
            QPainterPath path;
            path.setFillRule(Qt::WindingFill);
            for (const QRect& rect : shape.rects) {
                path.addRect(rect);
            }
            painter.fillPath(path, Qt::black);
        }
    };
    for (const Text& text : std::as_const(m_texts)) {
        fillShapesUpTo(text.page - 1);
        turnTo(text.page);
        painter.setFont(printerFont(text.points));
        painter.drawText(text.baseline, text.text);
    }
    fillShapesUpTo(m_page);
    turnTo(m_page);
    const QString failure = endDocument(engine);
    painter.end();
    if (!failure.isEmpty()) {
        throw notTaken(*m_printer, failure);
    }
}

void SpoolerJobSurface::abort()
{
    m_texts.clear();
    m_shapes.clear();
}
