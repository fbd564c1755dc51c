#include "store/PostgresModule.h"
#include "store/PostgresStore.h"

namespace {
std::unique_ptr<TicketStore> createStore(const DatabaseConfig& config)
{
    return std::make_unique<PostgresStore>(config);
}

const PostgresModule module{createStore, PostgresStore::createSchema, PostgresStore::check};
} // namespace

// The one symbol the program looks up in the module.
extern "C" __attribute__((visibility("default"))) const PostgresModule* ctprint_postgres_module()
{
    return &module;
}
