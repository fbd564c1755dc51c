#include "store/sqlcipher/SqlCipherStore.h"

#include "core/Error.h"
#include "store/TicketRowReader.h"
#include "store/sqlcipher/DayQueryPlan.h"
#include "store/sqlcipher/LikeMatch.h"
#include "store/sqlcipher/SqlCipherCalls.h"
#include "store/sqlcipher/SqlCipherKeying.h"
#include "store/sqlcipher/SqlCipherSchema.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QScopeGuard>
#include <QThread>

#include <algorithm>
#include <array>
#include <limits>

using namespace SqlCipherCalls;

namespace {

// How long a write waits for another program's write lock (another desk's commit, a backup, the
// sqlcipher tool), retried between event pumps so that the window goes on meanwhile.
constexpr int WriteLockWaitMs = 5000;
constexpr int WriteLockRetryMs = 20;
// No query runs longer than this; while one runs, events are pumped about this often.
constexpr int QueryLimitMs = 5000;
constexpr int QueryPumpMs = 30;
// Only one thread at a time uses the store's connection (the GUI thread, once it has it), so
// SQLite's lock around every call is not needed.
constexpr int ConnectionFlags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX;
// The virtual machine steps between two looks at the clock: some microseconds.
constexpr int ProgressSteps = 1000;

constexpr const char* HasReprintTableSql =
    "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'xiaoshou_buda'";
constexpr const char* ReprintCountsSql = "SELECT 票号, count(*) FROM xiaoshou_buda GROUP BY 票号";
constexpr const char* TicketByIdSql = "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE rowid = ?1";
// The ids of the rows whose date lies in a prefix's range, as text or as BLOB (see DayQueryPlan).
constexpr const char* ExportBoundsSql =
    "SELECT min(id), max(id) FROM ("
    "SELECT rowid AS id FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2 UNION ALL "
    "SELECT rowid FROM xiaoshou WHERE 日期 >= CAST(?1 AS BLOB) AND 日期 < CAST(?2 AS BLOB))";
// About how many rows a prefix's range holds: a range's tickets lie together in issue order, so
// the ids of its first and last index entries (two seeks) span about as many.
constexpr const char* RowSpanSql =
    "SELECT (SELECT rowid FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2 ORDER BY 日期 DESC LIMIT 1) - "
    "(SELECT rowid FROM xiaoshou WHERE 日期 >= ?1 AND 日期 < ?2 ORDER BY 日期 LIMIT 1)";
// The most rows reserved on such an estimate: a clock set back can make the span far too large.
constexpr qsizetype MaxReservedRows = 1 << 16;
constexpr const char* ExportSql = "SELECT rowid,房间号,车牌号,服务员,日期,时间,NULL FROM xiaoshou"
                                  " WHERE rowid BETWEEN ?3 AND ?4 AND +日期 LIKE ?1 AND +车牌号 LIKE ?2"
                                  " ORDER BY rowid";
// The same with each ticket's exit, where the database records exits.
constexpr const char* ExportWithExitsSql =
    "SELECT t.rowid,t.房间号,t.车牌号,t.服务员,t.日期,t.时间,e.日期 || ' ' || e.时间"
    " FROM xiaoshou AS t LEFT JOIN xiaoshou_chuchang AS e ON e.票号 = t.rowid"
    " WHERE t.rowid BETWEEN ?3 AND ?4 AND +t.日期 LIKE ?1 AND +t.车牌号 LIKE ?2"
    " ORDER BY t.rowid";
// A ticket with its exit, if any, in one read; before there is an exits table, the ticket alone.
constexpr const char* ExitLookupSql =
    "SELECT t.房间号,t.车牌号,t.服务员,t.日期,t.时间,e.日期,e.时间,e.出口"
    " FROM xiaoshou AS t LEFT JOIN xiaoshou_chuchang AS e ON e.票号 = t.rowid WHERE t.rowid = ?1";
constexpr const char* TicketLookupSql =
    "SELECT 房间号,车牌号,服务员,日期,时间,NULL,NULL,NULL FROM xiaoshou WHERE rowid = ?1";
// One statement records the exit or leaves the one already recorded.
constexpr const char* InsertExitSql =
    "INSERT OR IGNORE INTO xiaoshou_chuchang (票号,日期,时间,出口) VALUES (?1,?2,?3,?4)";
constexpr const char* InsertReprintSql = "INSERT INTO xiaoshou_buda (票号,日期,时间) VALUES (?1,?2,?3)";

constexpr const char* ColumnCheckSql = "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou";
constexpr const char* InsertSql =
    "INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES (?1,?2,?3,?4,?5)";

// Leaves a cached statement ready for its next use, whatever happened in between.
class StatementReset
{
    Q_DISABLE_COPY(StatementReset)

public:
    explicit StatementReset(sqlite3_stmt* statement)
        : m_statement(statement)
    {}
    ~StatementReset()
    {
        sqlite3_reset(m_statement);
        sqlite3_clear_bindings(m_statement);
    }

private:
    sqlite3_stmt* m_statement;
};

class SqlCipherStagedTicket : public StagedTicket
{
    Q_DISABLE_COPY(SqlCipherStagedTicket)

public:
    SqlCipherStagedTicket(sqlite3* db, qint64 rowId)
        : m_db(db)
        , m_rowId(rowId)
    {}

    qint64 rowId() const override { return m_rowId; }

    ~SqlCipherStagedTicket() override
    {
        // A failed COMMIT may already have ended the transaction; only roll back one that is open.
        if (!m_committed && !sqlite3_get_autocommit(m_db)) {
            sqlite3_exec(m_db, "ROLLBACK", nullptr, nullptr, nullptr);
        }
    }

    void commit() override
    {
        // A second COMMIT could end a later ticket's transaction.
        if (m_committed) {
            throw Error(SqlCipherStore::tr("The ticket has already been committed"));
        }
        execute(m_db, "COMMIT");
        m_committed = true;
    }

private:
    sqlite3* m_db;
    qint64 m_rowId;
    bool m_committed = false;
};

} // namespace

struct SqlCipherStore::SqliteCallbacks
{
    static int onProgress(void* store);
    static void like(sqlite3_context* context, int count, sqlite3_value** arguments);
};

SqlCipherStore::SqlCipherStore(DatabaseConfig config)
    : m_config(std::move(config))
{}

SqlCipherStore::~SqlCipherStore() = default;

void SqlCipherStore::connectAhead()
{
    if (isConnected() || m_connecting.valid()) {
        return;
    }
    std::promise<Connection> connecting;
    m_connecting = connecting.get_future();
    try {
        connecting.set_value(SqlCipherKeying::openKeyed(m_config, ConnectionFlags));
    } catch (...) {
        connecting.set_exception(std::current_exception());
    }
}

void SqlCipherStore::openConnection()
{
    // The one connection stays open for the life of the store.
    if (isConnected()) {
        return;
    }
    // A failed start is not kept: the next attempt connects again, as without one.
    Connection db =
        m_connecting.valid() ? m_connecting.get() : SqlCipherKeying::openKeyed(m_config, ConnectionFlags);
    if (sqlite3_create_function_v2(db.get(), "like", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, this,
                                   &SqliteCallbacks::like, nullptr, nullptr, nullptr) != SQLITE_OK) {
        throwLastError(db.get());
    }
    sqlite3_progress_handler(db.get(), ProgressSteps, &SqliteCallbacks::onProgress, this);
    m_db = std::move(db);
}

int SqlCipherStore::SqliteCallbacks::onProgress(void* store)
{
    return static_cast<SqlCipherStore*>(store)->queryGoesOn() ? 0 : 1;
}

void SqlCipherStore::SqliteCallbacks::like(sqlite3_context* context, int, sqlite3_value** arguments)
{
    const auto* pattern = reinterpret_cast<const char*>(sqlite3_value_text(arguments[0]));
    const auto* text = reinterpret_cast<const char*>(sqlite3_value_text(arguments[1]));
    if (!pattern || !text) {
        sqlite3_result_null(context);
        return;
    }
    // The pattern is a bound parameter: read once, it is kept with the statement for every row.
    const QByteArrayView textBytes(text, sqlite3_value_bytes(arguments[1]));
    bool matches = false;
    if (const auto* kept = static_cast<const LikePattern*>(sqlite3_get_auxdata(context, 0))) {
        matches = kept->matches(textBytes);
    } else {
        auto read = std::make_unique<LikePattern>(QByteArrayView(pattern, sqlite3_value_bytes(arguments[0])));
        matches = read->matches(textBytes);
        sqlite3_set_auxdata(context, 0, read.release(),
                            [](void* data) { delete static_cast<LikePattern*>(data); });
    }
    // A long text makes one call long: the query's time is looked at after each.
    if (!static_cast<SqlCipherStore*>(sqlite3_user_data(context))->queryGoesOn()) {
        sqlite3_result_error(context, "interrupted", -1);
        return;
    }
    sqlite3_result_int(context, matches ? 1 : 0);
}

bool SqlCipherStore::queryGoesOn()
{
    if (!m_queryRunning) {
        return true;
    }
    if (m_query.hasExpired()) {
        m_queryTimedOut = true;
        return false;
    }
    // The store refuses any use from the handlers run here: SQLite's connection is mid-statement.
    if (m_sincePump.hasExpired(QueryPumpMs)) {
        pumpEvents();
        m_sincePump.restart();
    }
    return true;
}

SqlCipherStore::BusyScope::BusyScope(SqlCipherStore& store)
    : m_store(store)
{
    if (m_store.m_busy) {
        throw Error(SqlCipherStore::tr("The database is busy with another request; try again in a moment"));
    }
    m_store.m_busy = true;
}

SqlCipherStore::BusyScope::~BusyScope()
{
    m_store.m_busy = false;
}

void SqlCipherStore::beginWrite()
{
    const QDeadlineTimer deadline(WriteLockWaitMs);
    for (;;) {
        const int begun = sqlite3_exec(m_db.get(), "BEGIN IMMEDIATE", nullptr, nullptr, nullptr);
        if (begun == SQLITE_OK) {
            return;
        }
        if (begun != SQLITE_BUSY || deadline.hasExpired()) {
            throwLastError(m_db.get());
        }
        // Another program holds the write lock. Waiting here, outside SQLite, lets the window
        // repaint and its clock tick; nothing run meanwhile may use this store (it is busy).
        pumpEvents();
        QThread::msleep(WriteLockRetryMs);
    }
}

bool SqlCipherStore::isConnected() const
{
    return bool(m_db);
}

void SqlCipherStore::openTicketTable()
{
    if (!isConnected()) {
        openConnection();
    }
    m_insert.reset();
    // Preparing reads only the schema: a missing table or column fails here, no ticket is read. A
    // busy or unreadable file keeps SQLite's own message.
    try {
        prepare(m_db.get(), ColumnCheckSql);
        m_insert = prepare(m_db.get(), InsertSql);
    } catch (const Error& error) {
        if (sqlite3_errcode(m_db.get()) != SQLITE_ERROR) {
            throw;
        }
        throw Error(tr("The database \"%1\" has no ticket table the desk can use; ctprint-admin check says "
                       "what is wrong (%2)")
                        .arg(QDir::toNativeSeparators(m_config.path), error.message()));
    }
}

bool SqlCipherStore::isTicketTableOpen() const
{
    return bool(m_insert);
}

std::unique_ptr<StagedTicket> SqlCipherStore::stageTicket(const TicketRecord& ticket)
{
    const BusyScope busy(*this);
    if (!isTicketTableOpen()) {
        openTicketTable();
    }
    beginWrite();
    try {
        const StatementReset reset(m_insert.get());
        bindText(m_insert.get(), 1, ticket.room);
        bindText(m_insert.get(), 2, ticket.plate);
        bindText(m_insert.get(), 3, ticket.attendant);
        bindText(m_insert.get(), 4, ticket.date);
        bindText(m_insert.get(), 5, ticket.time);
        if (sqlite3_step(m_insert.get()) != SQLITE_DONE) {
            throwLastError(m_db.get());
        }
    } catch (...) {
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    return std::make_unique<SqlCipherStagedTicket>(m_db.get(), sqlite3_last_insert_rowid(m_db.get()));
}

void SqlCipherStore::removeTicket(qint64 rowId)
{
    removeRow("DELETE FROM xiaoshou WHERE rowid = ?1", rowId);
}

void SqlCipherStore::removeReprint(qint64 reprintRowId)
{
    removeRow("DELETE FROM xiaoshou_buda WHERE rowid = ?1", reprintRowId);
}

void SqlCipherStore::removeRow(const char* deleteSql, qint64 rowId)
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    Statement remove = prepare(m_db.get(), deleteSql);
    beginWrite();
    try {
        sqlite3_bind_int64(remove.get(), 1, rowId);
        if (sqlite3_step(remove.get()) != SQLITE_DONE) {
            throwLastError(m_db.get());
        }
        remove.reset();
        execute(m_db.get(), "COMMIT");
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db.get())) {
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        throw;
    }
}

StagedReprint SqlCipherStore::stageReprint(qint64 ticketRowId, const QString& date, const QString& time)
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    beginWrite();
    StagedReprint staged;
    try {
        execute(m_db.get(), ReprintTableSql);
        Statement read = prepare(m_db.get(), TicketByIdSql);
        sqlite3_bind_int64(read.get(), 1, ticketRowId);
        const int stepped = sqlite3_step(read.get());
        if (stepped == SQLITE_DONE) {
            throw Error(tr("The ticket is no longer in the database"));
        }
        if (stepped != SQLITE_ROW) {
            throwLastError(m_db.get());
        }
        staged.ticket = {columnText(read.get(), 0), columnText(read.get(), 1), columnText(read.get(), 2),
                         columnText(read.get(), 3), columnText(read.get(), 4)};
        read.reset();
        Statement insert = prepare(m_db.get(), InsertReprintSql);
        sqlite3_bind_int64(insert.get(), 1, ticketRowId);
        bindText(insert.get(), 2, date);
        bindText(insert.get(), 3, time);
        if (sqlite3_step(insert.get()) != SQLITE_DONE) {
            throwLastError(m_db.get());
        }
    } catch (...) {
        sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
    staged.record =
        std::make_unique<SqlCipherStagedTicket>(m_db.get(), sqlite3_last_insert_rowid(m_db.get()));
    return staged;
}

QHash<qint64, int> SqlCipherStore::reprintCounts()
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    QHash<qint64, int> counts;
    if (firstColumn(m_db.get(), HasReprintTableSql).value(0) == u"0") {
        return counts;
    }
    const Statement statement = prepare(m_db.get(), ReprintCountsSql);
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
        counts.insert(sqlite3_column_int64(statement.get(), 0), sqlite3_column_int(statement.get(), 1));
    }
    if (stepped != SQLITE_DONE) {
        throwLastError(m_db.get());
    }
    return counts;
}

DayRows SqlCipherStore::dayRows(const QString& datePattern, const QString& platePattern)
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    const DayPatterns patterns(datePattern, platePattern);
    const DayQueryPlan& plan = patterns.plan;
    TicketRowReader reader;
    if (plan.date != DateSearch::Scan && plan.anyPlate) {
        reader.reserve(std::min(estimatedRows(plan.from, plan.until), MaxReservedRows));
    }
    m_query.setRemainingTime(QueryLimitMs);
    m_sincePump.start();
    m_queryRunning = true;
    m_queryTimedOut = false;
    const auto stopClock = qScopeGuard([this] { m_queryRunning = false; });
    std::array<Statement, 2>& statements = m_dayQueries.at(plan.statementIndex());
    if (!statements.front()) {
        // All parts or none, so that a part that fails to prepare is not left out later.
        std::array<Statement, 2> prepared;
        const QList<QByteArray> parts = dayQueryParts(plan.date, plan.anyPlate);
        for (qsizetype part = 0; part < parts.size(); ++part) {
            prepared.at(std::size_t(part)) = prepare(m_db.get(), parts.at(part).constData());
        }
        statements = std::move(prepared);
    }
    int stepped = SQLITE_DONE;
    for (const Statement& statement : statements) {
        if (statement && stepped == SQLITE_DONE) {
            stepped = readDayRows(statement.get(), {&patterns.date, &patterns.plate, &plan.from, &plan.until},
                                  reader);
        }
    }
    if (m_queryTimedOut) {
        throw Error(
            tr("The query took longer than %1 seconds and was stopped; narrow the date or plate pattern")
                .arg(QueryLimitMs / 1000));
    }
    if (stepped != SQLITE_DONE) {
        throwLastError(m_db.get());
    }
    return reader.take();
}

int SqlCipherStore::readDayRows(sqlite3_stmt* statement, const std::array<const QByteArray*, 4>& parameters,
                                TicketRowReader& reader)
{
    const StatementReset reset(statement);
    // A statement has the parameters up to the highest it uses.
    for (int i = 0; i < sqlite3_bind_parameter_count(statement); ++i) {
        bindUtf8(statement, i + 1, *parameters.at(std::size_t(i)));
    }
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        const QByteArrayView plate = columnUtf8(statement, 2);
        if (plate.isNull() && sqlite3_column_type(statement, 2) == SQLITE_NULL) {
            continue;
        }
        reader.add(sqlite3_column_int64(statement, 0), columnUtf8(statement, 1), plate,
                   columnUtf8(statement, 3), columnUtf8(statement, 4), columnUtf8(statement, 5));
    }
    return stepped;
}

qsizetype SqlCipherStore::estimatedRows(const QByteArray& from, const QByteArray& until)
{
    if (!m_rowSpan) {
        m_rowSpan = prepare(m_db.get(), RowSpanSql);
    }
    const StatementReset reset(m_rowSpan.get());
    bindUtf8(m_rowSpan.get(), 1, from);
    bindUtf8(m_rowSpan.get(), 2, until);
    if (sqlite3_step(m_rowSpan.get()) != SQLITE_ROW ||
        sqlite3_column_type(m_rowSpan.get(), 0) == SQLITE_NULL) {
        return 0;
    }
    return qsizetype(std::abs(sqlite3_column_int64(m_rowSpan.get(), 0))) + 1;
}

void SqlCipherStore::streamTickets(const QString& datePattern, const QString& platePattern,
                                   const std::function<void(const TicketRowView&)>& sink)
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    const DayPatterns patterns(datePattern, platePattern);
    const DayQueryPlan& plan = patterns.plan;
    // Read in issue order straight from the table, so that nothing is sorted and no row kept. A
    // date prefix first narrows the rows read to the ids its index range holds: a month's tickets
    // lie together in issue order.
    qint64 firstId = std::numeric_limits<qint64>::min();
    qint64 lastId = std::numeric_limits<qint64>::max();
    if (plan.date != DateSearch::Scan) {
        const Statement bounds = prepare(m_db.get(), ExportBoundsSql);
        bindUtf8(bounds.get(), 1, plan.from);
        bindUtf8(bounds.get(), 2, plan.until);
        if (sqlite3_step(bounds.get()) != SQLITE_ROW) {
            throwLastError(m_db.get());
        }
        if (sqlite3_column_type(bounds.get(), 0) == SQLITE_NULL) {
            return;
        }
        firstId = sqlite3_column_int64(bounds.get(), 0);
        lastId = sqlite3_column_int64(bounds.get(), 1);
    }
    const bool hasExits = firstColumn(m_db.get(), HasExitTableSql).value(0) != u"0";
    const Statement statement = prepare(m_db.get(), hasExits ? ExportWithExitsSql : ExportSql);
    bindUtf8(statement.get(), 1, patterns.date);
    bindUtf8(statement.get(), 2, patterns.plate);
    sqlite3_bind_int64(statement.get(), 3, firstId);
    sqlite3_bind_int64(statement.get(), 4, lastId);
    TicketRowView row;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement.get())) == SQLITE_ROW) {
        row.rowId = sqlite3_column_int64(statement.get(), 0);
        for (int column = 0; column < int(row.columns.size()); ++column) {
            row.columns.at(std::size_t(column)) = columnUtf8(statement.get(), column + 1);
        }
        row.exitedAt = columnUtf8(statement.get(), int(row.columns.size()) + 1);
        sink(row);
    }
    if (stepped != SQLITE_DONE) {
        throwLastError(m_db.get());
    }
}

ExitLookup SqlCipherStore::recordExit(qint64 serial, const QString& date, const QString& time,
                                      const std::optional<TicketExit>& exit)
{
    const BusyScope busy(*this);
    if (!isConnected()) {
        openConnection();
    }
    if (!m_exitTableReady && firstColumn(m_db.get(), HasExitTableSql).value(0) != u"0") {
        m_exitTableReady = true;
        m_exitLookup.reset();
    }
    if (!m_exitLookup) {
        m_exitLookup = prepare(m_db.get(), m_exitTableReady ? ExitLookupSql : TicketLookupSql);
    }
    ExitLookup lookup = lookUpExit(serial, date, time);
    if (!exit || lookup.outcome != ExitLookup::Outcome::Open) {
        return lookup;
    }
    beginWrite();
    try {
        if (!m_exitTableReady) {
            execute(m_db.get(), ExitTableSql);
            m_exitTableReady = true;
            m_exitLookup = prepare(m_db.get(), ExitLookupSql);
        }
        if (!m_insertExit) {
            m_insertExit = prepare(m_db.get(), InsertExitSql);
        }
        const StatementReset reset(m_insertExit.get());
        sqlite3_bind_int64(m_insertExit.get(), 1, serial);
        bindText(m_insertExit.get(), 2, exit->date);
        bindText(m_insertExit.get(), 3, exit->time);
        bindText(m_insertExit.get(), 4, exit->gate);
        if (sqlite3_step(m_insertExit.get()) != SQLITE_DONE) {
            throwLastError(m_db.get());
        }
        const bool recorded = sqlite3_changes(m_db.get()) == 1;
        execute(m_db.get(), "COMMIT");
        if (recorded) {
            lookup.exit = *exit;
            return lookup;
        }
    } catch (...) {
        if (!sqlite3_get_autocommit(m_db.get())) {
            sqlite3_exec(m_db.get(), "ROLLBACK", nullptr, nullptr, nullptr);
        }
        // A table made in the transaction went with it.
        m_exitTableReady = false;
        m_exitLookup.reset();
        m_insertExit.reset();
        throw;
    }
    // Another gate recorded it between the look and the insert.
    return lookUpExit(serial, date, time);
}

ExitLookup SqlCipherStore::lookUpExit(qint64 serial, const QString& date, const QString& time)
{
    sqlite3_stmt* statement = m_exitLookup.get();
    const StatementReset reset(statement);
    sqlite3_bind_int64(statement, 1, serial);
    ExitLookup lookup;
    const int stepped = sqlite3_step(statement);
    if (stepped != SQLITE_ROW && stepped != SQLITE_DONE) {
        throwLastError(m_db.get());
    }
    if (stepped == SQLITE_DONE || columnText(statement, 3) != date || columnText(statement, 4) != time) {
        return lookup;
    }
    lookup.ticket = {columnText(statement, 0), columnText(statement, 1), columnText(statement, 2),
                     columnText(statement, 3), columnText(statement, 4)};
    if (sqlite3_column_type(statement, 5) == SQLITE_NULL) {
        lookup.outcome = ExitLookup::Outcome::Open;
    } else {
        lookup.outcome = ExitLookup::Outcome::AlreadyOut;
        lookup.exit = {columnText(statement, 5), columnText(statement, 6), columnText(statement, 7)};
    }
    return lookup;
}
