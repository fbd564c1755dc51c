#include "admin/BackupCommand.h"

#include "app/Error.h"
#include "app/Settings.h"
#include "store/SqlCipherModule.h"

QString runBackup(const QString& settingsPath, const QString& target)
{
    const DatabaseConfig config = Settings(settingsPath).databaseConfig();
    if (config.isPostgreSql()) {
        throw Error(
            QStringLiteral("The tickets are in the PostgreSQL database %1 on %2; back it up on the server "
                           "with pg_dump (for instance pg_dump -Fc -f ctprint.dump %1), which keeps a "
                           "consistent copy while desks go on issuing")
                .arg(config.pgName, config.pgHost));
    }
    if (!config.isSqlCipher()) {
        throw Error(QStringLiteral("Unknown database backend: %1").arg(config.backend));
    }
    const qint64 tickets = sqlCipherModule().backup(config, target);
    return QStringLiteral(
               "Backed up %1 tickets to %2; the copy opens with the database's password and passes "
               "the integrity check")
        .arg(QString::number(tickets), target);
}
