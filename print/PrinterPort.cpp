#include "print/PrinterPort.h"

#include "core/Error.h"
#include "platform/ByteChannel.h"
#include "print/EscPosCommands.h"

#include <QDeadlineTimer>
#include <QUrl>

#include <algorithm>
#include <chrono>
#include <thread>

namespace {
using Ready = ByteChannel::Ready;
constexpr int WaitSliceMilliseconds = ByteChannel::WaitSliceMilliseconds;
// More than any printer answers to a status request: what sends more sends without end.
constexpr qsizetype MostAnswerBytes = 4096;
// What of a wrong answer the error box shows.
constexpr qsizetype ShownAnswerCharacters = 60;

void callHook(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// One slice of a wait on nothing in particular.
void rest(const std::function<void()>& hook)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(WaitSliceMilliseconds));
    callHook(hook);
}

// Text, as a server of another kind sends it (an HTTP page, a greeting); never a status byte.
bool isText(const QByteArray& bytes)
{
    if (bytes.size() < 2) {
        return false;
    }
    return std::all_of(bytes.begin(), bytes.end(), [](char byte) {
        const auto code = quint8(byte);
        return code >= 0x20 ? code != 0x7f : (byte == '\t' || byte == '\r' || byte == '\n');
    });
}

QString firstLine(const QByteArray& text)
{
    const QString line = QString::fromUtf8(text).section(u'\n', 0, 0).trimmed();
    return line.size() > ShownAnswerCharacters ? line.left(ShownAnswerCharacters) + QChar(0x2026) : line;
}

[[noreturn]] void throwEndlessAnswer(const QString& address)
{
    throw Error(PrinterPort::tr("The receipt printer \"%1\" sends bytes without end when asked for its paper "
                                "status: check that Printer/Device names the receipt printer")
                    .arg(address));
}

QUrl networkAddress(const QString& address)
{
    QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || !(url.path().isEmpty() || url.path() == u"/") ||
        url.hasQuery() || url.hasFragment() || !url.userInfo().isEmpty() || url.port() == 0) {
        throw Error(PrinterPort::tr("Printer/Device \"%1\" is no network printer's address (socket://HOST or "
                                    "socket://HOST:PORT)")
                        .arg(address));
    }
    return url;
}

// A connected TCP channel; throws when no address takes the connection in time.
std::unique_ptr<ByteChannel> connectTcp(const QString& address, const std::function<void()>& whileWaiting)
{
    const QUrl url = networkAddress(address);
    try {
        return ByteChannel::connectTcp(url.host(), url.port(PrinterPort::DefaultTcpPort),
                                       QDeadlineTimer(PrinterPort::ConnectMilliseconds), whileWaiting);
    } catch (const ByteChannel::Failure& failure) {
        switch (failure.cause()) {
        case ByteChannel::Failure::Cause::LookupTooSlow:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be found: looking "
                                        "up \"%2\" took longer than %3 seconds")
                            .arg(address, url.host())
                            .arg(PrinterPort::ConnectMilliseconds / 1000));
        case ByteChannel::Failure::Cause::UnknownHost:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be found: %2")
                            .arg(address, failure.reason()));
        case ByteChannel::Failure::Cause::Refused:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" refused the connection: "
                                        "check that it is switched on and that the address "
                                        "and port are right")
                            .arg(address));
        case ByteChannel::Failure::Cause::NoAnswer:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" did not answer within %2 "
                                        "seconds: check that it is switched on and connected "
                                        "to the network")
                            .arg(address)
                            .arg(PrinterPort::ConnectMilliseconds / 1000));
        default:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be reached: %2")
                            .arg(address, failure.reason()));
        }
    }
}

// The device file, FIFO or plain file, or the printer installed in Windows; throws saying why it
// cannot be opened.
std::unique_ptr<ByteChannel> openFile(const QString& address)
{
#ifndef Q_OS_WIN
    if (address.startsWith(QLatin1String(ByteChannel::SpoolerPrinterPrefix), Qt::CaseInsensitive)) {
        throw Error(PrinterPort::tr("Printer/Device \"%1\" names a printer installed in Windows, which only "
                                    "the desk on Windows can print on: here name the receipt printer's "
                                    "device (/dev/usb/lp0) or its network address (socket://HOST)")
                        .arg(address));
    }
#endif
    try {
        return ByteChannel::openFile(address);
    } catch (const ByteChannel::Failure& failure) {
        switch (failure.cause()) {
        case ByteChannel::Failure::Cause::Missing:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" is not there: check that "
                                        "it is plugged in and switched on, and the "
                                        "Printer/Device setting")
                            .arg(address));
        case ByteChannel::Failure::Cause::NoPermission:
            throw Error(PrinterPort::tr("No permission to write to the receipt printer \"%1\": the "
                                        "user who runs ctprint must be in the lp group (sudo "
                                        "usermod -aG lp USER, then log in again)")
                            .arg(address));
        case ByteChannel::Failure::Cause::NotConnected:
            throw Error(PrinterPort::tr("The receipt printer \"%1\" is not connected: %2")
                            .arg(address, failure.reason()));
        case ByteChannel::Failure::Cause::Folder:
            throw Error(
                PrinterPort::tr("The receipt printer \"%1\" is a folder, not a printer").arg(address));
        default:
            throw Error(
                PrinterPort::tr("Cannot open the receipt printer \"%1\": %2").arg(address, failure.reason()));
        }
    }
}
} // namespace

PrinterPort::Progress::Progress(int milliseconds, qint64 mark)
    : m_milliseconds(milliseconds)
    , m_mark(mark)
    , m_deadline(milliseconds)
{}

void PrinterPort::Progress::check(qint64 mark)
{
    if (mark > m_mark) {
        m_mark = mark;
        m_deadline.setRemainingTime(m_milliseconds);
    } else if (m_deadline.hasExpired()) {
        throw Error(PrinterPort::tr("it took nothing for %1 seconds").arg(m_milliseconds / 1000));
    }
}

PrinterPort::PrinterPort(std::unique_ptr<ByteChannel> channel, QString address,
                         std::function<void()> whileWaiting)
    : m_address(std::move(address))
    , m_channel(std::move(channel))
    , m_whileWaiting(std::move(whileWaiting))
{
    m_acknowledgedAtConnect = m_channel->acknowledgedBytes().value_or(0);
}

PrinterPort::~PrinterPort() = default;

std::unique_ptr<PrinterPort> PrinterPort::open(const QString& address,
                                               const std::function<void()>& whileWaiting)
{
    auto channel = address.startsWith(u"socket://", Qt::CaseInsensitive) ? connectTcp(address, whileWaiting)
                                                                         : openFile(address);
    return std::unique_ptr<PrinterPort>(new PrinterPort(std::move(channel), address, whileWaiting));
}

std::optional<quint8> PrinterPort::askStatus(const QByteArray& request)
{
    if (!m_channel->canRead()) {
        return std::nullopt;
    }
    if (!isSocket()) {
        discardStaleInput();
    }
    try {
        Progress progress(ConnectMilliseconds, progressMark());
        send(request, m_requested, progress);
    } catch (const Error& error) {
        throw Error(PrinterPort::tr("The receipt printer \"%1\" did not take the paper status request: %2")
                        .arg(m_address, error.message()));
    }
    const QByteArray answer = readAnswer();
    if (answer.size() > MostAnswerBytes) {
        throwEndlessAnswer(m_address);
    }
    if (isText(answer)) {
        throw Error(
            PrinterPort::tr("The receipt printer \"%1\" answered the paper status request with \"%2\": "
                            "it is not a receipt printer, check the Printer/Device setting")
                .arg(m_address, firstLine(answer)));
    }
    // A printer answers a request with one byte. A byte of another form, or a few bytes that are
    // not text, come from a printer that answers in its own way: taken as no answer.
    if (answer.size() == 1 && EscPos::isStatus(quint8(answer[0]))) {
        return quint8(answer[0]);
    }
    return std::nullopt;
}

void PrinterPort::discardStaleInput()
{
    // An answer that came too late for an earlier job would be taken for this one's.
    qsizetype discarded = 0;
    char stale[512];
    for (;;) {
        const ByteChannel::Transfer read = m_channel->read(stale, sizeof stale);
        if (read.bytes == 0) {
            return;
        }
        discarded += read.bytes;
        if (discarded > MostAnswerBytes) {
            throwEndlessAnswer(m_address);
        }
    }
}

QByteArray PrinterPort::readAnswer()
{
    // Waits for the first bytes; once it is plain that they are no status byte, reads on until the
    // time is up, the peer closes, or there is more than any answer, so that the error can say what
    // answered.
    QByteArray answer;
    const QDeadlineTimer deadline(StatusMilliseconds);
    while (answer.size() <= MostAnswerBytes && !deadline.hasExpired()) {
        if (!m_channel->wait(Ready::Readable, deadline, m_whileWaiting)) {
            break;
        }
        char chunk[512];
        const ByteChannel::Transfer read = m_channel->read(chunk, sizeof chunk);
        if (read.waits()) {
            continue;
        }
        if (read.bytes == 0) {
            // A network printer closes the connection only when it is done with a job; one that
            // closes on being asked is something else listening at the address.
            if (isSocket() && answer.isEmpty() && read.ended) {
                throw Error(
                    PrinterPort::tr("The receipt printer \"%1\" closed the connection when asked for its "
                                    "paper status: check that the address and port are those of a receipt "
                                    "printer")
                        .arg(m_address));
            }
            if (isSocket() && answer.isEmpty()) {
                throw Error(
                    PrinterPort::tr("The receipt printer \"%1\" broke off the connection when asked for its "
                                    "paper status (%2): check that the address and port are those of a "
                                    "receipt printer")
                        .arg(m_address, read.failure));
            }
            break;
        }
        answer.append(chunk, read.bytes);
        if (answer.size() == 1 && EscPos::isStatus(quint8(answer[0]))) {
            break;
        }
    }
    return answer;
}

void PrinterPort::write(const QByteArray& data)
{
    m_progress.emplace(StallMilliseconds, progressMark());
    send(data, m_written, *m_progress);
}

void PrinterPort::send(const QByteArray& data, qint64& counter, Progress& progress)
{
    qint64 done = 0;
    bool closedSeen = false;
    while (done < data.size()) {
        const ByteChannel::Transfer written = m_channel->write(data.constData() + done, data.size() - done);
        if (written.bytes > 0) {
            done += written.bytes;
            counter += written.bytes;
            continue;
        }
        if (!written.failure.isEmpty()) {
            throw Error(written.failure);
        }
        if (closedSeen) {
            throw Error(PrinterPort::tr("the connection was closed"));
        }
        // Full: room comes as the printer takes bytes. A network printer may take a long receipt
        // for a while before there is room again, so its progress is what it acknowledges.
        const ByteChannel::Readiness ready =
            m_channel->wait(Ready::Writable, QDeadlineTimer(WaitSliceMilliseconds), m_whileWaiting);
        progress.check(progressMark());
        // The next write says why; should it only wait again, the other end is gone.
        closedSeen = ready.testAnyFlags(Ready::HungUp | Ready::Failed) && !ready.testFlag(Ready::Writable);
    }
}

void PrinterPort::finish()
{
    if (!isSocket()) {
        // A print job's document ends here, and the spooler says whether it took it; a device or a
        // file has nothing to end.
        m_channel->closeWriting();
        if (const QString error = m_channel->connectionError(); !error.isEmpty()) {
            throw Error(error);
        }
        return;
    }
    // A network printer acknowledges the bytes as fast as it prints them: the wait goes on while
    // it does and gives up once it stops. Then it closes its end, or keeps the connection open; an
    // end closed with bytes unread resets the connection.
    m_channel->closeWriting();
    if (!m_progress) {
        m_progress.emplace(StallMilliseconds, progressMark());
    }
    QDeadlineTimer closing(QDeadlineTimer::Forever);
    bool ended = false;
    for (;;) {
        if (!ended) {
            char discarded[4096];
            const ByteChannel::Transfer read = m_channel->read(discarded, sizeof discarded);
            if (!read.failure.isEmpty()) {
                throw Error(read.failure);
            }
            ended = read.ended;
        }
        const bool allTaken = bytesTaken() >= m_written;
        if (allTaken && ended) {
            return;
        }
        if (allTaken) {
            if (closing.isForever()) {
                closing.setRemainingTime(CloseMilliseconds);
            }
            if (closing.hasExpired()) {
                return;
            }
        } else {
            // Once the printer's end is closed, a reset shows only as the connection's error.
            if (const QString error = m_channel->connectionError(); !error.isEmpty()) {
                throw Error(error);
            }
            m_progress->check(progressMark());
        }
        if (ended) {
            rest(m_whileWaiting);
        } else {
            m_channel->wait(Ready::Readable, QDeadlineTimer(WaitSliceMilliseconds), m_whileWaiting);
        }
    }
}

qint64 PrinterPort::bytesTaken() const
{
    switch (m_channel->kind()) {
    case ByteChannel::Kind::Socket:
        if (const std::optional<qint64> acknowledged = m_channel->acknowledgedBytes()) {
            // The status requests went first.
            return std::clamp<qint64>(*acknowledged - m_acknowledgedAtConnect - m_requested, 0, m_written);
        }
        // A system that does not count them: what its network stack took counts as taken.
        break;
    case ByteChannel::Kind::Fifo:
        // What still lies in the pipe has not reached its reader, and never will once it is gone.
        return m_written - std::min<qint64>(m_written, m_channel->unreadBytes());
    case ByteChannel::Kind::Other:
        // A device or a plain file: what it takes counts as taken.
        break;
    }
    return m_written;
}

qint64 PrinterPort::progressMark() const
{
    if (isSocket()) {
        if (const std::optional<qint64> acknowledged = m_channel->acknowledgedBytes()) {
            return *acknowledged;
        }
    }
    return m_written + m_requested;
}

bool PrinterPort::isTwoWay() const
{
    return m_channel->canRead();
}

bool PrinterPort::isSocket() const
{
    return m_channel->kind() == ByteChannel::Kind::Socket;
}
