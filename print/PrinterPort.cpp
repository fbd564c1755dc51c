#include "print/PrinterPort.h"

#include "core/Error.h"
#include "print/EscPosCommands.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstddef>
#include <cstring>
#include <fcntl.h>
#include <linux/tcp.h>
#include <mutex>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
constexpr int WaitSliceMilliseconds = 20;
// More than any printer answers to a status request: what sends more sends without end.
constexpr qsizetype MostAnswerBytes = 4096;
// What of a wrong answer the error box shows.
constexpr qsizetype ShownAnswerCharacters = 60;

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

void callHook(const std::function<void()>& hook)
{
    if (hook) {
        hook();
    }
}

// The poll events of the descriptor once it is ready for `events`; 0 when the deadline passed.
// The hook runs in each slice the wait goes on.
short waitFor(int descriptor, short events, const QDeadlineTimer& deadline, const std::function<void()>& hook)
{
    for (;;) {
        pollfd ready{descriptor, events, 0};
        const qint64 remaining = deadline.isForever() ? WaitSliceMilliseconds : deadline.remainingTime();
        const int slice = int(std::min<qint64>(remaining, WaitSliceMilliseconds));
        const int count = ::poll(&ready, 1, std::max(slice, 0));
        if (count > 0) {
            return ready.revents;
        }
        if (count < 0 && errno != EINTR) {
            return POLLERR;
        }
        callHook(hook);
        if (deadline.hasExpired()) {
            return 0;
        }
    }
}

// One slice of a wait on nothing in particular.
void rest(const std::function<void()>& hook)
{
    ::poll(nullptr, 0, WaitSliceMilliseconds);
    callHook(hook);
}

// write(2) on a FIFO or device whose reader went away raises SIGPIPE, which would end the
// program; it is held back and taken here, and the write fails with EPIPE instead.
ssize_t writeWithoutSignal(int descriptor, const char* data, size_t size)
{
    sigset_t pipeSignal;
    sigset_t previous;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipeSignal, &previous);
    const ssize_t written = ::write(descriptor, data, size);
    const int error = errno;
    if (written < 0 && error == EPIPE && !sigismember(&previous, SIGPIPE)) {
        const timespec noWait{0, 0};
        sigtimedwait(&pipeSignal, nullptr, &noWait);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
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

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// A lookup on a thread of its own, as getaddrinfo(3) has no time limit: a lookup given up on
// keeps its state until the thread is done with it.
struct HostLookup
{
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    int status = 0;
    int systemError = 0;
    AddressList addresses{nullptr, &::freeaddrinfo};
};

// The host's TCP addresses at the port, looked up within the deadline.
AddressList addressesOf(const QString& host, const QString& port, const QString& address,
                        const QDeadlineTimer& deadline, const std::function<void()>& whileWaiting)
{
    auto lookup = std::make_shared<HostLookup>();
    std::thread([lookup, host = host.toUtf8(), port = port.toLatin1()] {
        addrinfo hints{};
        hints.ai_flags = AI_NUMERICSERV;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* found = nullptr;
        const int status = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
        const int systemError = errno;
        const std::lock_guard lock(lookup->mutex);
        lookup->status = status;
        lookup->systemError = systemError;
        lookup->addresses.reset(found);
        lookup->finished = true;
        lookup->done.notify_all();
    }).detach();
    std::unique_lock lock(lookup->mutex);
    while (!lookup->finished && !deadline.hasExpired()) {
        lookup->done.wait_for(lock, std::chrono::milliseconds(WaitSliceMilliseconds / 2));
        lock.unlock();
        callHook(whileWaiting);
        lock.lock();
    }
    if (!lookup->finished) {
        throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be found: looking "
                                    "up \"%2\" took longer than %3 seconds")
                        .arg(address, host)
                        .arg(PrinterPort::ConnectMilliseconds / 1000));
    }
    if (lookup->status != 0 || !lookup->addresses) {
        const QString reason = lookup->status == EAI_SYSTEM
                                   ? systemReason(lookup->systemError)
                                   : QString::fromLocal8Bit(::gai_strerror(lookup->status));
        throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be found: %2").arg(address, reason));
    }
    return std::move(lookup->addresses);
}

// A connected, non-blocking TCP socket; throws when no address takes the connection in time.
int connectTcp(const QString& address, const std::function<void()>& whileWaiting)
{
    const QUrl url = networkAddress(address);
    const QDeadlineTimer deadline(PrinterPort::ConnectMilliseconds);
    const QString port = QString::number(url.port(PrinterPort::DefaultTcpPort));
    int lastError = ETIMEDOUT;
    const AddressList addresses = addressesOf(url.host(), port, address, deadline, whileWaiting);
    for (const addrinfo* host = addresses.get(); host; host = host->ai_next) {
        const int descriptor = ::socket(host->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int error = descriptor < 0 ? errno : 0;
        if (descriptor >= 0 && ::connect(descriptor, host->ai_addr, host->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                error = waitFor(descriptor, POLLOUT, deadline, whileWaiting) ? 0 : ETIMEDOUT;
                socklen_t length = sizeof(error);
                if (error == 0 && ::getsockopt(descriptor, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
                    error = errno;
                }
            }
        }
        if (error == 0) {
            return descriptor;
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        lastError = error;
        if (deadline.hasExpired()) {
            break;
        }
    }
    switch (lastError) {
    case ECONNREFUSED:
        throw Error(PrinterPort::tr("The receipt printer \"%1\" refused the connection: "
                                    "check that it is switched on and that the address "
                                    "and port are right")
                        .arg(address));
    case ETIMEDOUT:
        throw Error(PrinterPort::tr("The receipt printer \"%1\" did not answer within %2 "
                                    "seconds: check that it is switched on and connected "
                                    "to the network")
                        .arg(address)
                        .arg(PrinterPort::ConnectMilliseconds / 1000));
    default:
        throw Error(PrinterPort::tr("The receipt printer \"%1\" cannot be reached: %2")
                        .arg(address, systemReason(lastError)));
    }
}

[[noreturn]] void throwOpenFailure(const QString& address, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw Error(PrinterPort::tr("The receipt printer \"%1\" is not there: check that "
                                    "it is plugged in and switched on, and the "
                                    "Printer/Device setting")
                        .arg(address));
    case EACCES:
    case EPERM:
        throw Error(PrinterPort::tr("No permission to write to the receipt printer \"%1\": the "
                                    "user who runs ctprint must be in the lp group (sudo "
                                    "usermod -aG lp USER, then log in again)")
                        .arg(address));
    case ENXIO:
    case ENODEV:
        throw Error(PrinterPort::tr("The receipt printer \"%1\" is not connected: %2")
                        .arg(address, systemReason(error)));
    default:
        throw Error(
            PrinterPort::tr("Cannot open the receipt printer \"%1\": %2").arg(address, systemReason(error)));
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

PrinterPort::PrinterPort(int descriptor, Kind kind, bool canRead, QString address,
                         std::function<void()> whileWaiting)
    : m_address(std::move(address))
    , m_descriptor(descriptor)
    , m_kind(kind)
    , m_canRead(canRead)
    , m_whileWaiting(std::move(whileWaiting))
{
    m_acknowledgedAtConnect = acknowledgedBytes();
}

PrinterPort::~PrinterPort()
{
    ::close(m_descriptor);
}

std::unique_ptr<PrinterPort> PrinterPort::open(const QString& address,
                                               const std::function<void()>& whileWaiting)
{
    if (address.startsWith(u"socket://", Qt::CaseInsensitive)) {
        return std::unique_ptr<PrinterPort>(
            new PrinterPort(connectTcp(address, whileWaiting), Kind::Socket, true, address, whileWaiting));
    }
    const QByteArray path = QFile::encodeName(address);
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) != 0) {
        throwOpenFailure(address, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw Error(PrinterPort::tr("The receipt printer \"%1\" is a folder, not a printer").arg(address));
    }
    // A printer's device answers status requests when it is two-way; a file or FIFO only takes
    // bytes, and a file keeps every receipt written to it.
    const bool device = S_ISCHR(info.st_mode);
    const int common = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int descriptor = ::open(path.constData(), (device ? O_RDWR : O_WRONLY | O_APPEND) | common);
    bool canRead = device;
    if (descriptor < 0 && device && errno == EACCES) {
        descriptor = ::open(path.constData(), O_WRONLY | common);
        canRead = false;
    }
    if (descriptor < 0) {
        throwOpenFailure(address, errno);
    }
    const Kind kind = S_ISFIFO(info.st_mode) ? Kind::Fifo : Kind::Other;
    return std::unique_ptr<PrinterPort>(new PrinterPort(descriptor, kind, canRead, address, whileWaiting));
}

std::optional<quint8> PrinterPort::askStatus(const QByteArray& request)
{
    if (!m_canRead) {
        return std::nullopt;
    }
    if (m_kind != Kind::Socket) {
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
        const ssize_t count = ::read(m_descriptor, stale, sizeof stale);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;
        }
        discarded += count;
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
        if (!(waitFor(m_descriptor, POLLIN, deadline, m_whileWaiting) & (POLLIN | POLLHUP | POLLERR))) {
            break;
        }
        char chunk[512];
        const ssize_t count = ::read(m_descriptor, chunk, sizeof chunk);
        const int error = errno;
        if (count < 0 && (error == EAGAIN || error == EINTR)) {
            continue;
        }
        if (count <= 0) {
            // A network printer closes the connection only when it is done with a job; one that
            // closes on being asked is something else listening at the address.
            if (m_kind == Kind::Socket && answer.isEmpty() && count == 0) {
                throw Error(
                    PrinterPort::tr("The receipt printer \"%1\" closed the connection when asked for its "
                                    "paper status: check that the address and port are those of a receipt "
                                    "printer")
                        .arg(m_address));
            }
            if (m_kind == Kind::Socket && answer.isEmpty()) {
                throw Error(
                    PrinterPort::tr("The receipt printer \"%1\" broke off the connection when asked for its "
                                    "paper status (%2): check that the address and port are those of a "
                                    "receipt printer")
                        .arg(m_address, systemReason(error)));
            }
            break;
        }
        answer.append(chunk, count);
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
        const char* from = data.constData() + done;
        const size_t size = size_t(data.size() - done);
        const ssize_t written = m_kind == Kind::Socket ? ::send(m_descriptor, from, size, MSG_NOSIGNAL)
                                                       : writeWithoutSignal(m_descriptor, from, size);
        if (written > 0) {
            done += written;
            counter += written;
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            throw Error(systemReason(errno));
        }
        if (closedSeen) {
            throw Error(PrinterPort::tr("the connection was closed"));
        }
        // Full: room comes as the printer takes bytes. A network printer may take a long receipt
        // for a while before there is room again, so its progress is what it acknowledges.
        const short ready =
            waitFor(m_descriptor, POLLOUT, QDeadlineTimer(WaitSliceMilliseconds), m_whileWaiting);
        progress.check(progressMark());
        // The next write says why; should it only wait again, the other end is gone.
        closedSeen = ready && !(ready & POLLOUT);
    }
}

void PrinterPort::finish()
{
    if (m_kind != Kind::Socket) {
        return;
    }
    // A network printer acknowledges the bytes as fast as it prints them: the wait goes on while
    // it does and gives up once it stops. Then it closes its end, or keeps the connection open; an
    // end closed with bytes unread resets the connection.
    ::shutdown(m_descriptor, SHUT_WR);
    if (!m_progress) {
        m_progress.emplace(StallMilliseconds, progressMark());
    }
    QDeadlineTimer closing(QDeadlineTimer::Forever);
    bool ended = false;
    for (;;) {
        if (!ended) {
            char discarded[4096];
            const ssize_t count = ::recv(m_descriptor, discarded, sizeof discarded, MSG_DONTWAIT);
            if (count < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
                throw Error(systemReason(errno));
            }
            ended = count == 0;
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
            int error = 0;
            socklen_t length = sizeof error;
            if (::getsockopt(m_descriptor, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
                throw Error(systemReason(error));
            }
            m_progress->check(progressMark());
        }
        if (ended) {
            rest(m_whileWaiting);
        } else {
            waitFor(m_descriptor, POLLIN, QDeadlineTimer(WaitSliceMilliseconds), m_whileWaiting);
        }
    }
}

qint64 PrinterPort::bytesTaken() const
{
    switch (m_kind) {
    case Kind::Socket:
        // The status requests went first.
        return std::clamp<qint64>(acknowledgedBytes() - m_acknowledgedAtConnect - m_requested, 0, m_written);
    case Kind::Fifo: {
        // What still lies in the pipe has not reached its reader, and never will once it is gone.
        int unread = 0;
        ::ioctl(m_descriptor, FIONREAD, &unread);
        return m_written - std::min<qint64>(m_written, unread);
    }
    case Kind::Other:
        break;
    }
    return m_written;
}

qint64 PrinterPort::progressMark() const
{
    return m_kind == Kind::Socket ? acknowledgedBytes() : m_written + m_requested;
}

qint64 PrinterPort::acknowledgedBytes() const
{
    // What the printer's network stack acknowledged, counted from the connection's start; it stays
    // after a reset, as the queue of unacknowledged bytes does not.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (m_kind != Kind::Socket || ::getsockopt(m_descriptor, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
        return 0;
    }
    return qint64(info.tcpi_bytes_acked);
}
