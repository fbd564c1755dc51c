#!/usr/bin/env python3
"""Draws the desk's window icon and background picture; run it to regenerate the PNG files."""
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))


def write_png(path, width, height, pixels):
    """pixels: rows of (r, g, b, a) tuples."""
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in pixels)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def mix(a, b, t):
    return tuple(round(x + (y - x) * t) for x, y in zip(a, b))


def background():
    # Uniform across its width: light at the top, darkest around rows 90-106, a lighter band from 127.
    top, dark, band = (0xB1, 0xD8, 0xF7), (0x85, 0xB4, 0xF8), (0x89, 0xC7, 0xF8)
    rows = []
    for y in range(151):
        if y < 90:
            colour = mix(top, dark, y / 90)
        elif y <= 106:
            colour = dark
        elif y < 127:
            colour = mix(dark, band, (y - 106) / 21)
        else:
            colour = band
        rows.append([colour + (255,)] * 80)
    write_png(os.path.join(HERE, "background.png"), 80, 151, rows)


def icon():
    clear = (0, 0, 0, 0)
    paper, edge, heart = (0xA8, 0xD8, 0xF8, 255), (0x2E, 0x6E, 0xB0, 255), (0xFF, 0x6E, 0xB4, 255)
    px = [[clear] * 32 for _ in range(32)]
    left, right, top, bottom = 2, 29, 7, 25
    for y in range(top, bottom + 1):
        for x in range(left, right + 1):
            border = x in (left, right) or y in (top, bottom)
            px[y][x] = edge if border else paper
    # The flap: two edges meeting below the middle of the envelope.
    for x in range(left, right + 1):
        y = top + round((x - left) * 10 / 14) if x <= 16 else top + round((right - x) * 10 / 13)
        px[y][x] = edge
    # A heart on the flap, from two circles and a triangle.
    for y in range(6, 20):
        for x in range(9, 24):
            fx, fy = x - 16 + 0.5, y - 11.0
            lobes = (fx + 2.6) ** 2 + fy ** 2 <= 8.2 or (fx - 2.6) ** 2 + fy ** 2 <= 8.2
            point = fy >= 0 and abs(fx) <= 5.6 - fy * 0.9
            if lobes or point:
                px[y][x] = heart
    write_png(os.path.join(HERE, "icon.png"), 32, 32, px)


if __name__ == "__main__":
    background()
    icon()
