#pragma once

#include <QStringView>

// Where an installed desk keeps its settings and data. The package creates the group and the data
// folder; `ctprint-admin init` creates the settings file and the database.
namespace SystemLayout {
inline constexpr QStringView SettingsFile = u"/etc/ctprint/ctprint.ini";
inline constexpr QStringView DataFolder = u"/var/lib/ctprint";
inline constexpr QStringView DatabaseFile = u"/var/lib/ctprint/data.db";
inline constexpr QStringView ReceiptsFolder = u"/var/lib/ctprint/receipts";
// The dated backups of the daily timer; root's alone, made by the first of them.
inline constexpr QStringView BackupFolder = u"/var/backups/ctprint";
// The desk users' group: it may read the settings and write the database.
inline constexpr QStringView Group = u"ctprint";
} // namespace SystemLayout
