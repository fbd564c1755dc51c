#pragma once

#include <QString>

// The running executable's file, symbolic links resolved, whether or not an application object
// exists yet.
QString executablePath();
