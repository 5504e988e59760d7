#!/usr/bin/env python3
"""Draws the stock images that new packs take in turn (assets/images/generic/*.png).

Plain pictures made here, with the standard library only, in the manner of the default pack
image: a dark square with a soft vertical gradient and one motif in one colour each.
Run from the repository root: python3 scripts/make-generic-pack-images.py
"""
import math
import os
import struct
import zlib

SIZE = 256
CENTRE = SIZE / 2


def cover(distance):
    """Coverage of a pixel whose centre lies `distance` pixels inside (+) or outside (-) a shape."""
    return min(1.0, max(0.0, 0.5 + distance))


def rings(x, y):
    # Two concentric rings, like a drum head and its hoop.
    d = math.hypot(x - CENTRE, y - CENTRE)
    return max(cover(5.0 - abs(d - 84.0)), cover(3.0 - abs(d - 48.0)))


def stripes(x, y):
    # Diagonal bands, 20 pixels wide every 48, inside a rounded square.
    band = (x + y) % 48.0
    inside_band = min(band, 20.0 - band) if band < 20.0 else -min(band - 20.0, 48.0 - band)
    inset = 96.0 - max(abs(x - CENTRE), abs(y - CENTRE))
    return min(cover(inside_band), cover(inset))


def bars(x, y):
    # Seven level-meter bars of rising and falling heights, standing on one line.
    heights = (40, 72, 112, 150, 112, 72, 40)
    width, gap = 18.0, 8.0
    left = CENTRE - (len(heights) * width + (len(heights) - 1) * gap) / 2
    base = 200.0
    best = 0.0
    for i, h in enumerate(heights):
        x0 = left + i * (width + gap)
        inside = min(x - x0, x0 + width - x, base - y, y - (base - h))
        best = max(best, cover(inside))
    return best


def dots(x, y):
    # A four-by-four grid of dots, the diagonal ones larger: a step pattern.
    best = 0.0
    for row in range(4):
        for col in range(4):
            cx, cy = 56 + col * 48, 56 + row * 48
            radius = 15.0 if row == col else 9.0
            best = max(best, cover(radius - math.hypot(x - cx, y - cy)))
    return best


IMAGES = (
    ("amber_rings.png", rings, (214, 160, 72)),
    ("rose_stripes.png", stripes, (206, 112, 138)),
    ("teal_bars.png", bars, (96, 184, 176)),
    ("violet_dots.png", dots, (150, 128, 212)),
)


def pixel(shape, colour, x, y):
    # Background: slate, a little lighter at the top, as in the default image.
    t = y / (SIZE - 1)
    background = (46 - 14 * t, 52 - 14 * t, 64 - 14 * t)
    amount = shape(x + 0.5, y + 0.5)
    return tuple(int(round(b + (c - b) * amount)) for b, c in zip(background, colour))


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def write_png(path, shape, colour):
    rows = bytearray()
    for y in range(SIZE):
        rows.append(0)  # no filter
        for x in range(SIZE):
            rows.extend(pixel(shape, colour, x, y))
    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 2, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


def main():
    folder = "assets/images/generic"
    os.makedirs(folder, exist_ok=True)
    for name, shape, colour in IMAGES:
        write_png(os.path.join(folder, name), shape, colour)


if __name__ == "__main__":
    main()
