#include "print/SystemPrinterModule.h"

#include "core/ModuleLibrary.h"

#include <QCoreApplication>

namespace {
// The one place that knows which system prints.
#ifdef Q_OS_WIN
constexpr char ModuleName[] = "spooler";
constexpr char Printing[] = QT_TRANSLATE_NOOP("SystemPrinterModule", "Windows printing");
#else
constexpr char ModuleName[] = "cups";
constexpr char Printing[] = QT_TRANSLATE_NOOP("SystemPrinterModule", "CUPS printing");
#endif
} // namespace

const char* systemPrinterModuleName()
{
    return ModuleName;
}

QString systemPrinting()
{
    return QCoreApplication::translate("SystemPrinterModule", Printing);
}

const SystemPrinterModule& systemPrinterModule()
{
    static const SystemPrinterModule& module = loadModule<SystemPrinterModule>(systemPrinting(), ModuleName);
    return module;
}
