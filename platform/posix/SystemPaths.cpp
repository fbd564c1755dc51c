#include "platform/SystemPaths.h"

// As the Filesystem Hierarchy Standard places them.
QString SystemPaths::settingsFolder(const QString& program)
{
    return QStringLiteral("/etc/") + program;
}

QString SystemPaths::dataFolder(const QString& program)
{
    return QStringLiteral("/var/lib/") + program;
}

QString SystemPaths::backupFolder(const QString& program)
{
    return QStringLiteral("/var/backups/") + program;
}

// The build's installation folder, which the package's is: one folder for all of the system's programs.
QString SystemPaths::installedProgramFolder(const QString&)
{
    return QStringLiteral(CTPRINT_INSTALL_BINDIR);
}
