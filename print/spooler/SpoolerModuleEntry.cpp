#include "print/SystemPrinterModule.h"
#include "print/spooler/SpoolerPrinterTarget.h"

namespace {
std::unique_ptr<PrintTarget> createTarget()
{
    return std::make_unique<SpoolerPrinterTarget>();
}

const SystemPrinterModule module{createTarget};
} // namespace

// The one symbol the program looks up in the module.
extern "C" Q_DECL_EXPORT const SystemPrinterModule* ctprint_spooler_module()
{
    return &module;
}
