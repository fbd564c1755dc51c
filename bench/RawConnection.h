#pragma once

#include "store/TicketRecord.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

struct sqlite3;
struct sqlite3_stmt;

// A bare SQLCipher connection for building the bench database and for the floor figures: the
// least that SQLite itself needs for the same work as the store.
class RawConnection
{
    Q_DISABLE_COPY(RawConnection)

public:
    RawConnection(const QString& path, const QString& password);
    ~RawConnection();

    void execute(const char* sql);
    sqlite3_stmt* prepare(const char* sql);
    // Binds the texts, steps through every row touching each column, resets; returns the row count.
    int run(sqlite3_stmt* statement, const QStringList& parameters);
    // The same, reading each row into a TicketRecord with a plain UTF-8 conversion per column.
    QList<TicketRecord> readTickets(sqlite3_stmt* statement, const QStringList& parameters);
    // The rows of a statement selecting rowid and the five columns, read by the store's row reader
    // (texts in shared blocks), or by the same reader with one QString::fromUtf8 per text.
    QList<TicketRecord> readRows(sqlite3_stmt* statement, const QStringList& parameters, bool sharedBlocks);
    qint64 count(const char* sql);

private:
    void bind(sqlite3_stmt* statement, const QStringList& parameters);
    void finish(sqlite3_stmt* statement, int stepped);
    [[noreturn]] void fail() const;

    sqlite3* m_db = nullptr;
    QList<sqlite3_stmt*> m_statements;
};
