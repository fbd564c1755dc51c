#include "print/CupsModule.h"

#include "core/ModuleLibrary.h"

#include <QCoreApplication>

const CupsModule& cupsModule()
{
    static const CupsModule& module =
        loadModule<CupsModule>(QCoreApplication::translate("CupsModule", "CUPS printing"), "cups");
    return module;
}
