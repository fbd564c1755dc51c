#include "support/EscPosListener.h"

#include <QTcpServer>
#include <QTcpSocket>

namespace {
constexpr char PaperPresent = 0x12;
constexpr char PaperOut = 0x72;
const QByteArray StatusRequest("\x10\x04\x04");

QString socketAddress(quint16 port)
{
    return QStringLiteral("socket://127.0.0.1:%1").arg(port);
}
} // namespace

EscPosListener::EscPosListener(Behaviour behaviour, qint64 closeAfterBytes)
    : m_behaviour(behaviour)
    , m_closeAfter(closeAfterBytes)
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

void EscPosListener::run()
{
    QTcpServer server;
    QTcpSocket filler;
    if (m_behaviour == Behaviour::NeverAccept) {
        // One connection fills a queue of no length; the kernel drops later connection requests.
        server.setListenBacklogSize(0);
    }
    server.listen(QHostAddress::LocalHost);
    m_address = socketAddress(server.serverPort());
    if (m_behaviour == Behaviour::NeverAccept) {
        server.pauseAccepting();
        filler.connectToHost(QHostAddress::LocalHost, server.serverPort());
        filler.waitForConnected(2000);
    }
    QObject::connect(&server, &QTcpServer::newConnection, &server, [this, &server] {
        QTcpSocket* socket = server.nextPendingConnection();
        // Small, so that a connection closed part-way leaves bytes unread.
        socket->setReadBufferSize(4096);
        auto readSoFar = std::make_shared<qint64>(0);
        QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, readSoFar] {
            const QByteArray bytes = socket->readAll();
            *readSoFar += bytes.size();
            {
                const QMutexLocker lock(&m_mutex);
                m_received += bytes;
            }
            if (bytes.contains(StatusRequest) && m_behaviour == Behaviour::AnswerReady) {
                socket->write(QByteArray(1, PaperPresent));
            } else if (bytes.contains(StatusRequest) && m_behaviour == Behaviour::AnswerPaperOut) {
                socket->write(QByteArray(1, PaperOut));
            }
            if (m_behaviour == Behaviour::CloseAfter && *readSoFar >= m_closeAfter) {
                socket->abort();
            }
        });
        QObject::connect(socket, &QTcpSocket::disconnected, socket, [this, socket] {
            m_ended.release();
            socket->deleteLater();
        });
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [socket] {
            if (socket->state() != QAbstractSocket::UnconnectedState) {
                socket->abort();
            }
        });
    });
    m_listening.release();
    exec();
}
