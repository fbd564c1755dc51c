#!/usr/bin/env python3
"""Prints the colour that most of an X window's pixels have, as RRGGBB.

usage: xcolour.py WINDOW_ID
"""
import collections
import sys

from xshot import window_pixels


def main(window):
    pixels, _, _ = window_pixels(window)
    counts = collections.Counter(pixel & 0xFFFFFF for line in pixels for pixel in line)
    print("%06x" % counts.most_common(1)[0][0])


if __name__ == "__main__":
    main(sys.argv[1])
