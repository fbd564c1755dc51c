#pragma once

#include "platform/BoundedWait.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFlags>
#include <QString>
#include <QtGlobal>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

// A channel of bytes that never blocks: a device file, a FIFO or a plain file opened for writing,
// a TCP connection, or a print job of a printer installed in Windows. Every wait is bounded; in each slice of
// one the channel calls the hook given, which may be empty.
class ByteChannel
{
    Q_DISABLE_COPY(ByteChannel)

public:
    enum class Kind
    {
        Socket,
        Fifo,
        Other, // a device or a plain file
    };

    // What a wait found the channel ready for; nothing when the time was up.
    enum class Ready
    {
        Readable = 0x1,
        Writable = 0x2,
        HungUp = 0x4,
        Failed = 0x8,
    };
    Q_DECLARE_FLAGS(Readiness, Ready)

    // How often a wait calls its hook.
    static constexpr int WaitSliceMilliseconds = BoundedWait::SliceMilliseconds;

    // Why a channel cannot be opened, in the cases the callers tell apart, with the system's words.
    class Failure : public std::exception
    {
    public:
        enum class Cause
        {
            Missing,       // no such file
            NoPermission,  // the user may not open it
            NotConnected,  // a device with nothing behind it
            Folder,        // a folder, not a file
            UnknownHost,   // the host's name cannot be looked up
            LookupTooSlow, // the lookup did not end in time
            Refused,       // the host refused the connection
            NoAnswer,      // the host did not answer in time
            Other,
        };

        Failure(Cause cause, QString reason);
        Cause cause() const { return m_cause; }
        // The system's words; empty where the cause says it all.
        const QString& reason() const { return m_reason; }
        const char* what() const noexcept override { return m_what.constData(); }

    private:
        Cause m_cause;
        QString m_reason;
        QByteArray m_what;
    };

    // What a read or a write did: bytes moved; or none, as the channel has none or no room for now
    // (waits()), as a read met the peer's end (ended), or as it failed (failure, the system's words).
    struct Transfer
    {
        qint64 bytes = 0;
        bool ended = false;
        QString failure;

        bool waits() const { return bytes == 0 && !ended && failure.isEmpty(); }
    };

    // A device `printer:NAME` is a printer installed in Windows, spoken to through its spooler (on
    // Windows only); it is one-way.
    static constexpr char SpoolerPrinterPrefix[] = "printer:";

    // A device is opened for reading too when it lets the user; a file or FIFO for writing at its
    // end. Throws Failure: Missing, NoPermission, NotConnected, Folder or Other.
    static std::unique_ptr<ByteChannel> openFile(const QString& path);
    // Looks the host up and connects to the first of its addresses that answers, all before the
    // deadline. Throws Failure: UnknownHost, LookupTooSlow, Refused, NoAnswer or Other.
    static std::unique_ptr<ByteChannel> connectTcp(const QString& host, int port,
                                                   const QDeadlineTimer& deadline,
                                                   const std::function<void()>& whileWaiting);
    ~ByteChannel();

    Kind kind() const { return m_kind; }
    bool canRead() const { return m_canRead; }

    // Waits until the channel is ready for what is wanted, or something happened to it, or the
    // deadline passed.
    Readiness wait(Ready wanted, const QDeadlineTimer& deadline, const std::function<void()>& hook) const;
    Transfer read(char* data, qint64 size);
    // A reader that went away fails the write; it never ends the program.
    Transfer write(const char* data, qint64 size);

    // A connection's: ends what this side sends, while it goes on receiving. A print job's: ends its
    // document, which the spooler then prints.
    void closeWriting();
    // A connection's error, such as a reset, once the peer's end is closed, or a print job's that the
    // spooler did not take; empty when there is none.
    QString connectionError() const;
    // A connection's bytes that the peer acknowledged, counted from the connection's start (its SYN
    // may be among them); it stays after a reset. 0 for a file; none for a connection of a system
    // that does not count them.
    std::optional<qint64> acknowledgedBytes() const;
    // A FIFO's bytes written to it that its reader has not read.
    qint64 unreadBytes() const;

private:
    ByteChannel(qintptr handle, Kind kind, bool canRead);

    // The system's descriptor, or what the implementation keeps of the channel.
    qintptr m_handle;
    Kind m_kind;
    bool m_canRead;
};

Q_DECLARE_OPERATORS_FOR_FLAGS(ByteChannel::Readiness)
