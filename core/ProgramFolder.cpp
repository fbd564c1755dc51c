#include "core/ProgramFolder.h"

#include "platform/ExecutablePath.h"

QString programFolder()
{
    return executablePath().section(QLatin1Char('/'), 0, -2);
}
