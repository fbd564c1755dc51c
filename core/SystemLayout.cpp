#include "core/SystemLayout.h"

#include "platform/SystemPaths.h"

namespace {
constexpr QStringView Program = u"ctprint";
} // namespace

QString SystemLayout::settingsFile()
{
    return SystemPaths::settingsFolder(Program.toString()) + QStringLiteral("/ctprint.ini");
}

QString SystemLayout::dataFolder()
{
    return SystemPaths::dataFolder(Program.toString());
}

QString SystemLayout::databaseFile()
{
    return dataFolder() + QStringLiteral("/data.db");
}

QString SystemLayout::receiptsFolder()
{
    return dataFolder() + QStringLiteral("/receipts");
}

QString SystemLayout::backupFolder()
{
    return SystemPaths::backupFolder(Program.toString());
}

QString SystemLayout::installedProgramFolder()
{
    return SystemPaths::installedProgramFolder(Program.toString());
}
