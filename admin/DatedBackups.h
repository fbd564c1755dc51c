#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

// The copies `backup --dated` writes into the backup folder, named ctprint-YYYY-MM-DD-HHMMSS.db
// after the local time they were taken. Only files of exactly that form count as such: whatever
// else lies in the folder is never counted nor deleted.
struct DatedBackup
{
    QString path;
    QDateTime taken;
};

namespace DatedBackups {

QString fileName(const QDateTime& taken);

// The dated backups in the folder, oldest first; none when the folder does not exist. Symbolic
// links are none of them.
QList<DatedBackup> in(const QString& folder);

} // namespace DatedBackups
