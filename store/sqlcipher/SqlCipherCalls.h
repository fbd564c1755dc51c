#pragma once

#include "store/sqlcipher/SqlCipherHandles.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringList>

#include <sqlcipher/sqlite3.h>

// The calls of SQLCipher's C API that the SQLCipher code of the store shares; failures are thrown
// as Error with SQLite's message.
namespace SqlCipherCalls {

using Statement = SqlCipherStatement;

// SQLite's text of a failure with result code `code`, with what it means for the desk before it
// where the desk's translation says so (a locked database, a full disk).
QString failureText(int code, const QString& sqliteText);
[[noreturn]] void throwLastError(sqlite3* db);
void execute(sqlite3* db, const char* sql);
Statement prepare(sqlite3* db, const char* sql);
void bindUtf8(sqlite3_stmt* statement, int index, const QByteArray& utf8);
void bindText(sqlite3_stmt* statement, int index, const QString& text);
QString columnText(sqlite3_stmt* statement, int column);

// A column's bytes as SQLite holds them, valid until the next step; NULL reads as no bytes. Read
// as a BLOB, a TEXT value is neither converted nor copied. Reading the column's value skips the
// checks that each sqlite3_column_ call repeats; it is safe since one thread uses the connection.
inline QByteArrayView columnUtf8(sqlite3_stmt* statement, int column)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    return bytes ? QByteArrayView(bytes, sqlite3_value_bytes(value)) : QByteArrayView();
}

// Every row of a statement's first column, as text.
QStringList firstColumn(sqlite3* db, const char* sql);

// The findings of PRAGMA integrity_check or quick_check, one a line: SQLite joins a database's
// findings into one row, under a heading that names the database ("*** in database main ***").
QStringList checkFindingLines(const QStringList& rows);

} // namespace SqlCipherCalls
