#include "store/SqlCipherStore.h"

#include "app/Error.h"

#include <QFile>
#include <QFileInfo>

#include <sqlcipher/sqlite3.h>

#include <cstring>
#include <string>

namespace {
using Statement = std::unique_ptr<sqlite3_stmt, SqlCipherStore::StatementFinalizer>;

// Long enough to outlast another desk's commit on the same file, short enough not to hang the desk.
constexpr int BusyTimeoutMs = 5000;

// 日期 is NOCASE so that the default, case-insensitive LIKE on it can be served by the index.
constexpr const char* SchemaSql = "BEGIN;"
                                  "CREATE TABLE xiaoshou ("
                                  " 房间号 TEXT,"
                                  " 车牌号 TEXT,"
                                  " 服务员 TEXT,"
                                  " 日期 TEXT COLLATE NOCASE,"
                                  " 时间 TEXT);"
                                  "CREATE INDEX xiaoshou_date ON xiaoshou (日期);"
                                  "COMMIT;";

constexpr const char* ColumnCheckSql = "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou";
constexpr const char* InsertSql =
    "INSERT INTO xiaoshou (房间号,车牌号,服务员,日期,时间) VALUES (?1,?2,?3,?4,?5)";
constexpr const char* DayQuerySql =
    "SELECT 房间号,车牌号,服务员,日期,时间 FROM xiaoshou WHERE 日期 LIKE ?1 AND 车牌号 LIKE ?2";

[[noreturn]] void throwLastError(sqlite3* db)
{
    throw Error(QString::fromUtf8(sqlite3_errmsg(db)));
}

void execute(sqlite3* db, const char* sql)
{
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
        const QString text = QString::fromUtf8(message ? message : sqlite3_errmsg(db));
        sqlite3_free(message);
        throw Error(text);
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

void bindText(sqlite3_stmt* statement, int index, const QString& text)
{
    const QByteArray utf8 = text.toUtf8();
    if (sqlite3_bind_text(statement, index, utf8.constData(), int(utf8.size()), SQLITE_TRANSIENT) !=
        SQLITE_OK) {
        throwLastError(sqlite3_db_handle(statement));
    }
}

QString columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    return QString::fromUtf8(text, sqlite3_column_bytes(statement, column));
}

// Reads the query's rows as tickets. The date and the attendant repeat from row to row (a day
// has one date, a shift one attendant): a text equal to the row before shares that row's string
// instead of allocating its own.
class TicketReader
{
public:
    TicketRecord read(sqlite3_stmt* statement)
    {
        return TicketRecord{columnText(statement, 0), columnText(statement, 1),
                            m_attendant.read(statement, 2), m_date.read(statement, 3),
                            columnText(statement, 4)};
    }

private:
    class RepeatedText
    {
    public:
        const QString& read(sqlite3_stmt* statement, int column)
        {
            const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
            const char* utf8 = text ? text : ""; // NULL reads as empty text
            const auto size = std::size_t(sqlite3_column_bytes(statement, column));
            if (m_utf8.size() != size || std::memcmp(m_utf8.data(), utf8, size) != 0) {
                m_utf8.assign(utf8, size);
                m_text = QString::fromUtf8(utf8, qsizetype(size));
            }
            return m_text;
        }

    private:
        std::string m_utf8;
        QString m_text;
    };

    RepeatedText m_attendant;
    RepeatedText m_date;
};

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
    explicit SqlCipherStagedTicket(sqlite3* db)
        : m_db(db)
    {}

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
            throw Error(QStringLiteral("The ticket has already been committed"));
        }
        execute(m_db, "COMMIT");
        m_committed = true;
    }

private:
    sqlite3* m_db;
    bool m_committed = false;
};

void removeDatabaseFiles(const QString& path)
{
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
        QFile::remove(path + suffix);
    }
}
} // namespace

void SqlCipherStore::ConnectionCloser::operator()(sqlite3* db) const
{
    sqlite3_close_v2(db);
}

void SqlCipherStore::StatementFinalizer::operator()(sqlite3_stmt* statement) const
{
    sqlite3_finalize(statement);
}

SqlCipherStore::SqlCipherStore(DatabaseConfig config)
    : m_config(std::move(config))
{}

SqlCipherStore::~SqlCipherStore() = default;

SqlCipherStore::Connection SqlCipherStore::openKeyed(const DatabaseConfig& config, int openFlags)
{
    if (!config.passwordProblem.isEmpty()) {
        throw Error(config.passwordProblem);
    }
    sqlite3* handle = nullptr;
    const int opened = sqlite3_open_v2(config.path.toUtf8().constData(), &handle, openFlags, nullptr);
    // The handle must be closed even when the open failed.
    Connection db(handle);
    if (opened != SQLITE_OK) {
        throw Error(QString::fromUtf8(db ? sqlite3_errmsg(db.get()) : sqlite3_errstr(opened)));
    }
    // SQLCipher refuses an empty key without a message; without a key an encrypted file fails the
    // probe below with SQLite's own text, as any wrong password does.
    const QByteArray key = config.password.toUtf8();
    if (!key.isEmpty() && sqlite3_key(db.get(), key.constData(), int(key.size())) != SQLITE_OK) {
        throwLastError(db.get());
    }
    sqlite3_busy_timeout(db.get(), BusyTimeoutMs);
    // Neither the open nor the key reads the file: the first statement proves the key.
    execute(db.get(), "SELECT count(*) FROM sqlite_master");
    // Each committed ticket is on disk before the commit returns.
    execute(db.get(), "PRAGMA synchronous=FULL");
    return db;
}

QString SqlCipherStore::createDatabase(const DatabaseConfig& config,
                                       const std::function<void()>& beforeFinish)
{
    if (!config.passwordProblem.isEmpty()) {
        throw Error(config.passwordProblem);
    }
    if (config.password.isEmpty()) {
        throw Error(QStringLiteral("The database password is empty"));
    }
    if (QFileInfo(config.path).exists() || QFileInfo(config.path).isSymLink()) {
        throw Error(
            QStringLiteral("The database file %1 already exists; it is not overwritten").arg(config.path));
    }
    // Created exclusively and owner-only; SQLite gives its WAL files the same mode.
    QFile file(config.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly,
                   QFileDevice::ReadOwner | QFileDevice::WriteOwner)) {
        throw Error(
            QStringLiteral("Cannot create the database file %1: %2").arg(config.path, file.errorString()));
    }
    file.close();
    try {
        Connection db = openKeyed(config, SQLITE_OPEN_READWRITE);
        Statement journalMode = prepare(db.get(), "PRAGMA journal_mode=WAL");
        if (sqlite3_step(journalMode.get()) != SQLITE_ROW) {
            throwLastError(db.get());
        }
        if (columnText(journalMode.get(), 0) != QStringLiteral("wal")) {
            throw Error(QStringLiteral("The database %1 cannot use WAL journal mode").arg(config.path));
        }
        journalMode.reset();
        execute(db.get(), SchemaSql);
        if (beforeFinish) {
            beforeFinish();
        }
    } catch (...) {
        removeDatabaseFiles(config.path);
        throw;
    }
    return QStringLiteral("SQLCipher database %1").arg(config.path);
}

const char* SqlCipherStore::dayQueryStatement()
{
    return DayQuerySql;
}

void SqlCipherStore::openConnection()
{
    // The one connection stays open for the life of the store.
    if (isConnected()) {
        return;
    }
    // Only the GUI thread uses the connection, so SQLite's lock around every call is not needed.
    m_db = openKeyed(m_config, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX);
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
    // Preparing reads only the schema: a missing table or column fails here, no ticket is read.
    prepare(m_db.get(), ColumnCheckSql);
    m_insert = prepare(m_db.get(), InsertSql);
}

bool SqlCipherStore::isTicketTableOpen() const
{
    return bool(m_insert);
}

std::unique_ptr<StagedTicket> SqlCipherStore::stageTicket(const TicketRecord& ticket)
{
    if (!isTicketTableOpen()) {
        openTicketTable();
    }
    execute(m_db.get(), "BEGIN IMMEDIATE");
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
    return std::make_unique<SqlCipherStagedTicket>(m_db.get());
}

QList<TicketRecord> SqlCipherStore::dayQuery(const QString& datePattern, const QString& platePattern)
{
    if (!isConnected()) {
        openConnection();
    }
    if (!m_dayQuery) {
        m_dayQuery = prepare(m_db.get(), DayQuerySql);
    }
    sqlite3_stmt* statement = m_dayQuery.get();
    // Rebinding makes SQLite re-plan with the patterns' prefixes, so a date prefix uses the index.
    const StatementReset reset(statement);
    bindText(statement, 1, datePattern);
    bindText(statement, 2, platePattern);
    QList<TicketRecord> rows;
    TicketReader reader;
    int stepped = SQLITE_OK;
    while ((stepped = sqlite3_step(statement)) == SQLITE_ROW) {
        rows.append(reader.read(statement));
    }
    if (stepped != SQLITE_DONE) {
        throwLastError(m_db.get());
    }
    return rows;
}
