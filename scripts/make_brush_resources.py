#!/usr/bin/env python3
"""Draws the tip images and textures that ship in resources/.

Tips go to resources/brush_bitmap/ (the tip root folder) and
resources/brush_bitmap/natural/ (a subfolder), textures to resources/texture/.
Tips are dark where the brush covers (coverage = 255 - blue), on white. All
images are 8-bit grey PNG files, drawn from seeded noise so that running the
script again gives the same bytes.

    python3 scripts/make_brush_resources.py
"""
import math
import os
import random
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources")


def write_png(path, w, h, pixel):
    rows = bytearray()
    for y in range(h):
        rows.append(0)  # filter: none
        rows.extend(max(0, min(255, int(round(pixel(x, y))))) for x in range(w))

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", w, h, 8, 0, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(rows), 9))
    png += chunk(b"IEND", b"")
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(png)


def smoothstep(e0, e1, v):
    t = max(0.0, min(1.0, (v - e0) / (e1 - e0)))
    return t * t * (3 - 2 * t)


def value_noise(seed, cells):
    """Smooth noise in 0..1 over the unit square, tiling, with cells per side."""
    rnd = random.Random(seed)
    grid = [[rnd.random() for _ in range(cells)] for _ in range(cells)]

    def at(u, v):
        x, y = u * cells, v * cells
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        fx, fy = x - x0, y - y0
        fx, fy = fx * fx * (3 - 2 * fx), fy * fy * (3 - 2 * fy)
        g = lambda i, j: grid[j % cells][i % cells]
        a = g(x0, y0) * (1 - fx) + g(x0 + 1, y0) * fx
        b = g(x0, y0 + 1) * (1 - fx) + g(x0 + 1, y0 + 1) * fx
        return a * (1 - fy) + b * fy

    return at


def fractal(seed, base, octaves):
    layers = [value_noise(seed + i, base << i) for i in range(octaves)]

    def at(u, v):
        s, amp, total = 0.0, 1.0, 0.0
        for n in layers:
            s += n(u, v) * amp
            total += amp
            amp *= 0.5
        return s / total

    return at


def tips():
    n = 400
    c = (n - 1) / 2
    r = n / 2 - 4

    def dist(x, y):
        return math.hypot(x - c, y - c) / r

    def cover(v):  # coverage 0..1 → grey pixel
        return 255 * (1 - max(0.0, min(1.0, v)))

    out = {}
    out["round_hard"] = lambda x, y: cover(1 - smoothstep(0.97, 1.0, dist(x, y)))
    out["round_soft"] = lambda x, y: cover(1 - smoothstep(0.0, 1.0, dist(x, y)))

    def square(x, y):
        m = max(abs(x - c), abs(y - c)) / r
        return cover(1 - smoothstep(0.9, 1.0, m))

    out["square"] = square

    def star(x, y):
        a = math.atan2(y - c, x - c)
        edge = 0.55 + 0.45 * abs(math.cos(2.5 * a)) ** 3
        return cover(1 - smoothstep(edge - 0.04, edge, dist(x, y)))

    out["star"] = star
    chalk_n = fractal(11, 8, 4)

    def chalk(x, y):
        d = dist(x, y)
        grain = chalk_n(x / n, y / n)
        return cover((1 - smoothstep(0.7, 1.0, d)) * smoothstep(0.35, 0.6, grain))

    rnd = random.Random(5)
    bristles = [(rnd.uniform(-0.9, 0.9), rnd.uniform(0.02, 0.05), rnd.uniform(0.5, 1.0)) for _ in range(40)]

    def bristle(x, y):
        u, v = (x - c) / r, (y - c) / r
        if abs(u) > 1 or abs(v) > 1:
            return 255
        best = 0.0
        for pos, width, strength in bristles:
            d = abs(u - pos) / width
            if d < 1:
                best = max(best, strength * (1 - d * d) * (1 - smoothstep(0.7, 1.0, abs(v))))
        return cover(best)

    nat = {"chalk": chalk, "bristle": bristle}
    return out, nat


def textures():
    out = {}
    paper = fractal(21, 16, 4)
    out["paper"] = (256, lambda x, y: 40 + 200 * paper(x / 256, y / 256))

    def canvas(x, y):
        wx = 0.5 + 0.5 * math.sin(2 * math.pi * x / 8)
        wy = 0.5 + 0.5 * math.sin(2 * math.pi * y / 8)
        over = (x // 8 + y // 8) % 2
        return 60 + 170 * (wx if over else wy)

    out["canvas"] = (128, canvas)
    out["lines"] = (64, lambda x, y: 255 * smoothstep(0.3, 0.7, 0.5 + 0.5 * math.sin(2 * math.pi * (x + y) / 16)))

    def dots(x, y):
        d = math.hypot((x % 16) - 7.5, (y % 16) - 7.5)
        return 255 * smoothstep(3.0, 6.0, d)

    out["dots"] = (64, dots)
    return out


def main():
    root_tips, natural_tips = tips()
    for name, f in root_tips.items():
        write_png(os.path.join(ROOT, "brush_bitmap", name + ".png"), 400, 400, f)
    for name, f in natural_tips.items():
        write_png(os.path.join(ROOT, "brush_bitmap", "natural", name + ".png"), 400, 400, f)
    for name, (n, f) in textures().items():
        write_png(os.path.join(ROOT, "texture", name + ".png"), n, n, f)


if __name__ == "__main__":
    main()
