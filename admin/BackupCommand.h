#pragma once

#include <QString>

// `backup`: copies the SQLCipher database into a new file, keyed with the same password, while
// desks go on issuing; never replaces a file. Returns the line to report. A PostgreSQL database is
// backed up on its server: that is an error saying so.
QString runBackup(const QString& settingsPath, const QString& target);
