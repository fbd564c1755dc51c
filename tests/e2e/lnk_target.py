#!/usr/bin/env python3
"""Prints the target path a Windows shortcut (.lnk, MS-SHLLINK) points at: its LinkInfo's local
base path, in Unicode where the shortcut holds it so.

usage: lnk_target.py FILE.lnk
"""
import struct
import sys

HAS_ID_LIST = 0x1
HAS_LINK_INFO = 0x2
VOLUME_ID_AND_LOCAL_BASE_PATH = 0x1


def target(data):
    if data[:4] != b"\x4c\x00\x00\x00":
        sys.exit("not a shortcut")
    flags = struct.unpack_from("<I", data, 0x14)[0]
    at = 0x4C
    if flags & HAS_ID_LIST:
        at += 2 + struct.unpack_from("<H", data, at)[0]
    if not flags & HAS_LINK_INFO:
        sys.exit("the shortcut has no link information")
    header_size, link_info_flags = struct.unpack_from("<II", data, at + 4)
    if not link_info_flags & VOLUME_ID_AND_LOCAL_BASE_PATH:
        sys.exit("the shortcut points at no local file")
    if header_size >= 0x24:
        start = at + struct.unpack_from("<I", data, at + 0x1C)[0]
        end = start
        while data[end:end + 2] != b"\0\0":
            end += 2
        return data[start:end].decode("utf-16-le")
    start = at + struct.unpack_from("<I", data, at + 0x10)[0]
    # In the code page of the system that made it: an ASCII path reads the same in all of them.
    return data[start:data.index(b"\0", start)].decode("ascii")


if __name__ == "__main__":
    with open(sys.argv[1], "rb") as f:
        print(target(f.read()))
