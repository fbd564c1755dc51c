#include "print/cups/CupsPrinterTarget.h"

#include "core/Error.h"
#include "print/PdfJobSurface.h"
#include "print/SystemPrinterPage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <cups/cups.h>

namespace {
using namespace SystemPrinterPage;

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
} // namespace

std::unique_ptr<PrintSurface> CupsPrinterTarget::beginJob()
{
    if (m_printerName.isEmpty()) {
        m_printerName = defaultDestination();
    }
    if (!m_pageLayout) {
        m_pageLayout = pageLayoutOf(m_printerName);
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
    return jobTitle(++m_jobCount);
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
