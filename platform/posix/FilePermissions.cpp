#include "platform/FilePermissions.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>

namespace {
QString systemReason()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}
} // namespace

QString createFolder(const QString& path, FolderAccess access)
{
    const mode_t mode = access == FolderAccess::OwnerOnly ? 0700 : 0755;
    return mkdir(QFile::encodeName(path).constData(), mode) == 0 ? QString() : systemReason();
}

QString giveDefaultPermissions(QFileDevice& file)
{
    // The umask can only be read by setting it.
    const mode_t mask = umask(0);
    umask(mask);
    return fchmod(file.handle(), 0666 & ~mask) == 0 ? QString() : systemReason();
}
