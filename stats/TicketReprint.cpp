#include "stats/TicketReprint.h"

#include "exitcheck/TicketSigner.h"
#include "receipts/ReceiptIssue.h"
#include "receipts/TicketReceipt.h"
#include "store/TicketStore.h"

namespace {
ReceiptMessages reprintMessages()
{
    return {
        .commitOutcomeUnknown = TicketReprint::tr("The reprint may have been recorded: the connection to the "
                                                  "database was lost while it was being saved (%1). Nothing "
                                                  "was printed"),
        // Part of the copy may be on paper, so its record stays, as a ticket's row does.
        .keptIncomplete = TicketReprint::tr("%1; the reprint is recorded"),
        .removalFailed = TicketReprint::tr("The reprint is recorded but was not printed: %1 (removing the "
                                           "record again failed: %2)"),
    };
}
} // namespace

TicketReprint::TicketReprint(TicketStore& store, PrinterLineDevice& printer, const TicketSigner& signer,
                             QObject* parent)
    : QObject(parent)
    , m_store(store)
    , m_printer(printer)
    , m_signer(signer)
{}

void TicketReprint::reprint(const QString& shopName, qint64 ticketRowId, const QDateTime& reprintedAt,
                            Finished finished)
{
    // The copy is drawn from the ticket as the staging read it.
    TicketRecord copied;
    const RecordedReceipt receipt{
        .stage =
            [&] {
                StagedReprint staged =
                    m_store.stageReprint(ticketRowId, reprintedAt.toString(QStringLiteral("yyyy-MM-dd")),
                                         reprintedAt.toString(QStringLiteral("HH:mm:ss")));
                copied = std::move(staged.ticket);
                return std::move(staged.record);
            },
        .draw =
            [&] {
                std::optional<TicketExitCode> code;
                if (m_signer.isEnabled()) {
                    code = TicketExitCode{ticketRowId, m_signer.codeFor(ticketRowId, copied)};
                }
                writeReprintReceipt(m_printer, shopName, copied, reprintedAt, code);
            },
        .remove = [this](qint64 recordId) { m_store.removeReprint(recordId); },
        .messages = reprintMessages(),
    };
    issueReceipt(m_printer, this, receipt, {}, std::move(finished));
}
