#include "receipts/ReceiptIssue.h"

#include "print/PrinterLineDevice.h"
#include "print/ReceiptIncomplete.h"
#include "store/TicketStore.h"

namespace {
// Keeps or removes the row by the printer's answer; throws what the user is to be told.
void settle(const std::function<void(qint64)>& remove, const ReceiptMessages& messages, qint64 rowId,
            const std::exception_ptr& refusal)
{
    if (!refusal) {
        return;
    }
    try {
        std::rethrow_exception(refusal);
    } catch (const ReceiptIncomplete& partly) {
        throw Error(messages.keptIncomplete.arg(partly.message()));
    } catch (const Error& printerError) {
        try {
            remove(rowId);
        } catch (const Error& storeError) {
            throw Error(messages.removalFailed.arg(printerError.message(), storeError.message()));
        }
        throw;
    }
}
} // namespace

void issueReceipt(PrinterLineDevice& printer, QObject* context, const RecordedReceipt& receipt,
                  const std::function<void()>& goingOut, ReceiptFinished finished)
{
    PrintJob job(printer);
    const std::unique_ptr<StagedTicket> staged = receipt.stage();
    receipt.draw();
    job.finishDrawing();
    try {
        staged->commit();
    } catch (const CommitOutcomeUnknown& error) {
        throw Error(receipt.messages.commitOutcomeUnknown.arg(error.message()));
    }
    if (goingOut) {
        goingOut();
    }
    // The staging and drawing steps may refer to the caller's locals: only what settles is kept.
    job.handOver(context, [remove = receipt.remove, messages = receipt.messages, rowId = staged->rowId(),
                           finished = std::move(finished)](const std::exception_ptr& refusal) {
        finished(failureOf([&] { settle(remove, messages, rowId, refusal); }));
    });
}
