#include "print/PrintTargetFactory.h"

#include "print/CupsPrinterTarget.h"
#include "print/PdfFileTarget.h"

std::unique_ptr<PrintTarget> createPrintTarget(const QString& pdfDirectory)
{
    if (pdfDirectory.isEmpty()) {
        return std::make_unique<CupsPrinterTarget>();
    }
    return std::make_unique<PdfFileTarget>(pdfDirectory);
}
