#pragma once

#include <QByteArray>
#include <QMutex>
#include <QSemaphore>
#include <QString>
#include <QThread>

// A network receipt printer on 127.0.0.1 for the tests, in a thread of its own: it keeps the
// bytes it is sent and behaves as asked.
class EscPosListener : public QThread
{
public:
    enum class Behaviour
    {
        Capture,        // reads everything, answers no status request
        AnswerReady,    // answers a paper status request with "paper present"
        AnswerPaperOut, // answers it with "paper out"
        CloseAfter,     // closes the connection after closeAfterBytes, with bytes unread
        NeverAccept,    // takes no connection: a connect waits until it gives up
    };

    explicit EscPosListener(Behaviour behaviour, qint64 closeAfterBytes = 0);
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
    Behaviour m_behaviour;
    qint64 m_closeAfter;
    QString m_address;
    mutable QMutex m_mutex;
    QByteArray m_received;
    QSemaphore m_listening;
    QSemaphore m_ended;
};
