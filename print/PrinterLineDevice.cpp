#include "print/PrinterLineDevice.h"

#include "core/Error.h"
#include "print/QrMatrix.h"
#include "print/RasterJobSurface.h"

#include <QList>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace {
// The printer's refusal of the job; a refused job is discarded.
std::exception_ptr handOverRefusal(PrintSurface& surface)
{
    try {
        surface.handOver();
        return {};
    } catch (...) {
        surface.abort();
        return std::current_exception();
    }
}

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

// Where each character of the text ends; a character is a grapheme (a CJK character, an emoji,
// a letter with its combining marks).
QList<qsizetype> characterEnds(const QString& text)
{
    QList<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    for (qsizetype end = finder.toNextBoundary(); end > 0; end = finder.toNextBoundary()) {
        ends.append(end);
    }
    return ends;
}

// How many characters from ends[first] on fit into `room` pixels: the longest such run, as dropping
// the last character until the rest fits would find. Widths grow with the run, so it is found by
// doubling and halving, which keeps a long pasted text from taking minutes. At least one.
qsizetype fittingCount(const PrintSurface& surface, const QString& text, const QList<qsizetype>& ends,
                       qsizetype first, int room)
{
    const qsizetype start = first > 0 ? ends[first - 1] : 0;
    const qsizetype available = ends.size() - first;
    const auto fits = [&](qsizetype count) {
        return surface.textExtent(text.mid(start, ends[first + count - 1] - start)).width() <= room;
    };

    // Most lines fit whole and are measured once.
    constexpr qsizetype FirstProbe = 64;
    qsizetype good = 0;
    qsizetype bad = available + 1;
    for (qsizetype probe = std::min(available, FirstProbe);; probe = std::min(available, 2 * probe)) {
        if (!fits(probe)) {
            bad = probe;
            break;
        }
        good = probe;
        if (probe == available) {
            return available;
        }
    }
    while (bad - good > 1) {
        const qsizetype middle = (good + bad) / 2;
        (fits(middle) ? good : bad) = middle;
    }
    // Not one character fits the paper: it is printed cut off rather than looping for ever.
    return std::max<qsizetype>(good, 1);
}
} // namespace

PrinterLineDevice::PrinterLineDevice(std::unique_ptr<PrintTarget> target)
    : m_target(std::move(target))
{}

PrinterLineDevice::~PrinterLineDevice()
{
    abort();
    // A receipt going out is let finish: cut off, it would leave half a ticket in the printer.
    if (m_printerThread.joinable()) {
        m_printerThread.join();
    }
}

void PrinterLineDevice::setEventPump(EventPump pump)
{
    m_eventPump = std::move(pump);
    m_target->setWhileWaiting(m_eventPump);
}

void PrinterLineDevice::open()
{
    if (isBusy()) {
        throw Error(QStringLiteral("Printing in progress"));
    }
    // A printer being reached may keep the windows going meanwhile.
    m_opening = true;
    setBusy(true);
    std::unique_ptr<PrintSurface> surface;
    try {
        surface = m_target->beginJob();
    } catch (...) {
        m_opening = false;
        setBusy(false);
        throw;
    }
    m_opening = false;
    surface->setFontPointSize(m_pointSize);
    m_right = surface->printableWidth();
    m_bottom = surface->printableHeight();
    m_x = 0;
    m_y = 0;
    m_lineHeight = 0;
    m_lastPump = {};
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
    if (!m_surface || m_drawn) {
        throw Error(QStringLiteral("Printer is not currently printing"));
    }
    drawWrapped(printableText(text));
    lineBreak();
    // A line takes a fraction of a millisecond to draw; handling events after each one would cost
    // more than the drawing, and the window cannot tell the difference.
    if (std::chrono::steady_clock::now() - m_lastPump >= PumpInterval) {
        pumpEvents();
    }
}

void PrinterLineDevice::writeCode(const QString& text)
{
    if (!m_surface || m_drawn) {
        throw Error(QStringLiteral("Printer is not currently printing"));
    }
    const QrMatrix code = QrMatrix::encode(text);
    const int module =
        std::max(1, qRound(double(CodeModuleDots) * m_surface->resolution() / RasterJobSurface::Resolution));
    const int side = (code.size() + 2 * CodeQuietModules) * module;
    // A code cut by a page end would scan on neither page.
    if (m_y > 0 && m_y + side > m_bottom) {
        m_surface->newPage();
        m_y = 0;
    }
    const int left = std::max(0, (m_right - side) / 2) + CodeQuietModules * module;
    const int top = m_y + CodeQuietModules * module;
    // Each row's runs of dark modules as one rectangle, in order down the paper.
    QList<QRect> runs;
    for (int y = 0; y < code.size(); ++y) {
        for (int x = 0; x < code.size();) {
            if (!code.isDark(x, y)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < code.size() && code.isDark(x, y)) {
                ++x;
            }
            runs.append(QRect(left + start * module, top + y * module, (x - start) * module, module));
        }
    }
    m_surface->fillRects(runs);
    m_x = 0;
    m_lineHeight = 0;
    m_y += side;
    if (m_y > m_bottom - 2 * m_surface->characterHeight()) {
        m_surface->newPage();
        m_y = 0;
    }
}

void PrinterLineDevice::finishDrawing()
{
    if (!m_surface || m_drawn) {
        return;
    }
    pumpEvents();
    try {
        m_surface->finishDrawing();
    } catch (...) {
        abort();
        throw;
    }
    m_drawn = true;
}

void PrinterLineDevice::handOver(QObject* context, HandOverDone done)
{
    auto surface = takeFinishedJob();
    if (!surface) {
        return;
    }
    if (m_onPrinterThread) {
        handOverOnThread(std::move(surface), context, std::move(done));
    } else {
        handOverHere(std::move(surface), done);
    }
}

void PrinterLineDevice::handOver()
{
    auto surface = takeFinishedJob();
    if (!surface) {
        return;
    }
    std::exception_ptr refusal;
    handOverHere(std::move(surface),
                 [&refusal](std::exception_ptr outcome) { refusal = std::move(outcome); });
    if (refusal) {
        std::rethrow_exception(refusal);
    }
}

std::unique_ptr<PrintSurface> PrinterLineDevice::takeFinishedJob()
{
    if (!m_surface) {
        return {};
    }
    finishDrawing();
    m_drawn = false;
    m_handingOver = true;
    return std::move(m_surface);
}

void PrinterLineDevice::abort()
{
    m_drawn = false;
    if (auto surface = std::move(m_surface)) {
        surface->abort();
    }
    if (!m_handingOver) {
        setBusy(false);
    }
}

void PrinterLineDevice::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged(busy);
    }
}

void PrinterLineDevice::handOverHere(std::unique_ptr<PrintSurface> surface, const HandOverDone& done)
{
    const std::exception_ptr refusal = handOverRefusal(*surface);
    surface.reset();
    m_handingOver = false;
    setBusy(false);
    done(refusal);
}

void PrinterLineDevice::handOverOnThread(std::unique_ptr<PrintSurface> surface, QObject* context,
                                         HandOverDone done)
{
    // The previous job's thread has reported already; only its end is left to wait for.
    if (m_printerThread.joinable()) {
        m_printerThread.join();
    }
    std::shared_ptr<PrintSurface> job(std::move(surface));
    const bool hasContext = context != nullptr;
    m_printerThread =
        std::thread([this, job, hasContext, receiver = QPointer<QObject>(context), done = std::move(done)] {
            const std::exception_ptr refusal = handOverRefusal(*job);
            QMetaObject::invokeMethod(
                this,
                [this, job, hasContext, receiver, done, refusal]() mutable {
                    // The thread has nothing left to do but end; the job is let go here, where it was made.
                    m_printerThread.join();
                    job.reset();
                    m_handingOver = false;
                    setBusy(false);
                    if (!hasContext || receiver) {
                        done(refusal);
                    }
                },
                Qt::QueuedConnection);
        });
}

void PrinterLineDevice::drawWrapped(const QString& text)
{
    const QList<qsizetype> ends = characterEnds(text);
    qsizetype first = 0;
    while (first < ends.size()) {
        const qsizetype start = first > 0 ? ends[first - 1] : 0;
        first += fittingCount(*m_surface, text, ends, first, m_right - m_x);
        const QString piece = text.mid(start, ends[first - 1] - start);
        const QSize extent = m_surface->textExtent(piece);
        if (extent.height() > m_lineHeight) {
            m_lineHeight = extent.height() + 2;
        }
        m_surface->drawText(m_x, m_y, piece);
        if (first == ends.size()) {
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

void PrinterLineDevice::pumpEvents()
{
    if (m_eventPump) {
        m_eventPump();
    }
    m_lastPump = std::chrono::steady_clock::now();
}

PrintJob::PrintJob(PrinterLineDevice& device)
    : m_device(device)
{
    m_device.open();
}

PrintJob::~PrintJob()
{
    if (!m_handedOver) {
        m_device.abort();
    }
}

void PrintJob::handOver(QObject* context, PrinterLineDevice::HandOverDone done)
{
    m_handedOver = true;
    m_device.handOver(context, std::move(done));
}

void PrintJob::handOver()
{
    m_handedOver = true;
    m_device.handOver();
}
