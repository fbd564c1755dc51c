#pragma once

// The build machine's tools the tests read output back with (poppler, Python, tesseract, the
// sqlcipher shell). A suite built for Windows and run under Wine starts them as the Linux programs
// they are, which take Unix paths.

#include <QDir>
#include <QFileInfo>
#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace HostTools {

#ifdef Q_OS_WIN
// Wine's own conversion of a Windows path to the Unix one; null on Windows itself.
using UnixFileName = char* (*)(const wchar_t*);
inline UnixFileName wineUnixFileName()
{
    static const auto function = reinterpret_cast<UnixFileName>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    return function;
}
#endif

// The program to start for the tool `name`.
inline QString program(const QString& name)
{
#ifdef Q_OS_WIN
    // Wine starts ELF programs too, but searches only the Windows path, for .exe files.
    if (wineUnixFileName()) {
        for (const QString folder :
             {QStringLiteral("Z:/usr/local/bin"), QStringLiteral("Z:/usr/bin"), QStringLiteral("Z:/bin")}) {
            const QString candidate = folder + QLatin1Char('/') + name;
            if (QFileInfo(candidate).isFile()) {
                return candidate;
            }
        }
    }
#endif
    return name;
}

// A file's path as the tool takes it.
inline QString path(const QString& path)
{
#ifdef Q_OS_WIN
    if (const UnixFileName unixFileName = wineUnixFileName()) {
        char* const converted =
            unixFileName(reinterpret_cast<const wchar_t*>(QDir::toNativeSeparators(path).utf16()));
        if (converted) {
            const QString result = QString::fromUtf8(converted);
            ::HeapFree(::GetProcessHeap(), 0, converted);
            return result;
        }
    }
#endif
    return path;
}

// Under Wine, QProcess starts the Linux tools but does not see them finish.
inline bool cannotBeWaitedFor()
{
#ifdef Q_OS_WIN
    return wineUnixFileName() != nullptr;
#else
    return false;
#endif
}

} // namespace HostTools

#define SKIP_WHERE_HOST_TOOLS_CANNOT_BE_WAITED_FOR()                                                         \
    do {                                                                                                     \
        if (HostTools::cannotBeWaitedFor()) {                                                                \
            QSKIP("under Wine, QProcess does not see the build machine's Linux tools finish");               \
        }                                                                                                    \
    } while (false)
