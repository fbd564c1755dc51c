#include "desk/TicketIssue.h"

#include "exitcheck/TicketSigner.h"
#include "receipts/ReceiptIssue.h"
#include "receipts/TicketReceipt.h"
#include "store/TicketStore.h"

namespace {
ReceiptMessages ticketMessages()
{
    return {
        .commitOutcomeUnknown =
            TicketIssue::tr("The ticket may have been stored: the connection to the database "
                            "was lost while it was being saved (%1). Nothing was printed; "
                            "check the statistics before issuing it again"),
        .keptIncomplete =
            TicketIssue::tr("%1; the ticket is stored: check the receipt before issuing it again"),
        .removalFailed =
            TicketIssue::tr("The ticket is stored but was not printed: %1 (removing it again failed: %2)"),
    };
}
} // namespace

TicketIssue::TicketIssue(TicketStore& store, PrinterLineDevice& printer, const TicketSigner& signer,
                         QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_printer(printer)
    , m_signer(signer)
{}

bool TicketIssue::issue(const QString& shopName, TicketRecord ticket, const std::function<void()>& goingOut,
                        Finished finished)
{
    if (ticket.plate.isEmpty()) {
        return false;
    }
    // The exit code carries the row's id, known once the row is staged.
    qint64 rowId = 0;
    const RecordedReceipt receipt{
        .stage =
            [&] {
                std::unique_ptr<StagedTicket> staged = m_store.stageTicket(ticket);
                rowId = staged->rowId();
                return staged;
            },
        .draw =
            [&] {
                std::optional<TicketExitCode> code;
                if (m_signer.isEnabled()) {
                    code = TicketExitCode{rowId, m_signer.codeFor(rowId, ticket)};
                }
                writeTicketReceipt(m_printer, shopName, ticket, code);
            },
        .remove = [this](qint64 rowId) { m_store.removeTicket(rowId); },
        .messages = ticketMessages(),
    };
    issueReceipt(m_printer, this, receipt, goingOut, std::move(finished));
    return true;
}
