/*
 * Wraps SQLite's C API so that a failed call surfaces as an Error and a prepared statement belongs
 * to an owning handle. firstColumn shows the usual path: prepare, step until the rows end, read
 * each through columnText. Errors get their text from failureText, mostly by way of
 * throwLastError, which reads the connection's latest error and so must run before another call
 * replaces it.
 */
#include "store/sqlcipher/SqlCipherCalls.h"

#include "core/Error.h"

#include <QCoreApplication>

void SqlCipherConnectionCloser::operator()(sqlite3* db) const
{
    // With statements still open, close_v2 defers the release until the last one is finalized, so
    // the handles may be destroyed in either order.
    sqlite3_close_v2(db);
}

void SqlCipherStatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

namespace SqlCipherCalls {

QString failureText(int code, const QString& sqliteText)
{
    // "%1" is SQLite's text alone in English; the desk's translation puts its words before it.
    switch (code & 0xff) {
    // The low byte is the primary code: SQLITE_BUSY_SNAPSHOT, 517, is masked to 5, SQLITE_BUSY.
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return QCoreApplication::translate("SqlCipherCalls", "%1", "the database is locked").arg(sqliteText);
    case SQLITE_FULL:
        return QCoreApplication::translate("SqlCipherCalls", "%1", "the disk is full").arg(sqliteText);
    default:
        return sqliteText;
    }
}

void throwLastError(sqlite3* db)
{
    throw Error(failureText(sqlite3_extended_errcode(db), QString::fromUtf8(sqlite3_errmsg(db))));
}

void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    const int executed = sqlite3_exec(db, sql, nullptr, nullptr, &message);
    if (executed != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(failureText(executed, text));
    }
}

Statement prepare(sqlite3* db, const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        sqlite3_finalize(statement);
        throwLastError(db);
    }
    return Statement(statement);
}

void bindUtf8(sqlite3_stmt* statement, int index, const QByteArray& utf8)
{
    // SQLITE_TRANSIENT makes SQLite copy the bytes; bindText's temporary is gone before the
    // statement is stepped.
    if (sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        throwLastError(sqlite3_db_handle(statement));
    }
}

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    bindUtf8(statement, index, text.toUtf8());
}

QString columnText(sqlite3_stmt* statement, int column)
{
    // The text comes first: fetching it may convert the value, and the byte count must be that of
    // the UTF-8 result.
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

QStringList firstColumn(sqlite3* db, const char* sql)
{
    const Statement statement = prepare(db, sql);
    QStringList values;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
        values << columnText(statement.get(), 0);
    }
    // Without this test a read that failed midway would pass for a shorter list.
    if (stepped != SQLITE_DONE) {
        throwLastError(db);
    }
    return values;
}

QStringList checkFindingLines(const QStringList& rows)
{
    QStringList lines;
    for (const QString& row : rows) {
        for (const QString& line : row.split(u'\n', Qt::SkipEmptyParts)) {
            if (!line.startsWith(u"*** in database ")) {
                lines << line;
            }
        }
    }
    return lines;
}

} // namespace SqlCipherCalls
