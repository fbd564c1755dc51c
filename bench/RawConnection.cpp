/*
 * Runs statements on an encrypted SQLite database with little between the caller and the library.
 * A caller prepares a statement once and passes it to run, readTickets or readRows, which bind the
 * texts, step through the rows and reset it for the next use. The connection owns the statements
 * and finalizes them when destroyed, so callers must neither finalize them nor use them
 * afterwards. A failed call ends in an Error with SQLite's message.
 */
#include "bench/RawConnection.h"

#include "core/Error.h"
#include "store/TicketRowReader.h"

#include <sqlcipher/sqlite3.h>

RawConnection::RawConnection(const QString& path, const QString& password)
{
    // Without the create flag a missing file is an error, not a new empty database. NOMUTEX means
    // that only one thread may use the connection at a time.
    if (sqlite3_open_v2(path.toUtf8().constData(), &m_db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. The handle is
        // closed here because the destructor does not run when a constructor throws.
        const QString message = QString::fromUtf8(sqlite3_errmsg(m_db));
        sqlite3_close_v2(m_db);
        throw Error(message);
    }
    const QByteArray key = password.toUtf8();
    // The key must be set before the first access to the file. This call does not test it; a wrong
    // one shows when the database is first read.
    sqlite3_key(m_db, key.constData(), int(key.size()));
    // Has SQLite sync at each commit, so a timed commit includes the wait for the disk.
    execute("PRAGMA synchronous=FULL");
}

RawConnection::~RawConnection()
{
    // Statements go before the connection, which would otherwise stay open behind them.
    for (sqlite3_stmt* statement : std::as_const(m_statements)) {
        sqlite3_finalize(statement);
    }
    sqlite3_close_v2(m_db);
}

void RawConnection::execute(const char* sql)
{
    if (sqlite3_exec(m_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
        fail();
    }
}

sqlite3_stmt* RawConnection::prepare(const char* sql)
{
    sqlite3_stmt* statement = nullptr;
    if (sqlite3_prepare_v2(m_db, sql, -1, &statement, nullptr) != SQLITE_OK) {
        fail();
    }
    m_statements.append(statement);
    return statement;
}

int RawConnection::run(sqlite3_stmt* statement, const QStringList& parameters)
{
    bind(statement, parameters);
    int rows = 0;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        for (int c = 0; c < sqlite3_column_count(statement); ++c) {
            // The text is dropped, but asking for it makes SQLite fetch the column as a reader
            // would.
            sqlite3_column_text(statement, c);
        }
        ++rows;
    }
    finish(statement, stepped);
    return rows;
}

QList<TicketRecord> RawConnection::readTickets(sqlite3_stmt* statement, const QStringList& parameters)
{
    const auto text = [statement](int column) {
        // The text is asked for before its length, so that the length is that of the UTF-8 form.
        const auto* utf8 = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        return QString::fromUtf8(utf8, sqlite3_column_bytes(statement, column));
    };
    bind(statement, parameters);
    QList<TicketRecord> rows;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.append(TicketRecord{text(0), text(1), text(2), text(3), text(4)});
    }
    finish(statement, stepped);
    return rows;
}

namespace {
// The store's row reader with QString::fromUtf8 in place of the shared blocks.
class PlainRowReader
{
public:
    // The leading number is ignored; it is there so that readWith can call both readers alike.
    void add(qint64, QByteArrayView room, QByteArrayView plate, QByteArrayView attendant, QByteArrayView date,
             QByteArrayView time)
    {
        m_tickets.emplaceBack(QString::fromUtf8(room), QString::fromUtf8(plate), QString::fromUtf8(attendant),
                              QString::fromUtf8(date), QString::fromUtf8(time));
    }
    QList<TicketRecord> take() { return std::exchange(m_tickets, {}); }

private:
    QList<TicketRecord> m_tickets;
};

QByteArrayView columnUtf8(sqlite3_stmt* statement, int column)
{
    sqlite3_value* value = sqlite3_column_value(statement, column);
    const auto* bytes = static_cast<const char*>(sqlite3_value_blob(value));
    // Null and empty columns both give an empty view. Otherwise the view points into SQLite's
    // memory, which holds only until the next step, so a reader must copy or convert it in add.
    return bytes ? QByteArrayView(bytes, sqlite3_value_bytes(value)) : QByteArrayView();
}

QList<TicketRecord> ticketsOf(QList<TicketRecord> tickets)
{
    return tickets;
}

// The overload is picked by what a reader's take returns; from DayRows only the tickets are kept.
QList<TicketRecord> ticketsOf(DayRows rows)
{
    return std::move(rows.tickets);
}

// The statement must select six columns: an integer, then room, plate, attendant, date and time.
// The last step result goes back through stepped, so that the caller can tell the end of the rows
// from an error.
template <typename Reader> QList<TicketRecord> readWith(sqlite3_stmt* statement, Reader& reader, int& stepped)
{
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        reader.add(sqlite3_column_int64(statement, 0), columnUtf8(statement, 1), columnUtf8(statement, 2),
                   columnUtf8(statement, 3), columnUtf8(statement, 4), columnUtf8(statement, 5));
    }
    return ticketsOf(reader.take());
}
} // namespace

QList<TicketRecord> RawConnection::readRows(sqlite3_stmt* statement, const QStringList& parameters,
                                            bool sharedBlocks)
{
    bind(statement, parameters);
    int stepped = SQLITE_OK;
    QList<TicketRecord> rows;
    if (sharedBlocks) {
        TicketRowReader reader;
        rows = readWith(statement, reader, stepped);
    } else {
        PlainRowReader reader;
        rows = readWith(statement, reader, stepped);
    }
    // Checked after the rows are taken: if a step failed, this throws and the partial list is
    // dropped.
    finish(statement, stepped);
    return rows;
}

void RawConnection::bind(sqlite3_stmt* statement, const QStringList& parameters)
{
    for (int i = 0; i < parameters.size(); ++i) {
        const QByteArray utf8 = parameters.at(i).toUtf8();
        // SQLite numbers parameters from 1, so the first text goes to ?1. The bytes are gone at
        // the end of each turn, so SQLITE_TRANSIENT has SQLite make its own copy.
        sqlite3_bind_text(statement, i + 1, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT);
    }
}

void RawConnection::finish(sqlite3_stmt* statement, int stepped)
{
    // The reset comes before the check, so that a failed statement also releases its locks and can
    // be run again.
    sqlite3_reset(statement);
    if (stepped != SQLITE_DONE) {
        fail();
    }
}

qint64 RawConnection::count(const char* sql)
{
    sqlite3_stmt* statement = prepare(sql);
    if (sqlite3_step(statement) != SQLITE_ROW) {
        fail();
    }
    // The value is read before the reset, which ends the current row.
    const qint64 value = sqlite3_column_int64(statement, 0);
    sqlite3_reset(statement);
    return value;
}

void RawConnection::fail() const
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(m_db)));
}
