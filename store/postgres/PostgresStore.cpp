#include "store/postgres/PostgresStore.h"

#include "core/Error.h"
#include "store/TicketRowReader.h"

#include <QStringList>

#include <pqxx/pqxx>

#include <algorithm>

namespace {
// The index serves a LIKE prefix of 日期 whatever the database's collation (text_pattern_ops
// compares bytes).
constexpr const char* CreateTableSql = "CREATE TABLE IF NOT EXISTS xiaoshou ("
                                       " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                                       " 房间号 text,"
                                       " 车牌号 text,"
                                       " 服务员 text,"
                                       " 日期 text,"
                                       " 时间 text)";
constexpr const char* CreateIndexSql =
    "CREATE INDEX IF NOT EXISTS xiaoshou_date ON xiaoshou (日期 text_pattern_ops)";
// id is the issue order, in which the day query returns its rows.
constexpr const char* ColumnCheckSql =
    "SELECT id, 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE false";
constexpr const char* InsertSql =
    "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) VALUES ($1, $2, $3, $4, $5) RETURNING id";
constexpr const char* RemoveSql = "DELETE FROM xiaoshou WHERE id = $1";

// A record of each reprint: which ticket and when. A database made before reprints existed gets
// the table from init, or at its first reprint when the desks' role may create tables.
constexpr const char* CreateReprintTableSql = "CREATE TABLE IF NOT EXISTS xiaoshou_buda ("
                                              " id bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,"
                                              " 票号 bigint NOT NULL,"
                                              " 日期 text,"
                                              " 时间 text)";
constexpr const char* CreateReprintIndexSql =
    "CREATE INDEX IF NOT EXISTS xiaoshou_buda_ticket ON xiaoshou_buda (票号)";
constexpr const char* HasReprintTableSql = "SELECT to_regclass('xiaoshou_buda') IS NOT NULL";
constexpr const char* ReprintCountsSql = "SELECT 票号, count(*) FROM xiaoshou_buda GROUP BY 票号";
constexpr const char* TicketByIdSql = "SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE id = $1";
constexpr const char* InsertReprintSql =
    "INSERT INTO xiaoshou_buda (票号, 日期, 时间) VALUES ($1, $2, $3) RETURNING id";
constexpr const char* RemoveReprintSql = "DELETE FROM xiaoshou_buda WHERE id = $1";
// Each ticket's exit, at most one: the key makes a second gate's insert do nothing.
constexpr const char* CreateExitTableSql = "CREATE TABLE IF NOT EXISTS xiaoshou_chuchang ("
                                           " 票号 bigint PRIMARY KEY,"
                                           " 日期 text,"
                                           " 时间 text,"
                                           " 出口 text)";
constexpr const char* HasExitTableSql = "SELECT to_regclass('xiaoshou_chuchang') IS NOT NULL";
constexpr const char* InsertExitSql = "INSERT INTO xiaoshou_chuchang (票号, 日期, 时间, 出口)"
                                      " VALUES ($1, $2, $3, $4) ON CONFLICT (票号) DO NOTHING";
constexpr const char* ExitOfTicketSql = "SELECT 日期, 时间, 出口 FROM xiaoshou_chuchang WHERE 票号 = $1";
constexpr const char* ExitsWithoutTicketSql = "SELECT count(*) FROM xiaoshou_chuchang AS e WHERE NOT EXISTS"
                                              " (SELECT 1 FROM xiaoshou AS t WHERE t.id = e.票号)";
// How many rows an export fetches from its cursor at a time.
constexpr int ExportBatchRows = 5000;

// The day query matches as SQLite's LIKE does: "%" and "_", no escape character (ESCAPE ''), and
// only A-Z folded to a-z (lower() and ILIKE would fold every letter). A pattern without an ASCII
// letter matches a folded text exactly when it matches the text itself, so the fold, costly on
// every row, is only applied for a pattern that has one. The date pattern's fixed prefix is then
// matched on the column as well, so that the index still serves the query.
constexpr const char* DayQuerySelect = "SELECT id, 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou WHERE ";
constexpr const char* Escape = " ESCAPE ''";
// What a plate pattern of only "%" matches, without a LIKE on every row.
constexpr const char* AnyPlate = " AND 车牌号 IS NOT NULL";

std::string asciiFolded(const std::string& expression)
{
    return "translate(" + expression + ", 'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz')";
}

bool isAsciiLetter(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

bool hasAsciiLetter(const QString& pattern)
{
    return std::any_of(pattern.cbegin(), pattern.cend(), isAsciiLetter);
}

bool isAnyText(const QString& pattern)
{
    return !pattern.isEmpty() &&
           std::all_of(pattern.cbegin(), pattern.cend(), [](QChar c) { return c == QLatin1Char('%'); });
}

// What every match of the pattern starts with, as a pattern: the text before its first wildcard or
// ASCII letter (a letter may stand for its other case), then "%".
QString fixedPrefixPattern(const QString& pattern)
{
    qsizetype end = 0;
    while (end < pattern.size() && pattern.at(end) != QLatin1Char('%') &&
           pattern.at(end) != QLatin1Char('_') && !isAsciiLetter(pattern.at(end))) {
        ++end;
    }
    return pattern.left(end) + QLatin1Char('%');
}

// Without bounds the desk would hang on a server that does not answer: at connecting, and on a
// connection whose peer vanished without closing it (sent data unacknowledged, or idle and found
// dead by keepalives), which then fails and is made again by the next operation.
constexpr const char* ConnectTimeoutSeconds = "10";
constexpr const char* UnacknowledgedTimeoutMilliseconds = "15000";
constexpr const char* KeepaliveIdleSeconds = "60";
// No statement runs longer on the server.
constexpr const char* StatementTimeoutOption = "-c statement_timeout=5000";

// The provider's text. A server error is its primary message, without the severity label and the
// context libpq appends (statement position, PL/pgSQL context); a failure of libpq itself, such as
// a refused connection, is its whole text.
QString providerMessage(const std::exception& error)
{
    QStringList lines;
    for (const QString& line : QString::fromUtf8(error.what()).split(QLatin1Char('\n'))) {
        if (!line.trimmed().isEmpty()) {
            lines.append(line.trimmed());
        }
    }
    for (const QString& severity :
         {QStringLiteral("ERROR:  "), QStringLiteral("FATAL:  "), QStringLiteral("PANIC:  ")}) {
        if (!lines.isEmpty() && lines.first().startsWith(severity)) {
            return lines.first().mid(severity.size());
        }
    }
    return lines.join(QLatin1Char('\n'));
}

// The provider's text of a failure. For a connection that cannot be made or that broke, "%1" is
// that text alone in English, and the desk's translation says first what it means.
QString failureText(const std::exception& error)
{
    const QString text = providerMessage(error);
    if (dynamic_cast<const pqxx::broken_connection*>(&error)) {
        return PostgresStore::tr("%1", "the connection failed").arg(text);
    }
    return text;
}

// A column of the row an iterator is on. The iterator is read in place: libpqxx copies a
// reference to the whole result into every field object it makes.
QByteArrayView columnUtf8(const pqxx::row::const_iterator& column)
{
    return {column->c_str(), qsizetype(column->size())};
}

// A value in libpq's connection string syntax: single-quoted, with \ and ' escaped by a backslash.
std::string conninfoValue(const QString& value)
{
    std::string quoted = "'";
    for (const char c : value.toStdString()) {
        if (c == '\\' || c == '\'') {
            quoted += '\\';
        }
        quoted += c;
    }
    quoted += '\'';
    return quoted;
}

} // namespace

struct PostgresStore::Session
{
    Q_DISABLE_COPY(Session)

    explicit Session(const std::string& conninfo)
        : connection(conninfo)
    {}

    bool usable() const { return !broken && connection.is_open(); }

    pqxx::connection connection;
    // The staged ticket's transaction, while one is open.
    pqxx::work* staged = nullptr;
    bool broken = false;
};

namespace {
// A connection that broke, or whose commit has an unknown outcome, is not used again: the next
// operation connects anew.
void markBrokenBy(const std::exception& error, PostgresStore::Session* session)
{
    const bool lost = dynamic_cast<const pqxx::broken_connection*>(&error) ||
                      dynamic_cast<const pqxx::in_doubt_error*>(&error);
    if (lost && session) {
        session->broken = true;
    }
}

class PostgresStagedTicket : public StagedTicket
{
    Q_DISABLE_COPY(PostgresStagedTicket)

public:
    PostgresStagedTicket(std::shared_ptr<PostgresStore::Session> session,
                         std::unique_ptr<pqxx::work> transaction, qint64 rowId)
        : m_session(std::move(session))
        , m_transaction(std::move(transaction))
        , m_rowId(rowId)
    {
        m_session->staged = m_transaction.get();
    }

    qint64 rowId() const override { return m_rowId; }

    // An uncommitted transaction is rolled back as it is destroyed.
    ~PostgresStagedTicket() override { end(); }

    void commit() override
    {
        if (!m_transaction) {
            throw Error(m_committed ? PostgresStore::tr("The ticket has already been committed")
                                    : PostgresStore::tr("The ticket's transaction has already ended"));
        }
        // Whatever the outcome, the transaction is over: a commit whose outcome is unknown (the
        // connection lost on the way) is reported, never sent again.
        try {
            m_transaction->commit();
            m_committed = true;
        } catch (const pqxx::in_doubt_error& error) {
            markBrokenBy(error, m_session.get());
            end();
            throw CommitOutcomeUnknown(providerMessage(error));
        } catch (const std::exception& error) {
            markBrokenBy(error, m_session.get());
            end();
            throw Error(failureText(error));
        }
        end();
    }

private:
    void end()
    {
        m_session->staged = nullptr;
        m_transaction.reset();
    }

    std::shared_ptr<PostgresStore::Session> m_session;
    std::unique_ptr<pqxx::work> m_transaction;
    qint64 m_rowId;
    bool m_committed = false;
};
} // namespace

PostgresStore::Session& PostgresStore::connectedSession()
{
    if (!isConnected()) {
        m_session.reset();
        if (!m_config.problem.isEmpty()) {
            throw Error(m_config.problem);
        }
        m_session = std::make_shared<Session>(connectionString(m_config));
    }
    return *m_session;
}

template <typename Operation> auto PostgresStore::withProviderErrors(const Operation& operation)
{
    try {
        return operation();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& error) {
        markBrokenBy(error, m_session.get());
        if (!isConnected()) {
            m_session.reset();
        }
        throw Error(failureText(error));
    }
}

template <typename Read> auto PostgresStore::read(const Read& query)
{
    return withProviderErrors([&] {
        if (m_session && m_session->staged) {
            // Inside the staged ticket's transaction, which it sees; the savepoint keeps a failed
            // query from undoing the ticket.
            pqxx::subtransaction savepoint(*m_session->staged);
            auto result = query(savepoint);
            savepoint.commit();
            return result;
        }
        const bool reused = isConnected();
        try {
            pqxx::nontransaction transaction(connectedSession().connection);
            return query(transaction);
        } catch (const pqxx::broken_connection&) {
            if (!reused) {
                throw;
            }
        }
        // The connection broke since its last use; a read is safe to run again on a new one.
        m_session.reset();
        pqxx::nontransaction transaction(connectedSession().connection);
        return query(transaction);
    });
}

PostgresStore::PostgresStore(DatabaseConfig config)
    : m_config(std::move(config))
{}

PostgresStore::~PostgresStore() = default;

std::string PostgresStore::connectionString(const DatabaseConfig& config)
{
    const std::pair<const char*, QString> parameters[] = {
        {"host", config.pgHost},
        {"port", QString::number(config.pgPort)},
        {"dbname", config.pgName},
        {"user", config.pgUser},
        {"password", config.password},
        {"client_encoding", QStringLiteral("UTF8")},
        {"connect_timeout", QString::fromLatin1(ConnectTimeoutSeconds)},
        {"tcp_user_timeout", QString::fromLatin1(UnacknowledgedTimeoutMilliseconds)},
        {"keepalives_idle", QString::fromLatin1(KeepaliveIdleSeconds)},
        {"keepalives_interval", QStringLiteral("10")},
        {"keepalives_count", QStringLiteral("3")},
        {"application_name", QStringLiteral("ctprint")},
        {"options", QString::fromLatin1(StatementTimeoutOption)},
    };
    std::string conninfo;
    for (const auto& [keyword, value] : parameters) {
        // libpq reads the string up to a NUL: a value holding one would be cut short silently.
        if (value.contains(QChar(u'\0'))) {
            throw Error(tr("The database setting %1 holds a NUL character").arg(QLatin1String(keyword)));
        }
        conninfo += keyword;
        conninfo += '=';
        conninfo += conninfoValue(value);
        conninfo += ' ';
    }
    return conninfo;
}

QString PostgresStore::createSchema(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (!config.problem.isEmpty()) {
        throw Error(config.problem);
    }
    if (config.password.isEmpty()) {
        throw Error(
            QStringLiteral("The database password is empty: set Database/Password to the password of the "
                           "PostgreSQL role %1")
                .arg(config.pgUser));
    }
    const QString database = QStringLiteral("PostgreSQL database %1 on %2:%3")
                                 .arg(config.pgName, config.pgHost, QString::number(config.pgPort));
    QStringList done;
    try {
        pqxx::connection connection(connectionString(config));
        pqxx::work transaction(connection);
        // "already exists, skipping" notices would only repeat what the report says.
        transaction.exec0("SET LOCAL client_min_messages = warning");
        const std::string encoding = transaction.exec1("SHOW server_encoding")[0].c_str();
        // In any other encoding "_" would match a byte instead of a character.
        if (encoding != "UTF8") {
            throw Error(QStringLiteral("The %1 uses the encoding %2; the ticket table needs UTF8")
                            .arg(database, QString::fromStdString(encoding)));
        }
        const bool hadTable = !transaction.exec1("SELECT to_regclass('xiaoshou')")[0].is_null();
        const bool hadIndex = !transaction.exec1("SELECT to_regclass('xiaoshou_date')")[0].is_null();
        const bool hadReprints = transaction.exec1(HasReprintTableSql)[0].as<bool>();
        transaction.exec0(CreateTableSql);
        // A table made elsewhere must still have the columns the desks use.
        transaction.exec0(ColumnCheckSql);
        transaction.exec0(CreateIndexSql);
        transaction.exec0(CreateReprintTableSql);
        transaction.exec0(CreateReprintIndexSql);
        const bool hadExits = transaction.exec1(HasExitTableSql)[0].as<bool>();
        transaction.exec0(CreateExitTableSql);
        done.append(hadTable ? QStringLiteral("table xiaoshou already exists and was left unchanged")
                             : QStringLiteral("created table xiaoshou"));
        done.append(hadIndex ? QStringLiteral("index xiaoshou_date already exists")
                             : QStringLiteral("created index xiaoshou_date"));
        if (!hadReprints) {
            done.append(QStringLiteral("created table xiaoshou_buda"));
        }
        if (!hadExits) {
            done.append(QStringLiteral("created table xiaoshou_chuchang"));
        }
        if (beforeFinish) {
            beforeFinish();
        }
        transaction.commit();
    } catch (const Error&) {
        throw;
    } catch (const std::exception& error) {
        throw Error(providerMessage(error));
    }
    return database + QStringLiteral(": ") + done.join(QStringLiteral("; "));
}

CheckFindings PostgresStore::check(const DatabaseConfig& config)
{
    CheckFindings findings;
    const QString database = QStringLiteral("PostgreSQL database %1 on %2:%3")
                                 .arg(config.pgName, config.pgHost, QString::number(config.pgPort));
    if (!config.problem.isEmpty()) {
        findings.append({false, config.problem});
        return findings;
    }
    try {
        pqxx::connection connection(connectionString(config));
        pqxx::read_transaction transaction(connection);
        findings.append({true, QStringLiteral("connected to the %1").arg(database)});
        const bool hasTable = !transaction.exec1("SELECT to_regclass('xiaoshou')")[0].is_null();
        findings.append({hasTable, hasTable ? QStringLiteral("table xiaoshou is present")
                                            : QStringLiteral("table xiaoshou is missing")});
        const bool hasIndex = !transaction.exec1("SELECT to_regclass('xiaoshou_date')")[0].is_null();
        findings.append({hasIndex, hasIndex ? QStringLiteral("index xiaoshou_date is present")
                                            : QStringLiteral("index xiaoshou_date on 日期 is missing")});
        if (hasTable) {
            const auto tickets = transaction.exec1("SELECT count(*) FROM xiaoshou")[0].as<qint64>();
            const pqxx::result last =
                transaction.exec("SELECT 日期 || ' ' || 时间 FROM xiaoshou ORDER BY id DESC LIMIT 1");
            findings.append({true, tickets == 0 ? QStringLiteral("no tickets yet")
                                                : QStringLiteral("%1 tickets, the last issued %2")
                                                      .arg(QString::number(tickets),
                                                           QString::fromUtf8(last[0][0].c_str()))});
            const bool hasExits = transaction.exec1(HasExitTableSql)[0].as<bool>();
            findings += DatabaseCheck::exitFindings(
                hasExits,
                hasExits ? transaction.exec1("SELECT count(*) FROM xiaoshou_chuchang")[0].as<qint64>() : 0,
                hasExits ? transaction.exec1(ExitsWithoutTicketSql)[0].as<qint64>() : 0);
        }
    } catch (const std::exception& error) {
        findings.append(
            {false, QStringLiteral("the %1 cannot be checked: %2").arg(database, providerMessage(error))});
    }
    return findings;
}

PostgresStore::BoundStatement PostgresStore::dayQueryStatement(const QString& datePattern,
                                                               const QString& platePattern)
{
    BoundStatement statement{DayQuerySelect, {}};
    // Each value is bound as the next parameter.
    const auto parameter = [&statement](const QString& value) {
        statement.parameters.push_back(value.toStdString());
        std::string placeholder = "$";
        placeholder += std::to_string(statement.parameters.size());
        return placeholder;
    };
    const std::string date = parameter(datePattern);
    if (hasAsciiLetter(datePattern)) {
        statement.sql += asciiFolded("日期") + " LIKE " + asciiFolded(date) + Escape + " AND 日期 LIKE " +
                         parameter(fixedPrefixPattern(datePattern)) + Escape;
    } else {
        statement.sql += "日期 LIKE " + date + Escape;
    }
    if (isAnyText(platePattern)) {
        statement.sql += AnyPlate;
    } else if (hasAsciiLetter(platePattern)) {
        statement.sql +=
            " AND " + asciiFolded("车牌号") + " LIKE " + asciiFolded(parameter(platePattern)) + Escape;
    } else {
        statement.sql += " AND 车牌号 LIKE " + parameter(platePattern) + Escape;
    }
    return statement;
}

void PostgresStore::openConnection()
{
    withProviderErrors([this] { connectedSession(); });
}

bool PostgresStore::isConnected() const
{
    return m_session && m_session->usable();
}

void PostgresStore::openTicketTable()
{
    m_tableOpen = false;
    // Reads the table's definition only, no ticket.
    read([](pqxx::transaction_base& transaction) { return transaction.exec0(ColumnCheckSql); });
    m_tableOpen = true;
}

bool PostgresStore::isTicketTableOpen() const
{
    return m_tableOpen;
}

std::unique_ptr<pqxx::work> PostgresStore::beginWork()
{
    if (m_session && m_session->staged) {
        throw Error(tr("cannot start a transaction within a transaction"));
    }
    const bool reused = isConnected();
    try {
        return std::make_unique<pqxx::work>(connectedSession().connection);
    } catch (const pqxx::broken_connection&) {
        if (!reused) {
            throw;
        }
    }
    // Only BEGIN went to the old connection, so starting over cannot write anything twice.
    m_session.reset();
    return std::make_unique<pqxx::work>(connectedSession().connection);
}

std::unique_ptr<StagedTicket> PostgresStore::stageTicket(const TicketRecord& ticket)
{
    if (m_session && m_session->staged) {
        throw Error(tr("cannot start a transaction within a transaction"));
    }
    if (!isTicketTableOpen()) {
        openTicketTable();
    }
    return withProviderErrors([&]() -> std::unique_ptr<StagedTicket> {
        std::unique_ptr<pqxx::work> transaction = beginWork();
        // The insert itself is never sent twice.
        const pqxx::row inserted = transaction->exec_params1(
            InsertSql, ticket.room.toStdString(), ticket.plate.toStdString(), ticket.attendant.toStdString(),
            ticket.date.toStdString(), ticket.time.toStdString());
        return std::make_unique<PostgresStagedTicket>(m_session, std::move(transaction),
                                                      inserted[0].as<qint64>());
    });
}

void PostgresStore::removeTicket(qint64 rowId)
{
    removeRow(RemoveSql, rowId);
}

void PostgresStore::removeReprint(qint64 reprintRowId)
{
    removeRow(RemoveReprintSql, reprintRowId);
}

void PostgresStore::removeRow(const char* deleteSql, qint64 rowId)
{
    if (m_session && m_session->staged) {
        throw Error(tr("cannot start a transaction within a transaction"));
    }
    withProviderErrors([&] {
        pqxx::work transaction(connectedSession().connection);
        transaction.exec_params0(deleteSql, rowId);
        transaction.commit();
    });
}

namespace {
// Makes a table inside the transaction when it is missing. Another desk may make it at the same
// moment; its table then serves.
void ensureTable(pqxx::work& transaction, const char* hasTableSql,
                 std::initializer_list<const char*> creation, const QString& missing)
{
    if (transaction.exec1(hasTableSql)[0].as<bool>()) {
        return;
    }
    try {
        pqxx::subtransaction creating(transaction, "new_table");
        for (const char* sql : creation) {
            creating.exec0(sql);
        }
        creating.commit();
    } catch (const pqxx::insufficient_privilege&) {
        throw Error(missing);
    } catch (const pqxx::sql_error&) {
        if (!transaction.exec1(hasTableSql)[0].as<bool>()) {
            throw;
        }
    }
}

void ensureReprintTable(pqxx::work& transaction, const QString& role)
{
    ensureTable(
        transaction, HasReprintTableSql, {CreateReprintTableSql, CreateReprintIndexSql},
        PostgresStore::tr("The database has no reprint table (xiaoshou_buda) yet, and the role %1 may "
                          "not create it: run ctprint-admin init once as the database's owner")
            .arg(role));
}

void ensureExitTable(pqxx::work& transaction, const QString& role)
{
    ensureTable(
        transaction, HasExitTableSql, {CreateExitTableSql},
        PostgresStore::tr("The database has no exits table (xiaoshou_chuchang) yet, and the role %1 may "
                          "not create it: run ctprint-admin init once as the database's owner")
            .arg(role));
}

QString fieldText(const pqxx::field& field)
{
    return QString::fromUtf8(field.c_str(), qsizetype(field.size()));
}
} // namespace

StagedReprint PostgresStore::stageReprint(qint64 ticketRowId, const QString& date, const QString& time)
{
    return withProviderErrors([&] {
        std::unique_ptr<pqxx::work> transaction = beginWork();
        ensureReprintTable(*transaction, m_config.pgUser);
        const pqxx::result found = transaction->exec_params(TicketByIdSql, ticketRowId);
        if (found.empty()) {
            throw Error(tr("The ticket is no longer in the database"));
        }
        const auto text = [&](int column) {
            const pqxx::field field = found[0][column];
            return QString::fromUtf8(field.c_str(), qsizetype(field.size()));
        };
        StagedReprint staged;
        staged.ticket = {text(0), text(1), text(2), text(3), text(4)};
        const pqxx::row inserted =
            transaction->exec_params1(InsertReprintSql, ticketRowId, date.toStdString(), time.toStdString());
        staged.record = std::make_unique<PostgresStagedTicket>(m_session, std::move(transaction),
                                                               inserted[0].as<qint64>());
        return staged;
    });
}

QHash<qint64, int> PostgresStore::reprintCounts()
{
    return read([](pqxx::transaction_base& transaction) {
        QHash<qint64, int> counts;
        if (!transaction.exec1(HasReprintTableSql)[0].as<bool>()) {
            return counts;
        }
        for (const pqxx::row& row : transaction.exec(ReprintCountsSql)) {
            counts.insert(row[0].as<qint64>(), row[1].as<int>());
        }
        return counts;
    });
}

void PostgresStore::streamTickets(const QString& datePattern, const QString& platePattern,
                                  const std::function<void(const TicketRowView&)>& sink)
{
    const BoundStatement statement = dayQueryStatement(datePattern, platePattern);
    withProviderErrors([&] {
        // A cursor hands the rows over a batch at a time; a plain query would hold all of them.
        std::unique_ptr<pqxx::work> transaction = beginWork();
        transaction->exec0("SET LOCAL statement_timeout = 0");
        const std::string query =
            transaction->exec1(HasExitTableSql)[0].as<bool>()
                ? "SELECT t.*, e.日期 || ' ' || e.时间 FROM (" + statement.sql +
                      ") AS t LEFT JOIN xiaoshou_chuchang AS e ON e.票号 = t.id ORDER BY t.id"
                : "SELECT *, NULL FROM (" + statement.sql + ") AS t ORDER BY id";
        transaction->exec_params("DECLARE ctprint_export NO SCROLL CURSOR FOR " + query,
                                 pqxx::prepare::make_dynamic_params(statement.parameters));
        const std::string fetch = "FETCH FORWARD " + std::to_string(ExportBatchRows) + " FROM ctprint_export";
        TicketRowView view;
        for (;;) {
            const pqxx::result rows = transaction->exec(fetch);
            for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
                auto column = row->cbegin();
                view.rowId = column->as<qint64>();
                for (QByteArrayView& text : view.columns) {
                    text = columnUtf8(++column);
                }
                view.exitedAt = columnUtf8(++column);
                sink(view);
            }
            if (rows.size() < std::size_t(ExportBatchRows)) {
                break;
            }
        }
        transaction->commit();
    });
}

DayRows PostgresStore::dayRows(const QString& datePattern, const QString& platePattern)
{
    // Bound as an unnamed statement, planned with the patterns' values, so a date prefix uses the index.
    const BoundStatement statement = dayQueryStatement(datePattern, platePattern);
    return read([&](pqxx::transaction_base& transaction) {
        const pqxx::result rows =
            transaction.exec_params(statement.sql, pqxx::prepare::make_dynamic_params(statement.parameters));
        TicketRowReader reader;
        reader.reserve(qsizetype(rows.size()));
        for (auto row = rows.cbegin(); row != rows.cend(); ++row) {
            auto column = row->cbegin();
            const auto id = column->as<qint64>();
            const QByteArrayView room = columnUtf8(++column);
            const QByteArrayView plate = columnUtf8(++column);
            const QByteArrayView attendant = columnUtf8(++column);
            const QByteArrayView date = columnUtf8(++column);
            reader.add(id, room, plate, attendant, date, columnUtf8(++column));
        }
        return reader.take();
    });
}

ExitLookup PostgresStore::recordExit(qint64 serial, const QString& date, const QString& time,
                                     const std::optional<TicketExit>& exit)
{
    return withProviderErrors([&] {
        std::unique_ptr<pqxx::work> transaction = beginWork();
        ExitLookup lookup;
        const pqxx::result found = transaction->exec_params(TicketByIdSql, serial);
        if (found.empty() || fieldText(found[0][3]) != date || fieldText(found[0][4]) != time) {
            return lookup;
        }
        lookup.ticket = {fieldText(found[0][0]), fieldText(found[0][1]), fieldText(found[0][2]),
                         fieldText(found[0][3]), fieldText(found[0][4])};
        lookup.outcome = ExitLookup::Outcome::Open;
        if (exit) {
            ensureExitTable(*transaction, m_config.pgUser);
            const pqxx::result inserted =
                transaction->exec_params(InsertExitSql, serial, exit->date.toStdString(),
                                         exit->time.toStdString(), exit->gate.toStdString());
            if (inserted.affected_rows() == 1) {
                transaction->commit();
                lookup.exit = *exit;
                return lookup;
            }
        } else if (!transaction->exec1(HasExitTableSql)[0].as<bool>()) {
            return lookup;
        }
        // Read committed: this statement sees the exit another gate committed meanwhile.
        const pqxx::result recorded = transaction->exec_params(ExitOfTicketSql, serial);
        if (!recorded.empty()) {
            lookup.outcome = ExitLookup::Outcome::AlreadyOut;
            lookup.exit = {fieldText(recorded[0][0]), fieldText(recorded[0][1]), fieldText(recorded[0][2])};
        }
        transaction->commit();
        return lookup;
    });
}
