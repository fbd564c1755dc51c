#include "print/CupsModule.h"
#include "print/cups/CupsPrinterTarget.h"

namespace {
std::unique_ptr<PrintTarget> createTarget()
{
    return std::make_unique<CupsPrinterTarget>();
}

const CupsModule module{createTarget};
} // namespace

// The one symbol the program looks up in the module.
extern "C" Q_DECL_EXPORT const CupsModule* ctprint_cups_module()
{
    return &module;
}
