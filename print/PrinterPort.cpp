#include "print/PrinterPort.h"

#include "app/Error.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QUrl>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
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

QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// Repaints and the like go on while the desk waits for the printer. User input waits, so that no
// second receipt starts in the middle of this one.
void keepWindowsPainted()
{
    if (QCoreApplication::instance()) {
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

// The poll events of the descriptor once it is ready for `events`; 0 when the deadline passed.
short waitFor(int descriptor, short events, const QDeadlineTimer& deadline)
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
        if (deadline.hasExpired()) {
            return 0;
        }
        keepWindowsPainted();
    }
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

// "the receipt printer "ADDRESS"", quoted so that the error box's full stop stays outside.
QString printerNamed(const QString& address)
{
    return QStringLiteral("the receipt printer \"%1\"").arg(address);
}

QString shown(const QString& address)
{
    return QStringLiteral("The receipt printer \"%1\"").arg(address);
}

std::unique_ptr<QUrl> networkAddress(const QString& address)
{
    auto url = std::make_unique<QUrl>(address, QUrl::StrictMode);
    if (!url->isValid() || url->host().isEmpty() || !(url->path().isEmpty() || url->path() == u"/") ||
        url->hasQuery() || url->hasFragment() || !url->userInfo().isEmpty() || url->port() == 0) {
        throw Error(QStringLiteral("Printer/Device \"%1\" is no network printer's address (socket://HOST or "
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
                        const QDeadlineTimer& deadline)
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
        keepWindowsPainted();
        lock.lock();
    }
    if (!lookup->finished) {
        throw Error(QStringLiteral("%1 cannot be found: looking up \"%2\" took longer than %3 seconds")
                        .arg(shown(address), host)
                        .arg(PrinterPort::ConnectMilliseconds / 1000));
    }
    if (lookup->status != 0 || !lookup->addresses) {
        const QString reason = lookup->status == EAI_SYSTEM
                                   ? systemReason(lookup->systemError)
                                   : QString::fromLocal8Bit(::gai_strerror(lookup->status));
        throw Error(QStringLiteral("%1 cannot be found: %2").arg(shown(address), reason));
    }
    return std::move(lookup->addresses);
}

// A connected, non-blocking TCP socket; throws when no address takes the connection in time.
int connectTcp(const QString& address)
{
    const auto url = networkAddress(address);
    const QDeadlineTimer deadline(PrinterPort::ConnectMilliseconds);
    const QString port = QString::number(url->port(PrinterPort::DefaultTcpPort));
    int lastError = ETIMEDOUT;
    const AddressList addresses = addressesOf(url->host(), port, address, deadline);
    for (const addrinfo* host = addresses.get(); host; host = host->ai_next) {
        const int descriptor = ::socket(host->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int error = descriptor < 0 ? errno : 0;
        if (descriptor >= 0 && ::connect(descriptor, host->ai_addr, host->ai_addrlen) != 0) {
            error = errno;
            if (error == EINPROGRESS) {
                error = waitFor(descriptor, POLLOUT, deadline) ? 0 : ETIMEDOUT;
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
        throw Error(QStringLiteral("%1 refused the connection: check that it is switched on and that the "
                                   "address and port are right")
                        .arg(shown(address)));
    case ETIMEDOUT:
        throw Error(QStringLiteral("%1 did not answer within %2 seconds: check that it is switched on and "
                                   "connected to the network")
                        .arg(shown(address))
                        .arg(PrinterPort::ConnectMilliseconds / 1000));
    default:
        throw Error(QStringLiteral("%1 cannot be reached: %2").arg(shown(address), systemReason(lastError)));
    }
}

[[noreturn]] void throwOpenFailure(const QString& address, int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw Error(QStringLiteral("%1 is not there: check that it is plugged in and switched on, and the "
                                   "Printer/Device setting")
                        .arg(shown(address)));
    case EACCES:
    case EPERM:
        throw Error(
            QStringLiteral("No permission to write to %1: the user who runs ctprint must be in the lp "
                           "group (sudo usermod -aG lp USER, then log in again)")
                .arg(printerNamed(address)));
    case ENXIO:
    case ENODEV:
        throw Error(QStringLiteral("%1 is not connected: %2").arg(shown(address), systemReason(error)));
    default:
        throw Error(QStringLiteral("Cannot open %1: %2").arg(printerNamed(address), systemReason(error)));
    }
}
} // namespace

PrinterPort::PrinterPort(int descriptor, bool isSocket, bool canRead, QString address)
    : m_address(std::move(address))
    , m_descriptor(descriptor)
    , m_isSocket(isSocket)
    , m_canRead(canRead)
{}

PrinterPort::~PrinterPort()
{
    ::close(m_descriptor);
}

std::unique_ptr<PrinterPort> PrinterPort::open(const QString& address)
{
    if (address.startsWith(u"socket://", Qt::CaseInsensitive)) {
        return std::unique_ptr<PrinterPort>(new PrinterPort(connectTcp(address), true, true, address));
    }
    const QByteArray path = QFile::encodeName(address);
    struct stat info
    {
    };
    if (::stat(path.constData(), &info) != 0) {
        throwOpenFailure(address, errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw Error(QStringLiteral("%1 is a folder, not a printer").arg(shown(address)));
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
    return std::unique_ptr<PrinterPort>(new PrinterPort(descriptor, false, canRead, address));
}

std::optional<quint8> PrinterPort::askStatus(const QByteArray& request)
{
    if (!m_canRead) {
        return std::nullopt;
    }
    const qint64 before = m_written;
    write(request);
    m_written = before;
    const QDeadlineTimer deadline(StatusMilliseconds);
    while (waitFor(m_descriptor, POLLIN, deadline) & (POLLIN | POLLHUP | POLLERR)) {
        char answer[64];
        const ssize_t count = ::read(m_descriptor, answer, sizeof answer);
        if (count < 0 && (errno == EAGAIN || errno == EINTR)) {
            continue;
        }
        if (count <= 0) {
            return std::nullopt;
        }
        // A status byte has bits 1 and 4 set and bits 0 and 7 clear; anything else is not one.
        for (ssize_t i = count - 1; i >= 0; --i) {
            if ((quint8(answer[i]) & 0x93) == 0x12) {
                return quint8(answer[i]);
            }
        }
    }
    return std::nullopt;
}

void PrinterPort::write(const QByteArray& data)
{
    qint64 done = 0;
    QDeadlineTimer stall(StallMilliseconds);
    bool closedSeen = false;
    while (done < data.size()) {
        const char* from = data.constData() + done;
        const size_t size = size_t(data.size() - done);
        const ssize_t written = m_isSocket ? ::send(m_descriptor, from, size, MSG_NOSIGNAL)
                                           : writeWithoutSignal(m_descriptor, from, size);
        if (written > 0) {
            done += written;
            m_written += written;
            stall.setRemainingTime(StallMilliseconds);
            continue;
        }
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            throw Error(systemReason(errno));
        }
        if (closedSeen) {
            throw Error(QStringLiteral("the connection was closed"));
        }
        const short ready = waitFor(m_descriptor, POLLOUT, stall);
        if (ready == 0) {
            throw Error(QStringLiteral("it took nothing for %1 seconds").arg(StallMilliseconds / 1000));
        }
        // The next write says why; should it only wait again, the other end is gone.
        closedSeen = !(ready & POLLOUT);
    }
}

void PrinterPort::finish()
{
    if (!m_isSocket) {
        return;
    }
    // A network printer takes the bytes as fast as it prints them: the wait goes on while it does
    // and gives up once it stops. Then it closes its end, or keeps the connection open; an end
    // closed with bytes unread resets the connection.
    ::shutdown(m_descriptor, SHUT_WR);
    QDeadlineTimer stall(StallMilliseconds);
    QDeadlineTimer closing(QDeadlineTimer::Forever);
    qint64 unacknowledged = unacknowledgedBytes();
    for (;;) {
        const short ready = waitFor(m_descriptor, POLLIN, QDeadlineTimer(WaitSliceMilliseconds * 5));
        if (ready) {
            char discarded[256];
            const ssize_t count = ::recv(m_descriptor, discarded, sizeof discarded, 0);
            if (count == 0) {
                return;
            }
            if (count < 0 && errno != EAGAIN && errno != EINTR) {
                throw Error(systemReason(errno));
            }
        }
        const qint64 left = unacknowledgedBytes();
        if (left < unacknowledged) {
            unacknowledged = left;
            stall.setRemainingTime(StallMilliseconds);
        }
        if (left == 0 && closing.isForever()) {
            closing.setRemainingTime(CloseMilliseconds);
        }
        if (closing.hasExpired()) {
            return;
        }
        if (left > 0 && stall.hasExpired()) {
            throw Error(QStringLiteral("it took nothing for %1 seconds").arg(StallMilliseconds / 1000));
        }
    }
}

qint64 PrinterPort::bytesTaken() const
{
    return m_written - std::min(m_written, unacknowledgedBytes());
}

qint64 PrinterPort::unacknowledgedBytes() const
{
    // Sent but not yet acknowledged by the printer's network stack; gone after a reset.
    int bytes = 0;
    if (!m_isSocket || ::ioctl(m_descriptor, SIOCOUTQ, &bytes) != 0) {
        return 0;
    }
    return bytes;
}
