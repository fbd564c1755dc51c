#include "print/spooler/SpoolerPrinterTarget.h"

#include "core/Error.h"
#include "print/spooler/SpoolerJobSurface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
Error noDefaultPrinter()
{
    return Error(QStringLiteral("There is no default printer currently selected"));
}

Error printerNotValid()
{
    return Error(QStringLiteral("Printer selected is not valid"));
}

// The Windows default printer; a default that names no installed printer is none.
QString defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) {
        throw noDefaultPrinter();
    }
    return info.printerName();
}

// A printer of that name that is valid; throws "Printer selected is not valid".
std::unique_ptr<QPrinter> validPrinter(const QString& name)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(name);
    if (printer->printerName() != name || !printer->isValid()) {
        throw printerNotValid();
    }
    return printer;
}

// The printer's own default page with its printable area as margins. A new QPrinter starts on the
// locale's page, and Qt silently keeps another page when the driver cannot take the one asked for,
// so what Qt reports back is checked rather than trusted.
QPageLayout printerPageLayout(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    const QPageSize pageSize = info.defaultPageSize();
    if (info.isNull() || !pageSize.isValid()) {
        throw printerNotValid();
    }
    const std::unique_ptr<QPrinter> printer = validPrinter(name);
    printer->setPageSize(pageSize);
    QPageLayout layout = printer->pageLayout();
    if (!layout.pageSize().isEquivalentTo(pageSize) || !layout.setMargins(layout.minimumMargins()) ||
        layout.paintRectPoints().isEmpty()) {
        throw printerNotValid();
    }
    return layout;
}

// The printer set up on the page found at the first job.
std::unique_ptr<QPrinter> printerOn(const QString& name, const QPageLayout& layout)
{
    std::unique_ptr<QPrinter> printer = validPrinter(name);
    if (!printer->setPageLayout(layout) ||
        !printer->pageLayout().pageSize().isEquivalentTo(layout.pageSize())) {
        throw printerNotValid();
    }
    return printer;
}
} // namespace

std::unique_ptr<PrintSurface> SpoolerPrinterTarget::beginJob()
{
    if (m_printerName.isEmpty()) {
        m_printerName = defaultPrinter();
    }
    if (!m_pageLayout) {
        m_pageLayout = printerPageLayout(m_printerName);
    }
    // Set up again for each job: a printer removed since the last one is no longer valid.
    std::unique_ptr<QPrinter> printer = printerOn(m_printerName, *m_pageLayout);
    printer->setDocName(nextJobTitle());
    return std::make_unique<SpoolerJobSurface>(std::move(printer));
}

QString SpoolerPrinterTarget::describe() const
{
    return m_printerName.isEmpty()
               ? QCoreApplication::translate("SpoolerPrinterTarget", "the Windows default printer")
               : QCoreApplication::translate("SpoolerPrinterTarget", "the Windows printer %1")
                     .arg(m_printerName);
}

QString SpoolerPrinterTarget::nextJobTitle()
{
    // The spooler's queue tells receipts apart by their titles.
    ++m_jobCount;
    return QStringLiteral("ctprint receipt %1-%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
        .arg(m_jobCount);
}
