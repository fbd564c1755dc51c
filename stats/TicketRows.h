#pragma once

#include "store/TicketRecord.h"
#include "store/TicketStore.h"

#include <QList>
#include <QString>

// Fetched tickets with a cursor, walked as the statistics receipt does: first(), then fieldText()
// and next() until eof(). A copy is cheap and keeps its rows whatever happens to the original. A
// closed set fails every use with the closed-dataset error, before any database is reached.
class TicketRows
{
public:
    // Closed.
    explicit TicketRows(QString name);
    // Open on these rows, the cursor on the first.
    TicketRows(QString name, DayRows rows);

    const QString& name() const { return m_name; }
    bool isOpen() const { return m_open; }
    // The rows without the open check, for showing them.
    const QList<TicketRecord>& records() const { return m_rows; }
    // The stored row id of each record, by which the ticket is found again.
    const QList<qint64>& rowIds() const { return m_rowIds; }

    int recordCount() const;
    void first();
    void next();
    bool eof() const;
    QString fieldText(const QString& column) const;

    // The row the cursor rests on: past the last row it rests on the last; -1 when there is none.
    int cursorRow() const;
    void last();

    static QString columnText(const TicketRecord& ticket, int column);

private:
    void requireOpen() const;

    QString m_name;
    bool m_open = false;
    QList<TicketRecord> m_rows;
    QList<qint64> m_rowIds;
    int m_cursor = -1;
};
