#pragma once

#include "admin/AdminCommand.h"

#include <QString>

#include <optional>

// `init`: creates the ticket database that the settings file describes. When the settings hold
// no password, a new random one is stored in them once the database is complete. Returns the
// line to report; never contains the password. With ifMissing an existing database is left as it
// is and reported, instead of being an error. For the installed system's settings file it also
// makes the folders and gives the files to the desk users' group (see SystemInit). A shop name
// given is checked before anything is made and stored once the database is there, as is the first
// exit key when the settings file holds none.
QString runInit(const QString& settingsPath, bool ifMissing = false,
                const std::optional<QString>& shopName = std::nullopt);

AdminCommand initCommand();
