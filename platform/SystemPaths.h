#pragma once

#include <QString>

// The folders in which the system has an installed program of the given name keep its files.
namespace SystemPaths {
// The settings an administrator edits.
QString settingsFolder(const QString& program);
// The data the program changes as it runs.
QString dataFolder(const QString& program);
// The copies of that data the backups make.
QString backupFolder(const QString& program);
// Where the system's package or installer puts the program's executables.
QString installedProgramFolder(const QString& program);
} // namespace SystemPaths
