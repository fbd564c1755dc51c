#include "platform/AdministrationTools.h"

AdministrationTools administrationTools()
{
    return AdministrationTools::Posix;
}
