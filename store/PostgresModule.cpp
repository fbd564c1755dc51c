#include "store/PostgresModule.h"

#include "app/ModuleLibrary.h"

#include <QCoreApplication>

const PostgresModule& postgresModule()
{
    using Entry = const PostgresModule* (*)();
    static const PostgresModule& module = *reinterpret_cast<Entry>(
        loadModuleEntry(QCoreApplication::translate("PostgresModule", "The PostgreSQL store"),
                        "libctprint-postgres.so", "ctprint_postgres_module"))();
    return module;
}
