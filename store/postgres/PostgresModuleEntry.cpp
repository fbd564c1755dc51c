#include "store/PostgresModule.h"
#include "store/postgres/PostgresStore.h"

namespace {
std::unique_ptr<TicketStore> createStore(const DatabaseConfig& config)
{
    return std::make_unique<PostgresStore>(config);
}

const PostgresModule module{createStore, PostgresStore::createSchema, PostgresStore::check};
} // namespace

// The one symbol the program looks up in the module.
extern "C" Q_DECL_EXPORT const PostgresModule* ctprint_postgres_module()
{
    return &module;
}
