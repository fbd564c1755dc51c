#pragma once

#include <QString>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

// The system's words for a file or folder made in a folder that does not exist, as the messages
// quote them.
inline QString missingFolderReason()
{
#ifdef Q_OS_WIN
    QString reason = qt_error_string(ERROR_PATH_NOT_FOUND);
    if (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return reason;
#else
    return QStringLiteral("No such file or directory");
#endif
}
