#pragma once

#include <QString>

// The folder of the running executable, symbolic links resolved, as QCoreApplication gives it on
// Linux, but without one: the settings and the modules are found before the application exists.
QString programFolder();
