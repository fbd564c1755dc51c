#pragma once

#include "store/TextBlocks.h"
#include "store/TicketRecord.h"
#include "store/TicketStore.h"

#include <QByteArrayView>
#include <QList>

// Makes the tickets of the rows a day query reads, from each column's UTF-8, and hands them over
// in issue order. Every text goes into the shared blocks: that costs less than finding the
// repeated ones (a shift's few attendants, a day's date) to share their strings.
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
        // Made one after another, as the block is filled in order.
        QString roomText = m_texts.text(room);
        QString plateText = m_texts.text(plate);
        QString attendantText = m_texts.text(attendant);
        QString dateText = m_texts.text(date);
        m_tickets.emplaceBack(std::move(roomText), std::move(plateText), std::move(attendantText),
                              std::move(dateText), m_texts.text(time));
    }

    // The tickets in issue order, with their row ids.
    DayRows take();

private:
    TextBlocks m_texts;
    QList<TicketRecord> m_tickets;
    QList<qint64> m_ids;
    bool m_inOrder = true;
};
