#include "platform/ByteChannel.h"

#include "platform/BoundedWait.h"

#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstring>

#include <fcntl.h>
#include <linux/tcp.h>
#include <netdb.h>
#include <poll.h>
#include <pthread.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

ByteChannel::Readiness readinessOf(short events)
{
    ByteChannel::Readiness ready;
    ready.setFlag(ByteChannel::Ready::Readable, events & POLLIN);
    ready.setFlag(ByteChannel::Ready::Writable, events & POLLOUT);
    ready.setFlag(ByteChannel::Ready::HungUp, events & POLLHUP);
    ready.setFlag(ByteChannel::Ready::Failed, events & (POLLERR | POLLNVAL));
    return ready;
}

// The poll events of the descriptor once it is ready for `events`; 0 when the deadline passed.
// The hook runs in each slice the wait goes on.
short waitFor(int descriptor, short events, const QDeadlineTimer& deadline, const std::function<void()>& hook)
{
    return BoundedWait::inSlices<short>(deadline, hook, 0, [&](int slice) -> std::optional<short> {
        pollfd ready{descriptor, events, 0};
        const int count = ::poll(&ready, 1, slice);
        if (count > 0) {
            return ready.revents;
        }
        if (count < 0 && errno != EINTR) {
            return POLLERR;
        }
        return std::nullopt;
    });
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

// What a read(2), write(2) or send(2) returned, errno read at once.
ByteChannel::Transfer transferOf(ssize_t count, bool reading)
{
    if (count > 0) {
        return {count, false, {}};
    }
    if (count == 0) {
        return {0, reading, {}};
    }
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        return {};
    }
    return {0, false, systemReason(errno)};
}

using AddressList = std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)>;

// What getaddrinfo(3) gave, which has no time limit of its own.
struct HostLookup
{
    int status = 0;
    int systemError = 0;
    AddressList addresses{nullptr, &::freeaddrinfo};
};

// The host's TCP addresses at the port, looked up within the deadline.
AddressList addressesOf(const QString& host, const QString& port, const QDeadlineTimer& deadline,
                        const std::function<void()>& whileWaiting)
{
    std::optional<HostLookup> lookup = BoundedWait::within<HostLookup>(
        deadline, whileWaiting, [host = host.toUtf8(), port = port.toLatin1()] {
            addrinfo hints{};
            hints.ai_flags = AI_NUMERICSERV;
            hints.ai_socktype = SOCK_STREAM;
            addrinfo* found = nullptr;
            HostLookup result;
            result.status = ::getaddrinfo(host.constData(), port.constData(), &hints, &found);
            result.systemError = errno;
            result.addresses.reset(found);
            return result;
        });
    if (!lookup) {
        throw ByteChannel::Failure(ByteChannel::Failure::Cause::LookupTooSlow, {});
    }
    if (lookup->status != 0 || !lookup->addresses) {
        throw ByteChannel::Failure(ByteChannel::Failure::Cause::UnknownHost,
                                   lookup->status == EAI_SYSTEM
                                       ? systemReason(lookup->systemError)
                                       : QString::fromLocal8Bit(::gai_strerror(lookup->status)));
    }
    return std::move(lookup->addresses);
}

[[noreturn]] void throwOpenFailure(int error)
{
    using Cause = ByteChannel::Failure::Cause;
    switch (error) {
    case ENOENT:
    case ENOTDIR:
        throw ByteChannel::Failure(Cause::Missing, systemReason(error));
    case EACCES:
    case EPERM:
        throw ByteChannel::Failure(Cause::NoPermission, systemReason(error));
    case ENXIO:
    case ENODEV:
        throw ByteChannel::Failure(Cause::NotConnected, systemReason(error));
    default:
        throw ByteChannel::Failure(Cause::Other, systemReason(error));
    }
}

[[noreturn]] void throwConnectFailure(int error)
{
    using Cause = ByteChannel::Failure::Cause;
    switch (error) {
    case ECONNREFUSED:
        throw ByteChannel::Failure(Cause::Refused, systemReason(error));
    case ETIMEDOUT:
        throw ByteChannel::Failure(Cause::NoAnswer, systemReason(error));
    default:
        throw ByteChannel::Failure(Cause::Other, systemReason(error));
    }
}
} // namespace

ByteChannel::Failure::Failure(Cause cause, QString reason)
    : m_cause(cause)
    , m_reason(std::move(reason))
    , m_what(m_reason.toLocal8Bit())
{}

ByteChannel::ByteChannel(qintptr handle, Kind kind, bool canRead)
    : m_handle(handle)
    , m_kind(kind)
    , m_canRead(canRead)
{}

ByteChannel::~ByteChannel()
{
    ::close(int(m_handle));
}

std::unique_ptr<ByteChannel> ByteChannel::openFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat info
    {
    };
    if (::stat(name.constData(), &info) != 0) {
        throwOpenFailure(errno);
    }
    if (S_ISDIR(info.st_mode)) {
        throw Failure(Failure::Cause::Folder, {});
    }
    // A printer's device answers status requests when it is two-way; a file or FIFO only takes
    // bytes, and a file keeps every receipt written to it.
    const bool device = S_ISCHR(info.st_mode);
    const int common = O_NONBLOCK | O_CLOEXEC | O_NOCTTY;
    int descriptor = ::open(name.constData(), (device ? O_RDWR : O_WRONLY | O_APPEND) | common);
    bool canRead = device;
    if (descriptor < 0 && device && errno == EACCES) {
        descriptor = ::open(name.constData(), O_WRONLY | common);
        canRead = false;
    }
    if (descriptor < 0) {
        throwOpenFailure(errno);
    }
    const Kind kind = S_ISFIFO(info.st_mode) ? Kind::Fifo : Kind::Other;
    return std::unique_ptr<ByteChannel>(new ByteChannel(descriptor, kind, canRead));
}

std::unique_ptr<ByteChannel> ByteChannel::connectTcp(const QString& host, int port,
                                                     const QDeadlineTimer& deadline,
                                                     const std::function<void()>& whileWaiting)
{
    int lastError = ETIMEDOUT;
    const AddressList addresses = addressesOf(host, QString::number(port), deadline, whileWaiting);
    for (const addrinfo* address = addresses.get(); address; address = address->ai_next) {
        const int descriptor = ::socket(address->ai_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        int error = descriptor < 0 ? errno : 0;
        if (descriptor >= 0 && ::connect(descriptor, address->ai_addr, address->ai_addrlen) != 0) {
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
            return std::unique_ptr<ByteChannel>(new ByteChannel(descriptor, Kind::Socket, true));
        }
        if (descriptor >= 0) {
            ::close(descriptor);
        }
        lastError = error;
        if (deadline.hasExpired()) {
            break;
        }
    }
    throwConnectFailure(lastError);
}

ByteChannel::Readiness ByteChannel::wait(Ready wanted, const QDeadlineTimer& deadline,
                                         const std::function<void()>& hook) const
{
    const short events = wanted == Ready::Readable ? POLLIN : wanted == Ready::Writable ? POLLOUT : 0;
    return readinessOf(waitFor(int(m_handle), events, deadline, hook));
}

ByteChannel::Transfer ByteChannel::read(char* data, qint64 size)
{
    for (;;) {
        const ssize_t count = ::read(int(m_handle), data, size_t(size));
        if (count >= 0 || errno != EINTR) {
            return transferOf(count, true);
        }
    }
}

ByteChannel::Transfer ByteChannel::write(const char* data, qint64 size)
{
    for (;;) {
        const ssize_t count = m_kind == Kind::Socket ? ::send(int(m_handle), data, size_t(size), MSG_NOSIGNAL)
                                                     : writeWithoutSignal(int(m_handle), data, size_t(size));
        if (count >= 0 || errno != EINTR) {
            return transferOf(count, false);
        }
    }
}

void ByteChannel::closeWriting()
{
    ::shutdown(int(m_handle), SHUT_WR);
}

QString ByteChannel::connectionError() const
{
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(int(m_handle), SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error != 0) {
        return systemReason(error);
    }
    return {};
}

std::optional<qint64> ByteChannel::acknowledgedBytes() const
{
    // What the peer's network stack acknowledged: unlike the queue of unacknowledged bytes
    // (SIOCOUTQ), it stays after a reset.
    tcp_info info{};
    socklen_t length = sizeof info;
    if (m_kind != Kind::Socket || ::getsockopt(int(m_handle), IPPROTO_TCP, TCP_INFO, &info, &length) != 0 ||
        length < offsetof(tcp_info, tcpi_bytes_acked) + sizeof info.tcpi_bytes_acked) {
        return 0;
    }
    return qint64(info.tcpi_bytes_acked);
}

qint64 ByteChannel::unreadBytes() const
{
    int unread = 0;
    ::ioctl(int(m_handle), FIONREAD, &unread);
    return unread;
}
