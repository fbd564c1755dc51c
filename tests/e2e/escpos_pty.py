#!/usr/bin/env python3
"""A receipt printer on a serial line for the end-to-end runs: the master end of a pseudo-terminal,
its other end linked where the program opens its port (under Wine, $WINEPREFIX/dosdevices/com5).

usage: escpos_pty.py MODE LINK READY_FILE CAPTURE_FILE
MODE is ready (a paper status request is answered "paper present") or paper-out. The line is raw
(no echo, no newline translation, as a printer's wire); every byte that arrives is appended to
CAPTURE_FILE at once. READY_FILE is written once LINK points at the line.
"""
import os
import select
import sys
import tty

from escpos_listener import ANSWERS, STATUS_REQUEST


def main(mode, link, ready_file, capture):
    master, line = os.openpty()
    # Raw before the program opens it; the line is kept open here so that the program's closing it
    # never hangs the master up between jobs.
    tty.setraw(line)
    if os.path.lexists(link):
        os.unlink(link)
    os.symlink(os.ttyname(line), link)
    with open(ready_file, "w") as out:
        out.write(os.ttyname(line) + "\n")
    received = bytearray()
    with open(capture, "ab", buffering=0) as out:
        while True:
            select.select([master], [], [])
            chunk = os.read(master, 65536)
            out.write(chunk)
            # Looked for where the request may straddle two reads.
            tail = received[-(len(STATUS_REQUEST) - 1):] + chunk
            received += chunk
            os.write(master, ANSWERS[mode] * tail.count(STATUS_REQUEST))


if __name__ == "__main__":
    main(*sys.argv[1:5])
