#pragma once

#include "print/PrintTarget.h"

#include <QString>

#include <memory>

// The receipts' destination as the settings choose it: a PDF file per receipt in pdfDirectory, or
// the system's default printer when pdfDirectory is empty.
std::unique_ptr<PrintTarget> createPrintTarget(const QString& pdfDirectory);
