#include "store/sqlcipher/SqlCipherKeying.h"

#include "core/Error.h"
#include "store/sqlcipher/Pbkdf2.h"
#include "store/sqlcipher/SqlCipherCalls.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

using namespace SqlCipherCalls;

namespace {
// Inside SQLite a statement waits only briefly for a lock: the desk must not freeze.
constexpr int BusyTimeoutMs = 50;

// SQLCipher 3's page key: PBKDF2-HMAC-SHA1 of the passphrase and the file's first 16 bytes.
constexpr int KdfIterations = 64000;
constexpr int KeyBytes = 32;
constexpr qsizetype SaltBytes = 16;

// The salt at the start of an open SQLCipher file, read through SQLite's own descriptor: opening
// and closing the file beside SQLite would drop every lock this process holds on it (POSIX locks
// belong to the process), leaving another program free to checkpoint and delete the WAL under a
// connection still using it. Empty when the file has no salt yet or cannot be read (SQLite then
// says what is wrong with it).
QByteArray fileSalt(sqlite3* db)
{
    sqlite3_file* file = nullptr;
    if (sqlite3_file_control(db, "main", SQLITE_FCNTL_FILE_POINTER, &file) != SQLITE_OK || !file ||
        !file->pMethods) {
        return {};
    }
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    if (file->pMethods->xRead(file, salt.data(), int(salt.size()), 0) != SQLITE_OK) {
        return {};
    }
    return salt;
}

// SQLCipher's form of a raw key, x'…' in hex, which it uses as the page key without deriving.
QByteArray rawKeySpec(QByteArray key)
{
    QByteArray spec = "x'" + key.toHex() + "'";
    key.fill('\0');
    return spec;
}

// A file that does not open as a ticket database: what that means for the desk, SQLite's own text
// after it. The texts keep the store's context, under which the desk's translation has them.
[[noreturn]] void throwOpenError(const QString& path, int code, const QString& sqliteText)
{
    const QString file = QDir::toNativeSeparators(path);
    const int primary = code & 0xff;
    if (primary == SQLITE_NOTADB) {
        throw Error(QCoreApplication::translate("SqlCipherStore",
                                                "The database password is wrong, or this is not the "
                                                "program's database (%1)")
                        .arg(sqliteText));
    }
    if (primary == SQLITE_CANTOPEN && !QFileInfo::exists(path)) {
        throw Error(QCoreApplication::translate("SqlCipherStore",
                                                "The database file \"%1\" does not exist; ctprint-admin "
                                                "init creates it (%2)")
                        .arg(file, sqliteText));
    }
    if (primary == SQLITE_CANTOPEN) {
        throw Error(QCoreApplication::translate("SqlCipherStore",
                                                "The database file \"%1\" cannot be opened; this user "
                                                "must be able to read and write it and its folder (%2)")
                        .arg(file, sqliteText));
    }
    throw Error(failureText(code, sqliteText));
}

[[noreturn]] void throwOpenError(const QString& path, sqlite3* db)
{
    throwOpenError(path, sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db)));
}

// The file opened, not yet keyed; the handle is closed even when the open failed.
SqlCipherConnection openFile(const QString& path, int openFlags)
{
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(path.toUtf8().constData(), &handle, openFlags, nullptr);
    SqlCipherConnection db(handle);
    if (opened != SQLITE_OK) {
        if (db) {
            throwOpenError(path, db.get());
        }
        throwOpenError(path, opened, QString::fromUtf8(sqlite3_errstr(opened)));
    }
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
    return db;
}

// Neither the open nor the key reads the file: the first statement proves the key. Each committed
// ticket is on disk before the commit returns. SQLite's result code, its message on the handle.
int proveKey(sqlite3* db)
{
    const int proved = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    return proved == SQLITE_OK ? sqlite3_exec(db, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr)
                               : proved;
}
} // namespace

namespace SqlCipherKeying {

SqlCipherConnection openKeyed(const DatabaseConfig& config, int openFlags)
{
    if (!config.problem.isEmpty()) {
        throw Error(config.problem);
    }
    // SQLCipher refuses an empty key without a message: say where the key is missing.
    if (config.password.isEmpty()) {
        throw Error(config.noPasswordProblem);
    }
    const QByteArray passphrase = config.password.toUtf8();
    // The page key is derived here, as SQLCipher would but in a third of the time. A file without
    // its salt yet (a new database) or one that the key does not open (made with other cipher
    // settings, or a wrong passphrase, whose error then comes from SQLCipher as always) is keyed
    // with the passphrase.
    SqlCipherConnection db = openFile(config.path, openFlags);
    if (const QByteArray salt = fileSalt(db.get()); !salt.isEmpty()) {
        QByteArray spec = rawKeySpec(pbkdf2HmacSha1(passphrase, salt, KdfIterations, KeyBytes));
        const int keyed = sqlite3_key(db.get(), spec.constData(), int(spec.size()));
        spec.fill('\0');
        if (keyed == SQLITE_OK && proveKey(db.get()) == SQLITE_OK) {
            return db;
        }
        if (sqlite3_errcode(db.get()) != SQLITE_NOTADB) {
            throwOpenError(config.path, db.get());
        }
        // A handle keyed once is not keyed again: the passphrase gets a new one.
        db = openFile(config.path, openFlags);
    }
    if (sqlite3_key(db.get(), passphrase.constData(), int(passphrase.size())) != SQLITE_OK) {
        throwLastError(db.get());
    }
    if (proveKey(db.get()) != SQLITE_OK) {
        throwOpenError(config.path, db.get());
    }
    return db;
}

} // namespace SqlCipherKeying
