#pragma once

#include "print/PrintSurface.h"

#include <QtGlobal>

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
    // Finishes the job; throws when the printer refuses it (the job is then discarded).
    void close();
    // Discards an open job, so that the next one can start.
    void abort();

    bool isOpen() const { return bool(m_surface); }
    int pointSize() const { return m_pointSize; }

    // Called while a job is being written, so that the application can handle pending events.
    void setAbortCallback(std::function<void()> callback) { m_abortCallback = std::move(callback); }

private:
    void lineBreak();
    void drawWrapped(const QString& text);
    void spool();

    std::unique_ptr<PrintTarget> m_target;
    std::unique_ptr<PrintSurface> m_surface;
    std::function<void()> m_abortCallback;
    int m_pointSize = InitialPointSize;
    int m_x = 0;
    int m_y = 0;
    int m_right = 0;
    int m_bottom = 0;
    int m_lineHeight = 0;
};

// One receipt's job: opened on construction, discarded on destruction unless closed.
class PrintJob
{
    Q_DISABLE_COPY(PrintJob)

public:
    explicit PrintJob(PrinterLineDevice& device);
    ~PrintJob();

    PrinterLineDevice& device() { return m_device; }
    void close();

private:
    PrinterLineDevice& m_device;
    bool m_closed = false;
};
