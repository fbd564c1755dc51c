#pragma once

#include "core/DatabaseConfig.h"
#include "store/DatabaseCheck.h"
#include "store/TicketStore.h"

#include <QString>

#include <functional>
#include <memory>

// What the PostgreSQL module offers. The module (with libpqxx, libpq and their libraries) is
// loaded only when a configuration uses PostgreSQL, so a desk on the embedded store never maps it.
struct PostgresModule
{
    std::unique_ptr<TicketStore> (*createStore)(const DatabaseConfig& config);
    QString (*createSchema)(const DatabaseConfig& config, const std::function<void()>& beforeFinish);
    CheckFindings (*check)(const DatabaseConfig& config);
};

// The loaded module; throws Error when it cannot be loaded.
const PostgresModule& postgresModule();
