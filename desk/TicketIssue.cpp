#include "desk/TicketIssue.h"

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

TicketIssue::TicketIssue(TicketStore& store, PrinterLineDevice& printer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_printer(printer)
{}

bool TicketIssue::issue(const QString& shopName, TicketRecord ticket, const std::function<void()>& goingOut,
                        Finished finished)
{
    if (ticket.plate.isEmpty()) {
        return false;
    }
    const RecordedReceipt receipt{
        .stage = [&] { return m_store.stageTicket(ticket); },
        .draw = [&] { writeTicketReceipt(m_printer, shopName, ticket); },
        .remove = [this](qint64 rowId) { m_store.removeTicket(rowId); },
        .messages = ticketMessages(),
    };
    issueReceipt(m_printer, this, receipt, goingOut, std::move(finished));
    return true;
}
