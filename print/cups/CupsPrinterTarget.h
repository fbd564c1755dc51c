#pragma once

#include "print/PrintTarget.h"

#include <QPageLayout>
#include <QString>
#include <QtGlobal>

#include <optional>

class QTemporaryFile;

// Prints on the CUPS default destination found at the first job of the run; that printer serves
// the rest of the run even when the default changes. Until a lookup has succeeded each job
// repeats it; the page is read once, at the first job that can set it up. Each job is drawn as a PDF on the
// queue's own page and handed to CUPS through libcups, whose answer tells whether the queue took it (Qt's own
// CUPS engine drops that answer).
class CupsPrinterTarget : public PrintTarget
{
    Q_DISABLE_COPY(CupsPrinterTarget)

public:
    CupsPrinterTarget() = default;

    // Throws "There is no default printer currently selected" or "Printer selected is not valid".
    std::unique_ptr<PrintSurface> beginJob() override;
    QString describe() const override;
    // The queue's state reasons as CUPS gives them now (media-empty, media-low, none...).
    QString paperStatus() const override;

    // The destination bound at the first job; empty before.
    const QString& printerName() const { return m_printerName; }

private:
    void submit(QTemporaryFile& pdf, const QString& title) const;
    QString nextJobTitle();

    QString m_printerName;
    std::optional<QPageLayout> m_pageLayout;
    int m_jobCount = 0;
};
