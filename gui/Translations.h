#pragma once

// The desk speaks Chinese whatever the system's language: its own messages from the translation
// compiled into the program, and Qt's dialogs (the file dialog) from Qt's own translation when it
// is installed. Installed once, on the application, before any message is made.
void installDeskTranslations();
