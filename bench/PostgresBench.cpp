/*
 * Prepares a PostgreSQL database of generated tickets and runs plain statements on it.
 * postgresBenchConfig takes the server from the environment, ensurePostgresBenchDatabase creates
 * what is missing and refills the table when its row count is off, and RawPostgres then works over
 * one connection of its own. Each of its public calls opens and closes its own transaction object,
 * so the calls leave nothing open between them.
 */
#include "bench/PostgresBench.h"

#include "bench/BenchDatabase.h"
#include "store/postgres/PostgresStore.h"

#include <cstring>
#include <string>
#include <vector>

namespace {
const QString BenchDatabaseName = QStringLiteral("ctprint_bench");

// The server makes the tickets itself: 300 a day from 07:00, plates from a province, a letter and
// five characters of a hash, 2,000 rooms, six attendants.
constexpr const char* FillSql =
    "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间)"
    " SELECT (201 + i % 2000)::text,"
    " substr('京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼', 1 + i % 31, 1)"
    " || chr(65 + (i / 31) % 26) || upper(substr(md5(i::text), 1, 5)),"
    " (ARRAY['张三', '李四', '王芳', '刘洋', '陈静', '赵磊'])[1 + i % 6],"
    " to_char($2::date + i / 300, 'YYYY-MM-DD'),"
    " to_char(time '07:00' + (i % 300) * interval '204 seconds' + (i * 37 % 204) * interval '1 second',"
    " 'HH24:MI:SS')"
    " FROM generate_series(0, $1 - 1) AS i";
constexpr const char* RemoveAppendsSql = "DELETE FROM xiaoshou WHERE 日期 = $1";
constexpr const char* InsertSql =
    "INSERT INTO xiaoshou (房间号, 车牌号, 服务员, 日期, 时间) VALUES ($1, $2, $3, $4, $5)";

void createDatabaseIfMissing(const DatabaseConfig& config)
{
    DatabaseConfig server = config;
    // The bench database may not exist yet, so the connection goes to the database named in the
    // environment.
    server.pgName = qEnvironmentVariable("CTPRINT_TEST_PG_DB");
    pqxx::connection connection(PostgresStore::connectionString(server));
    // PostgreSQL refuses CREATE DATABASE inside a transaction block, so the statements run without
    // one.
    pqxx::nontransaction transaction(connection);
    const std::string name = config.pgName.toStdString();
    if (transaction.exec_params("SELECT 1 FROM pg_database WHERE datname = $1", name).empty()) {
        // A database name cannot be bound as a parameter, unlike the value in the lookup above, so
        // it is quoted as an identifier.
        transaction.exec0("CREATE DATABASE " + connection.quote_name(name) + " ENCODING 'UTF8'");
    }
}

QString text(const pqxx::field& field)
{
    return QString::fromUtf8(field.c_str(), qsizetype(field.size()));
}
} // namespace

std::optional<DatabaseConfig> postgresBenchConfig()
{
    for (const char* name : {"CTPRINT_TEST_PG_HOST", "CTPRINT_TEST_PG_PORT", "CTPRINT_TEST_PG_USER",
                             "CTPRINT_TEST_PG_PASSWORD", "CTPRINT_TEST_PG_DB"}) {
        // An empty variable counts as unset, the password included.
        if (qEnvironmentVariableIsEmpty(name)) {
            return std::nullopt;
        }
    }
    DatabaseConfig config;
    config.backend = QStringLiteral("postgresql");
    config.pgHost = qEnvironmentVariable("CTPRINT_TEST_PG_HOST");
    config.pgPort = qEnvironmentVariable("CTPRINT_TEST_PG_PORT").toInt();
    config.pgUser = qEnvironmentVariable("CTPRINT_TEST_PG_USER");
    config.password = qEnvironmentVariable("CTPRINT_TEST_PG_PASSWORD");
    // The environment's own database name is not used here, so the tickets never go into that
    // database's tables.
    config.pgName = BenchDatabaseName;
    return config;
}

bool ensurePostgresBenchDatabase(const DatabaseConfig& config, qint64 tickets)
{
    createDatabaseIfMissing(config);
    PostgresStore::createSchema(config);
    pqxx::connection connection(PostgresStore::connectionString(config));
    pqxx::nontransaction transaction(connection);
    // Filling a million rows takes longer than the store lets any statement run.
    transaction.exec0("SET statement_timeout = 0");
    // Left over from an interrupted run.
    transaction.exec_params0(RemoveAppendsSql, benchAppendDate().toStdString());
    // Only the number of rows is compared, so a change to the fill statement alone does not cause
    // a refill. Appended rows had to go first, or they would count as tickets.
    if (transaction.exec1("SELECT count(*) FROM xiaoshou")[0].as<qint64>() == tickets) {
        return false;
    }
    // Restarting the identity makes the generated ids begin again at their first value, as in a
    // new table.
    transaction.exec0("TRUNCATE xiaoshou RESTART IDENTITY");
    // Rows count from i = 0. Row 301 falls on the second day (301 / 300 = 1) in room 201 + 301 =
    // 502, at 07:00 + 204 s + 121 s = 07:05:25. The added seconds stay below 204, so times rise
    // through the day and end by 23:59:59.
    transaction.exec_params0(FillSql, tickets, benchFirstDay().toString(Qt::ISODate).toStdString());
    // Gives the planner statistics for the new rows; VACUUM, too, cannot run inside a transaction
    // block.
    transaction.exec0("VACUUM ANALYZE xiaoshou");
    return true;
}

RawPostgres::RawPostgres(const DatabaseConfig& config)
    : m_connection(PostgresStore::connectionString(config))
{}

qsizetype RawPostgres::run(const char* sql, const QStringList& parameters)
{
    pqxx::nontransaction transaction(m_connection);
    const pqxx::result rows = exec(transaction, sql, parameters);
    std::size_t bytes = 0;
    for (const pqxx::row& row : rows) {
        for (const pqxx::field& field : row) {
            // strlen walks through the whole text, so each byte is read. The row count is returned
            // only if some text was not empty.
            bytes += std::strlen(field.c_str());
        }
    }
    // The sum keeps the reads from being optimised away.
    return bytes > 0 ? qsizetype(rows.size()) : 0;
}

QList<TicketRecord> RawPostgres::readTickets(const char* sql, const QStringList& parameters)
{
    pqxx::nontransaction transaction(m_connection);
    const pqxx::result rows = exec(transaction, sql, parameters);
    QList<TicketRecord> tickets;
    tickets.reserve(qsizetype(rows.size()));
    for (const pqxx::row& row : rows) {
        // The statement must select at least five columns, in the order room, plate, attendant,
        // date, time.
        tickets.append({text(row[0]), text(row[1]), text(row[2]), text(row[3]), text(row[4])});
    }
    return tickets;
}

void RawPostgres::insert(const TicketRecord& ticket)
{
    // If the insert throws, the transaction is rolled back when it goes out of scope, and no row
    // is kept.
    pqxx::work transaction(m_connection);
    transaction.exec_params0(InsertSql, ticket.room.toStdString(), ticket.plate.toStdString(),
                             ticket.attendant.toStdString(), ticket.date.toStdString(),
                             ticket.time.toStdString());
    transaction.commit();
}

pqxx::result RawPostgres::exec(pqxx::transaction_base& transaction, const char* sql,
                               const QStringList& parameters)
{
    // The first text fills $1, the second $2 and so on, so the list must match the statement's
    // placeholders.
    std::vector<std::string> values;
    for (const QString& parameter : parameters) {
        values.push_back(parameter.toStdString());
    }
    return transaction.exec_params(sql, pqxx::prepare::make_dynamic_params(values));
}
