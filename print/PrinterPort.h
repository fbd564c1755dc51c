#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <optional>

class ByteChannel;

// The connection to a receipt printer spoken to without a driver: a device file (the USB printer
// class's /dev/usb/lpN, or any file or FIFO), a TCP connection to a network printer
// (socket://HOST[:PORT], port 9100 unless given), or on Windows a printer installed there
// (printer:NAME), its bytes passed through the spooler untouched. Every wait is bounded, so a dead printer
// costs a few seconds at most; in each slice of a wait the port calls its while-waiting hook (the desk
// repaints its windows there).
class PrinterPort
{
    Q_DISABLE_COPY(PrinterPort)
    // Messages only, which are translated on any thread: the port never runs an event loop, as it
    // may wait on any thread.
    Q_DECLARE_TR_FUNCTIONS(PrinterPort)

public:
    static constexpr int DefaultTcpPort = 9100;
    static constexpr int ConnectMilliseconds = 3000;
    static constexpr int StatusMilliseconds = 500;
    // How long a printer may take nothing of a receipt before it counts as stopped. Printing at
    // 75 mm/s and 203 dpi, a 58 mm printer takes about 29 KB a second (43 KB at 80 mm); its
    // network stack takes bytes in steps of a buffer or window, up to 64 KB or so, that is two
    // seconds of paper, and a long dark receipt makes the head pause to cool for a few more.
    static constexpr int StallMilliseconds = 10000;
    static constexpr int CloseMilliseconds = 2000;

    // Throws Error saying why the printer cannot be reached: no such device, no permission (with
    // the advice to join the lp group), refused, unreachable, no answer in time. `whileWaiting`
    // is called in each slice of the waits for the lookup and the connection, and kept for the
    // port's later waits.
    static std::unique_ptr<PrinterPort> open(const QString& address,
                                             const std::function<void()>& whileWaiting = {});
    ~PrinterPort();

    // Called in each slice of every wait; empty: nothing is called.
    void setWhileWaiting(std::function<void()> hook) { m_whileWaiting = std::move(hook); }

    // Sends a real-time status request, before any write, and returns the printer's answer: one
    // status byte. None when it does not answer within a short wait or cannot (a plain file, a
    // FIFO, a one-way port), or answers one byte of another form. Throws Error when what answers
    // is no receipt printer: an endless stream of bytes, text such as an HTTP page, or a network
    // peer that closes the connection on being asked.
    std::optional<quint8> askStatus(const QByteArray& request);

    // Writes all of it; throws Error with the system's reason when the printer stops taking it.
    void write(const QByteArray& data);
    // Ends the job: a network printer has acknowledged every byte (and closed the connection or
    // kept it open without resetting it), the spooler took the document. Throws Error when not.
    void finish();

    // What of the written bytes left the desk, and of that what the printer acknowledged: for a
    // network printer what its TCP stack acknowledged (where the system counts it; else what the
    // desk's stack took), for a FIFO what its reader read, for a device what its driver took.
    qint64 bytesWritten() const { return m_written; }
    qint64 bytesTaken() const;
    const QString& address() const { return m_address; }
    // Whether the printer can answer at all: a one-way port, a file or a FIFO cannot.
    bool isTwoWay() const;

private:
    // Whether the printer keeps taking bytes: throws once the mark, a count of what it took, has
    // not grown for the given time.
    class Progress
    {
    public:
        Progress(int milliseconds, qint64 mark);
        void check(qint64 mark);

    private:
        int m_milliseconds;
        qint64 m_mark;
        QDeadlineTimer m_deadline;
    };

    PrinterPort(std::unique_ptr<ByteChannel> channel, QString address, std::function<void()> whileWaiting);
    void send(const QByteArray& data, qint64& counter, Progress& progress);
    void discardStaleInput();
    QByteArray readAnswer();
    // For a network printer what its TCP stack acknowledged, for a device what it took.
    qint64 progressMark() const;
    bool isSocket() const;

    QString m_address;
    std::unique_ptr<ByteChannel> m_channel;
    std::function<void()> m_whileWaiting;
    qint64 m_written = 0;
    qint64 m_requested = 0;
    // The connection's own acknowledged SYN, counted by the kernel with the data.
    qint64 m_acknowledgedAtConnect = 0;
    // The receipt's, from the start of its write to the end of finish().
    std::optional<Progress> m_progress;
};
