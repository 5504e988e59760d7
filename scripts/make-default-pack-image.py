#!/usr/bin/env python3
"""Draws assets/images/_DEFAULT.png, the stock image of packs without one of their own.

A plain picture made here, with the standard library only: a dark slate square with a soft
vertical gradient and a ring in the middle, like a drum head seen from above.
Run from the repository root: python3 scripts/make-default-pack-image.py
"""
import math
import struct
import zlib

SIZE = 256


def pixel(x, y):
    # Background: slate, a little lighter at the top.
    t = y / (SIZE - 1)
    r, g, b = 46 - 14 * t, 52 - 14 * t, 64 - 14 * t
    # A ring of radius 78 and width 10, anti-aliased over one pixel.
    d = math.hypot(x + 0.5 - SIZE / 2, y + 0.5 - SIZE / 2)
    edge = abs(d - 78.0) - 5.0
    ring = min(1.0, max(0.0, 0.5 - edge))
    # A smaller filled dot in the middle.
    dot = min(1.0, max(0.0, 0.5 - (d - 14.0)))
    cover = max(ring, dot)
    fr, fg, fb = 112, 176, 168
    return tuple(int(round(c + (f - c) * cover)) for c, f in ((r, fr), (g, fg), (b, fb)))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def main():
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend(pixel(x, y))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open("assets/images/_DEFAULT.png", "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main()
