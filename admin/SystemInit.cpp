#include "admin/SystemInit.h"

#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "platform/FilePermissions.h"

#include <QDir>
#include <QFileInfo>

namespace {
// The data folders: what is made in them takes the group, so that the database's WAL files of one
// desk user stay usable by the others.
constexpr GroupAccess DataFolderAccess = GroupAccess::SharedFolder;
constexpr GroupAccess DatabaseAccess = GroupAccess::ReadWrite;
// As PostgreSQL keeps a root-owned key file: root writes, the desk users read.
constexpr GroupAccess SettingsAccess = GroupAccess::ReadOnly;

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
    if (!runsAsAdministrator()) {
        throw Error(QStringLiteral("Setting up the installed desk in %1 needs root (sudo ctprint-admin init)")
                        .arg(QFileInfo(SystemLayout::settingsFile()).path()));
    }
    const std::optional<GroupId> desk = findGroup(groupName());
    if (!desk) {
        throw Error(QStringLiteral("The group %1 does not exist; the ctprint package creates it (addgroup "
                                   "--system %1)")
                        .arg(groupName()));
    }
    m_group = *desk;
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
        share(path, DataFolderAccess);
        m_done << QStringLiteral("Created the folder %1 (root:%2, mode 2770)").arg(path, groupName());
    } else {
        m_done << QStringLiteral("Created the folder %1").arg(path);
    }
}

void SystemInit::share(const QString& path, GroupAccess access) const
{
    if (const QString reason = giveToGroup(path, m_group, access); !reason.isEmpty()) {
        throw Error(QStringLiteral("Cannot give %1 to the group %2: %3").arg(path, groupName(), reason));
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
                share(config.path + suffix, DatabaseAccess);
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
        share(settings.filePath(), SettingsAccess);
        m_done << QStringLiteral("The settings file %1 may be read by root and the group %2 only (root:%2, "
                                 "mode 0640)")
                      .arg(settings.filePath(), groupName());
    }
    m_done << QStringLiteral("Desk users need to be in the group %1 (adduser USER %1)").arg(groupName());
    return m_done.join(u'\n');
}
