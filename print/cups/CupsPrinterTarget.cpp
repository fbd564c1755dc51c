#include "print/cups/CupsPrinterTarget.h"

#include "core/Error.h"
#include "print/PdfJobSurface.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace {
Error noDefaultPrinter()
{
    return Error(QStringLiteral("There is no default printer currently selected"));
}

Error printerNotValid()
{
    return Error(QStringLiteral("Printer selected is not valid"));
}

// The CUPS default destination: the user's choice (lpoptions, PRINTER, LPDEST) or the server's.
// A default that names no installed destination, or a scheduler that cannot be reached, gives no
// destination at all.
QString defaultDestination()
{
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, nullptr, nullptr);
    if (!dest) {
        throw noDefaultPrinter();
    }
    const QString name = QString::fromUtf8(dest->name);
    cupsFreeDests(1, dest);
    return name;
}

// The destination's own default page with its printable area as margins. A new QPrinter starts on
// the locale's page, and Qt silently keeps another page when the queue cannot take the one asked
// for, so what Qt reports back is checked rather than trusted.
QPageLayout destinationPageLayout(const QString& name)
{
    const QPrinterInfo info = QPrinterInfo::printerInfo(name);
    const QPageSize pageSize = info.defaultPageSize();
    if (info.isNull() || !pageSize.isValid()) {
        throw printerNotValid();
    }
    QPrinter printer(QPrinter::HighResolution);
    printer.setPrinterName(name);
    if (printer.printerName() != name || !printer.isValid()) {
        throw printerNotValid();
    }
    printer.setPageSize(pageSize);
    QPageLayout layout = printer.pageLayout();
    if (!layout.pageSize().isEquivalentTo(pageSize) || !layout.setMargins(layout.minimumMargins()) ||
        layout.paintRectPoints().isEmpty()) {
        throw printerNotValid();
    }
    return layout;
}
} // namespace

std::unique_ptr<PrintSurface> CupsPrinterTarget::beginJob()
{
    if (m_printerName.isEmpty()) {
        m_printerName = defaultDestination();
    }
    if (!m_pageLayout) {
        m_pageLayout = destinationPageLayout(m_printerName);
    }
    auto file = std::make_unique<QTemporaryFile>(
        QDir(QDir::tempPath()).filePath(QStringLiteral("ctprint-XXXXXX.pdf")));
    if (!file->open()) {
        throw Error(QCoreApplication::translate("CupsPrinterTarget", "Cannot create the print file in %1: %2")
                        .arg(QDir::toNativeSeparators(QDir::tempPath()), file->errorString()));
    }
    const QString title = nextJobTitle();
    return std::make_unique<PdfJobSurface>(
        std::move(file), *m_pageLayout, [this, title](QTemporaryFile& pdf) { submit(pdf, title); },
        printerNotValid().message(),
        QCoreApplication::translate("CupsPrinterTarget", "the folder \"%1\"")
            .arg(QDir::toNativeSeparators(QDir::tempPath())));
}

QString CupsPrinterTarget::describe() const
{
    return m_printerName.isEmpty()
               ? QCoreApplication::translate("CupsPrinterTarget", "the CUPS default printer")
               : QCoreApplication::translate("CupsPrinterTarget", "the CUPS printer %1").arg(m_printerName);
}

QString CupsPrinterTarget::paperStatus() const
{
    if (m_printerName.isEmpty()) {
        return {};
    }
    cups_dest_t* dest = cupsGetNamedDest(CUPS_HTTP_DEFAULT, m_printerName.toUtf8().constData(), nullptr);
    if (!dest) {
        return {};
    }
    const char* reasons = cupsGetOption("printer-state-reasons", dest->num_options, dest->options);
    const QString status = reasons ? QCoreApplication::translate("CupsPrinterTarget", "the queue reports %1")
                                         .arg(QString::fromUtf8(reasons))
                                   : QString();
    cupsFreeDests(1, dest);
    return status;
}

QString CupsPrinterTarget::nextJobTitle()
{
    // CUPS and the printer's queue list tell receipts apart by their titles.
    ++m_jobCount;
    return QStringLiteral("ctprint receipt %1-%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
        .arg(m_jobCount);
}

void CupsPrinterTarget::submit(QTemporaryFile& pdf, const QString& title) const
{
    const int jobId =
        cupsPrintFile(m_printerName.toUtf8().constData(), QFile::encodeName(pdf.fileName()).constData(),
                      title.toUtf8().constData(), 0, nullptr);
    if (jobId == 0) {
        throw Error(
            QCoreApplication::translate("CupsPrinterTarget", "The printer %1 did not take the receipt: %2")
                .arg(m_printerName, QString::fromUtf8(cupsLastErrorString())));
    }
}
