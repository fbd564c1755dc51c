#pragma once

#include <QString>
#include <QStringView>

// Where an installed desk keeps its settings and data, in the system's folders for them
// (/etc/ctprint, /var/lib/ctprint; on Windows C:\ProgramData\ctprint and its data folder). The package
// (the Windows installer) creates the group and the data folder; `ctprint-admin init` creates the
// settings file and the database.
namespace SystemLayout {
QString settingsFile();
QString dataFolder();
QString databaseFile();
QString receiptsFolder();
// The dated backups of the daily timer; root's alone, made by the first of them.
QString backupFolder();
// Where the package or installer puts the programs; a copy run from elsewhere is a portable one.
QString installedProgramFolder();
// The desk users' group: it may read the settings and write the database.
inline constexpr QStringView Group = u"ctprint";
} // namespace SystemLayout
