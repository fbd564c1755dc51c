#!/usr/bin/env python3
"""Draws the desk's icon at another size from resources/icon.png (8-bit RGBA).

usage: scale_icon.py SOURCE.png SIZE OUT.png

Each new pixel is the area-weighted mean of the source pixels it covers, with colours weighted by
their opacity, so whole-number enlargements keep the crisp pixels and reductions stay smooth.
"""
import struct
import sys
import zlib


def read_png(path):
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG file")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour, _, _, interlace = header
    if (depth, colour, interlace) != (8, 6, 0):
        sys.exit(f"{path}: only 8-bit RGBA without interlacing is read")
    raw, stride, rows, previous = zlib.decompress(idat), width * 4, [], bytearray(width * 4)
    for y in range(height):
        start = y * (stride + 1)
        kind, line = raw[start], bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - 4] if i >= 4 else 0
            b = previous[i]
            c = previous[i - 4] if i >= 4 else 0
            if kind == 1:
                line[i] = (line[i] + a) & 0xFF
            elif kind == 2:
                line[i] = (line[i] + b) & 0xFF
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 0xFF
        rows.append([tuple(line[x * 4:x * 4 + 4]) for x in range(width)])
        previous = line
    return width, height, rows


def write_png(path, size, rows):
    raw = b"".join(b"\0" + b"".join(struct.pack("BBBB", *p) for p in row) for row in rows)

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    with open(path, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9))
                + chunk(b"IEND", b""))


def overlaps(source_size, size, index):
    """The source pixels that new pixel INDEX covers, each with the share of it they cover."""
    scale = source_size / size
    start, end = index * scale, (index + 1) * scale
    first, result = int(start), []
    for s in range(first, min(source_size, int(end) + 1)):
        share = min(end, s + 1) - max(start, s)
        if share > 1e-9:
            result.append((s, share))
    return result


def scaled(width, height, rows, size):
    out = []
    for y in range(size):
        line = []
        for x in range(size):
            r = g = b = a = weight = 0.0
            for sy, wy in overlaps(height, size, y):
                for sx, wx in overlaps(width, size, x):
                    pr, pg, pb, pa = rows[sy][sx]
                    w = wx * wy
                    r, g, b, a, weight = r + pr * pa * w, g + pg * pa * w, b + pb * pa * w, a + pa * w, weight + w
            alpha = a / weight
            line.append((0, 0, 0, 0) if a == 0 else
                        (round(r / a), round(g / a), round(b / a), round(alpha)))
        out.append(line)
    return out


def main():
    if len(sys.argv) != 4:
        sys.exit(__doc__)
    source, size, target = sys.argv[1], int(sys.argv[2]), sys.argv[3]
    width, height, rows = read_png(source)
    write_png(target, size, scaled(width, height, rows, size))


if __name__ == "__main__":
    main()
