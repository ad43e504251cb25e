#!/usr/bin/env python3
"""Draws picture 507 (the colour button's palette) as a 16 x 16 RGBA PNG.

Run from this folder: python3 make_507.py. Standard library only."""
import math
import struct
import zlib

SIZE = 16


def pixel(x, y):
    cx, cy = x + 0.5, y + 0.5
    # The palette: an ellipse with a thumb hole at the lower right.
    inside = ((cx - 8.0) / 7.5) ** 2 + ((cy - 8.0) / 6.5) ** 2 <= 1.0
    edge = ((cx - 8.0) / 7.5) ** 2 + ((cy - 8.0) / 6.5) ** 2 > 0.78
    hole = (cx - 11.0) ** 2 + (cy - 10.5) ** 2 <= 2.6
    if not inside or hole:
        return (0, 0, 0, 0)
    for (px, py, colour) in ((4.5, 7.0, (220, 30, 30)), (7.0, 4.5, (250, 200, 20)),
                             (10.5, 5.0, (40, 160, 60)), (5.5, 10.5, (40, 80, 220))):
        if math.hypot(cx - px, cy - py) <= 1.6:
            return colour + (255,)
    if edge:
        return (150, 105, 55, 255)
    return (225, 185, 120, 255)


def chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


rows = b"".join(b"\x00" + b"".join(bytes(pixel(x, y)) for x in range(SIZE)) for y in range(SIZE))
png = (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0)) +
       chunk(b"IDAT", zlib.compress(rows, 9)) + chunk(b"IEND", b""))
with open("507.png", "wb") as out:
    out.write(png)
