#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// The connection to a receipt printer spoken to without a driver: a device file (the USB printer
// class's /dev/usb/lpN, or any file or FIFO) or a TCP connection to a network printer
// (socket://HOST[:PORT], port 9100 unless given). Every wait is bounded, so a dead printer costs
// the desk a few seconds at most; while it waits the windows repaint, but no user input is
// handled. The only system calls of the receipt printer's path.
class PrinterPort
{
    Q_DISABLE_COPY(PrinterPort)

public:
    static constexpr int DefaultTcpPort = 9100;
    static constexpr int ConnectMilliseconds = 3000;
    static constexpr int StatusMilliseconds = 500;
    static constexpr int StallMilliseconds = 3000;
    static constexpr int CloseMilliseconds = 2000;

    // Throws Error saying why the printer cannot be reached: no such device, no permission (with
    // the advice to join the lp group), refused, unreachable, no answer in time.
    static std::unique_ptr<PrinterPort> open(const QString& address);
    ~PrinterPort();

    // Sends a real-time status request and returns the last byte the printer answers within a
    // short wait; none when it does not answer or cannot (a plain file, a FIFO, a one-way port).
    std::optional<quint8> askStatus(const QByteArray& request);

    // Writes all of it; throws Error with the system's reason when the printer stops taking it.
    // bytesWritten() then tells how much had gone.
    void write(const QByteArray& data);
    // Ends the job: a network printer has taken every byte (or has closed the connection after
    // reading them all). Throws Error when it did not.
    void finish();

    // What left the desk, and of that what the printer confirmed.
    qint64 bytesWritten() const { return m_written; }
    qint64 bytesTaken() const;
    const QString& address() const { return m_address; }

private:
    PrinterPort(int descriptor, bool isSocket, bool canRead, QString address);
    qint64 unacknowledgedBytes() const;

    QString m_address;
    int m_descriptor;
    bool m_isSocket;
    bool m_canRead;
    qint64 m_written = 0;
};
