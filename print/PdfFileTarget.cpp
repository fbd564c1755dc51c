#include "print/PdfFileTarget.h"

#include "core/Error.h"
#include "core/FolderSync.h"
#include "print/DurableFiles.h"
#include "print/PdfJobSurface.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPageSize>
#include <QTemporaryFile>

namespace {
// A receipt is written under a hidden name and gets its real one only once it is complete.
const QString PartialReceipts = QStringLiteral(".receipt-*.part");
} // namespace

PdfFileTarget::PdfFileTarget(QString directory, Clock clock)
    : m_directory(std::move(directory))
    , m_clock(std::move(clock))
{
    removeAbandonedFiles(m_directory, PartialReceipts);
}

QPageLayout PdfFileTarget::receiptPageLayout()
{
    const QPageSize roll(QSizeF(58, 297), QPageSize::Millimeter, QStringLiteral("58 mm roll"));
    return QPageLayout(roll, QPageLayout::Portrait, QMarginsF(5, 0, 5, 0), QPageLayout::Millimeter);
}

std::unique_ptr<PrintSurface> PdfFileTarget::beginJob()
{
    // Quoted: a path at the end of a message would get the error box's full stop.
    const QString shownPath = QDir::toNativeSeparators(m_directory);
    if (!QDir().mkpath(m_directory)) {
        throw Error(QCoreApplication::translate("PdfFileTarget", "Cannot create the receipt folder \"%1\"")
                        .arg(shownPath));
    }
    auto file =
        std::make_unique<QTemporaryFile>(QDir(m_directory).filePath(QStringLiteral(".receipt-XXXXXX.part")));
    if (!file->open() || !claimFile(*file)) {
        throw Error(
            QCoreApplication::translate("PdfFileTarget", "Cannot write receipts to the folder \"%1\": %2")
                .arg(shownPath, file->errorString()));
    }
    return std::make_unique<PdfJobSurface>(
        std::move(file), receiptPageLayout(), [this](QTemporaryFile& pdf) { keep(pdf); },
        QCoreApplication::translate("PdfFileTarget", "Cannot write receipts to the folder \"%1\"")
            .arg(shownPath),
        QCoreApplication::translate("PdfFileTarget", "the folder \"%1\"").arg(shownPath));
}

QString PdfFileTarget::describe() const
{
    return QCoreApplication::translate("PdfFileTarget", "PDF files in the folder %1")
        .arg(QDir::toNativeSeparators(m_directory));
}

void PdfFileTarget::keep(QTemporaryFile& pdf)
{
    // A clock set back must not make a later receipt sort before an earlier one.
    QDateTime stamp = m_clock().toUTC();
    if (m_lastStamp.isValid() && stamp < m_lastStamp) {
        stamp = m_lastStamp;
    }
    m_lastStamp = stamp;

    const QString prefix =
        QDir(m_directory)
            .filePath(QStringLiteral("receipt-%1-")
                          .arg(stamp.toString(QStringLiteral("yyyyMMdd'T'HHmmss.zzz'Z'"))));
    for (;;) {
        ++m_sequence;
        const QString name =
            prefix + QString::number(m_sequence).rightJustified(6, u'0') + QStringLiteral(".pdf");
        if (QFileInfo::exists(name)) {
            continue;
        }
        // Renaming never replaces an existing file, so a name taken meanwhile just moves us on.
        if (pdf.rename(name)) {
            // The new name must survive a power cut as the committed ticket does; a receipt
            // whose name may be lost is no receipt.
            if (!syncFolder(m_directory)) {
                QFile::remove(name);
                throw Error(QCoreApplication::translate("PdfFileTarget",
                                                        "Cannot save the receipt in the folder \"%1\": "
                                                        "the folder cannot be written to disk")
                                .arg(QDir::toNativeSeparators(m_directory)));
            }
            pdf.setAutoRemove(false);
            return;
        }
        if (!QFileInfo::exists(name)) {
            throw Error(QCoreApplication::translate("PdfFileTarget",
                                                    "Cannot save the receipt in the folder \"%1\": %2")
                            .arg(QDir::toNativeSeparators(m_directory), pdf.errorString()));
        }
    }
}
