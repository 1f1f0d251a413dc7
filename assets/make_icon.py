#!/usr/bin/env python3
"""Draws the program's icon, a planing hull riding a wave, as a 64 x 64 PNG (standard library
only: the picture is rasterised here and written with zlib)."""
import math
import struct
import sys
import zlib

SIZE = 64
SKY = (230, 242, 255, 255)
SEA = (30, 90, 200, 255)
FOAM = (255, 255, 255, 255)
HULL = (40, 40, 40, 255)
DECK = (200, 40, 40, 255)


def inside(poly, x, y):
    """Even-odd rule: is the point (x, y) inside the polygon?"""
    result = False
    n = len(poly)
    for i in range(n):
        (x1, y1), (x2, y2) = poly[i], poly[(i + 1) % n]
        if (y1 > y) != (y2 > y) and x < (x2 - x1) * (y - y1) / (y2 - y1) + x1:
            result = not result
    return result


def wave(x):
    """Height of the sea line (pixel row) at column x."""
    return 40 + 4 * math.sin(2 * math.pi * x / SIZE * 1.5)


def main(path):
    # The hull from the side: the bow up to the left, the keel rising to the bow, transom right.
    hull = [(6, 26), (14, 36), (28, 41), (58, 41), (58, 30), (20, 28)]
    deck = [(6, 26), (20, 28), (58, 30), (58, 27), (20, 25), (8, 24)]
    rows = []
    for y in range(SIZE):
        row = bytearray([0])  # filter type 0 for every scan line
        for x in range(SIZE):
            cx, cy = x + 0.5, y + 0.5
            colour = SKY
            if cy > wave(cx):
                colour = SEA
            if abs(cy - wave(cx)) < 1.0:
                colour = FOAM
            if inside(deck, cx, cy):
                colour = DECK
            elif inside(hull, cx, cy):
                colour = HULL
            row += bytes(colour)
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(raw, 9))
    png += chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "vrd2.png")
