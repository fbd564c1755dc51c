#!/usr/bin/env python3
"""Small steps of the crash runs that a shell cannot time finely enough.

kill-after SECONDS PID
    Sends SIGKILL to PID after SECONDS (one process, so it is easy to end early).
kill-on-receipt FOLDER PID READY_FILE TIMEOUT
    Watches FOLDER with inotify and sends SIGKILL to PID the moment a final receipt-*.pdf shows up
    there; prints that name. READY_FILE is created once the watch is in place. Exits 1 on timeout.
"""
import ctypes
import ctypes.util
import fnmatch
import os
import select
import signal
import struct
import sys
import time

IN_CREATE = 0x100
IN_MOVED_TO = 0x80
IN_CLOEXEC = 0o2000000
IN_NONBLOCK = 0o4000


def kill(pid):
    try:
        os.kill(pid, signal.SIGKILL)
    except ProcessLookupError:
        pass


def kill_after(seconds, pid):
    time.sleep(seconds)
    kill(pid)


def kill_on_receipt(folder, pid, ready_file, timeout):
    libc = ctypes.CDLL(ctypes.util.find_library("c") or "libc.so.6", use_errno=True)
    fd = libc.inotify_init1(IN_CLOEXEC | IN_NONBLOCK)
    if fd < 0:
        sys.exit("inotify_init1 failed: %s" % os.strerror(ctypes.get_errno()))
    # A receipt gets its final name by a rename, or by a link when the temporary file had none.
    if libc.inotify_add_watch(fd, os.fsencode(folder), IN_CREATE | IN_MOVED_TO) < 0:
        sys.exit("inotify_add_watch failed: %s" % os.strerror(ctypes.get_errno()))
    open(ready_file, "w").close()
    deadline = time.monotonic() + timeout
    poller = select.poll()
    poller.register(fd, select.POLLIN)
    while True:
        left = deadline - time.monotonic()
        if left <= 0:
            return 1
        if not poller.poll(left * 1000):
            continue
        data = os.read(fd, 65536)
        offset = 0
        while offset < len(data):
            _, _, _, length = struct.unpack_from("iIII", data, offset)
            name = data[offset + 16:offset + 16 + length].rstrip(b"\0").decode("utf-8", "replace")
            offset += 16 + length
            if fnmatch.fnmatchcase(name, "receipt-*.pdf"):
                # Nothing else comes first: every microsecond lets the desk do more after the rename.
                kill(pid)
                print(name, flush=True)
                return 0


def main(argv):
    if len(argv) == 3 and argv[0] == "kill-after":
        kill_after(float(argv[1]), int(argv[2]))
        return 0
    if len(argv) == 5 and argv[0] == "kill-on-receipt":
        return kill_on_receipt(argv[1], int(argv[2]), argv[3], float(argv[4]))
    sys.exit(__doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
