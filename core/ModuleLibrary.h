#pragma once

#include <QString>
#include <QStringList>

// The program's modules: shared libraries installed beside the programs, in the private library
// folder, each offering one table of functions. A module is looked for beside the running
// executable, then in the installed module folder relative to it, never on a search path taken
// from the environment. A loaded module stays loaded for the rest of the run.

// The file module NAME is installed as: ctprint-NAME with the platform's prefix and suffix
// (libctprint-NAME.so, ctprint-NAME.dll).
QString moduleFileName(const char* name);

// Where a module or another file installed with the modules is looked for, in that order.
QStringList moduleCandidates(const QString& fileName);

// Opens module NAME and returns its entry point, the function ctprint_NAME_module. Throws Error
// naming what could not be loaded (the description) and the loader's reason.
void* loadModuleEntry(const QString& description, const char* name);

// The table of functions module NAME offers, loaded on first use.
template <typename Table> const Table& loadModule(const QString& description, const char* name)
{
    using Entry = const Table* (*)();
    return *reinterpret_cast<Entry>(loadModuleEntry(description, name))();
}
