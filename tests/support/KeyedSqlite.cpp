#include "support/KeyedSqlite.h"

#include "core/Error.h"

#include <sqlcipher/sqlite3.h>

namespace {
[[noreturn]] void throwLastError(sqlite3* db)
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}
} // namespace

KeyedSqlite::KeyedSqlite(const QString& path, const QString& password)
{
    sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    const QByteArray key = password.toUtf8();
    sqlite3_key(m_db, key.constData(), int(key.size()));
}

KeyedSqlite::~KeyedSqlite()
{
    sqlite3_close_v2(m_db);
}

void KeyedSqlite::execute(const QString& sql)
{
    if (sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) != SQLITE_OK) {
        throwLastError(m_db);
    }
}

QStringList KeyedSqlite::query(const QString& sql, const QStringList& parameters)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql.toUtf8().constData(), -1, &statement, nullptr) != SQLITE_OK) {
        throwLastError(m_db);
    }
    for (int i = 0; i < parameters.size(); ++i) {
        sqlite3_bind_text(statement, i + 1, parameters.at(i).toUtf8().constData(), -1, SQLITE_TRANSIENT);
    }
    QStringList rows;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        QStringList columns;
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            columns << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, c)));
        }
        rows << columns.join(QLatin1Char('|'));
    }
    sqlite3_finalize(statement);
    if (stepped != SQLITE_DONE) {
        throwLastError(m_db);
    }
    return rows;
}
