#pragma once

#include "app/Settings.h"
#include "store/TicketStoreFactory.h"
#include "support/AdminRun.h"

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

    // The tool run on this fixture's settings, the command's own arguments first.
    AdminRun run(QStringList arguments, const QByteArray& input = {}) const
    {
        arguments << QStringLiteral("--settings") << settingsPath;
        return runAdmin(arguments, QStringLiteral(CTPRINT_ADMIN_PATH), input);
    }
};
