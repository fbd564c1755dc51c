#include "store/sqlcipher/SqlCipherMaintenance.h"

#include "core/Error.h"
#include "core/FolderSync.h"
#include "store/sqlcipher/SqlCipherCalls.h"
#include "store/sqlcipher/SqlCipherKeying.h"
#include "store/sqlcipher/SqlCipherSchema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <QThread>

using namespace SqlCipherCalls;

namespace {
// How long a backup waits for a lock it cannot get at once (another program checkpointing).
constexpr int BusyWaitMs = 10000;
constexpr int BusyRetryMs = 20;

DatabaseConfig withPath(DatabaseConfig config, const QString& path)
{
    config.path = path;
    return config;
}

void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix :
         {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")}) {
        QFile::remove(path + suffix);
    }
}

// The integrity check's complaints; empty when it says "ok".
QStringList integrityProblems(sqlite3* db)
{
    QStringList lines;
    try {
        lines = firstColumn(db, "PRAGMA integrity_check");
    } catch (const Error& error) {
        return {error.message()};
    }
    return lines == QStringList{QStringLiteral("ok")} ? QStringList() : checkFindingLines(lines);
}

qint64 ticketCount(sqlite3* db)
{
    return firstColumn(db, "SELECT count(*) FROM xiaoshou").value(0).toLongLong();
}

qint64 count(sqlite3* db, const char* sql)
{
    return firstColumn(db, sql).value(0).toLongLong();
}

// Sets the journal mode; false when another connection keeps the database from leaving or
// entering WAL mode.
bool setJournalMode(sqlite3* db, const char* sql, QStringView expected)
{
    try {
        return firstColumn(db, sql).value(0) == expected;
    } catch (const Error&) {
        if (sqlite3_errcode(db) == SQLITE_BUSY || sqlite3_errcode(db) == SQLITE_LOCKED) {
            return false;
        }
        throw;
    }
}

QString nativePath(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

namespace SqlCipherMaintenance {

qint64 backup(const DatabaseConfig& config, const QString& target)
{
    const QFileInfo targetInfo(target);
    if (targetInfo.exists() || targetInfo.isSymLink()) {
        throw Error(QStringLiteral("The file \"%1\" already exists; a backup never replaces a file")
                        .arg(nativePath(target)));
    }
    SqlCipherConnection source = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READWRITE);

    // Owner-only, like the database, under a name that is no backup until it is complete. The temporary
    // file is gone before the copy is renamed: Windows renames no file a handle holds.
    const QString partialPath = [&] {
        QTemporaryFile partial(targetInfo.absoluteFilePath() + QStringLiteral(".partial-XXXXXX"));
        partial.setAutoRemove(false);
        if (!partial.open()) {
            throw Error(QStringLiteral("Cannot create a file beside \"%1\": %2")
                            .arg(nativePath(target), partial.errorString()));
        }
        return partial.fileName();
    }();
    auto removePartial = qScopeGuard([&] { removeDatabaseFiles(partialPath); });

    qint64 tickets = 0;
    {
        SqlCipherConnection copy =
            SqlCipherKeying::openKeyed(withPath(config, partialPath), SQLITE_OPEN_READWRITE);
        sqlite3_backup* job = sqlite3_backup_init(copy.get(), "main", source.get(), "main");
        if (!job) {
            throwLastError(copy.get());
        }
        // All pages in one step: one read transaction, so the copy is one moment's database
        // while desks go on committing to the WAL.
        const QDeadlineTimer deadline(BusyWaitMs);
        int stepped = SQLITE_OK;
        while ((stepped = sqlite3_backup_step(job, -1)) == SQLITE_BUSY || stepped == SQLITE_LOCKED) {
            if (deadline.hasExpired()) {
                break;
            }
            QThread::msleep(BusyRetryMs);
        }
        sqlite3_backup_finish(job);
        if (stepped != SQLITE_DONE) {
            throw Error(
                QStringLiteral("The backup failed: %1").arg(QString::fromUtf8(sqlite3_errstr(stepped))));
        }
        source.reset();
        // The copy proves itself with the key before it takes the backup's name.
        const QStringList problems = integrityProblems(copy.get());
        if (!problems.isEmpty()) {
            throw Error(QStringLiteral("The copy failed its integrity check: %1").arg(problems.first()));
        }
        tickets = ticketCount(copy.get());
    }
    // Closing the copy's last connection folds its WAL into it; only the file itself is renamed.
    if (QFile::exists(partialPath + QStringLiteral("-wal"))) {
        throw Error(QStringLiteral("The copy \"%1\" still has a WAL file").arg(nativePath(partialPath)));
    }
    // Qt renames without replacing a file that appeared meanwhile.
    QFile renamed(partialPath);
    if (!renamed.rename(target)) {
        throw Error(QStringLiteral("Cannot name the backup \"%1\": %2")
                        .arg(nativePath(target), renamed.errorString()));
    }
    removePartial.dismiss();
    syncFolderOf(target);
    return tickets;
}

bool opensWith(const DatabaseConfig& config, const QString& password)
{
    if (!QFileInfo::exists(config.path)) {
        throw Error(QStringLiteral("The database file \"%1\" does not exist").arg(nativePath(config.path)));
    }
    DatabaseConfig keyed = config;
    keyed.password = password;
    try {
        SqlCipherKeying::openKeyed(keyed, SQLITE_OPEN_READWRITE);
    } catch (const Error&) {
        return false;
    }
    return true;
}

bool rekey(const DatabaseConfig& config, const QString& newPassword)
{
    SqlCipherConnection db = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READWRITE);
    // Leaving WAL mode needs the only connection: this is how another program's is found. The
    // re-key then runs in rollback journal mode, where one journal holds every old page, so that a
    // crash in the middle leaves the database under its old key.
    if (!setJournalMode(db.get(), "PRAGMA journal_mode=DELETE", u"delete")) {
        throw Error(QStringLiteral("The database \"%1\" is open in another program (a desk, a backup or the "
                                   "sqlcipher tool); close it and try again")
                        .arg(nativePath(config.path)));
    }
    const QByteArray key = newPassword.toUtf8();
    if (sqlite3_rekey(db.get(), key.constData(), int(key.size())) != SQLITE_OK) {
        throwLastError(db.get());
    }
    return setJournalMode(db.get(), "PRAGMA journal_mode=WAL", u"wal");
}

bool useWalJournal(const DatabaseConfig& config)
{
    SqlCipherConnection db = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READWRITE);
    return setJournalMode(db.get(), "PRAGMA journal_mode=WAL", u"wal");
}

CheckFindings check(const DatabaseConfig& config)
{
    CheckFindings findings;
    const QString file = nativePath(config.path);
    SqlCipherConnection db;
    try {
        db = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READWRITE);
    } catch (const Error& error) {
        findings.append({false, QStringLiteral("the database \"%1\" does not open with the password in the "
                                               "settings: %2")
                                    .arg(file, error.message())});
        return findings;
    }
    findings.append(
        {true, QStringLiteral("the database \"%1\" opens with the password in the settings").arg(file)});

    const QStringList problems = integrityProblems(db.get());
    constexpr qsizetype ShownProblems = 3;
    QString damage = problems.mid(0, ShownProblems).join(QStringLiteral("; "));
    if (problems.size() > ShownProblems) {
        damage += QStringLiteral("; and %1 more").arg(problems.size() - ShownProblems);
    }
    findings.append(
        problems.isEmpty()
            ? CheckFinding{true, QStringLiteral("PRAGMA integrity_check: ok")}
            : CheckFinding{false, QStringLiteral("PRAGMA integrity_check finds damage: %1").arg(damage)});

    const QStringList objects =
        firstColumn(db.get(), "SELECT type || ' ' || name FROM sqlite_master WHERE name IN "
                              "('xiaoshou', 'xiaoshou_date')");
    const bool hasTable = objects.contains(u"table xiaoshou");
    findings.append({hasTable, hasTable ? QStringLiteral("table xiaoshou is present")
                                        : QStringLiteral("table xiaoshou is missing")});
    const bool hasIndex = objects.contains(u"index xiaoshou_date");
    findings.append({hasIndex, hasIndex
                                   ? QStringLiteral("index xiaoshou_date is present")
                                   : QStringLiteral("index xiaoshou_date on 日期 is missing (the day query "
                                                    "then reads every ticket)")});
    if (hasTable) {
        try {
            const qint64 tickets = ticketCount(db.get());
            const QString last =
                firstColumn(db.get(), "SELECT 日期 || ' ' || 时间 FROM xiaoshou ORDER BY rowid DESC LIMIT 1")
                    .value(0);
            findings.append(
                {true,
                 tickets == 0
                     ? QStringLiteral("no tickets yet")
                     : QStringLiteral("%1 tickets, the last issued %2").arg(QString::number(tickets), last)});
        } catch (const Error& error) {
            findings.append({false, QStringLiteral("the tickets cannot be read: %1").arg(error.message())});
        }
        try {
            const bool hasExits = count(db.get(), HasExitTableSql) > 0;
            findings += DatabaseCheck::exitFindings(hasExits, hasExits ? count(db.get(), ExitCountSql) : 0,
                                                    hasExits ? count(db.get(), ExitsWithoutTicketSql) : 0);
        } catch (const Error& error) {
            findings.append({false, QStringLiteral("the exits cannot be read: %1").arg(error.message())});
        }
    }
    return findings;
}

} // namespace SqlCipherMaintenance
