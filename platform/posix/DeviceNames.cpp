#include "platform/DeviceNames.h"

bool isDeviceName(const QString&)
{
    return false;
}
