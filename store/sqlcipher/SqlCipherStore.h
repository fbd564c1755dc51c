#pragma once

#include "core/DatabaseConfig.h"
#include "store/TicketStore.h"
#include "store/sqlcipher/SqlCipherHandles.h"

#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtGlobal>

#include <array>
#include <functional>
#include <future>
#include <memory>

class TicketRowReader;

// The ticket store in an SQLCipher file. It keeps one connection for its whole life; a staged
// ticket holds that connection's open transaction and must not outlive the store.
class SqlCipherStore : public TicketStore
{
    Q_DISABLE_COPY(SqlCipherStore)
    Q_DECLARE_TR_FUNCTIONS(SqlCipherStore)

public:
    explicit SqlCipherStore(DatabaseConfig config);
    ~SqlCipherStore() override;

    // The key derivation (PBKDF2 with many rounds, on purpose) is what takes the time.
    // The key derivation (PBKDF2 with many rounds, on purpose) is what takes the time.
    void connectAhead() override;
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

private:
    using Connection = SqlCipherConnection;
    using Statement = SqlCipherStatement;

    // SQLite's calls into the store, its progress handler and its LIKE, defined beside the store
    // so that SQLite's types stay out of this header.
    struct SqliteCallbacks;

    // Binds the parameters ?1 to ?4 the statement uses and adds its rows to the reader; returns
    // what the last step gave.
    static int readDayRows(sqlite3_stmt* statement, const std::array<const QByteArray*, 4>& parameters,
                           TicketRowReader& reader);
    // Room to reserve for the rows of the date range [from, until), from the ids at its ends.
    qsizetype estimatedRows(const QByteArray& from, const QByteArray& until);
    // While a query runs: false once its time is up; pumps events now and then.
    bool queryGoesOn();
    // Starts a write transaction, waiting for another program's write lock a bounded time.
    void beginWrite();
    // The ticket with this serial, date and time and its exit, by the prepared exit lookup.
    ExitLookup lookUpExit(qint64 serial, const QString& date, const QString& time);
    // Deletes the row with this id from the table in a transaction of its own.
    void removeRow(const char* deleteSql, qint64 rowId);

    // Marks the store in use for one operation; one started from events pumped meanwhile fails.
    class BusyScope
    {
        Q_DISABLE_COPY(BusyScope)

    public:
        explicit BusyScope(SqlCipherStore& store);
        ~BusyScope();

    private:
        SqlCipherStore& m_store;
    };

    DatabaseConfig m_config;
    // The connection connectAhead() opened (or its failure), until openConnection() takes it.
    std::future<Connection> m_connecting;
    // Statements are declared after the connection so they are finalized before it closes.
    Connection m_db;
    Statement m_insert;
    // One pair of parts for each way to search the date, for a plate pattern of only "%" and for
    // any other.
    std::array<std::array<Statement, 2>, 6> m_dayQueries;
    Statement m_rowSpan;
    Statement m_exitLookup;
    Statement m_insertExit;
    // The exits table is known to exist; until then each exit looks for it.
    bool m_exitTableReady = false;
    bool m_busy = false;
    // While a query runs: when it must stop, and when events were last pumped.
    QDeadlineTimer m_query;
    QElapsedTimer m_sincePump;
    bool m_queryRunning = false;
    bool m_queryTimedOut = false;
};
