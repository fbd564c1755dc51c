#include "store/SqlCipherModule.h"

#include "app/ModuleLibrary.h"

#include <QCoreApplication>

const SqlCipherModule& sqlCipherModule()
{
    using Entry = const SqlCipherModule* (*)();
    static const SqlCipherModule& module = *reinterpret_cast<Entry>(
        loadModuleEntry(QCoreApplication::translate("SqlCipherModule", "The SQLCipher store"),
                        "libctprint-sqlcipher.so", "ctprint_sqlcipher_module"))();
    return module;
}
