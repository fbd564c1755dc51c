#pragma once

#include "store/TicketRecord.h"

#include <QObject>

#include <exception>
#include <functional>

class PrinterLineDevice;
class TicketSigner;
class TicketStore;

// Issues one parking ticket as a receipt with its row (receipts/ReceiptIssue): the row is written in
// a transaction, the receipt drawn, the row committed, and only then the receipt handed to the
// printer. A receipt the printer refuses takes its row away again, so that no guest holds a ticket
// without a record and no record claims a ticket nobody holds. Where the signer is on, the ticket
// carries the exit code of its row.
class CTPRINT_DESK_API TicketIssue : public QObject
{
    Q_OBJECT
    Q_DISABLE_COPY(TicketIssue)

public:
    // How an issue whose receipt went to the printer ended: empty when the guest holds the
    // ticket, else why not (the row is then gone again, or the failure says why it stays).
    using Finished = std::function<void(std::exception_ptr failure)>;

    // The store, the printer and the signer must outlive the issue.
    TicketIssue(TicketStore& store, PrinterLineDevice& printer, const TicketSigner& signer,
                QObject* parent = nullptr);

    // Stores the ticket and hands its receipt to the printer under the shop name; the ticket is
    // taken as it stands now, so that receipt and row agree whatever runs meanwhile. `goingOut`
    // is called once the row is stored and the receipt starts going out, `finished` once the
    // printer has taken the receipt or refused it, which may be after this returns. A ticket
    // without a plate is no ticket: nothing happens and false is returned. A failure before the
    // hand-over is thrown, with nothing stored and nothing printed.
    bool issue(const QString& shopName, TicketRecord ticket, const std::function<void()>& goingOut,
               Finished finished);

private:
    TicketStore& m_store;
    PrinterLineDevice& m_printer;
    const TicketSigner& m_signer;
};
