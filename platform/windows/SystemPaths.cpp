#include "platform/SystemPaths.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace {
// A folder as the shell names it; the shell has them on every installed system, the environment
// names them too.
QString knownFolder(REFKNOWNFOLDERID id, const char* variable)
{
    wchar_t* path = nullptr;
    QString found;
    if (SUCCEEDED(SHGetKnownFolderPath(id, KF_FLAG_DEFAULT, nullptr, &path))) {
        found = QDir::fromNativeSeparators(QString::fromWCharArray(path));
    }
    CoTaskMemFree(path);
    return found.isEmpty() ? QDir::fromNativeSeparators(qEnvironmentVariable(variable)) : found;
}

// The machine's folder for the programs' data (C:\ProgramData).
QString programData()
{
    static const QString folder = knownFolder(FOLDERID_ProgramData, "ProgramData");
    return folder;
}
} // namespace

// All in the program's folder of ProgramData: the settings at its top, the data and the backups in
// folders of their own, which are given rights of their own.
QString SystemPaths::settingsFolder(const QString& program)
{
    return programData() + u'/' + program;
}

QString SystemPaths::dataFolder(const QString& program)
{
    return settingsFolder(program) + QStringLiteral("/data");
}

QString SystemPaths::backupFolder(const QString& program)
{
    return settingsFolder(program) + QStringLiteral("/backups");
}

// The installer's folder of its own in C:\Program Files (a 64-bit program's).
QString SystemPaths::installedProgramFolder(const QString& program)
{
    return knownFolder(FOLDERID_ProgramFiles, "ProgramFiles") + u'/' + program;
}
