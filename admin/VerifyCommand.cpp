/*
 * Turns one scanned exit code into a printed verdict and an exit status. runVerify takes the
 * exit-code configuration and the ticket store from the same settings, hands both to ExitCheck
 * with the current time, and prints the headline followed by the lines that details picks for the
 * verdict's kind. The helpers work from the finished verdict and the configuration and do not
 * query the store themselves. The record flag goes to the check and to the text alike, so the last
 * line agrees with what was asked for.
 */
#include "admin/VerifyCommand.h"

#include "core/Settings.h"
#include "exitcheck/ExitCheck.h"
#include "exitcheck/ExitVerdict.h"
#include "store/TicketStoreFactory.h"

#include <QDateTime>

namespace {
// Shared by the option's declaration and its isSet query in verifyCommand, so that the two cannot
// drift apart.
const QString NoRecord = QStringLiteral("no-record");

QString ticketLine(const ExitVerdict& verdict)
{
    const ExitCodeFields& code = verdict.code;
    const QString issued = QStringLiteral("issued %1 %2 at desk %3, serial %4")
                               .arg(code.date, code.time, code.deskId, QString::number(code.serial));
    // A ticket equal to a default-constructed record counts as none: only what the code itself
    // carries is printed, not a line with plate, room and attendant blank.
    if (verdict.ticket == TicketRecord()) {
        return issued;
    }
    return QStringLiteral("plate: %1, room: %2, attendant: %3, %4")
        .arg(verdict.ticket.plate, verdict.ticket.room, verdict.ticket.attendant, issued);
}

QString exitLine(const TicketExit& exit)
{
    return QStringLiteral("exit recorded at %1 %2 by gate %3").arg(exit.date, exit.time, exit.gate);
}

// What follows the headline: the ticket, then what happened to its exit.
QStringList details(const ExitVerdict& verdict, const ExitCodeConfig& config, bool record)
{
    using Kind = ExitVerdict::Kind;
    // Each kind but Valid returns its own lines; Valid leaves the switch for the return below, the
    // one place where record changes the text.
    switch (verdict.kind) {
    case Kind::NotACode:
        return {QStringLiteral("not an exit code (they start with %1:)").arg(ExitCode::Tag)};
    case Kind::Forged:
        // Without keys no signature can hold, so this case gets its own message instead of an
        // empty list of key names.
        if (config.keys.isEmpty()) {
            return {QStringLiteral("the settings hold no exit keys (ctprint-admin exit-key --generate)")};
        }
        // Lists the ids of the keys, not the key bytes stored under them.
        return {QStringLiteral("the code's signature does not hold under any of the keys %1")
                    .arg(config.keys.keys().join(QStringLiteral(", ")))};
    case Kind::NotInStore:
        return {ticketLine(verdict), QStringLiteral("this database has no such ticket")};
    case Kind::ValidOffline:
        return {
            ticketLine(verdict),
            QStringLiteral("the database cannot be reached, no exit recorded: %1").arg(verdict.storeProblem)};
    case Kind::Late:
        return {ticketLine(verdict),
                QStringLiteral("valid for %1 minutes, %2 minutes late; no exit recorded")
                    .arg(QString::number(config.validMinutes), QString::number(verdict.minutesLate))};
    case Kind::AlreadyOut:
        return {ticketLine(verdict), exitLine(verdict.exit)};
    case Kind::Valid:
        break;
    }
    return {ticketLine(verdict),
            record ? exitLine(verdict.exit) : QStringLiteral("exit not recorded (--no-record)")};
}
} // namespace

bool runVerify(const QString& settingsPath, const QString& scanned, bool record)
{
    const Settings settings(settingsPath);
    const ExitCodeConfig config = settings.exitCodeConfig();
    // Declared before the check that works on it, and so destroyed after it.
    const std::unique_ptr<TicketStore> store = createTicketStore(settings.databaseConfig());
    ExitCheck check(config, *store);
    const ExitVerdict verdict = check.check(scanned, QDateTime::currentDateTime(), record);
    report((QStringList{VerdictText::headline(verdict)} + details(verdict, config, record)).join(u'\n'));
    return verdict.letsOut();
}

AdminCommand verifyCommand()
{
    return {
        QStringLiteral("verify"),
        QStringLiteral("CODE [--no-record]"),
        QStringLiteral("check a ticket's exit code as the gate does, and record its exit"),
        QStringLiteral("Checks the exit code (what a scanner typed, in any case, with its line end or tab) "
                       "against the settings' exit keys and the database, as the gate does: prints the "
                       "gate's verdict (有效 for a valid ticket not used before), then the ticket and its "
                       "exit. A valid ticket's exit is recorded, so that the code lets no second car out.\n"
                       "The exit status is 0 only for a valid ticket not used before; 1 for every refusal "
                       "(forged, late, out already, not in the database) and when the database cannot be "
                       "reached."),
        {QCommandLineOption(NoRecord, QStringLiteral("only look: record no exit"))},
        [](const CommandLine& line) {
            line.expectArguments(1, QStringLiteral("verify needs the CODE"));
            // The flag is inverted here: --no-record present means record is false. A refusal is a
            // normal return with status 1, not an exception, so its verdict has already been
            // printed.
            return runVerify(line.settingsPath, line.arguments.first(), !line.isSet(NoRecord)) ? 0 : 1;
        }};
}
