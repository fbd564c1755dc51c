#!/usr/bin/env python3
"""Saves an X window's picture: as a grey PGM file twice its size (for reading it back with OCR), or
as a PNG file as it is (for looking at).

usage: xshot.py WINDOW_ID OUT.pgm|OUT.png
"""
import ctypes
import ctypes.util
import struct
import sys
import zlib

ALL_PLANES = ctypes.c_ulong(~0 & 0xFFFFFFFFFFFFFFFF)
Z_PIXMAP = 2


class XWindowAttributes(ctypes.Structure):
    _fields_ = [("x", ctypes.c_int), ("y", ctypes.c_int), ("width", ctypes.c_int), ("height", ctypes.c_int),
                ("rest", ctypes.c_long * 32)]


def window_pixels(window):
    """The window's pixels as rows of 0xRRGGBB values, with its width and height."""
    x11 = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    x11.XOpenDisplay.restype = ctypes.c_void_p
    x11.XGetImage.restype = ctypes.c_void_p
    x11.XGetPixel.restype = ctypes.c_ulong
    x11.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
    x11.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int, ctypes.c_uint,
                              ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
    x11.XGetWindowAttributes.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.POINTER(XWindowAttributes)]
    display = x11.XOpenDisplay(None)
    if not display:
        sys.exit("cannot open the display")
    attributes = XWindowAttributes()
    x11.XGetWindowAttributes(display, int(window), ctypes.byref(attributes))
    width, height = attributes.width, attributes.height
    image = x11.XGetImage(display, int(window), 0, 0, width, height, ALL_PLANES, Z_PIXMAP)
    if not image:
        sys.exit("cannot read the window")
    return [[x11.XGetPixel(image, x, y) for x in range(width)] for y in range(height)], width, height


def main(window, out):
    pixels, width, height = window_pixels(window)
    with open(out, "wb") as f:
        f.write(png(pixels, width, height) if out.endswith(".png") else pgm(pixels, width, height))


def pgm(pixels, width, height):
    grey = bytearray()
    for line in pixels:
        row = bytearray()
        for pixel in line:
            value = ((pixel >> 16 & 0xFF) * 30 + (pixel >> 8 & 0xFF) * 59 + (pixel & 0xFF) * 11) // 100
            row += bytes((value, value))
        grey += row + row
    return b"P5\n%d %d\n255\n" % (2 * width, 2 * height) + bytes(grey)


def png(pixels, width, height):
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    rows = b"".join(b"\0" + b"".join(bytes((p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF)) for p in line)
                    for line in pixels)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(rows, 9)) +
            chunk(b"IEND", b""))


if __name__ == "__main__":
    main(*sys.argv[1:3])
