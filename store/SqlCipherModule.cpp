/*
 * Loads the SQLCipher module on first use; if loading throws, the next call tries again.
 */
#include "store/SqlCipherModule.h"

#include "core/ModuleLibrary.h"

#include <QCoreApplication>

const SqlCipherModule& sqlCipherModule()
{
    static const SqlCipherModule& module = loadModule<SqlCipherModule>(
        QCoreApplication::translate("SqlCipherModule", "The SQLCipher store"), "sqlcipher");
    return module;
}
