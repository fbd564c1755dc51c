#pragma once

#include "core/EventPump.h"
#include "print/PrintTarget.h"

#include <QObject>
#include <QPointer>

#include <chrono>
#include <exception>
#include <functional>
#include <memory>
#include <thread>

// Line-oriented text output to the receipt printer. The font size it was last given carries over
// from one job to the next; before any size was ever set it is 8 points.
//
// A job is opened, drawn and finished on the thread that owns the device. Its hand-over either
// runs there too, or, once handOverOnPrinterThread() is set, on a thread of the printer's own, so
// that the windows stay responsive while a long receipt goes out; one job is out at a time.
class CTPRINT_DESK_API PrinterLineDevice : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(PrinterLineDevice)

public:
    static constexpr int InitialPointSize = 8;
    // A QR code's module is this many dots of the receipt printer (about 0.375 mm), as large on
    // every target's paper; the code keeps this many modules of blank paper around it.
    static constexpr int CodeModuleDots = 3;
    static constexpr int CodeQuietModules = 4;

    // How a hand-over ended: empty when the printer took the job, else the printer's refusal.
    using HandOverDone = std::function<void(std::exception_ptr refusal)>;

    explicit PrinterLineDevice(std::unique_ptr<PrintTarget> target);
    ~PrinterLineDevice() override;

    // Throws "Printing in progress" while a job is open or still going out, or the target's open
    // failure.
    void open();
    void setSize(int points);
    void writeLine(const QString& text);
    // The QR code of the text below the last line, centred, with its blank margin; the next line
    // comes below it. Throws Error when the text cannot be encoded.
    void writeCode(const QString& text);
    // Finishes the job's drawing: complete, and nothing of it at the printer yet. The job stays
    // open until it is handed over or aborted.
    void finishDrawing();
    // Hands the job to the printer, finishing its drawing first where that is not done, and
    // calls `done` with the outcome: before returning, or later on this thread when the printer
    // thread is used, and then only while `context` (when given) still exists. The job is
    // discarded when the printer refuses it. The device is busy until `done` was called.
    void handOver(QObject* context, HandOverDone done);
    // The same, here and now whatever the thread setting (a program without windows to keep
    // going): throws the printer's refusal.
    void handOver();
    // Discards an open job, so that the next one can start.
    void abort();

    // Hand-overs from now on run on the printer's own thread.
    void handOverOnPrinterThread() { m_onPrinterThread = true; }

    bool isOpen() const { return bool(m_surface); }
    // A job is open or going out.
    bool isBusy() const { return m_surface || m_opening || m_handingOver; }
    int pointSize() const { return m_pointSize; }
    const PrintTarget& target() const { return *m_target; }
    // The open job's width in its device pixels, and a text's extent in its current font.
    int printableWidth() const { return m_right; }
    QSize textExtent(const QString& text) const { return m_surface->textExtent(text); }

    // Called while the printer is being reached, after a job's first line, then after a line at
    // most every PumpInterval, and before the job is finished, so that the application can handle
    // pending events meanwhile, as a printer driver's abort callback lets it. Never called on the
    // printer's thread.
    void setEventPump(EventPump pump);

signals:
    // A job was opened, or the last one has gone out (or was discarded).
    void busyChanged(bool busy);

private:
    void lineBreak();
    void drawWrapped(const QString& text);
    void pumpEvents();
    void setBusy(bool busy);
    // The open job with its drawing finished, now going out; none when no job is open.
    std::unique_ptr<PrintSurface> takeFinishedJob();
    void handOverHere(std::unique_ptr<PrintSurface> surface, const HandOverDone& done);
    void handOverOnThread(std::unique_ptr<PrintSurface> surface, QObject* context, HandOverDone done);

    std::unique_ptr<PrintTarget> m_target;
    std::unique_ptr<PrintSurface> m_surface;
    EventPump m_eventPump;
    std::thread m_printerThread;
    bool m_onPrinterThread = false;
    bool m_handingOver = false;
    bool m_busy = false;
    static constexpr std::chrono::milliseconds PumpInterval{4};
    std::chrono::steady_clock::time_point m_lastPump;
    int m_pointSize = InitialPointSize;
    int m_x = 0;
    int m_y = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_lineHeight = 0;
    bool m_drawn = false;
    bool m_opening = false;
};

// One receipt's job: opened on construction, discarded on destruction unless handed over.
class PrintJob
{
    Q_DISABLE_COPY(PrintJob)

public:
    explicit PrintJob(PrinterLineDevice& device);
    ~PrintJob();

    void finishDrawing() { m_device.finishDrawing(); }
    void handOver(QObject* context, PrinterLineDevice::HandOverDone done);
    void handOver();

private:
    PrinterLineDevice& m_device;
    bool m_handedOver = false;
};
