#pragma once

#include <QString>
#include <QStringList>

// Opens one of the program's modules (a shared library installed beside the programs, in the
// private library folder) and returns its entry point. A module is looked for beside the running
// executable, then in the installed module folder relative to it, never on a search path taken
// from the environment. Throws Error naming what could not be loaded and the loader's reason.
// A loaded module stays loaded for the rest of the run.
void* loadModuleEntry(const QString& description, const char* fileName, const char* entryName);

// Where a module or another file installed with the modules is looked for, in that order.
QStringList moduleCandidates(const char* fileName);
