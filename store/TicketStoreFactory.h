#pragma once

#include "core/DatabaseConfig.h"
#include "store/TicketStore.h"

#include <QString>

#include <functional>
#include <memory>

// The store for the configured backend, not yet connected. An unknown backend gives a store whose
// every operation fails with that error, so that the desk still starts and says what is wrong.
std::unique_ptr<TicketStore> createTicketStore(const DatabaseConfig& config);

// Creates the configured backend's empty ticket database and refuses to replace an existing one.
// beforeFinish runs once the database is complete; when it throws, the new database is undone.
// Returns a description of what was created, without secrets.
QString createTicketDatabase(const DatabaseConfig& config, const std::function<void()>& beforeFinish = {});
