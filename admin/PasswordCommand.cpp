#include "admin/PasswordCommand.h"

#include "admin/NewPassword.h"
#include "core/Error.h"
#include "core/FolderSync.h"
#include "core/Settings.h"
#include "store/SqlCipherModule.h"

#include <QFile>
#include <QSettings>
#include <QStringDecoder>

namespace {
constexpr QStringView PendingPasswordKey = u"Database/PendingPassword";

QString pendingPassword(const Settings& settings)
{
    return QSettings(settings.filePath(), QSettings::IniFormat)
        .value(PendingPasswordKey.toString())
        .toString();
}

// Every write goes to a new file renamed over the old (QSettings does that) and then the folder is
// written through, so that each step is on the disk before the next begins.
void storeValue(Settings& settings, QStringView key, const QString& value)
{
    settings.setValue(key, value);
    syncFolderOf(settings.filePath());
}

void removePendingPassword(Settings& settings)
{
    settings.removeValue(PendingPasswordKey);
    syncFolderOf(settings.filePath());
}

// The new password from standard input: its first line, without the line end.
QString passwordFromStdin()
{
    QFile in;
    if (!in.open(stdin, QIODevice::ReadOnly)) {
        throw Error(QStringLiteral("Cannot read standard input: %1").arg(in.errorString()));
    }
    QByteArray line = in.readLine();
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    // Bytes of another encoding (a Windows console's code page) would key the database with
    // replacement characters instead of what was typed.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString password = utf8(line);
    line.fill('\0');
    if (utf8.hasError()) {
        throw Error(QStringLiteral("The new password on standard input is not UTF-8 text (in a Windows "
                                   "command prompt, chcp 65001 first)"));
    }
    return password;
}

const QString StaysInRollbackMode =
    QStringLiteral("; a desk opened the database meanwhile, so it could not be put back in WAL journal mode "
                   "and works in rollback journal mode from now on, with somewhat slower commits");

// Ends a change that stopped after the pending password was stored. Returns what it did; empty when
// the database still has the old key, so that the change is to be made anew.
QString finishInterruptedChange(Settings& settings, const DatabaseConfig& config)
{
    const QString pending = pendingPassword(settings);
    if (pending.isEmpty()) {
        return {};
    }
    if (sqlCipherModule().opensWith(config, pending)) {
        storeValue(settings, SettingsKey::DatabasePassword, pending);
        removePendingPassword(settings);
        DatabaseConfig rekeyed = config;
        rekeyed.password = pending;
        return QStringLiteral("Finished the password change that was interrupted: the database \"%1\" opens "
                              "with the new password now stored in %2%3")
            .arg(config.path, settings.filePath(),
                 sqlCipherModule().useWalJournal(rekeyed) ? QString() : StaysInRollbackMode);
    }
    if (!sqlCipherModule().opensWith(config, config.password)) {
        throw Error(
            QStringLiteral("Neither the password nor the pending password in %1 opens the database \"%2\"")
                .arg(settings.filePath(), config.path));
    }
    // The re-key never happened: the pending password was never in force.
    removePendingPassword(settings);
    return {};
}
} // namespace

QString interruptedPasswordChange(const QString& settingsPath)
{
    if (pendingPassword(Settings(settingsPath)).isEmpty()) {
        return {};
    }
    return QStringLiteral("A password change was interrupted (Database/PendingPassword is set in %1); run "
                          "ctprint-admin password to finish it")
        .arg(Settings(settingsPath).filePath());
}

QString runPassword(const QString& settingsPath, const QString& newPassword, bool showPassword)
{
    Settings settings(settingsPath);
    const DatabaseConfig config = settings.databaseConfig();
    if (config.isPostgreSql()) {
        throw Error(
            QStringLiteral("The role's password lives on the PostgreSQL server: change it there (\\password "
                           "%1 in psql), then write it to Database/Password in %2")
                .arg(config.pgUser, settings.filePath()));
    }
    if (!config.isSqlCipher()) {
        throw Error(QStringLiteral("Unknown database backend: %1").arg(config.backend));
    }
    if (!config.problem.isEmpty()) {
        throw Error(config.problem);
    }
    if (const QString problem = settings.privacyProblem(); !problem.isEmpty()) {
        throw Error(problem);
    }
    if (const QString finished = finishInterruptedChange(settings, config); !finished.isEmpty()) {
        return finished;
    }
    if (!sqlCipherModule().opensWith(config, config.password)) {
        throw Error(QStringLiteral("The password in %1 does not open the database \"%2\"")
                        .arg(settings.filePath(), config.path));
    }
    if (newPassword.isEmpty() || newPassword.contains(QChar(u'\0'))) {
        throw Error(QStringLiteral("The new password is empty or holds a NUL character"));
    }
    if (newPassword == config.password) {
        throw Error(QStringLiteral("The new password is the current one"));
    }

    storeValue(settings, PendingPasswordKey, newPassword);
    bool inWalMode = false;
    try {
        inWalMode = sqlCipherModule().rekey(config, newPassword);
    } catch (const Error&) {
        // Refused or rolled back: the old password is still the database's.
        removePendingPassword(settings);
        throw;
    }
    storeValue(settings, SettingsKey::DatabasePassword, newPassword);
    removePendingPassword(settings);

    QString report = QStringLiteral("Re-keyed the database \"%1\"; the new password is stored in %2%3")
                         .arg(config.path, settings.filePath(), inWalMode ? QString() : StaysInRollbackMode);
    if (showPassword) {
        report += QStringLiteral("\nNew password: ") + newPassword;
    }
    return report;
}

AdminCommand passwordCommand()
{
    return {QStringLiteral("password"),
            QStringLiteral("[--generate [--show] | --stdin]"),
            QStringLiteral("give the SQLCipher database a new key, stored in the settings"),
            QStringLiteral(
                "Re-keys the SQLCipher database with a new password and stores it in the settings file, "
                "so that a password in the settings opens the database at every moment; a change that "
                "was stopped part way is finished by the next run. Close every desk first.\n"
                "For PostgreSQL the password is the role's: change it on the server, then in the "
                "settings."),
            {QCommandLineOption(QStringLiteral("generate"),
                                QStringLiteral("make up a new random password (the default)")),
             QCommandLineOption(QStringLiteral("show"), QStringLiteral("print the generated password")),
             QCommandLineOption(QStringLiteral("stdin"),
                                QStringLiteral("read the new password from the first line of standard "
                                               "input"))},
            [](const CommandLine& line) {
                line.expectArguments(0, QStringLiteral("password takes no arguments"));
                const bool fromStdin = line.isSet(QStringLiteral("stdin"));
                if (fromStdin &&
                    (line.isSet(QStringLiteral("generate")) || line.isSet(QStringLiteral("show")))) {
                    throw UsageError(QStringLiteral("--stdin goes with neither --generate nor --show"));
                }
                report(runPassword(line.settingsPath, fromStdin ? passwordFromStdin() : generatePassword(),
                                   line.isSet(QStringLiteral("show"))));
                return 0;
            }};
}
