#include "store/PostgresModule.h"

#include "app/ModuleLibrary.h"

const PostgresModule& postgresModule()
{
    using Entry = const PostgresModule* (*)();
    static const PostgresModule& module = *reinterpret_cast<Entry>(loadModuleEntry(
        QStringLiteral("The PostgreSQL store"), "libctprint-postgres.so", "ctprint_postgres_module"))();
    return module;
}
