#pragma once

#include "core/DatabaseConfig.h"
#include "store/TicketRecord.h"

#include <QList>
#include <QStringList>
#include <QtGlobal>

#include <pqxx/pqxx>

#include <optional>

// The bench's own database on the PostgreSQL test server that scripts/services/postgres.sh starts,
// from its CTPRINT_TEST_PG_* variables; none when they are unset.
std::optional<DatabaseConfig> postgresBenchConfig();

// Makes sure the bench database holds exactly `tickets` tickets, 300 a day from benchFirstDay(),
// creating the database and its schema (the setup tool's) and filling it on the server when it
// does not. Returns whether it was filled now.
bool ensurePostgresBenchDatabase(const DatabaseConfig& config, qint64 tickets);

// A bare libpqxx connection for the floor figures: the least the server needs for the same work as
// the store.
class RawPostgres
{
    Q_DISABLE_COPY(RawPostgres)

public:
    explicit RawPostgres(const DatabaseConfig& config);

    // Runs the statement with the texts bound, touching each column of each row; returns the row
    // count.
    qsizetype run(const char* sql, const QStringList& parameters);
    // The same, reading each row into a TicketRecord with a plain UTF-8 conversion per column.
    QList<TicketRecord> readTickets(const char* sql, const QStringList& parameters);
    // One ticket in a transaction of its own.
    void insert(const TicketRecord& ticket);

private:
    pqxx::result exec(pqxx::transaction_base& transaction, const char* sql, const QStringList& parameters);

    pqxx::connection m_connection;
};
