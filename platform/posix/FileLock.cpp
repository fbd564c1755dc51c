#include "platform/FileLock.h"

#include <QFileDevice>

#include <sys/file.h>

bool tryLockExclusively(QFileDevice& file)
{
    // flock(2), not fcntl(2): its lock belongs to the open file, not to the process, so that closing
    // another handle of the same file does not drop it.
    return file.handle() >= 0 && ::flock(file.handle(), LOCK_EX | LOCK_NB) == 0;
}
