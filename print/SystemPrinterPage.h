#pragma once

#include "core/Error.h"

#include <QDateTime>
#include <QPageLayout>
#include <QPrinter>
#include <QPrinterInfo>

#include <memory>

// What the system printer's targets (CUPS on Linux, the spooler on Windows) share: their errors, in
// the original's words, the printer's own page, and their jobs' titles. Inline, as only the modules,
// which link Qt's print support, use them: the desk's library does not.
namespace SystemPrinterPage {

inline Error noDefaultPrinter()
{
    return Error(QStringLiteral("There is no default printer currently selected"));
}

inline Error printerNotValid()
{
    return Error(QStringLiteral("Printer selected is not valid"));
}

// A printer of that name that is valid; throws printerNotValid().
inline std::unique_ptr<QPrinter> validPrinter(const QString& name)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setPrinterName(name);
    if (printer->printerName() != name || !printer->isValid()) {
        throw printerNotValid();
    }
    return printer;
}

// The printer's own default page with its printable area as margins. A new QPrinter starts on the
// locale's page, and Qt silently keeps another page when the printer cannot take the one asked for,
// so what Qt reports back is checked rather than trusted.
inline QPageLayout pageLayoutOf(const QString& name)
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

// The title of a target's job number `count`: the queues tell receipts apart by it.
inline QString jobTitle(int count)
{
    return QStringLiteral("ctprint receipt %1-%2")
        .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss-zzz")))
        .arg(count);
}

} // namespace SystemPrinterPage
