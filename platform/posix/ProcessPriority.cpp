#include "platform/ProcessPriority.h"

#include <sys/resource.h>
#include <unistd.h>

void lowerThisThreadsPriority()
{
    // Linux keeps the nice value per thread.
    setpriority(PRIO_PROCESS, gettid(), 19);
}
