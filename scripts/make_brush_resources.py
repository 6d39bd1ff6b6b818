#!/usr/bin/env python3
"""Draws the tip images and textures that ship in resources/.

Tips go to resources/brush_bitmap/ (the tip root folder) and its subfolders
natural/ and 自然/, textures to resources/texture/. The small tips and
textures are the ones the built-in brush presets name.
Tips are dark where the brush covers (coverage = 255 - blue), on white. All
images are 8-bit grey PNG files but one, drawn from seeded noise so that
running the script again gives the same bytes. The plain round tip is a BMP:
the program lists a folder's BMP files before its PNG files, and a new tool
brush takes the first tip listed.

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


def write_bmp(path, w, h, pixel):
    """An 8-bit BMP with a grey palette, rows bottom first."""
    stride = (w + 3) & ~3
    rows = bytearray()
    for y in reversed(range(h)):
        rows.extend(max(0, min(255, int(round(pixel(x, y))))) for x in range(w))
        rows.extend(b"\0" * (stride - w))
    palette = b"".join(bytes((g, g, g, 0)) for g in range(256))
    offset = 14 + 40 + len(palette)
    bmp = b"BM" + struct.pack("<IHHI", offset + len(rows), 0, 0, offset)
    bmp += struct.pack("<IiiHHIIiiII", 40, w, h, 1, 8, 0, len(rows), 2835, 2835, 256, 0)
    bmp += palette + rows
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(bmp)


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


# Every new tool brush's tip.
FIRST_TIP = "round_hard"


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


def preset_tips():
    """The tips the built-in presets name: 128 pixels square, top folder and 自然."""
    n = 128
    c = (n - 1) / 2
    r = n / 2 - 2

    def cover(v):
        return 255 * (1 - max(0.0, min(1.0, v)))

    def polar(x, y):
        return math.hypot(x - c, y - c) / r, math.atan2(y - c, x - c)

    def disc(e0, e1):
        return lambda x, y: cover(1 - smoothstep(e0, e1, polar(x, y)[0]))

    grain = fractal(31, 8, 3)

    def cig(x, y):
        d = polar(x, y)[0]
        return cover((1 - smoothstep(0.55, 1.0, d)) * (0.75 + 0.25 * grain(x / n, y / n)))

    def ellipse(x, y):
        d = math.hypot((x - c) / r, (y - c) / (0.45 * r))
        return cover(1 - smoothstep(0.8, 1.0, d))

    def kaiten(x, y):
        d, a = polar(x, y)
        blade = 0.5 + 0.5 * math.cos(4 * a + 6 * d)
        return cover((1 - smoothstep(0.9, 1.0, d)) * smoothstep(0.35, 0.65, blade))

    def spear(x, y):
        u, v = abs(x - c) / r, (y - c) / r
        half = 0.18 * (1 - abs(v)) if abs(v) < 1 else 0
        return cover(1 - smoothstep(half * 0.7, half + 0.01, u))

    rnd = random.Random(17)
    hairs = [(rnd.uniform(-0.8, 0.8), rnd.uniform(0.03, 0.07), rnd.uniform(0.6, 1.0)) for _ in range(24)]

    def calligraphy(x, y):
        u, v = (x - c) / r, (y - c) / r
        if math.hypot(u, v * 1.2) > 1:
            return 255
        best = 0.0
        for pos, width, strength in hairs:
            d = abs(u - pos - 0.3 * v) / width
            if d < 1:
                best = max(best, strength * (1 - d * d))
        return cover(best)

    def cross(x, y):
        u, v = (x - c) / r, (y - c) / r
        d = min(abs(u - v), abs(u + v)) / math.sqrt(2)
        inside = max(abs(u), abs(v)) < 0.9
        return cover((1 - smoothstep(0.08, 0.14, d)) if inside else 0)

    bark_n = fractal(41, 4, 4)

    def bark(x, y):
        d = polar(x, y)[0]
        ridge = abs(math.sin(2 * math.pi * (x / n * 6 + 2 * bark_n(x / n, y / n))))
        return cover((1 - smoothstep(0.8, 1.0, d)) * smoothstep(0.2, 0.6, ridge))

    def leaf(x, y):
        u, v = (x - c) / r, (y - c) / r
        width = 0.55 * math.sqrt(max(0.0, 1 - v * v))
        vein = 1 - smoothstep(0.0, 0.04, abs(u))
        return cover((1 - smoothstep(width - 0.05, width, abs(u))) * (1 - 0.4 * vein))

    def cherry(x, y):
        d, a = polar(x, y)
        petal = 0.55 + 0.4 * abs(math.cos(2.5 * a)) - 0.12 * (abs(math.cos(5 * a)) ** 8)
        centre = 1 - smoothstep(0.12, 0.18, d)
        return cover(max((1 - smoothstep(petal - 0.05, petal, d)) * 0.8, centre))

    top = {"円": disc(0.96, 1.0), "円2": disc(0.8, 1.0), "円3": disc(0.3, 1.0), "楕円2": ellipse,
           "kaiten": kaiten, "槍": spear, "音清水１": calligraphy, "ペケ削り_小": cross, "cig_real_5": cig}
    nature = {"BARK1": bark, "ＬＥＡＦ１": leaf, "ＣＨＥＲＲＹ１": cherry}
    return n, top, nature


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
    fine = fractal(51, 32, 3)
    out["basic_paper512"] = (256, lambda x, y: 70 + 180 * paper(x / 256, y / 256))
    out["basic_paper"] = (128, lambda x, y: 90 + 160 * fine(x / 128, y / 128))
    out["basicpaper"] = (128, lambda x, y: 60 + 190 * smoothstep(0.3, 0.7, fine((x + 40) / 128, y / 128)))
    out["test"] = (64, lambda x, y: 64 if (x // 8 + y // 8) % 2 else 224)
    felt = fractal(61, 64, 2)
    out["フェルト"] = (128, lambda x, y: 50 + 200 * felt(x / 128, y / 128))
    camo = fractal(71, 4, 3)

    def camouflage(x, y):
        v = camo(x / 128, y / 128)
        return 40 if v < 0.42 else 130 if v < 0.55 else 220

    out["迷彩柄"] = (128, camouflage)
    return out


def main():
    root_tips, natural_tips = tips()
    for name, f in root_tips.items():
        write = write_bmp if name == FIRST_TIP else write_png
        write(os.path.join(ROOT, "brush_bitmap", name + (".bmp" if name == FIRST_TIP else ".png")), 400, 400, f)
    for name, f in natural_tips.items():
        write_png(os.path.join(ROOT, "brush_bitmap", "natural", name + ".png"), 400, 400, f)
    n, top, nature = preset_tips()
    for name, f in top.items():
        write_png(os.path.join(ROOT, "brush_bitmap", name + ".png"), n, n, f)
    for name, f in nature.items():
        write_png(os.path.join(ROOT, "brush_bitmap", "自然", name + ".png"), n, n, f)
    for name, (n, f) in textures().items():
        write_png(os.path.join(ROOT, "texture", name + ".png"), n, n, f)


if __name__ == "__main__":
    main()
