#include "admin/SystemInit.h"

#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "platform/FilePermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// The data folders: the group may write, and what is made in them takes the group (setgid), so
// that the database's WAL files of one desk user stay usable by the others.
constexpr mode_t SharedFolderMode = 02770;
constexpr mode_t DatabaseMode = 0660;
// As PostgreSQL keeps a root-owned key file: root writes, the desk users read.
constexpr mode_t SettingsMode = 0640;

QString systemError()
{
    return QString::fromLocal8Bit(std::strerror(errno));
}

QString groupName()
{
    return SystemLayout::Group.toString();
}
} // namespace

bool SystemInit::isSystemSettings(const Settings& settings)
{
    return settings.filePath() == SystemLayout::settingsFile();
}

SystemInit::SystemInit()
{
    if (geteuid() != 0) {
        throw Error(QStringLiteral("Setting up the installed desk in %1 needs root (sudo ctprint-admin init)")
                        .arg(QFileInfo(SystemLayout::settingsFile()).path()));
    }
    const group* desk = getgrnam(groupName().toLatin1().constData());
    if (desk == nullptr) {
        throw Error(QStringLiteral("The group %1 does not exist; the ctprint package creates it (addgroup "
                                   "--system %1)")
                        .arg(groupName()));
    }
    m_groupId = desk->gr_gid;
    makeFolder(QFileInfo(SystemLayout::settingsFile()).path(), false);
    makeFolder(SystemLayout::dataFolder(), true);
    makeFolder(SystemLayout::receiptsFolder(), true);
}

void SystemInit::makeFolder(const QString& path, bool sharedWithGroup)
{
    if (QFileInfo(path).isDir()) {
        return;
    }
    if (const QString reason = createFolder(path, FolderAccess::OthersRead); !reason.isEmpty()) {
        throw Error(QStringLiteral("Cannot create the folder %1: %2").arg(path, reason));
    }
    if (sharedWithGroup) {
        share(path, SharedFolderMode);
        m_done << QStringLiteral("Created the folder %1 (root:%2, mode 2770)").arg(path, groupName());
    } else {
        m_done << QStringLiteral("Created the folder %1").arg(path);
    }
}

void SystemInit::share(const QString& path, unsigned mode) const
{
    const QByteArray name = QFile::encodeName(path);
    if (chown(name.constData(), 0, m_groupId) != 0 || chmod(name.constData(), mode) != 0) {
        throw Error(
            QStringLiteral("Cannot give %1 to the group %2: %3").arg(path, groupName(), systemError()));
    }
}

QString SystemInit::finish(const QString& databaseLine, const Settings& settings,
                           const DatabaseConfig& config, bool createdDatabase)
{
    m_done << databaseLine;
    if (createdDatabase) {
        // Whatever of the WAL files is left takes the same rights as the database.
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            if (QFileInfo::exists(config.path + suffix)) {
                share(config.path + suffix, DatabaseMode);
            }
        }
        m_done << QStringLiteral("The database %1 may be written by the group %2 (root:%2, mode 0660)")
                      .arg(config.path, groupName());
    }
    if (settings.exists()) {
        // A file others could read may have given its password away: it is mended by hand, not here.
        if (const QString problem = settings.privacyProblem(); !problem.isEmpty()) {
            throw Error(problem);
        }
        share(settings.filePath(), SettingsMode);
        m_done << QStringLiteral("The settings file %1 may be read by root and the group %2 only (root:%2, "
                                 "mode 0640)")
                      .arg(settings.filePath(), groupName());
    }
    m_done << QStringLiteral("Desk users need to be in the group %1 (adduser USER %1)").arg(groupName());
    return m_done.join(u'\n');
}
