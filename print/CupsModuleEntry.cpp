#include "print/CupsModule.h"
#include "print/CupsPrinterTarget.h"

namespace {
std::unique_ptr<PrintTarget> createTarget()
{
    return std::make_unique<CupsPrinterTarget>();
}

const CupsModule module{createTarget};
} // namespace

// The one symbol the program looks up in the module.
extern "C" __attribute__((visibility("default"))) const CupsModule* ctprint_cups_module()
{
    return &module;
}
