#include "admin/ExitKeyCommand.h"

#include "admin/ExitKeys.h"
#include "core/Settings.h"

namespace {
const QString Generate = QStringLiteral("generate");
const QString Retire = QStringLiteral("retire");
const QString Show = QStringLiteral("show");

QString listing(const Settings& settings, const ExitKeys& keys)
{
    const QStringList ids = keys.ids();
    if (ids.isEmpty()) {
        return QStringLiteral("%1 holds no exit keys (ctprint-admin exit-key --generate makes one)")
            .arg(settings.filePath());
    }
    QStringList lines{QStringLiteral("Exit keys in %1:").arg(settings.filePath())};
    for (const QString& id : ids) {
        lines << id + (id == keys.currentId() ? QStringLiteral(" (current)") : QString());
    }
    const ExitCodeConfig config = settings.exitCodeConfig();
    if (!config.problem.isEmpty()) {
        lines << QStringLiteral("The keys are not used: %1").arg(config.problem);
    } else if (!config.enabled) {
        lines << QStringLiteral("Ticket/ExitCode is not true: the desks print no exit codes");
    }
    if (!ids.contains(keys.currentId())) {
        lines << (keys.currentId().isEmpty()
                      ? QStringLiteral("No key is current (Ticket/ExitKey is not set): tickets get no code")
                      : QStringLiteral(
                            "The current key %1 (Ticket/ExitKey) is not among them: tickets get no "
                            "code")
                            .arg(keys.currentId()));
    }
    return lines.join(QLatin1Char('\n'));
}

int run(const CommandLine& line)
{
    const int actions = int(line.isSet(Generate)) + int(line.isSet(Retire)) + int(line.isSet(Show));
    if (actions > 1) {
        throw UsageError(QStringLiteral("exit-key takes one of --generate, --retire and --show"));
    }
    const bool takesId = line.isSet(Retire) || line.isSet(Show);
    if (takesId) {
        line.expectArguments(1, QStringLiteral("--retire and --show need the key's id, such as K1"));
    } else {
        line.expectArguments(0, QStringLiteral("exit-key takes a key's id only with --retire or --show"));
    }
    Settings settings(line.settingsPath);
    ExitKeys keys(settings);
    // Ids are upper case; one typed in lower case means the same key.
    const QString id = takesId ? line.arguments.first().toUpper() : QString();
    if (line.isSet(Generate)) {
        const QString previous = keys.currentId();
        const QString added = keys.generate();
        report(QStringLiteral("The new exit key %1 is stored in %2 and is the current one: new tickets are "
                              "signed with it%3. Copy it to the other gate PCs (ctprint-admin exit-key "
                              "--show %1).")
                   .arg(added, settings.filePath(),
                        previous.isEmpty() ? QString()
                                           : QStringLiteral(", and tickets signed with %1 stay valid until "
                                                            "it is retired")
                                                 .arg(previous)));
    } else if (line.isSet(Retire)) {
        keys.retire(id);
        report(QStringLiteral("Retired the exit key %1: tickets signed with it are no longer accepted at the "
                              "gates that read %2")
                   .arg(id, settings.filePath()));
    } else if (line.isSet(Show)) {
        report(keys.hex(id));
    } else {
        report(listing(settings, keys));
    }
    return 0;
}
} // namespace

AdminCommand exitKeyCommand()
{
    return {
        QStringLiteral("exit-key"),
        QStringLiteral("[--generate | --retire ID | --show ID]"),
        QStringLiteral("list, make, retire or show the keys that sign the tickets' exit codes"),
        QStringLiteral(
            "With no option, lists the ids of the exit keys in the settings and which one is current; "
            "it never prints a key. The desk signs each ticket's exit code with the current key, and "
            "a gate accepts a code signed with any key it holds.\n"
            "The keys are stored like the database password: only in a settings file private to its "
            "owner (or, installed, to root and the group ctprint); a file others may read is "
            "refused."),
        {QCommandLineOption(Generate, QStringLiteral("store a new random key under the next id (K1, K2, ...) "
                                                     "and make it the current one; the old keys stay valid")),
         QCommandLineOption(Retire, QStringLiteral("remove the key ID, which is not the current one: tickets "
                                                   "signed with it are refused from then on")),
         QCommandLineOption(Show, QStringLiteral("print the key ID in hex, to copy it into another gate "
                                                 "PC's settings as ExitKeys/ID"))},
        run};
}
