#include "print/spooler/SpoolerPrinterTarget.h"

#include "print/SystemPrinterPage.h"
#include "print/spooler/SpoolerJobSurface.h"

#include <QCoreApplication>
#include <QPrinter>
#include <QPrinterInfo>

namespace {
using namespace SystemPrinterPage;

// The Windows default printer; a default that names no installed printer is none.
QString defaultPrinter()
{
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull() || info.printerName().isEmpty()) {
        throw noDefaultPrinter();
    }
    return info.printerName();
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
        m_pageLayout = pageLayoutOf(m_printerName);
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
    return jobTitle(++m_jobCount);
}
