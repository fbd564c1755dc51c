#pragma once

#include <QString>

// `init`: creates the ticket database that the settings file describes. When the settings hold
// no password, a new random one is stored in them once the database is complete. Returns the
// line to report; never contains the password. With ifMissing an existing database is left as it
// is and reported, instead of being an error.
QString runInit(const QString& settingsPath, bool ifMissing = false);
