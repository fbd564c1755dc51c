#include "print/CupsModule.h"

#include "app/ModuleLibrary.h"

#include <QCoreApplication>

const CupsModule& cupsModule()
{
    using Entry = const CupsModule* (*)();
    static const CupsModule& module =
        *reinterpret_cast<Entry>(loadModuleEntry(QCoreApplication::translate("CupsModule", "CUPS printing"),
                                                 "libctprint-cups.so", "ctprint_cups_module"))();
    return module;
}
