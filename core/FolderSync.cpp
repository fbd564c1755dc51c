#include "core/FolderSync.h"

#include "core/Error.h"
#include "platform/FileSync.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

bool syncFolder(const QString& path)
{
    return syncFolderEntries(path).isEmpty();
}

void syncFolderOf(const QString& filePath)
{
    if (!syncFolder(QFileInfo(filePath).absolutePath())) {
        throw Error(
            QCoreApplication::translate("FolderSync", "Cannot write the folder of \"%1\" through to the disk")
                .arg(QDir::toNativeSeparators(filePath)));
    }
}
