#pragma once

#include "core/Settings.h"
#include "store/TicketStoreFactory.h"
#include "support/AdminRun.h"
#include "support/KeyedSqlite.h"

#include <QTemporaryDir>

// A settings file and the SQLCipher database it names, made as the setup tool makes them, for the
// runs of the real ctprint-admin.
struct AdminFixture
{
    QTemporaryDir dir;
    QString settingsPath = dir.filePath(QStringLiteral("ctprint.ini"));
    DatabaseConfig config;

    explicit AdminFixture(const QString& password = QStringLiteral("admin key; with \"quotes\""))
    {
        Settings settings(settingsPath);
        settings.setValue(SettingsKey::DatabasePassword, password);
        config = settings.databaseConfig();
        createTicketDatabase(config);
    }

    std::unique_ptr<TicketStore> store() const
    {
        return createTicketStore(Settings(settingsPath).databaseConfig());
    }

    // Tickets whose copy or export takes more than a small test filesystem holds.
    void fillBeyondSmallDisk() const
    {
        KeyedSqlite(config.path, config.password)
            .execute(
                QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < "
                               "20000) INSERT INTO xiaoshou SELECT i, '京A' || i, '张三', '2026-12-01', "
                               "'12:00:00' FROM n"));
    }

    // The tool run on this fixture's settings, the command's own arguments first.
    AdminRun run(QStringList arguments, const QByteArray& input = {}) const
    {
        arguments << QStringLiteral("--settings") << settingsPath;
        return runAdmin(arguments, QStringLiteral(CTPRINT_ADMIN_PATH), input);
    }
};
