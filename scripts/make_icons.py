#!/usr/bin/env python3
"""Draws the program's icons into resources/icon/.

Each icon is drawn once here, from simple shapes, so that running the script
again gives the same bytes. The tool box's designed glyphs (the ones it shows
when the icon folder lacks a file) are written as source,
src/app/windows/tool_box_glyphs.inc. The panel plug-in's command icons are 16 x 16:
the three ".bmp" ones opaque (24-bit, on the panels' light grey), the ".png"
ones with alpha.

    python3 scripts/make_icons.py
"""
import os
import struct
import zlib

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "icon")
SIZE = 16
BACKGROUND = (236, 236, 236, 255)
CLEAR = (0, 0, 0, 0)
OUTLINE = (90, 90, 90, 255)
SHEET = (255, 255, 255, 255)
GREEN = (40, 150, 60, 255)
RED = (200, 40, 40, 255)
FOLDER = (235, 190, 70, 255)
BLUE = (50, 90, 190, 255)


def canvas(fill):
    return [[fill for _ in range(SIZE)] for _ in range(SIZE)]


def rect(img, x0, y0, x1, y1, colour):  # inclusive corners
    for y in range(y0, y1 + 1):
        for x in range(x0, x1 + 1):
            img[y][x] = colour


def frame(img, x0, y0, x1, y1, colour):
    rect(img, x0, y0, x1, y0, colour)
    rect(img, x0, y1, x1, y1, colour)
    rect(img, x0, y0, x0, y1, colour)
    rect(img, x1, y0, x1, y1, colour)


def sheet(img):
    rect(img, 2, 1, 11, 14, SHEET)
    frame(img, 2, 1, 11, 14, OUTLINE)


def plus(img, cx, cy, colour):
    rect(img, cx - 3, cy - 1, cx + 3, cy, colour)
    rect(img, cx - 1, cy - 3, cx, cy + 3, colour)


def cross(img, colour):
    for i in range(9):
        for w in (0, 1):
            img[4 + i][4 + i + w] = colour
            img[4 + i][12 - i + w - 1] = colour


def triangle(img, up, colour):
    for row in range(6):
        y = (4 + row) if up else (11 - row)
        rect(img, 7 - row, y, 8 + row, y, colour)
    rect(img, 6, 10 if up else 2, 9, 13 if up else 5, colour)


def eye(img, is_open):
    # An almond outline; open: iris and pupil inside, closed: lashes below.
    for x in range(1, 15):
        d = abs(x - 7.5)
        top = 8 - int(round(5 * (1 - (d / 7) ** 2)))
        bottom = 7 + int(round(5 * (1 - (d / 7) ** 2)))
        if is_open:
            img[top][x] = OUTLINE
            img[bottom][x] = OUTLINE
            for y in range(top + 1, bottom):
                img[y][x] = SHEET
        else:
            img[bottom - 2][x] = OUTLINE
    if is_open:
        for y in range(4, 12):
            for x in range(4, 12):
                if (x - 7.5) ** 2 + (y - 7.5) ** 2 <= 10:
                    img[y][x] = BLUE
        rect(img, 7, 7, 8, 8, (20, 20, 30, 255))
    else:  # lashes hanging from the lid, leaning outwards
        for x in (3, 6, 9, 12):
            d = abs(x - 7.5)
            lid = 5 + int(round(5 * (1 - (d / 7) ** 2)))
            lean = -1 if x < 8 else 1
            img[lid + 1][x] = OUTLINE
            img[lid + 2][x + lean] = OUTLINE


def folder(img, is_open):
    rect(img, 1, 3, 6, 4, FOLDER)
    frame(img, 1, 3, 6, 4, OUTLINE)
    rect(img, 1, 5, 14, 13, FOLDER)
    frame(img, 1, 5, 14, 13, OUTLINE)
    if is_open:  # the front flap tipped forward, showing a sheet inside
        rect(img, 3, 6, 12, 8, SHEET)
        for y in range(9, 14):
            shift = (13 - y) // 2
            rect(img, 1 + shift, y, 14, y, (245, 210, 110, 255))
        rect(img, 1, 9, 14, 9, OUTLINE)


def write_bmp(path, img):
    height, width = len(img), len(img[0])
    row_bytes = (width * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(height)):  # bottom-up rows
        row = bytearray()
        for r, g, b, _ in img[y]:
            row += bytes((b, g, r))
        pixels += row + bytes(row_bytes - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    save(path, header + info + bytes(pixels))


def write_png(path, img):
    raw = bytearray()
    for row in img:
        raw.append(0)
        for px in row:
            raw += bytes(px)

    def chunk(kind, data):
        c = kind + data
        return struct.pack(">I", len(data)) + c + struct.pack(">I", zlib.crc32(c) & 0xFFFFFFFF)

    png = b"\x89PNG\r\n\x1a\n"
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", len(img[0]), len(img), 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    save(path, png)


# The tool and mode icons: 16 x 16 glyphs on the light grey of the panels (the
# top-left pixel is the key colour the buttons replace by their face). The
# large tool icons are the same glyphs scaled to 22 x 22.
INK = (40, 40, 40, 255)
PINK = (230, 130, 150, 255)
BRUSH_TIP = (60, 60, 160, 255)
SELECT = (50, 130, 210, 255)


def line(img, x0, y0, x1, y1, colour, width=1):
    n = max(abs(x1 - x0), abs(y1 - y0), 1)
    for i in range(n + 1):
        x = round(x0 + (x1 - x0) * i / n)
        y = round(y0 + (y1 - y0) * i / n)
        rect(img, x, y, min(x + width - 1, SIZE - 1), min(y + width - 1, SIZE - 1), colour)


def ellipse(img, cx, cy, rx, ry, colour, filled=False):
    for y in range(SIZE):
        for x in range(SIZE):
            d = ((x - cx) / rx) ** 2 + ((y - cy) / ry) ** 2
            if (filled and d <= 1.0) or (not filled and 0.7 <= d <= 1.15):
                img[y][x] = colour


def dashed_frame(img, x0, y0, x1, y1, colour):
    for x in range(x0, x1 + 1):
        if x % 2 == 0:
            img[y0][x] = colour
            img[y1][x] = colour
    for y in range(y0, y1 + 1):
        if y % 2 == 0:
            img[y][x0] = colour
            img[y][x1] = colour


def glyph(draw):
    img = canvas(BACKGROUND)
    draw(img)
    return img


def scaled(img, side):
    return [[img[y * SIZE // side][x * SIZE // side] for x in range(side)] for y in range(side)]


def stroke(colour, width=2):
    return lambda img: line(img, 3, 12, 12, 3, colour, width)


def wavy(img):
    for x in range(2, 14):
        y = 8 + (2 if (x // 3) % 2 else -2)
        rect(img, x, y, x, y + 1, INK)


def parabola(img):
    for x in range(2, 15):
        y = int(2 + 10 * ((x - 8) / 6) ** 2)
        rect(img, x, y, x, y, INK)


def bezier(img, colour=INK, handles=True):
    """A cubic S curve from the bottom left to the top right; with handles, its
    two handle lines in grey ending in square control points."""
    p = [(1, 12), (5, 1), (10, 14), (14, 3)]
    grey = (150, 150, 150, 255)
    if handles:
        line(img, *p[0], *p[1], grey)
        line(img, *p[3], *p[2], grey)
    for t in range(61):
        u = t / 60
        w = ((1 - u) ** 3, 3 * u * (1 - u) ** 2, 3 * u * u * (1 - u), u ** 3)
        x = sum(c * q[0] for c, q in zip(w, p))
        y = sum(c * q[1] for c, q in zip(w, p))
        img[round(y)][round(x)] = colour
    if handles:
        for x, y in (p[1], p[2]):
            rect(img, x - 1, y - 1, x, y, grey)


def traced(img):
    """A freehand stroke in grey with the smooth curve traced along it."""
    for x in range(1, 15):
        y = 8 + (1 if (x // 2) % 2 else -1) - (x - 7) // 3
        img[y][x] = (150, 150, 150, 255)
    bezier(img, BLUE, handles=False)


def linear(img):
    for x in range(2, 14):
        v = 20 * (x - 2)
        rect(img, x, 3, x, 12, (v, v, v, 255))
    line(img, 3, 8, 12, 8, RED)
    line(img, 10, 6, 12, 8, RED)
    line(img, 10, 10, 12, 8, RED)


def radial(img):
    for y in range(2, 14):
        for x in range(2, 14):
            v = min(255, 30 * int(((x - 8) ** 2 + (y - 8) ** 2) ** 0.5))
            img[y][x] = (v, v, v, 255)


TOOL_GLYPHS = {
    "lasso.bmp": lambda img: (ellipse(img, 8, 6, 6, 4, INK), line(img, 4, 9, 5, 14, INK)),
    "rect_sel.bmp": lambda img: dashed_frame(img, 2, 3, 13, 12, INK),
    "hand.bmp": lambda img: (rect(img, 4, 6, 11, 13, (230, 190, 150, 255)),
                             [rect(img, x, 2, x, 6, (230, 190, 150, 255)) for x in (4, 6, 8, 10)],
                             frame(img, 4, 6, 11, 13, INK)),
    "zoom.bmp": lambda img: (ellipse(img, 6, 6, 4, 4, INK), line(img, 9, 9, 13, 13, INK, 2)),
    "rotate.bmp": lambda img: (ellipse(img, 8, 8, 5, 5, INK), rect(img, 11, 2, 14, 4, BACKGROUND),
                               line(img, 10, 2, 12, 4, INK)),
    "move.bmp": lambda img: (line(img, 8, 1, 8, 14, INK), line(img, 1, 8, 14, 8, INK),
                             line(img, 6, 3, 8, 1, INK), line(img, 10, 3, 8, 1, INK)),
    "magic_wand.bmp": lambda img: (line(img, 3, 13, 10, 6, INK, 2), plus(img, 11, 4, (220, 180, 0, 255))),
    "bucket.bmp": lambda img: (rect(img, 4, 6, 11, 13, (120, 120, 120, 255)), frame(img, 4, 6, 11, 13, INK),
                               rect(img, 12, 8, 13, 12, BLUE)),
    "sel_brush.bmp": stroke(SELECT),
    "sel_erase.bmp": lambda img: (rect(img, 4, 5, 11, 11, SELECT), frame(img, 4, 5, 11, 11, INK)),
    "brush.bmp": lambda img: (line(img, 5, 10, 12, 3, (150, 100, 50, 255), 2), rect(img, 2, 11, 5, 14, BRUSH_TIP)),
    "erase.bmp": lambda img: (rect(img, 4, 5, 11, 11, PINK), frame(img, 4, 5, 11, 11, INK)),
    "spuit.bmp": lambda img: (line(img, 3, 13, 11, 5, INK), rect(img, 10, 2, 13, 5, INK)),
    "gradation.bmp": lambda img: [rect(img, x, 3, x, 12, (20 * (x - 1), 20 * (x - 1), 20 * (x - 1), 255))
                                  for x in range(2, 14)],
}

MODE_GLYPHS = {
    "freehand.bmp": wavy,
    "line1.bmp": lambda img: line(img, 2, 13, 13, 2, INK),
    "circle.bmp": lambda img: ellipse(img, 8, 8, 6, 6, INK),
    "rect.bmp": lambda img: frame(img, 2, 3, 13, 12, INK),
    "line2.bmp": lambda img: (line(img, 2, 13, 6, 4, INK), line(img, 6, 4, 10, 11, INK), line(img, 10, 11, 13, 2, INK)),
    "curve.bmp": parabola,
    "lasso_fill.bmp": lambda img: ellipse(img, 8, 7, 6, 5, INK, True),
    "lasso_select.bmp": lambda img: ellipse(img, 8, 7, 6, 5, SELECT),
    "gradation.bmp": TOOL_GLYPHS["gradation.bmp"],
    "grad_circle.bmp": radial,
    "grad_linear.bmp": linear,
    "bezier.bmp": bezier,
    "trace_bezier.bmp": traced,
}
for kind, colour, filled in (("sel", SELECT, False), ("fill", INK, True)):
    MODE_GLYPHS["circle_%s.bmp" % kind] = (lambda c, f: lambda img: ellipse(img, 8, 8, 6, 6, c, f))(colour, filled)
    MODE_GLYPHS["rect_%s.bmp" % kind] = (
        (lambda c: lambda img: rect(img, 3, 4, 12, 11, c))(colour) if filled
        else (lambda c: lambda img: dashed_frame(img, 2, 3, 13, 12, c))(colour))
    MODE_GLYPHS["curve_%s.bmp" % kind] = (lambda c, f: lambda img: ellipse(img, 8, 10, 6, 4, c, f))(colour, filled)
    MODE_GLYPHS["poly_%s.bmp" % kind] = (lambda c: lambda img: (line(img, 2, 13, 8, 2, c), line(img, 8, 2, 13, 13, c),
                                                                  line(img, 2, 13, 13, 13, c)))(colour)
    MODE_GLYPHS["trace_%s.bmp" % kind] = (lambda c: lambda img: (wavy(img), line(img, 2, 12, 13, 12, c)))(colour)


def turn(img, clockwise):
    """An open circle with an arrow head at its top gap, pointing the way it turns."""
    ellipse(img, 8, 9, 5, 5, INK)
    rect(img, 6, 3, 10, 5, BACKGROUND)
    if clockwise:
        line(img, 9, 2, 11, 4, INK)
        line(img, 9, 6, 11, 4, INK)
    else:
        line(img, 7, 2, 5, 4, INK)
        line(img, 7, 6, 5, 4, INK)


# The navigator panel's zoom and rotation buttons.
NAVI_GLYPHS = {
    "zoomin_s.bmp": lambda img: (TOOL_GLYPHS["zoom.bmp"](img), rect(img, 4, 6, 8, 6, INK), rect(img, 6, 4, 6, 8, INK)),
    "zoomout_s.bmp": lambda img: (TOOL_GLYPHS["zoom.bmp"](img), rect(img, 4, 6, 8, 6, INK)),
    "scale1.bmp": lambda img: (rect(img, 3, 4, 4, 12, INK), rect(img, 7, 6, 8, 7, INK), rect(img, 7, 10, 8, 11, INK),
                               rect(img, 11, 4, 12, 12, INK)),
    "rotate_ccw.bmp": lambda img: turn(img, False),
    "rotate_cw.bmp": lambda img: turn(img, True),
    "rotate_reset.bmp": lambda img: (ellipse(img, 8, 8, 5, 5, INK), rect(img, 8, 3, 8, 8, INK)),
}


GLYPH_SOURCE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "src", "app", "windows",
                            "tool_box_glyphs.inc")
PALETTE_LETTERS = ".abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"


def write_glyph_source(glyphs):
    """The tool glyphs as rows of palette letters, compiled into the tool box."""
    palette = {}
    for _, img in glyphs:
        for row in img:
            for r, g, b, _a in row:
                if (r, g, b) not in palette:
                    palette[(r, g, b)] = PALETTE_LETTERS[len(palette)]
    out = ["// Written by scripts/make_icons.py; run it again instead of editing.",
           "const glyph_colour kGlyphPalette[] = {"]
    for (r, g, b), letter in palette.items():
        out.append("    {'%s', %d, %d, %d}," % (letter, r, g, b))
    out.append("};")
    out.append("const designed_glyph kDesignedGlyphs[] = {")
    for name, img in glyphs:
        out.append('    {"%s",' % name)
        for y, row in enumerate(img):
            text = "".join(palette[(r, g, b)] for r, g, b, _a in row)
            out.append('     "%s"%s' % (text, "}," if y == len(img) - 1 else ""))
    out.append("};")
    with open(GLYPH_SOURCE, "w", newline="\n") as f:
        f.write("\n".join(out) + "\n")


def tool_panel_eye(is_open):
    """The side panel button's eye: drawn on white, which the program recolours."""
    img = canvas(SHEET)
    eye(img, is_open)
    return img


def popup_arrow():
    img = canvas(BACKGROUND)
    triangle(img, False, OUTLINE)
    return img


def save(path, data):
    full = os.path.join(ROOT, path)
    os.makedirs(os.path.dirname(full), exist_ok=True)
    with open(full, "wb") as f:
        f.write(data)


def main():
    img = canvas(BACKGROUND)
    sheet(img)
    plus(img, 11, 11, GREEN)
    write_bmp("new_layer.bmp", img)

    img = canvas(BACKGROUND)
    sheet(img)
    cross(img, RED)
    write_bmp("del_layer.bmp", img)

    img = canvas(BACKGROUND)
    rect(img, 1, 3, 6, 4, FOLDER)
    rect(img, 1, 5, 14, 13, FOLDER)
    frame(img, 1, 5, 14, 13, OUTLINE)
    plus(img, 11, 10, GREEN)
    write_bmp("new_folder.bmp", img)

    img = canvas(CLEAR)
    sheet(img)
    for i in range(8):  # an eraser's stroke across the sheet
        rect(img, 3 + i, 11 - i, 4 + i, 12 - i, (230, 130, 150, 255))
    write_png("cmd/clear_layer.png", img)

    img = canvas(CLEAR)
    triangle(img, True, BLUE)
    write_png("cmd/layer_move_up.png", img)

    # The layer panel's own buttons are opaque: the top-left pixel is their key.
    for up, name in ((True, "layer_move_up.png"), (False, "layer_move_down.png")):
        img = canvas(BACKGROUND)
        triangle(img, up, BLUE)
        write_png(name, img)

    designed = []
    for name, draw in TOOL_GLYPHS.items():
        img = glyph(draw)
        write_bmp("small/" + name, img)
        write_bmp("normal/" + name, scaled(img, 22))
        designed.append((name, img))
    write_glyph_source(designed)
    for name, draw in MODE_GLYPHS.items():
        write_bmp(name, glyph(draw))
    for name, draw in NAVI_GLYPHS.items():
        write_bmp(name, glyph(draw))

    img = canvas(CLEAR)
    triangle(img, False, BLUE)
    write_png("cmd/layer_move_down.png", img)

    # The layer tree: visibility (hidden, visible) and folder state.
    for is_open, name in ((False, "layer_visible0.png"), (True, "layer_visible1.png")):
        img = canvas(CLEAR)
        eye(img, is_open)
        write_png(name, img)

    # The application's icon store: the layer eyes and the popup arrow as
    # opaque images, the tool panel's eyes on white.
    for is_open, name in ((False, "layer_visible0.bmp"), (True, "layer_visible1.bmp")):
        img = canvas(BACKGROUND)
        eye(img, is_open)
        write_bmp(name, img)
    write_bmp("popup_menu.bmp", popup_arrow())
    write_bmp("tool_panel_visible0.bmp", tool_panel_eye(False))
    write_bmp("tool_panel_visible1.bmp", tool_panel_eye(True))

    for is_open, name in ((True, "folder_open.png"), (False, "folder_close.png")):
        img = canvas(CLEAR)
        folder(img, is_open)
        write_png(name, img)


if __name__ == "__main__":
    main()
