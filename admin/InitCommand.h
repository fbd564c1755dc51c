#pragma once

#include <QString>

// `init`: creates the ticket database that the settings file describes. When the settings hold
// no password, a new random one is stored in them once the database is complete. Returns the
// line to report; never contains the password.
QString runInit(const QString& settingsPath);
