#pragma once

#include "core/DatabaseConfig.h"
#include "core/Error.h"
#include "store/TicketRecord.h"
#include "store/postgres/PostgresStore.h"

#include <QCoreApplication>
#include <QList>
#include <QProcess>
#include <QStringList>

#include <pqxx/pqxx>

#include <memory>

// The private server that scripts/services/postgres.sh starts, as its CTPRINT_TEST_PG_* variables
// describe it. Each test program works in a database of its own, dropped again at its end, so
// programs running side by side do not see each other's tickets.
class PgTestDatabase
{
    Q_DISABLE_COPY(PgTestDatabase)

public:
    // Empty when the server's variables are set; otherwise why the tests are skipped.
    static QString missingServer()
    {
        QStringList missing;
        for (const char* name : {"CTPRINT_TEST_PG_HOST", "CTPRINT_TEST_PG_PORT", "CTPRINT_TEST_PG_USER",
                                 "CTPRINT_TEST_PG_PASSWORD", "CTPRINT_TEST_PG_DB"}) {
            if (qEnvironmentVariableIsEmpty(name)) {
                missing << QString::fromLatin1(name);
            }
        }
        if (missing.isEmpty()) {
            return {};
        }
        return QStringLiteral(
                   "No PostgreSQL test server (%1 unset): run scripts/services/postgres.sh start ENVFILE "
                   "and source ENVFILE")
            .arg(missing.join(QStringLiteral(", ")));
    }

    // The test role on the database the script made.
    static DatabaseConfig serverConfig()
    {
        DatabaseConfig config;
        config.backend = QStringLiteral("postgresql");
        config.pgHost = qEnvironmentVariable("CTPRINT_TEST_PG_HOST");
        config.pgPort = qEnvironmentVariable("CTPRINT_TEST_PG_PORT").toInt();
        config.pgUser = qEnvironmentVariable("CTPRINT_TEST_PG_USER");
        config.password = qEnvironmentVariable("CTPRINT_TEST_PG_PASSWORD");
        config.pgName = qEnvironmentVariable("CTPRINT_TEST_PG_DB");
        return config;
    }

    // A new database named after the test program; its name holds a blank and a quote, so every
    // connection made to it proves that the connection string is quoted.
    PgTestDatabase()
        : m_config(serverConfig())
    {
        m_config.pgName = QStringLiteral("ctprint %1'%2")
                              .arg(QCoreApplication::applicationName())
                              .arg(QCoreApplication::applicationPid());
        runOnServer("DROP DATABASE IF EXISTS " + quotedName(m_config.pgName) + " WITH (FORCE)");
        runOnServer("CREATE DATABASE " + quotedName(m_config.pgName) + " ENCODING 'UTF8'");
    }

    ~PgTestDatabase()
    {
        try {
            m_admin.reset();
            runOnServer("DROP DATABASE IF EXISTS " + quotedName(m_config.pgName) + " WITH (FORCE)");
        } catch (const std::exception& error) {
            qWarning("Could not drop the test database: %s", error.what());
        }
    }

    const DatabaseConfig& config() const { return m_config; }

    // A statement run as the test role on this database, outside any store. The connection is made
    // again when a server restart ended it.
    pqxx::result exec(const std::string& sql)
    {
        try {
            return execOnce(sql);
        } catch (const pqxx::broken_connection&) {
            m_admin.reset();
        }
        return execOnce(sql);
    }

    std::string quoted(const QString& value)
    {
        exec("SELECT 1");
        return m_admin->quote(value.toStdString());
    }

    // A new, empty ticket table, made the way the setup tool makes it.
    void recreateTicketTable()
    {
        dropTicketTable();
        PostgresStore::createSchema(m_config);
    }

    // The ticket table and the reprints and exits that refer to its tickets.
    void dropTicketTable() { exec("DROP TABLE IF EXISTS xiaoshou, xiaoshou_buda, xiaoshou_chuchang"); }

    // Every stored ticket, in issue order.
    QList<TicketRecord> storedTickets()
    {
        QList<TicketRecord> tickets;
        for (const pqxx::row& row :
             exec("SELECT 房间号, 车牌号, 服务员, 日期, 时间 FROM xiaoshou ORDER BY id")) {
            tickets.append({text(row[0]), text(row[1]), text(row[2]), text(row[3]), text(row[4])});
        }
        return tickets;
    }

    // Ends every connection the stores hold to this database, as a network fault or a server
    // restart would.
    void terminateStoreConnections()
    {
        exec("SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
             " WHERE application_name = 'ctprint' AND datname = current_database() AND pid <> "
             "pg_backend_pid()");
    }

    // Runs the cluster's pg_ctl (stop -m fast, start); empty when the script did not give one.
    static QString pgCtl() { return qEnvironmentVariable("CTPRINT_TEST_PG_CTL"); }

    static void runPgCtl(const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(pgCtl(), arguments);
        if (!process.waitForFinished(60000) || process.exitStatus() != QProcess::NormalExit ||
            process.exitCode() != 0) {
            throw Error(
                QStringLiteral("pg_ctl %1 failed: %2")
                    .arg(arguments.join(QLatin1Char(' ')), QString::fromLocal8Bit(process.readAll())));
        }
    }

private:
    pqxx::result execOnce(const std::string& sql)
    {
        if (!m_admin || !m_admin->is_open()) {
            m_admin = std::make_unique<pqxx::connection>(PostgresStore::connectionString(m_config));
        }
        pqxx::nontransaction transaction(*m_admin);
        return transaction.exec(sql);
    }

    static QString text(const pqxx::field& field)
    {
        return QString::fromUtf8(field.c_str(), qsizetype(field.size()));
    }

    std::string quotedName(const QString& name)
    {
        pqxx::connection server(PostgresStore::connectionString(serverConfig()));
        return server.quote_name(name.toStdString());
    }

    void runOnServer(const std::string& sql)
    {
        pqxx::connection server(PostgresStore::connectionString(serverConfig()));
        pqxx::nontransaction transaction(server);
        transaction.exec0(sql);
    }

    DatabaseConfig m_config;
    std::unique_ptr<pqxx::connection> m_admin;
};
