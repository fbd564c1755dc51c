#pragma once

#include <QString>

// The folder of the running executable, symbolic links resolved, as QCoreApplication gives it on
// Linux, but whether or not an application object exists yet, so that the settings and the
// modules are found the same way at any point of a program's start.
QString programFolder();
