#include "print/PrintTargetFactory.h"

#include "core/Error.h"
#include "print/EscPosPrinterTarget.h"
#include "print/PdfFileTarget.h"
#include "print/SystemPrinterModule.h"

#include <QCoreApplication>

namespace {
// The system's printing whose module cannot be loaded: the desk still starts, and every job fails with
// the reason, as a printer that cannot be reached does.
class UnavailableTarget : public PrintTarget
{
public:
    explicit UnavailableTarget(Error error)
        : m_error(std::move(error))
    {}

    std::unique_ptr<PrintSurface> beginJob() override { throw m_error; }
    QString describe() const override
    {
        return QCoreApplication::translate("PrintTargetFactory", "%1, which cannot be loaded")
            .arg(systemPrinting());
    }

private:
    Error m_error;
};
} // namespace

std::unique_ptr<PrintTarget> createPrintTarget(const PrinterConfig& config)
{
    if (!config.pdfDirectory.isEmpty()) {
        return std::make_unique<PdfFileTarget>(config.pdfDirectory);
    }
    if (!config.device.isEmpty()) {
        return std::make_unique<EscPosPrinterTarget>(config);
    }
    try {
        return systemPrinterModule().createTarget();
    } catch (const Error& error) {
        return std::make_unique<UnavailableTarget>(error);
    }
}
