#pragma once

#include <QDateTime>
#include <QtGlobal>

class PrinterLineDevice;
class TicketStore;

// Prints a copy of a stored ticket ("补打") from its stored texts, with the same discipline as an
// issue: the reprint's record is written in a transaction, the copy drawn, the record committed,
// and only then the copy handed to the printer; a copy the printer refuses takes its record away
// again, so that no copy is ever printed without its record.
class TicketReprint
{
    Q_DISABLE_COPY(TicketReprint)

public:
    TicketReprint(TicketStore& store, PrinterLineDevice& printer);

    // Reprints the ticket with this row id under the shop name, stamped and recorded with the time
    // given. Any failure is thrown, with no record kept.
    void reprint(const QString& shopName, qint64 ticketRowId, const QDateTime& reprintedAt);

private:
    TicketStore& m_store;
    PrinterLineDevice& m_printer;
};
