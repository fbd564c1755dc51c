#include "print/SystemPrinterModule.h"
#include "print/cups/CupsPrinterTarget.h"

namespace {
std::unique_ptr<PrintTarget> createTarget()
{
    return std::make_unique<CupsPrinterTarget>();
}

const SystemPrinterModule module{createTarget};
} // namespace

// The one symbol the program looks up in the module.
extern "C" Q_DECL_EXPORT const SystemPrinterModule* ctprint_cups_module()
{
    return &module;
}
