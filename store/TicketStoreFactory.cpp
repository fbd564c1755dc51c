#include "store/TicketStoreFactory.h"

#include "app/Error.h"
#include "store/PostgresStore.h"
#include "store/SqlCipherStore.h"

namespace {
[[noreturn]] void throwUnknownBackend(const DatabaseConfig& config)
{
    throw Error(QStringLiteral("Unknown database backend: %1").arg(config.backend));
}
} // namespace

std::unique_ptr<TicketStore> createTicketStore(const DatabaseConfig& config)
{
    if (config.backend == QStringLiteral("sqlcipher")) {
        return std::make_unique<SqlCipherStore>(config);
    }
    if (config.backend == QStringLiteral("postgresql")) {
        return std::make_unique<PostgresStore>(config);
    }
    throwUnknownBackend(config);
}

QString createTicketDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish)
{
    if (config.backend == QStringLiteral("sqlcipher")) {
        return SqlCipherStore::createDatabase(config, beforeFinish);
    }
    if (config.backend == QStringLiteral("postgresql")) {
        return PostgresStore::createSchema(config, beforeFinish);
    }
    throwUnknownBackend(config);
}
