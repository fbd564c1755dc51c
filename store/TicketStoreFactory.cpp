/*
 * Chooses between the SQLCipher and PostgreSQL modules by the configured backend and hands the
 * work to the chosen one. For a store the choice waits inside a callback given to DeferredStore,
 * so createTicketStore itself does not throw for an unknown backend. Creating a database chooses
 * at once and throws to its caller.
 */
#include "store/TicketStoreFactory.h"

#include "core/Error.h"
#include "store/DeferredStore.h"
#include "store/PostgresModule.h"
#include "store/SqlCipherModule.h"

#include <QCoreApplication>

namespace {
Error unknownBackend(const DatabaseConfig& config)
{
    if (!config.settingsFile.isEmpty()) {
        // Both values go into one arg call, so a backend text that itself holds "%2" is shown as
        // typed, not replaced by the file name.
        return Error(QCoreApplication::translate("TicketStoreFactory",
                                                 "Unknown database backend: %1 (Database/Backend in the "
                                                 "settings file \"%2\" may be sqlcipher or postgresql)")
                         .arg(config.backend, config.settingsFile));
    }
    return Error(QCoreApplication::translate(
                     "TicketStoreFactory",
                     "Unknown database backend: %1 (Database/Backend may be sqlcipher or postgresql)")
                     .arg(config.backend));
}
} // namespace

std::unique_ptr<TicketStore> createTicketStore(const DatabaseConfig& config)
{
    // The callback keeps its own copy of config, since it can run after the caller's object is
    // gone.
    return std::make_unique<DeferredStore>([config]() -> std::unique_ptr<TicketStore> {
        if (config.isSqlCipher()) {
            return sqlCipherModule().createStore(config);
        }
        if (config.isPostgreSql()) {
            return postgresModule().createStore(config);
        }
        throw unknownBackend(config);
    });
}

QString createTicketDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (config.isSqlCipher()) {
        return sqlCipherModule().createDatabase(config, beforeFinish);
    }
    if (config.isPostgreSql()) {
        return postgresModule().createSchema(config, beforeFinish);
    }
    // Reached before either module is called, so beforeFinish has not run.
    throw unknownBackend(config);
}
