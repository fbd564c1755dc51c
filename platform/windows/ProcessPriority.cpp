#include "platform/ProcessPriority.h"

#include <windows.h>

void lowerThisThreadsPriority()
{
    // Background mode lowers the thread's disk and memory priority with its processor priority, so
    // that a thread reading a whole file does not slow the other threads' disk writes either. Where
    // the system has no such mode, the thread runs only when no other thread wants the processor.
    if (!SetThreadPriority(GetCurrentThread(), THREAD_MODE_BACKGROUND_BEGIN)) {
        SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
    }
}
