#pragma once

#include <QString>

#include <exception>
#include <functional>
#include <memory>

class PrinterLineDevice;
class QObject;
class StagedTicket;

// What the user is told when a receipt's row did not simply end up stored with the receipt
// printed: texts of the caller's, in the words of what its row stands for.
struct ReceiptMessages
{
    // The row's commit may or may not have reached the database; %1 is the database's message.
    QString commitOutcomeUnknown;
    // The printer took part of the receipt, so its row stays; %1 is the printer's message.
    QString keptIncomplete;
    // The printer refused the receipt and its row could not be removed again; %1 is the printer's
    // message, %2 the store's.
    QString removalFailed;
};

// A receipt that stands for a stored row: a ticket, a reprint's record.
struct RecordedReceipt
{
    // Writes the row in a transaction that stays open until the row is committed.
    std::function<std::unique_ptr<StagedTicket>()> stage;
    // Draws the receipt into the printer's open job, once the row is staged.
    std::function<void()> draw;
    // Removes the committed row with this id again, in a transaction of its own.
    std::function<void(qint64 rowId)> remove;
    ReceiptMessages messages;
};

// How a receipt that went to the printer ended: empty when the printer took it, else why not (the
// row is then gone again, or the failure says why it stays).
using ReceiptFinished = std::function<void(std::exception_ptr failure)>;

// Prints the receipt with its row, so that no receipt is ever in someone's hand without its row and
// no row claims a receipt nobody holds. The job is opened first, so that a receipt while another is
// printing fails touching nothing; then the row is staged, the receipt drawn, the row committed,
// and only then the receipt handed to the printer. A receipt the printer refuses takes its row away
// again; one cut short part-way keeps it, as part of it may be on paper. `goingOut` (when given) is
// called once the row is committed and the receipt goes out, `finished` with the printer's answer,
// which may be after this returns, while `context` exists. A failure before the hand-over is
// thrown, with nothing printed.
void issueReceipt(PrinterLineDevice& printer, QObject* context, const RecordedReceipt& receipt,
                  const std::function<void()>& goingOut, ReceiptFinished finished);
