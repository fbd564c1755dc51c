#include "admin/SystemInit.h"

#include "core/Error.h"
#include "core/Settings.h"
#include "core/SystemLayout.h"
#include "platform/AdministrationTools.h"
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

// What the report and the refusals say, in the words of the system's own tools.
struct Wording
{
    QString needsAdministrator;
    QString missingGroup;
    QString sharedFolder;
    QString database;
    QString settings;
    QString deskUsers;
};

const Wording& wording()
{
    static const Wording posix{
        QStringLiteral("Setting up the installed desk in %1 needs root (sudo ctprint-admin init)"),
        QStringLiteral("The group %1 does not exist; the ctprint package creates it (addgroup --system %1)"),
        QStringLiteral("Created the folder %1 (root:%2, mode 2770)"),
        QStringLiteral("The database %1 may be written by the group %2 (root:%2, mode 0660)"),
        QStringLiteral("The settings file %1 may be read by root and the group %2 only (root:%2, mode 0640)"),
        QStringLiteral("Desk users need to be in the group %1 (adduser USER %1)"),
    };
    static const Wording windows{
        QStringLiteral("Setting up the installed desk in %1 needs the administrators' rights (ctprint-admin "
                       "init in a command prompt run as administrator)"),
        QStringLiteral(
            "The local group %1 does not exist; the ctprint installer creates it (net localgroup %1 "
            "/add)"),
        QStringLiteral("Created the folder %1 (the administrators' and the system's, the group %2 may change "
                       "what is in it)"),
        QStringLiteral("The database %1 may be written by the group %2 (the administrators', read and write "
                       "for %2)"),
        QStringLiteral("The settings file %1 may be read by the administrators and the group %2 only (the "
                       "administrators', read for %2)"),
        QStringLiteral("Desk users need to be in the group %1 and to sign in anew (net localgroup %1 USER "
                       "/add)"),
    };
    return administrationTools() == AdministrationTools::Windows ? windows : posix;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}
} // namespace

bool SystemInit::isSystemSettings(const Settings& settings)
{
    return settings.filePath() == SystemLayout::settingsFile();
}

SystemInit::SystemInit()
{
    if (!runsAsAdministrator()) {
        throw Error(wording().needsAdministrator.arg(shown(QFileInfo(SystemLayout::settingsFile()).path())));
    }
    const std::optional<GroupId> desk = findGroup(groupName());
    if (!desk) {
        throw Error(wording().missingGroup.arg(groupName()));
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
        throw Error(QStringLiteral("Cannot create the folder %1: %2").arg(shown(path), reason));
    }
    if (sharedWithGroup) {
        share(path, DataFolderAccess);
        m_done << wording().sharedFolder.arg(shown(path), groupName());
    } else {
        m_done << QStringLiteral("Created the folder %1").arg(shown(path));
    }
}

void SystemInit::share(const QString& path, GroupAccess access) const
{
    if (const QString reason = giveToGroup(path, m_group, access); !reason.isEmpty()) {
        throw Error(
            QStringLiteral("Cannot give %1 to the group %2: %3").arg(shown(path), groupName(), reason));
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
        m_done << wording().database.arg(shown(config.path), groupName());
    }
    if (settings.exists()) {
        // A file others could read may have given its password away: it is mended by hand, not here.
        if (const QString problem = settings.privacyProblem(); !problem.isEmpty()) {
            throw Error(problem);
        }
        share(settings.filePath(), SettingsAccess);
        m_done << wording().settings.arg(shown(settings.filePath()), groupName());
    }
    m_done << wording().deskUsers.arg(groupName());
    return m_done.join(u'\n');
}
