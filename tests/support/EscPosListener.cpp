#include "support/EscPosListener.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#ifdef Q_OS_WIN
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

#include <memory>

namespace {
#ifdef Q_OS_WIN
using Descriptor = SOCKET;
constexpr int NewSocketFlags = 0; // Winsock's sockets are not inherited by default
#else
using Descriptor = int;
constexpr int NewSocketFlags = SOCK_CLOEXEC;
#endif

// Winsock's and POSIX's setsockopt differ only in the option's pointer type.
template <typename Option>
void setSocketOption(Descriptor descriptor, int level, int name, const Option& value)
{
    ::setsockopt(descriptor, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

constexpr char PaperPresent = 0x12;
constexpr char PaperOut = 0x72;
const QByteArray StatusRequest("\x10\x04\x04");
// Bytes without end that each look like a status byte, so that only their number gives them away.
const QByteArray EndlessChunk(64 * 1024, PaperPresent);
// How often a slow printer reads.
constexpr int DrainMilliseconds = 100;

QString socketAddress(quint16 port)
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port);
}

QByteArray badRequestPage()
{
    const QByteArray body(
        "<html>\r\n<head><title>400 Bad Request</title></head>\r\n<body>\r\n<center><h1>400 Bad "
        "Request</h1></center>\r\n</body>\r\n</html>\r\n");
    return "HTTP/1.1 400 Bad Request\r\nServer: nginx\r\nContent-Type: text/html\r\nContent-Length: " +
           QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

bool isSlow(EscPosListener::Behaviour behaviour)
{
    return behaviour == EscPosListener::Behaviour::SlowLarge ||
           behaviour == EscPosListener::Behaviour::SlowSmall;
}
} // namespace

EscPosListener::EscPosListener(Behaviour behaviour, qint64 bytes)
    : m_behaviour(behaviour)
    , m_bytes(bytes)
{
    start();
    m_listening.acquire();
}

EscPosListener::~EscPosListener()
{
    quit();
    wait();
}

QByteArray EscPosListener::received() const
{
    const QMutexLocker lock(&m_mutex);
    return m_received;
}

bool EscPosListener::waitForEnded(int count, int milliseconds)
{
    if (!m_ended.tryAcquire(count, milliseconds)) {
        return false;
    }
    m_ended.release(count);
    return true;
}

QString EscPosListener::refusingAddress()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost);
    const quint16 port = server.serverPort();
    server.close();
    return socketAddress(port);
}

qintptr EscPosListener::listeningSocket() const
{
#ifdef Q_OS_WIN
    // Qt starts Winsock only with its first socket engine.
    WSADATA winsock;
    ::WSAStartup(MAKEWORD(2, 2), &winsock);
#endif
    // The receive buffer is set before listening, so that the connections' window scale fits it.
    // Small where the listener stops part-way, as a printer's few kilobytes, so that what its
    // kernel acknowledges stays near what it read.
    const Descriptor descriptor = ::socket(AF_INET, SOCK_STREAM | NewSocketFlags, 0);
    const int buffer = m_behaviour == Behaviour::SlowLarge ? LargeReceiveBuffer
                       : m_behaviour == Behaviour::SlowSmall || m_behaviour == Behaviour::ResetAfter ||
                               m_behaviour == Behaviour::CloseAfter
                           ? SmallReceiveBuffer
                           : 0;
    if (buffer > 0) {
        setSocketOption(descriptor, SOL_SOCKET, SO_RCVBUF, buffer);
    }
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(descriptor, reinterpret_cast<const sockaddr*>(&local), sizeof local);
    // One connection fills a queue of no length; the kernel drops later connection requests.
    ::listen(descriptor, m_behaviour == Behaviour::NeverAccept ? 0 : 8);
    return qintptr(descriptor);
}

void EscPosListener::keep(const QByteArray& bytes)
{
    const QMutexLocker lock(&m_mutex);
    m_received += bytes;
}

void EscPosListener::serve(QTcpSocket* socket)
{
    auto readSoFar = std::make_shared<qint64>(0);
    const qint64 step = isSlow(m_behaviour) ? std::max<qint64>(1, m_bytes * DrainMilliseconds / 1000) : 4096;
    // Small, so that a connection closed part-way leaves bytes unread, and a slow printer's
    // kernel holds what it has not read yet.
    socket->setReadBufferSize(step);
    const auto take = [this, socket, readSoFar](qint64 most) {
        if (!socket->isOpen()) {
            return QByteArray();
        }
        const QByteArray bytes = socket->read(most);
        *readSoFar += bytes.size();
        keep(bytes);
        return bytes;
    };
    const bool counted = m_behaviour == Behaviour::CloseAfter || m_behaviour == Behaviour::ResetAfter;

    // A slow printer answers the request at once and reads the receipt at its rate.
    const auto answerRequest = [socket, readSoFar, take] {
        if (*readSoFar == 0 && socket->peek(StatusRequest.size()) == StatusRequest) {
            take(StatusRequest.size());
            socket->write(QByteArray(1, PaperPresent));
        }
    };
    if (isSlow(m_behaviour)) {
        auto* drain = new QTimer(socket);
        QObject::connect(drain, &QTimer::timeout, socket, [answerRequest, take, step] {
            answerRequest();
            take(step);
        });
        drain->start(DrainMilliseconds);
    }
    QObject::connect(
        socket, &QTcpSocket::readyRead, socket, [this, socket, readSoFar, take, counted, answerRequest] {
            if (isSlow(m_behaviour)) {
                answerRequest();
                return;
            }
            const QByteArray bytes = take(counted ? m_bytes - *readSoFar : socket->bytesAvailable());
            const bool asked = bytes.contains(StatusRequest);
            switch (m_behaviour) {
            case Behaviour::AnswerReady:
                if (asked) {
                    socket->write(QByteArray(1, PaperPresent));
                }
                break;
            case Behaviour::AnswerPaperOut:
                if (asked) {
                    socket->write(QByteArray(1, PaperOut));
                }
                break;
            case Behaviour::EndlessAnswer:
                if (asked) {
                    socket->write(EndlessChunk);
                    QObject::connect(socket, &QTcpSocket::bytesWritten, socket, [socket] {
                        if (socket->bytesToWrite() < EndlessChunk.size()) {
                            socket->write(EndlessChunk);
                        }
                    });
                }
                break;
            case Behaviour::CloseOnRequest:
                if (asked) {
                    socket->disconnectFromHost();
                }
                break;
            case Behaviour::AnswerThenClose:
                if (asked) {
                    socket->write(QByteArray(1, PaperPresent));
                    socket->disconnectFromHost();
                }
                break;
            case Behaviour::GarbageAnswer:
                if (asked) {
                    socket->write(badRequestPage());
                    socket->disconnectFromHost();
                }
                break;
            case Behaviour::ResetAfter:
                if (*readSoFar >= m_bytes) {
                    // Closed with no time to linger: a reset, whatever is unread.
                    const linger now{1, 0};
                    setSocketOption(Descriptor(socket->socketDescriptor()), SOL_SOCKET, SO_LINGER, now);
                    socket->abort();
                }
                break;
            case Behaviour::CloseAfter:
                if (*readSoFar >= m_bytes) {
                    socket->abort();
                }
                break;
            default:
                break;
            }
        });
    // What a slow printer had taken from its kernel but not read yet; a counting one has read
    // all it reads.
    const auto keepTheRest = [this, socket, counted] {
        if (!counted && socket->isOpen()) {
            keep(socket->readAll());
        }
    };
    QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket, keepTheRest] {
        keepTheRest();
        m_ended.release();
        socket->deleteLater();
    });
    QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [socket, keepTheRest] {
        keepTheRest();
        if (socket->state() != QAbstractSocket::UnconnectedState) {
            socket->abort();
        }
    });
}

void EscPosListener::run()
{
    QTcpServer server;
    QTcpSocket filler;
    server.setSocketDescriptor(listeningSocket());
    m_address = socketAddress(server.serverPort());
    if (m_behaviour == Behaviour::NeverAccept) {
        server.pauseAccepting();
        filler.connectToHost(QHostAddress::LocalHost, server.serverPort());
        filler.waitForConnected(2000);
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server,
                     [this, &server] { serve(server.nextPendingConnection()); });
    m_listening.release();
    exec();
}
