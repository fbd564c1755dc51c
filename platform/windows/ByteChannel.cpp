// SIO_TCP_INFO is declared for Windows 10 1703 and later, which Qt 6 needs anyway.
#ifndef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#endif

#include "platform/ByteChannel.h"

#include "platform/BoundedWait.h"
#include "platform/windows/SpoolerChannel.h"
#include "platform/windows/SystemError.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>
#include <limits>
#include <string>

// Winsock's header goes before the rest of Windows'.
#include <winsock2.h>

#include <mstcpip.h>
#include <windows.h>
#include <ws2tcpip.h>

namespace {
// What the channel's handle stands for: the system's handle of the connection, the port or the file,
// with what Windows does not keep for it.
struct Channel
{
    SOCKET socket = INVALID_SOCKET;
    HANDLE file = INVALID_HANDLE_VALUE;
    bool serialPort = false;
    // A serial port tells nothing of its room: after a write that moved nothing, a wait for room gives
    // the port a slice of time.
    bool writeStalled = false;
    // Whether the system counts a connection's acknowledged bytes (Wine does not), and the count last
    // read, as a connection that was reset no longer tells it.
    bool countsAcknowledged = false;
    qint64 acknowledged = 0;
    // A printer installed in Windows, spoken to through its spooler.
    std::unique_ptr<SpoolerJob> spooler;
};

Channel& channelOf(qintptr handle)
{
    return *reinterpret_cast<Channel*>(handle);
}

// Winsock is started once, for the rest of the process.
void startWinsock()
{
    static const int started = [] {
        WSADATA data;
        return WSAStartup(MAKEWORD(2, 2), &data);
    }();
    Q_UNUSED(started)
}

ByteChannel::Readiness readinessOf(short events)
{
    ByteChannel::Readiness ready;
    ready.setFlag(ByteChannel::Ready::Readable, events & POLLRDNORM);
    ready.setFlag(ByteChannel::Ready::Writable, events & POLLWRNORM);
    ready.setFlag(ByteChannel::Ready::HungUp, events & POLLHUP);
    ready.setFlag(ByteChannel::Ready::Failed, events & (POLLERR | POLLNVAL));
    return ready;
}

// The poll events of the socket once it is ready for `events`; 0 when the deadline passed. The hook
// runs in each slice the wait goes on.
short waitForSocket(SOCKET socket, short events, const QDeadlineTimer& deadline,
                    const std::function<void()>& hook)
{
    return BoundedWait::inSlices<short>(deadline, hook, 0, [&](int slice) -> std::optional<short> {
        WSAPOLLFD ready{socket, events, 0};
        const int count = WSAPoll(&ready, 1, slice);
        if (count > 0) {
            return ready.revents;
        }
        if (count == SOCKET_ERROR && WSAGetLastError() != WSAEINTR) {
            return POLLERR;
        }
        return std::nullopt;
    });
}

// A connection under way: its error once it is made or failed (0 when made), or WSAETIMEDOUT once
// the deadline passed. select(), not WSAPoll(): WSAPoll does not tell of a refused connection on
// every Windows.
int waitForConnection(SOCKET socket, const QDeadlineTimer& deadline, const std::function<void()>& hook)
{
    return BoundedWait::inSlices<int>(deadline, hook, WSAETIMEDOUT, [&](int slice) -> std::optional<int> {
        fd_set made;
        fd_set failed;
        FD_ZERO(&made);
        FD_ZERO(&failed);
        FD_SET(socket, &made);
        FD_SET(socket, &failed);
        timeval wait{slice / 1000, (slice % 1000) * 1000};
        const int count = ::select(0, nullptr, &made, &failed, &wait);
        if (count == SOCKET_ERROR) {
            return WSAGetLastError();
        }
        if (count == 0) {
            return std::nullopt;
        }
        int error = 0;
        int length = sizeof error;
        if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
            return WSAGetLastError();
        }
        return error == 0 && FD_ISSET(socket, &failed) ? WSAECONNREFUSED : error;
    });
}

// A serial port's bytes waiting to be read; none when the port cannot say.
std::optional<DWORD> bytesToRead(HANDLE port)
{
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(port, &errors, &status)) {
        return std::nullopt;
    }
    return status.cbInQue;
}

// A serial port has nothing to wait on: it is asked in short steps, the hook called in each slice.
ByteChannel::Readiness waitForPort(Channel& port, ByteChannel::Ready wanted, const QDeadlineTimer& deadline,
                                   const std::function<void()>& hook)
{
    using Ready = ByteChannel::Ready;
    constexpr DWORD Step = ByteChannel::WaitSliceMilliseconds / 4;
    if (wanted == Ready::Writable && !port.writeStalled) {
        return Ready::Writable;
    }
    QDeadlineTimer slice(ByteChannel::WaitSliceMilliseconds);
    for (;;) {
        if (wanted == Ready::Readable) {
            const std::optional<DWORD> waiting = bytesToRead(port.file);
            if (!waiting) {
                return Ready::Failed;
            }
            if (*waiting > 0) {
                return Ready::Readable;
            }
        }
        if (slice.hasExpired()) {
            BoundedWait::callHook(hook);
            if (wanted == Ready::Writable) {
                port.writeStalled = false;
                return Ready::Writable;
            }
            slice.setRemainingTime(ByteChannel::WaitSliceMilliseconds);
        }
        if (deadline.hasExpired()) {
            return {};
        }
        Sleep(Step);
    }
}

// What a recv() or send() returned, the error read at once.
ByteChannel::Transfer socketTransferOf(int count, bool reading)
{
    if (count > 0) {
        return {count, false, {}};
    }
    if (count == 0) {
        return {0, reading, {}};
    }
    const int error = WSAGetLastError();
    if (error == WSAEWOULDBLOCK) {
        return {};
    }
    return {0, false, windowsReason(DWORD(error))};
}

using AddressList = std::unique_ptr<ADDRINFOW, decltype(&::FreeAddrInfoW)>;

// What GetAddrInfoW gave, which has no time limit of its own.
struct HostLookup
{
    int status = 0;
    AddressList addresses{nullptr, &::FreeAddrInfoW};
};

// The host's TCP addresses at the port, looked up within the deadline.
AddressList addressesOf(const QString& host, const QString& port, const QDeadlineTimer& deadline,
                        const std::function<void()>& whileWaiting)
{
    std::optional<HostLookup> lookup = BoundedWait::within<HostLookup>(
        deadline, whileWaiting, [host = host.toStdWString(), port = port.toStdWString()] {
            ADDRINFOW hints{};
            hints.ai_flags = AI_NUMERICSERV;
            hints.ai_socktype = SOCK_STREAM;
            hints.ai_protocol = IPPROTO_TCP;
            ADDRINFOW* found = nullptr;
            HostLookup result;
            result.status = ::GetAddrInfoW(host.c_str(), port.c_str(), &hints, &found);
            result.addresses.reset(found);
            return result;
        });
    if (!lookup) {
        throw ByteChannel::Failure(ByteChannel::Failure::Cause::LookupTooSlow, {});
    }
    if (lookup->status != 0 || !lookup->addresses) {
        throw ByteChannel::Failure(ByteChannel::Failure::Cause::UnknownHost,
                                   windowsReason(DWORD(lookup->status ? lookup->status : WSAHOST_NOT_FOUND)));
    }
    return std::move(lookup->addresses);
}

[[noreturn]] void throwOpenFailure(DWORD error, bool device)
{
    using Cause = ByteChannel::Failure::Cause;
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        throw ByteChannel::Failure(Cause::Missing, windowsReason(error));
    case ERROR_ACCESS_DENIED:
        // A serial port has no rights of a user to it: it is denied while another program holds it.
        throw ByteChannel::Failure(device ? Cause::Other : Cause::NoPermission, windowsReason(error));
    case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_DEV_NOT_EXIST:
    case ERROR_NOT_READY:
    case ERROR_GEN_FAILURE:
        throw ByteChannel::Failure(Cause::NotConnected, windowsReason(error));
    default:
        throw ByteChannel::Failure(Cause::Other, windowsReason(error));
    }
}

[[noreturn]] void throwConnectFailure(int error)
{
    using Cause = ByteChannel::Failure::Cause;
    switch (error) {
    case WSAECONNREFUSED:
        throw ByteChannel::Failure(Cause::Refused, windowsReason(DWORD(error)));
    case WSAETIMEDOUT:
        throw ByteChannel::Failure(Cause::NoAnswer, windowsReason(DWORD(error)));
    default:
        throw ByteChannel::Failure(Cause::Other, windowsReason(DWORD(error)));
    }
}

// A serial port's device name: COM3 as it is named, COM10 and above only as \\.\COM10, which names
// every port; other device names in the \\.\ form are taken as they are.
std::optional<QString> deviceName(const QString& path)
{
    static const QRegularExpression serialPort(QStringLiteral("^COM[1-9][0-9]*$"),
                                               QRegularExpression::CaseInsensitiveOption);
    if (serialPort.match(path).hasMatch()) {
        return QStringLiteral("\\\\.\\") + path;
    }
    const QString native = QDir::toNativeSeparators(path);
    if (native.startsWith(QStringLiteral("\\\\.\\"))) {
        return native;
    }
    return std::nullopt;
}

// The serial port opened for reading and writing, both of which then return at once or within a
// slice: a read takes what has arrived, a write what the port takes in that time. The port keeps
// the line settings the system gives it.
HANDLE openSerialPort(const QString& name, bool& canRead)
{
    const std::wstring device = name.toStdWString();
    HANDLE port =
        CreateFileW(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    canRead = true;
    if (port == INVALID_HANDLE_VALUE && GetLastError() == ERROR_ACCESS_DENIED) {
        port = CreateFileW(device.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        canRead = false;
    }
    if (port == INVALID_HANDLE_VALUE) {
        throwOpenFailure(GetLastError(), true);
    }
    COMMTIMEOUTS timeouts{};
    timeouts.ReadIntervalTimeout = MAXDWORD;
    timeouts.WriteTotalTimeoutConstant = ByteChannel::WaitSliceMilliseconds;
    if (!SetCommTimeouts(port, &timeouts)) {
        // Not a serial port (a parallel port, say): nothing bounds its writes.
        const DWORD error = GetLastError();
        CloseHandle(port);
        throwOpenFailure(error, true);
    }
    return port;
}

HANDLE openPlainFile(const QString& path)
{
    const std::wstring name = QDir::toNativeSeparators(path).toStdWString();
    const DWORD attributes = GetFileAttributesW(name.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        throwOpenFailure(GetLastError(), false);
    }
    if (attributes & FILE_ATTRIBUTE_DIRECTORY) {
        throw ByteChannel::Failure(ByteChannel::Failure::Cause::Folder, {});
    }
    // Appending only: each write goes to the file's end, and the file keeps every receipt.
    const HANDLE file = CreateFileW(name.c_str(), FILE_APPEND_DATA | SYNCHRONIZE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        throwOpenFailure(GetLastError(), false);
    }
    return file;
}

// The bytes the peer acknowledged, as the system counts them: what left, less what was sent again
// (counted with what left, as RFC 4898 counts it) and what is still unacknowledged.
std::optional<qint64> readAcknowledged(SOCKET socket)
{
    DWORD version = 0;
    TCP_INFO_v0 info{};
    DWORD length = 0;
    if (WSAIoctl(socket, SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &length, nullptr,
                 nullptr) != 0 ||
        length < sizeof info) {
        return std::nullopt;
    }
    return std::max<qint64>(qint64(info.BytesOut) - qint64(info.BytesRetrans) - qint64(info.BytesInFlight),
                            0);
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
    Channel* channel = &channelOf(m_handle);
    if (channel->socket != INVALID_SOCKET) {
        ::closesocket(channel->socket);
    }
    if (channel->file != INVALID_HANDLE_VALUE) {
        CloseHandle(channel->file);
    }
    delete channel;
}

std::unique_ptr<ByteChannel> ByteChannel::openFile(const QString& path)
{
    // A FIFO has no Windows form: a file is a serial port or a plain file.
    auto channel = std::make_unique<Channel>();
    bool canRead = false;
    if (const std::optional<QString> printer = spoolerPrinterName(path)) {
        channel->spooler = std::make_unique<SpoolerJob>(*printer);
    } else if (const std::optional<QString> device = deviceName(path)) {
        channel->file = openSerialPort(*device, canRead);
        channel->serialPort = true;
    } else {
        channel->file = openPlainFile(path);
    }
    return std::unique_ptr<ByteChannel>(new ByteChannel(qintptr(channel.release()), Kind::Other, canRead));
}

std::unique_ptr<ByteChannel> ByteChannel::connectTcp(const QString& host, int port,
                                                     const QDeadlineTimer& deadline,
                                                     const std::function<void()>& whileWaiting)
{
    startWinsock();
    int lastError = WSAETIMEDOUT;
    const AddressList addresses = addressesOf(host, QString::number(port), deadline, whileWaiting);
    for (const ADDRINFOW* address = addresses.get(); address; address = address->ai_next) {
        const SOCKET socket =
            WSASocketW(address->ai_family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
        int error = socket == INVALID_SOCKET ? WSAGetLastError() : 0;
        u_long nonBlocking = 1;
        if (error == 0 && ::ioctlsocket(socket, FIONBIO, &nonBlocking) != 0) {
            error = WSAGetLastError();
        }
        if (error == 0 && ::connect(socket, address->ai_addr, int(address->ai_addrlen)) != 0) {
            error = WSAGetLastError();
            if (error == WSAEWOULDBLOCK) {
                error = waitForConnection(socket, deadline, whileWaiting);
            }
        }
        if (error == 0) {
            auto channel = std::make_unique<Channel>();
            channel->socket = socket;
            channel->countsAcknowledged = readAcknowledged(socket).has_value();
            return std::unique_ptr<ByteChannel>(
                new ByteChannel(qintptr(channel.release()), Kind::Socket, true));
        }
        if (socket != INVALID_SOCKET) {
            ::closesocket(socket);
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
    Channel& channel = channelOf(m_handle);
    if (channel.socket != INVALID_SOCKET) {
        const short events = wanted == Ready::Readable   ? POLLRDNORM
                             : wanted == Ready::Writable ? POLLWRNORM
                                                         : 0;
        return readinessOf(waitForSocket(channel.socket, events, deadline, hook));
    }
    if (channel.serialPort) {
        return waitForPort(channel, wanted, deadline, hook);
    }
    // A plain file is always ready, as poll(2) has it.
    return wanted;
}

ByteChannel::Transfer ByteChannel::read(char* data, qint64 size)
{
    Channel& channel = channelOf(m_handle);
    const int chunk = int(std::min<qint64>(size, std::numeric_limits<int>::max()));
    if (channel.socket != INVALID_SOCKET) {
        return socketTransferOf(::recv(channel.socket, data, chunk, 0), true);
    }
    // A serial port has no end: no bytes is none for now.
    DWORD count = 0;
    if (!ReadFile(channel.file, data, DWORD(chunk), &count, nullptr)) {
        return {0, false, windowsReason(GetLastError())};
    }
    return {qint64(count), false, {}};
}

ByteChannel::Transfer ByteChannel::write(const char* data, qint64 size)
{
    Channel& channel = channelOf(m_handle);
    const int chunk = int(std::min<qint64>(size, std::numeric_limits<int>::max()));
    if (channel.socket != INVALID_SOCKET) {
        return socketTransferOf(::send(channel.socket, data, chunk, 0), false);
    }
    if (channel.spooler) {
        return channel.spooler->write(data, size);
    }
    // A write that timed out is a success with what it moved.
    DWORD count = 0;
    if (!WriteFile(channel.file, data, DWORD(chunk), &count, nullptr)) {
        return {0, false, windowsReason(GetLastError())};
    }
    channel.writeStalled = channel.serialPort && count == 0;
    return {qint64(count), false, {}};
}

void ByteChannel::closeWriting()
{
    Channel& channel = channelOf(m_handle);
    if (channel.socket != INVALID_SOCKET) {
        ::shutdown(channel.socket, SD_SEND);
    } else if (channel.spooler) {
        channel.spooler->end();
    }
}

QString ByteChannel::connectionError() const
{
    const Channel& channel = channelOf(m_handle);
    if (channel.spooler) {
        return channel.spooler->failure();
    }
    if (channel.socket == INVALID_SOCKET) {
        return {};
    }
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(channel.socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) == 0 &&
        error != 0) {
        return windowsReason(DWORD(error));
    }
    // Windows keeps a reset for the next receive rather than as the socket's error: a look that
    // takes nothing.
    char next;
    if (::recv(channel.socket, &next, 1, MSG_PEEK) == SOCKET_ERROR) {
        error = WSAGetLastError();
        if (error != WSAEWOULDBLOCK) {
            return windowsReason(DWORD(error));
        }
    }
    return {};
}

std::optional<qint64> ByteChannel::acknowledgedBytes() const
{
    Channel& channel = channelOf(m_handle);
    if (m_kind != Kind::Socket) {
        return 0;
    }
    if (!channel.countsAcknowledged) {
        return std::nullopt;
    }
    if (const std::optional<qint64> acknowledged = readAcknowledged(channel.socket)) {
        channel.acknowledged = std::max(channel.acknowledged, *acknowledged);
    }
    return channel.acknowledged;
}

qint64 ByteChannel::unreadBytes() const
{
    // Only a FIFO has them, and Windows has none.
    return 0;
}
