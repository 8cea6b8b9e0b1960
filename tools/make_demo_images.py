#!/usr/bin/env python3
"""Draws the demo pictures and their image list into demo/GameData/Images/.

Standard library only: the pixels are computed here and written as 8-bit RGBA PNG files with zlib
and struct. Run from anywhere; the output lands beside this script's repository root.
"""

import math
import os
import struct
import zlib

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "demo", "GameData", "Images")


def write_png(path, width, height, pixel):
    """pixel(x, y) -> (r, g, b, a) bytes."""
    raw = bytearray()
    for y in range(height):
        raw.append(0)  # filter: none
        for x in range(width):
            raw.extend(pixel(x, y))

    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)
    data = b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(bytes(raw), 9)) + chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(data)


def clamp(v):
    return max(0, min(255, int(v)))


def mix(a, b, t):
    return tuple(clamp(a[i] + (b[i] - a[i]) * t) for i in range(len(a)))


def night_street(x, y, w=320, h=240):
    """A street at night: sky gradient, moon, roof line with lit windows, a lamp's glow."""
    sky = mix((12, 18, 48), (70, 60, 110), y / h)
    colour = sky
    # Moon with a soft halo.
    d = math.hypot(x - 250, y - 55)
    if d < 22:
        colour = (236, 232, 200)
    elif d < 45:
        colour = mix((120, 118, 150), colour, (d - 22) / 23)
    # Roof line: blocks of houses of differing heights.
    blocks = [(0, 150), (55, 120), (110, 165), (160, 110), (215, 140), (270, 125)]
    top = None
    for start, height in blocks:
        if x >= start:
            top = height
    if y >= top:
        colour = (24, 22, 30)
        # Windows: a grid, some lit.
        wx, wy = x % 18, (y - top) % 22
        if 5 <= wx < 13 and 6 <= wy < 16 and y < 215:
            lit = ((x // 18) * 7 + (y // 22) * 3) % 5 < 2
            colour = (250, 210, 120) if lit else (40, 44, 60)
    # Street and a lamp's glow.
    if y >= 215:
        colour = mix((38, 36, 42), (20, 20, 24), (y - 215) / 25)
    glow = math.hypot(x - 80, y - 200)
    if glow < 60:
        colour = mix(colour, (255, 220, 140), 0.45 * (1 - glow / 60))
    return bytes(colour) + b"\xff"


def magnifier(x, y):
    """A magnifying glass on transparency: glass ring, tinted lens, handle."""
    cx, cy, r = 26, 26, 20
    d = math.hypot(x - cx, y - cy)
    if r - 4 <= d <= r:
        return bytes((150, 110, 50, 255))
    if d < r - 4:
        shine = 1.0 if math.hypot(x - 19, y - 19) < 5 else 0.0
        c = mix((170, 210, 230), (255, 255, 255), shine)
        return bytes(c) + bytes((110 + int(120 * shine),))
    # Handle along the diagonal.
    t = ((x - cx) + (y - cy)) / 2
    off = abs((x - cx) - (y - cy)) / math.sqrt(2)
    if r * 0.7 <= t <= 38 and off <= 4:
        return bytes((70, 45, 25, 255))
    return b"\x00\x00\x00\x00"


def main():
    os.makedirs(OUT, exist_ok=True)
    write_png(os.path.join(OUT, "night_street.png"), 320, 240, night_street)
    write_png(os.path.join(OUT, "magnifier.png"), 64, 64, magnifier)
    with open(os.path.join(OUT, "_images.list"), "w", newline="\n") as f:
        f.write("night_street.png 0565 8888\n")
        f.write("magnifier.png 4444 8888\n")


if __name__ == "__main__":
    main()
