#pragma once

// A new database of each store backend, for cases that run once per backend, and what they
// compare tickets with.

#include "core/Error.h"
#include "store/TicketStoreFactory.h"
#include "store/sqlcipher/SqlCipherSchema.h"
#include "support/KeyedSqlite.h"
#include "support/PgTestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

#include <memory>

inline QStringList storeBackends()
{
    return {QStringLiteral("sqlcipher"), QStringLiteral("postgresql")};
}

// One database on the test server for the whole program; each case gets a new ticket table in it.
inline PgTestDatabase& pgDatabase()
{
    static PgTestDatabase database;
    return database;
}

// A new, empty database of one backend, made the way the setup tool makes it, with its ticket
// table open.
class StoreFixture
{
    Q_DISABLE_COPY(StoreFixture)

public:
    explicit StoreFixture(const QString& backend)
    {
        if (backend == QStringLiteral("postgresql")) {
            pgDatabase().dropTicketTable();
            m_config = pgDatabase().config();
        } else if (backend == QStringLiteral("sqlcipher")) {
            m_config.backend = backend;
            m_config.path = m_dir.filePath(QStringLiteral("data.db"));
            m_config.password = QStringLiteral("store cases key");
        } else {
            throw Error(QStringLiteral("No test database for backend %1").arg(backend));
        }
        createTicketDatabase(m_config);
        m_store = createTicketStore(m_config);
        m_store->openConnection();
        m_store->openTicketTable();
    }

    TicketStore& store() { return *m_store; }

    // Another connection to the same database, as a second desk would have.
    std::unique_ptr<TicketStore> secondStore() const
    {
        auto store = createTicketStore(m_config);
        store->openConnection();
        return store;
    }

    // Removes the reprint table, as in a database made before there were reprints.
    void dropReprintTable() const
    {
        if (m_config.isPostgreSql()) {
            pgDatabase().exec("DROP TABLE xiaoshou_buda");
        } else {
            KeyedSqlite(m_config.path, m_config.password).execute(u"DROP TABLE xiaoshou_buda"_qs);
        }
    }

    // How many recorded exits have no stored ticket, read from the database itself; 0 before it has
    // an exits table.
    qint64 exitsWithoutTicket() const
    {
        if (m_config.isPostgreSql()) {
            return pgDatabase()
                .exec("SELECT CASE WHEN to_regclass('xiaoshou_chuchang') IS NULL THEN 0 ELSE (SELECT count(*)"
                      " FROM xiaoshou_chuchang AS e WHERE NOT EXISTS (SELECT 1 FROM xiaoshou AS t"
                      " WHERE t.id = e.票号)) END")[0][0]
                .as<qint64>();
        }
        KeyedSqlite db(m_config.path, m_config.password);
        if (db.query(QString::fromUtf8(HasExitTableSql)).value(0) == u"0") {
            return 0;
        }
        return db.query(QString::fromUtf8(ExitsWithoutTicketSql)).value(0).toLongLong();
    }

    // A store of the same backend whose database cannot be reached.
    std::unique_ptr<TicketStore> unreachableStore() const
    {
        DatabaseConfig config = m_config;
        config.path = m_dir.filePath(QStringLiteral("missing.db"));
        config.pgPort = 1; // nothing listens there
        return createTicketStore(config);
    }

private:
    QTemporaryDir m_dir;
    DatabaseConfig m_config;
    std::unique_ptr<TicketStore> m_store;
};

// Adds one row per backend: the backend name first, then the case's own values.
template <typename... Values> void addCase(const QString& name, const Values&... values)
{
    for (const QString& backend : storeBackends()) {
        QTestData& row = QTest::newRow(qPrintable(QStringLiteral("%1: %2").arg(backend, name)));
        row << backend;
        ((row << values), ...);
    }
}

inline TicketRecord ticket(const QString& plate, const QString& date,
                           const QString& time = QStringLiteral("12:00:00"))
{
    return TicketRecord{QStringLiteral("8201"), plate, QStringLiteral("张三"), date, time};
}

// Each ticket as one line of its five fields, for comparisons that show what differs.
inline QStringList describe(const QList<TicketRecord>& tickets)
{
    QStringList lines;
    for (const TicketRecord& t : tickets) {
        lines << QStringList{t.room, t.plate, t.attendant, t.date, t.time}.join(QLatin1Char('|'));
    }
    return lines;
}
