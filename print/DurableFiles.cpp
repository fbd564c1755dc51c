#include "print/DurableFiles.h"

#include "platform/FileLock.h"

#include <QDir>
#include <QFile>
#include <QFileDevice>

bool claimFile(QFileDevice& file)
{
    return tryLockExclusively(file);
}

void removeAbandonedFiles(const QString& folder, const QString& nameFilter)
{
    const QDir dir(folder);
    for (const QString& name : dir.entryList({nameFilter}, QDir::Files | QDir::Hidden | QDir::System)) {
        QFile file(dir.filePath(name));
        // A file another desk is still writing stays locked by it.
        if (file.open(QIODevice::ReadOnly) && claimFile(file)) {
            file.remove();
        }
    }
}
