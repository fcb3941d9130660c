#!/usr/bin/env python3
"""Draws the list's drag pointer: a white up-and-down arrow with a black outline, 32x32,
written as a 32-bit ICO file. Run: make_drag_icon.py drag.ico"""
import struct
import sys

SIZE = 32


def inside(x, y):
    cx = 15.5
    dx = abs(x - cx)
    if 9 <= y <= 22:                      # shaft
        return dx <= 2
    if 2 <= y <= 9:                       # upper head, widening downwards
        return dx <= (y - 2) + 0.5
    if 22 <= y <= 29:                     # lower head, narrowing downwards
        return dx <= (29 - y) + 0.5
    return False


def pixel(x, y):
    if inside(x, y):
        return (255, 255, 255, 255)
    for nx, ny in ((x - 1, y), (x + 1, y), (x, y - 1), (x, y + 1)):
        if 0 <= nx < SIZE and 0 <= ny < SIZE and inside(nx, ny):
            return (0, 0, 0, 255)
    return (0, 0, 0, 0)


def ico():
    rows = []
    for y in reversed(range(SIZE)):       # DIB rows run bottom-up
        rows.append(b"".join(bytes((b, g, r, a)) for (r, g, b, a) in (pixel(x, y) for x in range(SIZE))))
    xor = b"".join(rows)
    mask = bytes(SIZE * 4)                # alpha carries transparency; mask rows are 32 bits
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(xor) + len(mask), 0, 0, 0, 0)
    image = header + xor + mask
    directory = struct.pack("<HHH", 0, 1, 1)
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, 1, 32, len(image), 6 + 16)
    return directory + entry + image


if __name__ == "__main__":
    with open(sys.argv[1] if len(sys.argv) > 1 else "drag.ico", "wb") as out:
        out.write(ico())
