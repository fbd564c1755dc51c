#pragma once

#include "print/PrintTarget.h"

#include <QString>

#include <memory>

// What the system printer's module offers: printing on the system's default printer, through CUPS
// on Linux and through the spooler on Windows. The module (with its print libraries) is loaded only
// when the settings print on the system's printer, so a desk printing PDF files or on a receipt
// printer never maps it.
struct SystemPrinterModule
{
    std::unique_ptr<PrintTarget> (*createTarget)();
};

// The module's name: "cups" on Linux, "spooler" on Windows.
const char* systemPrinterModuleName();
// What the module stands for in messages: "CUPS printing".
QString systemPrinting();

// The loaded module; throws Error when it cannot be loaded.
const SystemPrinterModule& systemPrinterModule();
