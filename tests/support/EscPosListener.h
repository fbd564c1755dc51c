#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

class QTcpSocket;

// A network receipt printer on 127.0.0.1 for the tests, in a thread of its own: it keeps the
// bytes it is sent and behaves as asked, as printers and the wrong things at a printer's address
// do.
class EscPosListener : public QThread
{
public:
    enum class Behaviour
    {
        Capture,         // reads everything, answers no status request
        AnswerReady,     // answers a paper status request with "paper present"
        AnswerPaperOut,  // answers it with "paper out"
        CloseAfter,      // closes the connection after `bytes`, with bytes unread
        NeverAccept,     // takes no connection: a connect waits until it gives up
        EndlessAnswer,   // answers a status request with bytes without end
        CloseOnRequest,  // closes the connection once it has read a status request, unanswered
        ResetAfter,      // resets the connection (RST) once it has read `bytes`
        GarbageAnswer,   // answers a status request as a web server would ("HTTP/1.1 400"), closes
        AnswerThenClose, // answers "paper present", then closes the connection before the receipt
        SlowLarge,       // answers "paper present", then reads `bytes` a second; a large receive buffer
        SlowSmall,       // the same with a small receive buffer
    };
    // The kernel's receive buffers of SlowLarge and SlowSmall: a printer that holds a good part
    // of a long receipt (but not all of it), and one that holds a few rows.
    static constexpr int LargeReceiveBuffer = 256 * 1024;
    static constexpr int SmallReceiveBuffer = 4096;

    // `bytes` counts for CloseAfter and ResetAfter; it is the rate of SlowLarge and SlowSmall.
    explicit EscPosListener(Behaviour behaviour, qint64 bytes = 0);
    ~EscPosListener() override;

    // socket://127.0.0.1:PORT
    QString address() const { return m_address; }
    // Everything received so far, over every connection.
    QByteArray received() const;
    // Waits until `count` connections have ended; false when they have not within the time.
    bool waitForEnded(int count, int milliseconds = 10000);

    // An address on which nothing listens: connecting is refused.
    static QString refusingAddress();

protected:
    void run() override;

private:
    qintptr listeningSocket() const;
    void serve(QTcpSocket* socket);
    void keep(const QByteArray& bytes);

    Behaviour m_behaviour;
    qint64 m_bytes;
    QString m_address;
    mutable QMutex m_mutex;
    QByteArray m_received;
    QSemaphore m_listening;
    QSemaphore m_ended;
};
