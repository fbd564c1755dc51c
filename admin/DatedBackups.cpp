#include "admin/DatedBackups.h"

#include <QDir>
#include <QRegularExpression>

#include <algorithm>

namespace {
const QString TimeFormat = QStringLiteral("yyyy-MM-dd-HHmmss");
} // namespace

namespace DatedBackups {

QString fileName(const QDateTime& taken)
{
    return QStringLiteral("ctprint-%1.db").arg(taken.toString(TimeFormat));
}

QList<DatedBackup> in(const QString& folder)
{
    static const QRegularExpression name(QStringLiteral("^ctprint-(\\d{4}-\\d{2}-\\d{2}-\\d{6})\\.db$"));
    QList<DatedBackup> backups;
    const QFileInfoList files =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        const QRegularExpressionMatch match = name.match(file.fileName());
        if (!match.hasMatch()) {
            continue;
        }
        const QDateTime taken = QDateTime::fromString(match.captured(1), TimeFormat);
        if (taken.isValid()) {
            backups.append({file.absoluteFilePath(), taken});
        }
    }
    std::sort(backups.begin(), backups.end(), [](const DatedBackup& a, const DatedBackup& b) {
        return a.taken != b.taken ? a.taken < b.taken : a.path < b.path;
    });
    return backups;
}

} // namespace DatedBackups
