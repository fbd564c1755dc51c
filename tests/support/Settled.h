#pragma once

#include "desk/TicketIssue.h"
#include "print/PrinterLineDevice.h"
#include "stats/StatisticsReceipt.h"
#include "stats/TicketReprint.h"
#include "stats/TicketRows.h"

#include <QCoreApplication>
#include <QDeadlineTimer>

#include <optional>

// Receipts that go out as the desk's handlers send them, waited for as a test needs: the printer's
// answer (or the failure made of it) is thrown, as the handler's guard would see it.
namespace settled {
using Outcome = std::optional<std::exception_ptr>;

inline auto recordInto(Outcome& outcome)
{
    return [&outcome](std::exception_ptr failure) {
        outcome = std::move(failure);
    };
}

// Waits for a hand-over on the printer's thread; one done here has answered already.
inline void waitFor(const Outcome& outcome)
{
    const QDeadlineTimer deadline(120000);
    while (!outcome && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    if (!outcome) {
        throw Error(QStringLiteral("the printer never answered"));
    }
    if (*outcome) {
        std::rethrow_exception(*outcome);
    }
}

inline bool issue(TicketIssue& issue, const QString& shopName, TicketRecord ticket)
{
    Outcome outcome;
    if (!issue.issue(
            shopName, std::move(ticket), [] {}, recordInto(outcome))) {
        return false;
    }
    waitFor(outcome);
    return true;
}

inline void reprint(TicketReprint& reprint, const QString& shopName, qint64 rowId, const QDateTime& at)
{
    Outcome outcome;
    reprint.reprint(shopName, rowId, at, recordInto(outcome));
    waitFor(outcome);
}

inline void printStatistics(PrinterLineDevice& device, const QString& shopName, const QString& dateText,
                            const QString& countText, TicketRows tickets)
{
    Outcome outcome;
    printStatisticsReceipt(device, shopName, dateText, countText, std::move(tickets), nullptr,
                           recordInto(outcome));
    waitFor(outcome);
}
} // namespace settled
