#pragma once

#include "app/DatabaseConfig.h"
#include "store/TicketStore.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QtGlobal>

#include <array>
#include <atomic>
#include <functional>
#include <memory>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;
struct Mem; // sqlite3_value

// The ticket store in an SQLCipher file. It keeps one connection for its whole life; a staged
// ticket holds that connection's open transaction and must not outlive the store.
class SqlCipherStore : public TicketStore
{
    Q_DISABLE_COPY(SqlCipherStore)

public:
    explicit SqlCipherStore(DatabaseConfig config);
    ~SqlCipherStore() override;

    // Creates a new keyed database with the ticket table and its date index, in WAL mode, and
    // refuses a path that already exists. beforeFinish runs once the schema is in place; when it
    // (or anything else) fails the new file is removed again. Returns what it created.
    static QString createDatabase(const DatabaseConfig& config,
                                  const std::function<void()>& beforeFinish = {});

    // The statement the day query runs for these patterns, with the date pattern as ?1 and the plate
    // pattern as ?2; a date pattern with a literal prefix is served by the date index, whose range is
    // bound as ?3 and ?4.
    static QByteArray dayQueryStatement(const QString& datePattern, const QString& platePattern);

    // PRAGMA quick_check on a connection of its own, for a thread other than the store's: empty
    // when the file is sound or cannot be opened (opening reports that), else what is wrong.
    // Setting `cancelled` stops it.
    static QString quickCheck(const DatabaseConfig& config, const std::atomic<bool>& cancelled);

    void openConnection() override;
    bool isConnected() const override;

    void openTicketTable() override;
    bool isTicketTableOpen() const override;

    std::unique_ptr<StagedTicket> stageTicket(const TicketRecord& ticket) override;
    void removeTicket(qint64 rowId) override;

    QList<TicketRecord> dayQuery(const QString& datePattern, const QString& platePattern) override;

    struct ConnectionCloser
    {
        void operator()(sqlite3* db) const;
    };
    struct StatementFinalizer
    {
        void operator()(sqlite3_stmt* statement) const;
    };

private:
    using Connection = std::unique_ptr<sqlite3, ConnectionCloser>;
    using Statement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;

    static Connection openKeyed(const DatabaseConfig& config, int openFlags);
    static int onProgress(void* store);
    static void likeFunction(sqlite3_context* context, int count, Mem** arguments);
    // While a query runs: false once its time is up; pumps events now and then.
    bool queryGoesOn();
    // Starts a write transaction, waiting for another program's write lock a bounded time.
    void beginWrite();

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
    // Statements are declared after the connection so they are finalized before it closes.
    Connection m_db;
    Statement m_insert;
    // One for each way to search the date, for a plate pattern of only "%" and for any other.
    std::array<Statement, 6> m_dayQueries;
    bool m_busy = false;
    // While a query runs: when it must stop, and when events were last pumped.
    QDeadlineTimer m_query;
    QElapsedTimer m_sincePump;
    bool m_queryRunning = false;
    bool m_queryTimedOut = false;
};
