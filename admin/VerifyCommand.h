#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `verify`: the gate's check of a scanned exit code, run against the settings' keys and store: the
// verdict's headline, then what the code and the store say. Records the exit of a valid ticket unless
// told not to. True only for a valid ticket not used before.
bool runVerify(const QString& settingsPath, const QString& scanned, bool record);

AdminCommand verifyCommand();
