#pragma once

#include "core/DatabaseConfig.h"
#include "platform/SystemAccounts.h"

#include <QStringList>

class Settings;

// `init` on an installed desk: the settings file in /etc/ctprint readable by root and the desk
// users' group only, the database and its folders under /var/lib/ctprint writable by that group.
class SystemInit
{
public:
    static bool isSystemSettings(const Settings& settings);

    // Needs root and the group; creates the folders that are missing.
    SystemInit();

    // Gives the database init created (none for a server or a database left as it was) and the
    // settings file to the group. Returns the report: the folders made, the database's own line,
    // then what was given to the group.
    QString finish(const QString& databaseLine, const Settings& settings, const DatabaseConfig& config,
                   bool createdDatabase);

private:
    void makeFolder(const QString& path, bool sharedWithGroup);
    void share(const QString& path, GroupAccess access) const;

    GroupId m_group;
    QStringList m_done;
};
