#include "exitcheck/ExitCheck.h"

#include "core/Error.h"
#include "store/TicketStore.h"

#include <algorithm>

ExitCheck::ExitCheck(ExitCodeConfig config, TicketStore& store)
    : m_config(std::move(config))
    , m_store(store)
{}

ExitVerdict ExitCheck::check(const QString& scanned, const QDateTime& now, bool record)
{
    if (!m_config.problem.isEmpty()) {
        throw Error(m_config.problem);
    }
    ExitVerdict verdict;
    const QString code = ExitCode::normalized(scanned);
    if (!ExitCode::looksLikeCode(code)) {
        verdict.kind = ExitVerdict::Kind::NotACode;
        return verdict;
    }
    const std::optional<ExitCodeFields> fields = ExitCode::parse(code);
    if (!fields || !ExitCode::macHolds(code, m_config.keys.value(fields->keyId))) {
        verdict.kind = ExitVerdict::Kind::Forged;
        return verdict;
    }
    verdict.code = *fields;

    // Both as the clock on the wall shows them: no time zone is looked up.
    const QDateTime issued(QDate::fromString(fields->date, Qt::ISODate),
                           QTime::fromString(fields->time, Qt::ISODate), Qt::UTC);
    const QDateTime wallNow(now.date(), now.time(), Qt::UTC);
    const qint64 secondsLate = issued.secsTo(wallNow) - qint64(m_config.validMinutes) * 60;
    const bool late = secondsLate > 0;
    // Whole minutes past, and never "0 minutes" once past.
    verdict.minutesLate = late ? std::max(1, int(secondsLate / 60)) : 0;

    ExitLookup lookup;
    try {
        const std::optional<TicketExit> exit = record && !late
                                                   ? std::optional<TicketExit>(TicketExit{
                                                         .date = now.date().toString(u"yyyy-MM-dd"),
                                                         .time = now.time().toString(u"HH:mm:ss"),
                                                         .gate = m_config.gateName,
                                                     })
                                                   : std::nullopt;
        lookup = m_store.recordExit(fields->serial, fields->date, fields->time, exit);
    } catch (const std::exception& error) {
        verdict.kind = late ? ExitVerdict::Kind::Late : ExitVerdict::Kind::ValidOffline;
        verdict.storeProblem = QString::fromUtf8(error.what());
        return verdict;
    }
    verdict.ticket = lookup.ticket;
    verdict.exit = lookup.exit;
    switch (lookup.outcome) {
    case ExitLookup::Outcome::AlreadyOut:
        verdict.kind = ExitVerdict::Kind::AlreadyOut;
        break;
    case ExitLookup::Outcome::NoSuchTicket:
        verdict.kind = ExitVerdict::Kind::NotInStore;
        break;
    case ExitLookup::Outcome::Open:
        verdict.kind = late ? ExitVerdict::Kind::Late : ExitVerdict::Kind::Valid;
        break;
    }
    return verdict;
}
