#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `password`: re-keys the SQLCipher database with a new password and stores it in the settings.
//
// The order keeps a password in the settings that opens the database at every moment, whatever
// stops the tool: the new password is first stored beside the old one as Database/PendingPassword,
// then the database is re-keyed in one transaction, then the new password replaces the old and the
// pending one is removed. A run that finds a pending password finishes the interrupted change
// first. Returns the lines to report; they hold the new password only when asked to show it.
QString runPassword(const QString& settingsPath, const QString& newPassword, bool showPassword);

// A change that stopped part way: empty when there is none, else what to do.
QString interruptedPasswordChange(const QString& settingsPath);

AdminCommand passwordCommand();
