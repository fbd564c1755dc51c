#include "platform/ExecutablePath.h"

#include <QFileInfo>

QString executablePath()
{
    // Linux's link to the executable, as QCoreApplication reads it.
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
