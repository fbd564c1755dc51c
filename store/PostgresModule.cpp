/*
 * Loads the PostgreSQL module on the first call; later calls return the same table.
 */
#include "store/PostgresModule.h"

#include "core/ModuleLibrary.h"

#include <QCoreApplication>

const PostgresModule& postgresModule()
{
    static const PostgresModule& module = loadModule<PostgresModule>(
        QCoreApplication::translate("PostgresModule", "The PostgreSQL store"), "postgres");
    return module;
}
