#include "desk/TicketIssue.h"

#include "print/PrinterLineDevice.h"
#include "print/ReceiptIncomplete.h"
#include "receipts/TicketReceipt.h"
#include "store/TicketStore.h"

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
    // The job is opened first: a second issue while one is printing fails here, touching nothing.
    PrintJob job(m_printer);
    auto staged = m_store.stageTicket(ticket);
    writeTicketReceipt(m_printer, shopName, ticket);
    job.finishDrawing();
    // The printer gets the receipt only once the row is durably stored, so that no guest ever
    // holds a ticket the hotel has no record of.
    try {
        staged->commit();
    } catch (const CommitOutcomeUnknown& error) {
        throw Error(tr("The ticket may have been stored: the connection to the database was lost "
                       "while it was being saved (%1). Nothing was printed; check the statistics "
                       "before issuing it again")
                        .arg(error.message()));
    }
    goingOut();
    job.handOver(this, [this, rowId = staged->rowId(), finished](const std::exception_ptr& refusal) {
        finished(failureOf([&] { settle(rowId, refusal); }));
    });
    return true;
}

void TicketIssue::settle(qint64 rowId, const std::exception_ptr& refusal)
{
    if (!refusal) {
        return;
    }
    try {
        std::rethrow_exception(refusal);
    } catch (const ReceiptIncomplete& partly) {
        // Part of the receipt may be on paper in the guest's hand, so its row stays.
        throw Error(
            tr("%1; the ticket is stored: check the receipt before issuing it again").arg(partly.message()));
    } catch (const Error& printerError) {
        removeUnprinted(rowId, printerError);
    }
}

void TicketIssue::removeUnprinted(qint64 rowId, const Error& printerError)
{
    try {
        m_store.removeTicket(rowId);
    } catch (const Error& storeError) {
        throw Error(tr("The ticket is stored but was not printed: %1 (removing it again failed: %2)")
                        .arg(printerError.message(), storeError.message()));
    }
    throw printerError;
}
