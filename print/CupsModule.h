#pragma once

#include "print/PrintTarget.h"

#include <memory>

// What the CUPS module offers. The module (with libcups and its libraries) is loaded only when
// the settings print through CUPS, so a desk printing PDF files or on a receipt printer never
// maps it.
struct CupsModule
{
    std::unique_ptr<PrintTarget> (*createTarget)();
};

// The loaded module; throws Error when it cannot be loaded.
const CupsModule& cupsModule();
