#include "core/FolderSync.h"

#include "core/Error.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <unistd.h>

bool syncFolder(const QString& path)
{
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return false;
    }
    const bool synced = ::fsync(folder) == 0;
    ::close(folder);
    return synced;
}

void syncFolderOf(const QString& filePath)
{
    if (!syncFolder(QFileInfo(filePath).absolutePath())) {
        throw Error(
            QCoreApplication::translate("FolderSync", "Cannot write the folder of \"%1\" through to the disk")
                .arg(QDir::toNativeSeparators(filePath)));
    }
}
