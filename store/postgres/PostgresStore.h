#pragma once

#include "core/DatabaseConfig.h"
#include "store/DatabaseCheck.h"
#include "store/TicketStore.h"

#include <QCoreApplication>
#include <QString>
#include <QtGlobal>

#include <functional>

#include <memory>
#include <pqxx/transaction>
#include <string>
#include <vector>

// The ticket store in a PostgreSQL database that several desks share. Each store keeps one
// connection; a connection found broken is dropped and the next operation connects again. A staged
// ticket holds the connection's open transaction: while it is open, queries run inside it.
class PostgresStore : public TicketStore
{
    Q_DISABLE_COPY(PostgresStore)
    Q_DECLARE_TR_FUNCTIONS(PostgresStore)

public:
    explicit PostgresStore(DatabaseConfig config);
    ~PostgresStore() override;

    // Creates the ticket table, its date index and the reprint table where they are missing; an
    // existing table is kept exactly as it is. beforeFinish runs before the creation is committed; when it
    // throws, nothing is created. Returns what it did, without secrets.
    static QString createSchema(const DatabaseConfig& config, const std::function<void()>& beforeFinish = {});

    // Connects, then looks at the ticket table, its date index and the count of tickets.
    static CheckFindings check(const DatabaseConfig& config);

    struct BoundStatement
    {
        std::string sql;
        std::vector<std::string> parameters;
    };
    // The statement the day query runs for these patterns, and the values bound to it.
    static BoundStatement dayQueryStatement(const QString& datePattern, const QString& platePattern);

    // The libpq connection string: every value quoted, so no value can set another parameter.
    static std::string connectionString(const DatabaseConfig& config);

    void openConnection() override;
    bool isConnected() const override;

    void openTicketTable() override;
    bool isTicketTableOpen() const override;

    std::unique_ptr<StagedTicket> stageTicket(const TicketRecord& ticket) override;
    void removeTicket(qint64 rowId) override;

    DayRows dayRows(const QString& datePattern, const QString& platePattern) override;
    void streamTickets(const QString& datePattern, const QString& platePattern,
                       const std::function<void(const TicketRowView&)>& sink) override;

    StagedReprint stageReprint(qint64 ticketRowId, const QString& date, const QString& time) override;
    void removeReprint(qint64 reprintRowId) override;
    QHash<qint64, int> reprintCounts() override;

    ExitLookup recordExit(qint64 serial, const QString& date, const QString& time,
                          const std::optional<TicketExit>& exit) override;

    struct Session;

private:
    Session& connectedSession();
    // A transaction on the connection, made anew when the kept one broke since its last use.
    std::unique_ptr<pqxx::work> beginWork();
    void removeRow(const char* deleteSql, qint64 rowId);
    template <typename Read> auto read(const Read& query);
    template <typename Operation> auto withProviderErrors(const Operation& operation);

    DatabaseConfig m_config;
    std::shared_ptr<Session> m_session;
    bool m_tableOpen = false;
};
