#include "print/PrintTargetFactory.h"

#include "print/CupsPrinterTarget.h"
#include "print/EscPosPrinterTarget.h"
#include "print/PdfFileTarget.h"

std::unique_ptr<PrintTarget> createPrintTarget(const PrinterConfig& config)
{
    if (!config.pdfDirectory.isEmpty()) {
        return std::make_unique<PdfFileTarget>(config.pdfDirectory);
    }
    if (!config.device.isEmpty()) {
        return std::make_unique<EscPosPrinterTarget>(config);
    }
    return std::make_unique<CupsPrinterTarget>();
}
