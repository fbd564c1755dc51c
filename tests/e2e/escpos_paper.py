#!/usr/bin/env python3
"""Reads what a receipt printer was sent (ESC @, DLE EOT n, GS v 0, ESC J, GS V) back as paper.

usage: escpos_paper.py CAPTURE_FILE PGM_FILE
Prints one line: the commands in order (S status, @ reset, v raster, J feed, V cut), then
"rows=N", "bytes=B1,B2..." (bytes per row of each strip), "strips=R1,R2..." (rows of each strip)
and "bands=K" (lines of ink); writes the raster rows as a grey PGM picture. Fails on an unknown
command or data cut short.
"""
import sys


def decode(data):
    commands, rows, strips, widths = [], [], [], []
    at = 0
    while at < len(data):
        if data[at:at + 2] == b"\x1b@":
            commands.append("@")
            at += 2
        elif data[at:at + 2] == b"\x10\x04" and at + 3 <= len(data):
            commands.append("S")
            at += 3
        elif data[at:at + 2] == b"\x1bJ" and at + 3 <= len(data):
            commands.append("J")
            at += 3
        elif data[at:at + 3] == b"\x1dv0" and at + 8 <= len(data):
            width = data[at + 4] | data[at + 5] << 8
            count = data[at + 6] | data[at + 7] << 8
            at += 8
            if at + width * count > len(data):
                sys.exit(f"raster data cut short at byte {at}")
            commands.append("v")
            strips.append(count)
            widths.append(width)
            rows += [data[at + i * width:at + (i + 1) * width] for i in range(count)]
            at += width * count
        elif data[at:at + 2] == b"\x1dV" and at + 3 <= len(data):
            commands.append("V")
            at += 4 if data[at + 2] >= 65 else 3
        else:
            sys.exit(f"unknown command at byte {at}: {data[at:at + 8].hex(' ')}")
    return "".join(commands), rows, strips, widths


def main(capture, picture):
    with open(capture, "rb") as f:
        commands, rows, strips, widths = decode(f.read())
    width = max(widths, default=0)
    grey = bytearray()
    for row in rows:
        # The leftmost dot in the highest bit, 1 for black.
        grey += bytes(0 if byte >> (7 - bit) & 1 else 255 for byte in row.ljust(width, b"\0") for bit in range(8))
    with open(picture, "wb") as out:
        out.write(b"P5\n%d %d\n255\n" % (width * 8, len(rows)) + bytes(grey))
    bands = sum(1 for i, r in enumerate(rows) if any(r) and (i == 0 or not any(rows[i - 1])))
    print(commands, f"rows={len(rows)}", "bytes=" + ",".join(map(str, widths)),
          "strips=" + ",".join(map(str, strips)), f"bands={bands}")


if __name__ == "__main__":
    main(*sys.argv[1:3])
