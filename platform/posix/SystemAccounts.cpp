#include "platform/SystemAccounts.h"

#include <QFile>

#include <cerrno>
#include <cstring>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr uid_t RootId = 0;

mode_t modeOf(GroupAccess access)
{
    switch (access) {
    case GroupAccess::SharedFolder:
        // The group may write, and what is made in the folder takes the group (setgid).
        return 02770;
    case GroupAccess::ReadWrite:
        return 0660;
    case GroupAccess::ReadOnly:
        return 0640;
    }
    return 0;
}
} // namespace

bool runsAsAdministrator()
{
    return geteuid() == RootId;
}

std::optional<GroupId> findGroup(const QString& name)
{
    const group* found = getgrnam(name.toLocal8Bit().constData());
    if (found == nullptr) {
        return std::nullopt;
    }
    return QString::number(found->gr_gid);
}

QString giveToGroup(const QString& path, const GroupId& group, GroupAccess access)
{
    bool isNumber = false;
    const gid_t groupId = group.toUInt(&isNumber);
    if (!isNumber) {
        return QString::fromLocal8Bit(std::strerror(EINVAL));
    }
    const QByteArray name = QFile::encodeName(path);
    if (chown(name.constData(), RootId, groupId) != 0 || chmod(name.constData(), modeOf(access)) != 0) {
        return QString::fromLocal8Bit(std::strerror(errno));
    }
    return {};
}
