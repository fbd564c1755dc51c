#include "platform/FileLock.h"

#include <QFileDevice>

#include <io.h>
#include <windows.h>

namespace {
// Windows' locks keep other handles from reading and writing what they cover: one byte far past any
// file's end is locked instead, so that the lock only excludes other locks, as flock(2)'s does.
constexpr DWORD LockedByteHigh = 0x7fffffff;
constexpr DWORD LockedByteLow = 0xfffffffe;
} // namespace

bool tryLockExclusively(QFileDevice& file)
{
    // The lock belongs to the handle: closing another handle of the same file does not drop it, and
    // the system drops it when the handle is closed, the process's last act when it ends.
    if (file.handle() < 0) {
        return false;
    }
    const HANDLE handle = HANDLE(_get_osfhandle(file.handle()));
    if (handle == INVALID_HANDLE_VALUE) {
        return false;
    }
    OVERLAPPED where{};
    where.Offset = LockedByteLow;
    where.OffsetHigh = LockedByteHigh;
    return LockFileEx(handle, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &where) != FALSE;
}
