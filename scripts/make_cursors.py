#!/usr/bin/env python3
"""Draws the tools' screen cursors into resources/cursor/.

Each cursor is 32 x 32: a black figure with a one-pixel white rim, so it shows
on dark and light canvases alike, written as a .cur file (a 32-bit DIB with
alpha and its AND mask). Running the script again gives the same bytes. The
four lasso cursors are not drawn here: the program has built-in ones.

    python3 scripts/make_cursors.py
"""
import math
import os
import struct

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "cursor")
SIZE = 32


class Figure:
    def __init__(self):
        self.on = [[False] * SIZE for _ in range(SIZE)]

    def dot(self, x, y, r=0):
        for yy in range(int(y) - r, int(y) + r + 1):
            for xx in range(int(x) - r, int(x) + r + 1):
                if 0 <= xx < SIZE and 0 <= yy < SIZE:
                    self.on[yy][xx] = True

    def line(self, x0, y0, x1, y1, r=0):
        steps = max(abs(x1 - x0), abs(y1 - y0), 1) * 2
        for i in range(steps + 1):
            t = i / steps
            self.dot(round(x0 + (x1 - x0) * t), round(y0 + (y1 - y0) * t), r)

    def rect(self, x0, y0, x1, y1):  # inclusive corners, filled
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                self.dot(x, y)

    def frame(self, x0, y0, x1, y1, dashed=False):
        for x in range(x0, x1 + 1):
            if not dashed or (x - x0) % 3 != 2:
                self.dot(x, y0)
                self.dot(x, y1)
        for y in range(y0, y1 + 1):
            if not dashed or (y - y0) % 3 != 2:
                self.dot(x0, y)
                self.dot(x1, y)

    def arc(self, cx, cy, radius, start_deg, end_deg, r=0):
        steps = int(abs(end_deg - start_deg) * radius / 20) + 8
        for i in range(steps + 1):
            a = math.radians(start_deg + (end_deg - start_deg) * i / steps)
            self.dot(round(cx + radius * math.cos(a)), round(cy - radius * math.sin(a)), r)

    def crosshair(self, cx=15, cy=15):
        for d in range(3, 8):
            self.dot(cx - d, cy)
            self.dot(cx + d, cy)
            self.dot(cx, cy - d)
            self.dot(cx, cy + d)
        self.dot(cx, cy)

    def pixels(self):
        """BGRA rows top-down: black figure, white rim, transparent elsewhere."""
        rows = []
        for y in range(SIZE):
            row = []
            for x in range(SIZE):
                if self.on[y][x]:
                    row.append((0, 0, 0, 255))
                elif any(0 <= x + dx < SIZE and 0 <= y + dy < SIZE and self.on[y + dy][x + dx]
                         for dx in (-1, 0, 1) for dy in (-1, 0, 1)):
                    row.append((255, 255, 255, 255))
                else:
                    row.append((0, 0, 0, 0))
            rows.append(row)
        return rows


def mask_mark(f):  # a small square with a hole: the layer mask
    f.rect(20, 20, 28, 28)
    for y in range(22, 27):
        for x in range(22, 27):
            f.on[y][x] = (x - 24) ** 2 + (y - 24) ** 2 > 4


def eraser_mark(f):
    f.frame(20, 22, 29, 28)
    f.rect(20, 22, 23, 28)


def selection_mark(f):
    f.frame(19, 19, 29, 29, dashed=True)


def zoom():
    f = Figure()
    f.arc(12, 12, 8, 0, 360)
    f.line(18, 18, 27, 27, 1)
    f.line(9, 12, 15, 12)
    f.line(12, 9, 12, 15)
    return f, (12, 12)


def rotate():
    f = Figure()
    f.arc(15, 15, 9, 90, 360)
    f.line(24, 15, 21, 11)
    f.line(24, 15, 27, 11)
    return f, (15, 15)


def hand():
    f = Figure()
    f.rect(9, 15, 22, 25)
    for x in (9, 13, 17, 21):
        f.rect(x, 6 if x in (13, 17) else 8, x + 1, 15)
    f.line(22, 19, 26, 14, 1)
    return f, (15, 15)


def brush():
    f = Figure()
    f.crosshair()
    return f, (15, 15)


def erase():
    f, hot = brush()
    eraser_mark(f)
    return f, hot


def brush_lm():
    f, hot = brush()
    mask_mark(f)
    return f, hot


def erase_lm():
    f, hot = erase()
    f.rect(26, 18, 29, 20)
    mask_mark(f)
    return f, hot


def selbrush():
    f, hot = brush()
    selection_mark(f)
    return f, hot


def selerase():
    f, hot = selbrush()
    f.line(22, 24, 26, 24)
    return f, hot


def move():
    f = Figure()
    f.line(15, 3, 15, 27)
    f.line(3, 15, 27, 15)
    for (x, y, dx, dy) in ((15, 3, 1, 1), (15, 27, 1, -1), (3, 15, 1, 1), (27, 15, -1, 1)):
        if x == 15:
            f.line(x, y, x - 3, y + 3 * dy)
            f.line(x, y, x + 3, y + 3 * dy)
        else:
            f.line(x, y, x + 3 * dx, y - 3)
            f.line(x, y, x + 3 * dx, y + 3)
    return f, (15, 15)


def spuit():
    f = Figure()
    f.line(3, 28, 18, 13, 1)
    f.arc(23, 8, 4, 0, 360, 1)
    f.line(15, 10, 21, 16, 1)
    return f, (3, 28)


def bucket():
    f = Figure()
    for i in range(9):
        f.line(8 + i, 14 - i, 16 + i, 22 - i)
    f.line(4, 22, 4, 27, 1)
    return f, (4, 28)


def mwand():
    f = Figure()
    f.line(9, 9, 27, 27, 1)
    for a in range(0, 360, 45):
        r = 5 if a % 90 == 0 else 3
        f.line(5, 5, 5 + round(r * math.cos(math.radians(a))), 5 - round(r * math.sin(math.radians(a))))
    return f, (5, 5)


def sel():
    f, hot = brush()
    f.line(21, 25, 29, 25)
    f.line(25, 21, 25, 29)
    return f, hot


def sel_minus():
    f, hot = brush()
    f.line(21, 25, 29, 25)
    return f, hot


CURSORS = [("zoom", zoom), ("rotate", rotate), ("hand", hand), ("brush", brush), ("erase", erase),
           ("brush_lm", brush_lm), ("erase_lm", erase_lm), ("selbrush", selbrush), ("selerase", selerase),
           ("move", move), ("spuit", spuit), ("bucket", bucket), ("mwand", mwand), ("sel", sel),
           ("sel_minus", sel_minus)]


def cur_bytes(figure, hotspot):
    rows = figure.pixels()
    colour = b"".join(bytes(p) for row in reversed(rows) for p in row)  # bottom-up BGRA
    mask = b""
    for row in reversed(rows):
        bits = 0
        for x, p in enumerate(row):
            if p[3] == 0:
                bits |= 1 << (31 - x)
        mask += struct.pack(">I", bits)
    header = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE * 2, 1, 32, 0, len(colour) + len(mask), 0, 0, 0, 0)
    image = header + colour + mask
    entry = struct.pack("<BBBBHHII", SIZE, SIZE, 0, 0, hotspot[0], hotspot[1], len(image), 6 + 16)
    return struct.pack("<HHH", 0, 2, 1) + entry + image


def main():
    os.makedirs(ROOT, exist_ok=True)
    for name, draw in CURSORS:
        figure, hotspot = draw()
        with open(os.path.join(ROOT, name + ".cur"), "wb") as out:
            out.write(cur_bytes(figure, hotspot))


if __name__ == "__main__":
    main()
