#pragma once

#include "store/RecentTexts.h"
#include "store/TextBlocks.h"
#include "store/TicketRecord.h"
#include "store/TicketStore.h"

#include <QByteArrayView>
#include <QList>

// Makes the tickets of the rows a day query reads, from each column's UTF-8, and hands them over
// in issue order. A shift has a few attendants and a day one date, so those columns share their
// strings.
class TicketRowReader
{
    Q_DISABLE_COPY(TicketRowReader)

public:
    TicketRowReader() = default;

    void reserve(qsizetype rows);

    // One row: the key of its issue order (the row's id) and its five columns in stored order.
    void add(qint64 id, QByteArrayView room, QByteArrayView plate, QByteArrayView attendant,
             QByteArrayView date, QByteArrayView time)
    {
        m_inOrder = m_inOrder && (m_ids.isEmpty() || m_ids.constLast() < id);
        m_ids.push_back(id);
        QString roomText = m_texts.text(room);
        QString plateText = m_texts.text(plate);
        const QString& attendantText = m_attendants.text(attendant);
        const QString& dateText = m_dates.text(date);
        m_tickets.emplaceBack(std::move(roomText), std::move(plateText), attendantText, dateText,
                              m_texts.text(time));
    }

    // The tickets in issue order, with their row ids.
    DayRows take();

private:
    TextBlocks m_texts;
    RecentTexts m_attendants;
    RecentTexts m_dates;
    QList<TicketRecord> m_tickets;
    QList<qint64> m_ids;
    bool m_inOrder = true;
};
