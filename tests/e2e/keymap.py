#!/usr/bin/env python3
"""Gives each character of TEXT that the keyboard map lacks a key of its own (one of the map's unused
key codes) for good, so that xdotool types it with that key. Otherwise xdotool maps a spare key for
the character, presses it and maps it back at once; a program that reads the changed map only after
that (a busy machine's) finds nothing on the key and drops the character.

usage: keymap.py TEXT
"""
import ctypes
import ctypes.util
import sys

NO_SYMBOL = 0


def keysym_of(character):
    code = ord(character)
    return code if code < 0x100 else 0x1000000 + code


def main(text):
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XDisplayKeycodes.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int), ctypes.POINTER(ctypes.c_int)]
    x11.XGetKeyboardMapping.restype = ctypes.POINTER(ctypes.c_ulong)
    x11.XGetKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_ubyte, ctypes.c_int, ctypes.POINTER(ctypes.c_int)]
    x11.XChangeKeyboardMapping.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int,
                                           ctypes.POINTER(ctypes.c_ulong), ctypes.c_int]
    x11.XSync.argtypes = [ctypes.c_void_p, ctypes.c_int]
    display = None
    # Xvfb now and then drops a connection made while another one is.
    for _ in range(5):
        display = x11.XOpenDisplay(None)
        if display:
            break
    if not display:
        sys.exit("cannot open the display")
    low, high = ctypes.c_int(), ctypes.c_int()
    x11.XDisplayKeycodes(display, ctypes.byref(low), ctypes.byref(high))
    per_key = ctypes.c_int()
    count = high.value - low.value + 1
    symbols = x11.XGetKeyboardMapping(display, low.value, count, ctypes.byref(per_key))
    mapped = {symbols[i] for i in range(count * per_key.value)}
    free = [low.value + k for k in range(count)
            if all(symbols[k * per_key.value + j] == NO_SYMBOL for j in range(per_key.value))]
    wanted = [c for c in dict.fromkeys(text) if keysym_of(c) not in mapped]
    if len(wanted) > len(free):
        sys.exit("the keyboard map has %d unused keys for %d characters" % (len(free), len(wanted)))
    for code, character in zip(free, wanted):
        row = (ctypes.c_ulong * per_key.value)(*([keysym_of(character)] * 2 + [NO_SYMBOL] * (per_key.value - 2)))
        x11.XChangeKeyboardMapping(display, code, per_key.value, row, 1)
    x11.XSync(display, 0)


if __name__ == "__main__":
    main(sys.argv[1])
