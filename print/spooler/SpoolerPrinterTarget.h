#pragma once

#include "print/PrintTarget.h"

#include <QPageLayout>
#include <QString>
#include <QtGlobal>

#include <optional>

// Prints on the Windows default printer found at the first job of the run; that printer serves the
// rest of the run even when the default changes. Until a lookup has succeeded each job repeats it;
// the page is read once, at the first job that can set it up. Each job is drawn on the printer's
// own page and reaches the spooler only at the hand-over, whose answer tells whether it took it.
class SpoolerPrinterTarget : public PrintTarget
{
    Q_DISABLE_COPY(SpoolerPrinterTarget)

public:
    SpoolerPrinterTarget() = default;

    // Throws "There is no default printer currently selected" or "Printer selected is not valid".
    std::unique_ptr<PrintSurface> beginJob() override;
    QString describe() const override;

    // The printer bound at the first job; empty before.
    const QString& printerName() const { return m_printerName; }

private:
    QString nextJobTitle();

    QString m_printerName;
    std::optional<QPageLayout> m_pageLayout;
    int m_jobCount = 0;
};
