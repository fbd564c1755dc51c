#include "platform/FileSync.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace {
QString systemReason(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}
} // namespace

QString syncFileData(QFileDevice& file)
{
    if (file.handle() < 0) {
        return systemReason(EBADF);
    }
    return ::fsync(file.handle()) == 0 ? QString() : systemReason(errno);
}

QString syncFolderEntries(const QString& path)
{
    const int folder = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        return systemReason(errno);
    }
    const QString problem = ::fsync(folder) == 0 ? QString() : systemReason(errno);
    ::close(folder);
    return problem;
}

QString replaceFile(const QString& from, const QString& to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0
               ? QString()
               : systemReason(errno);
}
