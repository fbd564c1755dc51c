#include "admin/CheckCommand.h"

#include "admin/DatedBackups.h"
#include "admin/PasswordCommand.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "platform/AdministrationTools.h"
#include "platform/ConsoleText.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherModule.h"

#include <QDateTime>
#include <QFileInfo>

#include <algorithm>
#include <cstdio>

namespace {
// A daily backup that is this much older has stopped.
constexpr qint64 StaleBackupSeconds = 2 * 24 * 3600;

enum class Mark
{
    Ok,
    Warn,
    Fail
};

struct BackupFinding
{
    Mark mark;
    QString text;
};

QString age(qint64 seconds)
{
    constexpr qint64 Minute = 60;
    constexpr qint64 Hour = 60 * Minute;
    constexpr qint64 Day = 24 * Hour;
    const auto count = [](qint64 n, const char* unit) {
        return QStringLiteral("%1 %2%3").arg(n).arg(QLatin1String(unit),
                                                    n == 1 ? QString() : QStringLiteral("s"));
    };
    if (seconds < 2 * Hour) {
        return count(std::max<qint64>(seconds, 0) / Minute, "minute");
    }
    return seconds < 2 * Day ? count(seconds / Hour, "hour") : count(seconds / Day, "day");
}

// The newest dated backup and its age. No backup, or an old one, is a warning: it says nothing
// about the health of the settings or the database, which the exit status is about.
// How the system runs the daily backup: a systemd timer, or the task the Windows installer schedules;
// and who may look into its folder.
struct DailyBackup
{
    QString makesOne;
    QString status;
    QString lookingIn;
};

DailyBackup dailyBackup()
{
    if (administrationTools() == AdministrationTools::Windows) {
        return {QStringLiteral("the scheduled task \"ctprint backup\" of the installer makes one daily"),
                QStringLiteral("schtasks /query /tn \"ctprint backup\" /v"),
                QStringLiteral("run the check as administrator")};
    }
    return {QStringLiteral("systemctl enable --now ctprint-backup.timer makes one daily"),
            QStringLiteral("systemctl status ctprint-backup.timer"), QStringLiteral("run the check as root")};
}

BackupFinding backupFinding(const Settings& settings)
{
    const BackupConfig config = settings.backupConfig();
    if (!config.problem.isEmpty()) {
        return {Mark::Fail, config.problem};
    }
    const QFileInfo folder(config.folder);
    if (folder.exists() && !(folder.isDir() && folder.isReadable() && folder.isExecutable())) {
        return {Mark::Warn, QStringLiteral("cannot look into the backup folder %1 (%2)")
                                .arg(config.folder, dailyBackup().lookingIn)};
    }
    const QList<DatedBackup> backups = DatedBackups::in(config.folder);
    if (backups.isEmpty()) {
        return {Mark::Warn, QStringLiteral("no backup in %1 yet (ctprint-admin backup --dated makes one; %2)")
                                .arg(config.folder, dailyBackup().makesOne)};
    }
    const DatedBackup& newest = backups.last();
    const qint64 seconds = newest.taken.secsTo(QDateTime::currentDateTime());
    const QString text = QStringLiteral("the newest backup, %1, is %2 old").arg(newest.path, age(seconds));
    if (seconds > StaleBackupSeconds) {
        return {Mark::Warn,
                text + QStringLiteral(" (is the daily backup running? %1)").arg(dailyBackup().status)};
    }
    return {Mark::Ok, text};
}

void print(Mark mark, const QString& text)
{
    const char* marks[] = {"ok", "WARN", "FAIL"};
    writeConsoleText(stdout, QString::fromLatin1(marks[int(mark)]).leftJustified(5) + QLatin1Char(' ') +
                                 text + QLatin1Char('\n'));
}

CheckFindings settingsFindings(const Settings& settings, const DatabaseConfig& config)
{
    const QString file = settings.filePath();
    if (!settings.exists()) {
        return {{false, QStringLiteral("the settings file %1 does not exist").arg(file)}};
    }
    CheckFindings findings;
    const QString privacy = settings.privacyProblem();
    // Any other reason why the file cannot be used as it stands.
    const QString problem = config.problem == privacy ? QString() : config.problem;
    findings.append({problem.isEmpty(), problem.isEmpty()
                                            ? QStringLiteral("the settings file %1 is readable").arg(file)
                                            : problem});
    findings.append(
        {privacy.isEmpty(), privacy.isEmpty()
                                ? QStringLiteral("the settings file %1 is private to its owner").arg(file)
                                : privacy});
    if (const QString interrupted = interruptedPasswordChange(file); !interrupted.isEmpty()) {
        findings.append({false, interrupted});
    }
    return findings;
}

CheckFindings databaseFindings(const DatabaseConfig& config)
{
    if (config.isSqlCipher()) {
        return sqlCipherModule().check(config);
    }
    if (config.isPostgreSql()) {
        try {
            return postgresModule().check(config);
        } catch (const Error& error) {
            return {{false, error.message()}};
        }
    }
    return {{false,
             QStringLiteral("unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)")
                 .arg(config.backend)}};
}
} // namespace

bool runCheck(const QString& settingsPath)
{
    const Settings settings(settingsPath);
    const DatabaseConfig config = settings.databaseConfig();
    const CheckFindings findings = settingsFindings(settings, config) + databaseFindings(config);
    bool allHold = true;
    for (const CheckFinding& finding : findings) {
        allHold = allHold && finding.holds;
        print(!finding.holds ? Mark::Fail : finding.notable ? Mark::Warn : Mark::Ok, finding.text);
    }
    // A PostgreSQL database is backed up on its server, out of this tool's sight.
    if (config.isSqlCipher()) {
        const BackupFinding backup = backupFinding(settings);
        allHold = allHold && backup.mark != Mark::Fail;
        print(backup.mark, backup.text);
    }
    writeConsoleText(stdout, allHold ? QStringLiteral("The database is healthy.\n")
                                     : QStringLiteral("The check found problems.\n"));
    return allHold;
}

AdminCommand checkCommand()
{
    return {
        QStringLiteral("check"),
        QString(),
        QStringLiteral("say whether the settings and the database are healthy"),
        QStringLiteral("Prints ok or FAIL before each finding: the settings file readable and private, no "
                       "password change left unfinished, the database opening with its key, PRAGMA "
                       "integrity_check, the ticket table and its index, the count of tickets and the last "
                       "one's date and time, the exits table and how many exits have no ticket (WARN when "
                       "some have: their tickets were removed after the car left). For SQLCipher it also "
                       "gives the age of the newest dated backup "
                       "(WARN when there is none or it is more than 2 days old).\n"
                       "The exit status is 0 only when the settings and the database are healthy; a warning "
                       "does not change it."),
        {},
        [](const CommandLine& line) {
            line.expectArguments(0, QStringLiteral("check takes no arguments"));
            return runCheck(line.settingsPath) ? 0 : 1;
        }};
}
