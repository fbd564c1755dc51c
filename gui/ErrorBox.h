#pragma once

#include <QString>

// The text of the standard error box: the message, with a "." added when it ends in a character
// above "." (a letter, a digit, a Chinese character), not after ".", "!", ")" or a blank.
QString standardErrorText(const QString& message);

// Shows the standard error box: stop icon, the application title, one OK button.
void showStandardError(const QString& message);
