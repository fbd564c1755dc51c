#include "platform/FilePermissions.h"

#include <QFile>
#include <QFileDevice>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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

QString keepToOwner(QFileDevice& file)
{
    return fchmod(file.handle(), 0600) == 0 ? QString() : systemReason();
}

namespace {
struct Owners
{
    uid_t user;
    gid_t group;
    mode_t mode;
};
} // namespace

// QSaveFile gives the new file the old one's mode, but the owner and group of the process that
// writes it: root rewriting a file given to a group would take it from the group.
KeptRights::KeptRights(const QString& path)
    : m_path(path)
{
    struct stat status;
    if (stat(QFile::encodeName(path).constData(), &status) == 0) {
        m_rights = new Owners{status.st_uid, status.st_gid, mode_t(status.st_mode & 07777)};
    }
}

KeptRights::~KeptRights()
{
    delete static_cast<Owners*>(m_rights);
}

QString KeptRights::restore() const
{
    const auto* kept = static_cast<const Owners*>(m_rights);
    struct stat status;
    const QByteArray name = QFile::encodeName(m_path);
    if (kept == nullptr || stat(name.constData(), &status) != 0) {
        return {};
    }
    // Changing the owner clears the set-id bits: the mode comes after it.
    if ((status.st_uid != kept->user || status.st_gid != kept->group) &&
        chown(name.constData(), kept->user, kept->group) != 0) {
        return systemReason();
    }
    return chmod(name.constData(), kept->mode) == 0 ? QString() : systemReason();
}
