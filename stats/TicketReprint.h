#pragma once

#include <QDateTime>
#include <QObject>

#include <exception>
#include <functional>

class PrinterLineDevice;
class TicketSigner;
class TicketStore;

// Prints a copy of a stored ticket ("补打") from its stored texts as a receipt with its row
// (receipts/ReceiptIssue), as a ticket is issued: the reprint's record is written in a transaction,
// the copy drawn, the record committed, and only then the copy handed to the printer; a copy the
// printer refuses takes its record away again, so that no copy is ever printed without its record.
// Where the signer is on, the copy carries the ticket's own exit code, that of its row.
class CTPRINT_DESK_API TicketReprint : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TicketReprint)

public:
    // How a reprint whose copy went to the printer ended: empty when the copy was printed.
    using Finished = std::function<void(std::exception_ptr failure)>;

    // The store, the printer and the signer must outlive the reprint.
    TicketReprint(TicketStore& store, PrinterLineDevice& printer, const TicketSigner& signer,
                  QObject* parent = nullptr);

    // Reprints the ticket with this row id under the shop name, stamped and recorded with the time
    // given; `finished` is called once the printer has taken the copy or refused it (its record is
    // then gone again), which may be after this returns. A failure before the hand-over is thrown,
    // with no record kept.
    void reprint(const QString& shopName, qint64 ticketRowId, const QDateTime& reprintedAt,
                 Finished finished);

private:
    TicketStore& m_store;
    PrinterLineDevice& m_printer;
    const TicketSigner& m_signer;
};
