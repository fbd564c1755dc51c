#pragma once

#include "admin/AdminCommand.h"

#include <QString>

// `test-print`: prints a test page through the printer the settings name and stores nothing. The
// page is drawn by ctprint-test-print, installed with the modules, so that this tool itself loads
// no GUI library; that program's report and errors are this tool's own. Returns its exit status.
int runTestPrint(const QString& settingsPath);

AdminCommand testPrintCommand();
