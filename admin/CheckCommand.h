#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `check`: the settings file readable and private, no password change left unfinished, then the
// database: for SQLCipher that it opens with the key, PRAGMA integrity_check, the ticket table and
// its index, the count of tickets and the last one's date and time; for PostgreSQL the connection,
// the table, the index and the count. For SQLCipher also the newest dated backup's age, a warning
// when there is none or it is old. Prints one line per finding; returns whether all hold (a warning
// does not count against it).
bool runCheck(const QString& settingsPath);

AdminCommand checkCommand();
