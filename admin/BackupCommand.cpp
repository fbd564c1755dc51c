#include "admin/BackupCommand.h"

#include "admin/DatedBackups.h"
#include "core/Error.h"
#include "core/Settings.h"
#include "platform/FilePermissions.h"
#include "store/SqlCipherModule.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {
DatabaseConfig sqlCipherConfig(const Settings& settings)
{
    const DatabaseConfig config = settings.databaseConfig();
    if (config.isPostgreSql()) {
        throw Error(
            QStringLiteral("The tickets are in the PostgreSQL database %1 on %2; back it up on the server "
                           "with pg_dump (for instance pg_dump -Fc -f ctprint.dump %1), which keeps a "
                           "consistent copy while desks go on issuing")
                .arg(config.pgName, config.pgHost));
    }
    if (!config.isSqlCipher()) {
        throw Error(QStringLiteral("Unknown database backend: %1").arg(config.backend));
    }
    return config;
}

QString backedUp(qint64 tickets, const QString& target)
{
    return QStringLiteral(
               "Backed up %1 tickets to %2; the copy opens with the database's password and passes "
               "the integrity check")
        .arg(QString::number(tickets), target);
}

void makeFolder(const QString& folder)
{
    if (QFileInfo(folder).isDir()) {
        return;
    }
    // The backups hold the whole record: the folder the scheduled ones go to is root's alone.
    if (const QString reason = createFolder(folder, FolderAccess::OwnerOnly); !reason.isEmpty()) {
        throw Error(QStringLiteral("Cannot create the backup folder %1: %2").arg(folder, reason));
    }
}

// Deletes the oldest dated backups beyond keep, never the one just made (even when a clock set
// back dates it before the others). Returns the names deleted.
QStringList deleteOldest(const QString& folder, const QString& made, int keep)
{
    QList<DatedBackup> others = DatedBackups::in(folder);
    others.removeIf([&](const DatedBackup& backup) { return backup.path == made; });
    QStringList deleted;
    for (qsizetype i = 0; i < others.size() - (keep - 1); ++i) {
        QFile file(others.at(i).path);
        if (!file.remove()) {
            throw Error(QStringLiteral("Made the backup %1, but cannot delete the older backup %2: %3")
                            .arg(made, file.fileName(), file.errorString()));
        }
        deleted << QFileInfo(file).fileName();
    }
    return deleted;
}
} // namespace

QString runBackup(const QString& settingsPath, const QString& target)
{
    const DatabaseConfig config = sqlCipherConfig(Settings(settingsPath));
    return backedUp(sqlCipherModule().backup(config, target), target);
}

QString runDatedBackup(const QString& settingsPath, const QString& folder, int keep)
{
    const Settings settings(settingsPath);
    const DatabaseConfig config = sqlCipherConfig(settings);
    const BackupConfig backup = settings.backupConfig();
    if (keep == 0 && !backup.problem.isEmpty()) {
        throw Error(backup.problem);
    }
    const int kept = keep == 0 ? backup.keep : keep;
    const QString into = folder.isEmpty() ? backup.folder : QFileInfo(folder).absoluteFilePath();
    makeFolder(into);
    const QString target = QDir(into).filePath(DatedBackups::fileName(QDateTime::currentDateTime()));
    QString report = backedUp(sqlCipherModule().backup(config, target), target);
    if (const QStringList deleted = deleteOldest(into, target, kept); !deleted.isEmpty()) {
        report += QStringLiteral("\nDeleted the older backups beyond the newest %1: %2")
                      .arg(QString::number(kept), deleted.join(QStringLiteral(", ")));
    }
    return report;
}

AdminCommand backupCommand()
{
    return {
        QStringLiteral("backup"),
        QStringLiteral("(FILE | --dated [--folder DIR] [--keep N])"),
        QStringLiteral("copy the SQLCipher database while desks keep issuing"),
        QStringLiteral(
            "Copies the SQLCipher database with SQLite's online backup while desks keep issuing, checks "
            "the copy (it opens with the database's password and passes PRAGMA integrity_check) and "
            "names it FILE; it never replaces a file, and leaves nothing behind when it fails.\n"
            "With --dated the copy goes into the backup folder (Backup/Folder; made, owner-only, when "
            "missing) as ctprint-YYYY-MM-DD-HHMMSS.db, and of the files named so there only the newest "
            "(Backup/Keep, 14) are kept; no other file in the folder is touched. The timer "
            "ctprint-backup.timer runs this daily once enabled.\n"
            "A PostgreSQL database is backed up on its server with pg_dump."),
        {QCommandLineOption(QStringLiteral("dated"),
                            QStringLiteral("copy into the backup folder under the date and time, and keep "
                                           "only the newest copies there")),
         QCommandLineOption(QStringLiteral("folder"),
                            QStringLiteral("with --dated: this folder instead of Backup/Folder"),
                            QStringLiteral("DIR")),
         QCommandLineOption(QStringLiteral("keep"),
                            QStringLiteral("with --dated: keep this many copies instead of Backup/Keep"),
                            QStringLiteral("N"))},
        [](const CommandLine& line) {
            if (!line.isSet(QStringLiteral("dated"))) {
                if (line.isSet(QStringLiteral("folder")) || line.isSet(QStringLiteral("keep"))) {
                    throw UsageError(QStringLiteral("--folder and --keep go with --dated"));
                }
                line.expectArguments(1, QStringLiteral("backup needs FILE, or --dated"));
                report(runBackup(line.settingsPath, line.arguments.first()));
                return 0;
            }
            line.expectArguments(0, QStringLiteral("backup --dated names its own file: no FILE"));
            int keep = 0;
            if (line.isSet(QStringLiteral("keep"))) {
                bool isNumber = false;
                keep = line.value(QStringLiteral("keep")).toInt(&isNumber);
                if (!isNumber || keep < 1) {
                    throw UsageError(QStringLiteral("--keep needs a number of copies, 1 or more: \"%1\"")
                                         .arg(line.value(QStringLiteral("keep"))));
                }
            }
            report(runDatedBackup(line.settingsPath, line.value(QStringLiteral("folder")), keep));
            return 0;
        }};
}
