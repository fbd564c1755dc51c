#include "platform/SystemPaths.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace {
// The machine's folder for the programs' data (C:\ProgramData), as the shell names it.
QString programData()
{
    static const QString folder = [] {
        wchar_t* path = nullptr;
        QString found;
        if (SUCCEEDED(SHGetKnownFolderPath(FOLDERID_ProgramData, KF_FLAG_DEFAULT, nullptr, &path))) {
            found = QDir::fromNativeSeparators(QString::fromWCharArray(path));
        }
        CoTaskMemFree(path);
        // The shell has it on every installed system; the environment names it too.
        return found.isEmpty() ? QDir::fromNativeSeparators(qEnvironmentVariable("ProgramData")) : found;
    }();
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
