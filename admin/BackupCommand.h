#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `backup FILE`: copies the SQLCipher database into a new file, keyed with the same password, while
// desks go on issuing; never replaces a file. Returns the line to report. A PostgreSQL database is
// backed up on its server: that is an error saying so.
QString runBackup(const QString& settingsPath, const QString& target);

// `backup --dated`: the same copy, named after the time it was taken, in the backup folder (made
// owner-only when missing); then of the dated copies there only the newest are kept. An empty
// folder or a keep of 0 takes the settings' Backup/Folder or Backup/Keep.
QString runDatedBackup(const QString& settingsPath, const QString& folder, int keep);

AdminCommand backupCommand();
