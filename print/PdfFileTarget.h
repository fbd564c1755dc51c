#pragma once

#include "print/PrintTarget.h"

#include <QDateTime>
#include <QPageLayout>
#include <QString>
#include <QtGlobal>

#include <functional>

class QTemporaryFile;

// Writes each receipt as a PDF file of its own into a folder, on a 58 mm receipt page. The file
// names carry the UTC time and a sequence number, so they sort in print order, and a file that
// is already there is never overwritten. The folder is created when it is missing.
class PdfFileTarget : public PrintTarget
{
    Q_DISABLE_COPY(PdfFileTarget)

public:
    using Clock = std::function<QDateTime()>;

    explicit PdfFileTarget(QString directory, Clock clock = &QDateTime::currentDateTimeUtc);

    // Throws Error when the folder cannot be created or written.
    std::unique_ptr<PrintSurface> beginJob() override;
    QString describe() const override;

    // 58 mm wide and 297 mm long, with a receipt printer's 48 mm printable width.
    static QPageLayout receiptPageLayout();

private:
    void keep(QTemporaryFile& pdf);

    QString m_directory;
    Clock m_clock;
    QDateTime m_lastStamp;
    int m_sequence = 0;
};
