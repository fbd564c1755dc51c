#pragma once

#include "core/PrinterConfig.h"
#include "print/PrintTarget.h"

#include <memory>

// The receipts' destination as the settings choose it: a PDF file per receipt when a folder is
// set, else the ESC/POS receipt printer when a device is set, else the system's default printer (CUPS's on
// Linux, the spooler's on Windows).
std::unique_ptr<PrintTarget> createPrintTarget(const PrinterConfig& config);
