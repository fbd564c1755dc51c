#include "stats/TicketReprint.h"

#include "print/PrinterLineDevice.h"
#include "print/ReceiptIncomplete.h"
#include "receipts/TicketReceipt.h"
#include "store/TicketStore.h"

TicketReprint::TicketReprint(TicketStore& store, PrinterLineDevice& printer, QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_printer(printer)
{}

void TicketReprint::reprint(const QString& shopName, qint64 ticketRowId, const QDateTime& reprintedAt,
                            Finished finished)
{
    // Opened first: a reprint while a receipt spools fails here, touching nothing.
    PrintJob job(m_printer);
    StagedReprint staged =
        m_store.stageReprint(ticketRowId, reprintedAt.toString(QStringLiteral("yyyy-MM-dd")),
                             reprintedAt.toString(QStringLiteral("HH:mm:ss")));
    writeReprintReceipt(m_printer, shopName, staged.ticket, reprintedAt);
    job.finishDrawing();
    try {
        staged.record->commit();
    } catch (const CommitOutcomeUnknown& error) {
        throw Error(tr("The reprint may have been recorded: the connection to the database was lost "
                       "while it was being saved (%1). Nothing was printed")
                        .arg(error.message()));
    }
    job.handOver(this,
                 [this, recordId = staged.record->rowId(), finished](const std::exception_ptr& refusal) {
                     finished(failureOf([&] { settle(recordId, refusal); }));
                 });
}

void TicketReprint::settle(qint64 recordId, const std::exception_ptr& refusal)
{
    if (!refusal) {
        return;
    }
    try {
        std::rethrow_exception(refusal);
    } catch (const ReceiptIncomplete& partly) {
        // Part of the copy may be on paper, so its record stays, as a ticket's row does.
        throw Error(tr("%1; the reprint is recorded").arg(partly.message()));
    } catch (const Error& printerError) {
        try {
            m_store.removeReprint(recordId);
        } catch (const Error& storeError) {
            throw Error(tr("The reprint is recorded but was not printed: %1 (removing the record "
                           "again failed: %2)")
                            .arg(printerError.message(), storeError.message()));
        }
        throw;
    }
}
