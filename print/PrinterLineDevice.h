#pragma once

#include "print/PrintTarget.h"

#include <QtGlobal>

#include <chrono>
#include <functional>
#include <memory>

// Line-oriented text output to the receipt printer. The font size it was last given carries over
// from one job to the next; before any size was ever set it is 8 points.
class PrinterLineDevice
{
    Q_DISABLE_COPY(PrinterLineDevice)

public:
    static constexpr int InitialPointSize = 8;

    explicit PrinterLineDevice(std::unique_ptr<PrintTarget> target);
    ~PrinterLineDevice();

    // Throws "Printing in progress" while a job is open, or the target's open failure.
    void open();
    void setSize(int points);
    void writeLine(const QString& text);
    // Finishes the job's drawing: complete, and nothing of it at the printer yet. The job stays
    // open until it is handed over or aborted.
    void finishDrawing();
    // Hands the job to the printer, finishing its drawing first where that is not done; throws
    // when the printer refuses it (the job is then discarded).
    void handOver();
    // Discards an open job, so that the next one can start.
    void abort();

    bool isOpen() const { return bool(m_surface); }
    int pointSize() const { return m_pointSize; }
    const PrintTarget& target() const { return *m_target; }
    // The open job's width in its device pixels, and a text's extent in its current font.
    int printableWidth() const { return m_right; }
    QSize textExtent(const QString& text) const { return m_surface->textExtent(text); }

    // Called after a job's first line, then after a line at most every PumpInterval, and before
    // the job is finished, so that the application can handle pending events while a receipt
    // spools, as a printer driver's abort callback lets it.
    void setEventPump(std::function<void()> pump) { m_eventPump = std::move(pump); }

private:
    void lineBreak();
    void drawWrapped(const QString& text);
    void pumpEvents();

    std::unique_ptr<PrintTarget> m_target;
    std::unique_ptr<PrintSurface> m_surface;
    std::function<void()> m_eventPump;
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
    void handOver();

private:
    PrinterLineDevice& m_device;
    bool m_handedOver = false;
};
