#pragma once

#include <QString>

// The system's words for a Windows or Winsock error code, as strerror(3) gives them on POSIX systems:
// without the full stop, which the messages quoting them add as they need.
inline QString windowsReason(unsigned long error)
{
    QString reason = qt_error_string(int(error));
    if (reason.endsWith(u'.')) {
        reason.chop(1);
    }
    return reason;
}
