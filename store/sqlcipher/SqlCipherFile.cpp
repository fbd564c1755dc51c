/*
 * Creates a keyed database file with its schema, and checks an existing one for damage, each on a
 * connection of its own from openKeyed. Creation claims the path first, then switches to WAL,
 * commits the tables in one transaction and runs the callback; an exception after the claim
 * deletes the files. The check reports failures as findings instead of throwing them, and its
 * empty list can also mean cancelled or not opened.
 */
#include "store/sqlcipher/SqlCipherFile.h"

#include "core/Error.h"
#include "store/sqlcipher/SqlCipherCalls.h"
#include "store/sqlcipher/SqlCipherKeying.h"
#include "store/sqlcipher/SqlCipherSchema.h"

#include <QFile>
#include <QFileInfo>

using namespace SqlCipherCalls;

namespace {
// The virtual machine steps between two looks at the cancel flag: some microseconds.
constexpr int ProgressSteps = 1000;

void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(path + suffix);
    }
}
} // namespace

namespace SqlCipherFile {

QString createDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (!config.problem.isEmpty()) {
        throw Error(config.problem);
    }
    if (config.password.isEmpty()) {
        throw Error(QStringLiteral("The database password is empty"));
    }
    // exists() follows links and is false for a dangling one, hence the second test.
    if (QFileInfo(config.path).exists() || QFileInfo(config.path).isSymLink()) {
        throw Error(
            QStringLiteral("The database file %1 already exists; it is not overwritten").arg(config.path));
    }
    // Created exclusively and owner-only; SQLite gives its WAL files the same mode.
    QFile file(config.path);
    // NewOnly also fails for a file that appeared since the test above; throwing before the try
    // block leaves that file alone.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw Error(
            QStringLiteral("Cannot create the database file %1: %2").arg(config.path, file.errorString()));
    }
    file.close();
    try {
        // The file is still empty and has no salt, so openKeyed keys it with the passphrase. As db
        // lives inside the try block, it is closed before the handler deletes the files.
        SqlCipherConnection db = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READWRITE);
        Statement journalMode = prepare(db.get(), "PRAGMA journal_mode=WAL");
        if (sqlite3_step(journalMode.get()) != SQLITE_ROW) {
            throwLastError(db.get());
        }
        // SQLite answers with the mode now in force, so a refused change can show up here without
        // an error code.
        if (columnText(journalMode.get(), 0) != QStringLiteral("wal")) {
            throw Error(QStringLiteral("The database %1 cannot use WAL journal mode").arg(config.path));
        }
        journalMode.reset();
        execute(db.get(), "BEGIN");
        execute(db.get(), TicketTableSql);
        execute(db.get(), ReprintTableSql);
        execute(db.get(), ExitTableSql);
        execute(db.get(), "COMMIT");
        // The schema is already committed, so a throw here is undone by deleting the files, not by
        // a rollback.
        if (beforeFinish) {
            beforeFinish();
        }
    } catch (...) {
        removeDatabaseFiles(config.path);
        throw;
    }
    return QStringLiteral("SQLCipher database %1").arg(config.path);
}

QStringList quickCheck(const DatabaseConfig& config, const std::atomic<bool>& cancelled)
{
    SqlCipherConnection db;
    try {
        db = SqlCipherKeying::openKeyed(config, SQLITE_OPEN_READONLY);
    } catch (const Error&) {
        return {};
    }
    // A non-zero return stops the running statement with SQLITE_INTERRUPT. The handler keeps a
    // pointer to cancelled, which must outlive this call.
    sqlite3_progress_handler(
        db.get(), ProgressSteps,
        [](void* flag) { return static_cast<const std::atomic<bool>*>(flag)->load() ? 1 : 0; },
        const_cast<std::atomic<bool>*>(&cancelled));
    QStringList problems;
    try {
        // The check reads each page about once: a cache of 256 KiB serves it as fast as the
        // default 2 MiB, which the desk would otherwise carry while it runs.
        execute(db.get(), "PRAGMA cache_size=-256");
        Statement check = prepare(db.get(), "PRAGMA quick_check");
        int stepped = SQLITE_OK;
        while ((stepped = sqlite3_step(check.get())) == SQLITE_ROW) {
            problems << columnText(check.get(), 0);
        }
        if (stepped == SQLITE_INTERRUPT) {
            return {};
        }
        if (stepped != SQLITE_DONE) {
            // The error text replaces the findings gathered so far.
            problems = {QString::fromUtf8(sqlite3_errmsg(db.get()))};
        }
    } catch (const Error& error) {
        problems = {error.message()};
    }
    if (problems == QStringList{QStringLiteral("ok")}) {
        return {};
    }
    return checkFindingLines(problems);
}

} // namespace SqlCipherFile
