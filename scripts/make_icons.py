#!/usr/bin/env python3
"""Draws the program's icons into resources/icon/.

Each icon is drawn once here, from simple shapes, so that running the script
again gives the same bytes. The panel plug-in's command icons are 16 x 16:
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
    row_bytes = (SIZE * 3 + 3) & ~3
    pixels = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        row = bytearray()
        for r, g, b, _ in img[y]:
            row += bytes((b, g, r))
        pixels += row + bytes(row_bytes - len(row))
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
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
    png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
    png += chunk(b"IDAT", zlib.compress(bytes(raw), 9))
    png += chunk(b"IEND", b"")
    save(path, png)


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

    img = canvas(CLEAR)
    triangle(img, False, BLUE)
    write_png("cmd/layer_move_down.png", img)

    # The layer tree: visibility (hidden, visible) and folder state.
    for is_open, name in ((False, "layer_visible0.png"), (True, "layer_visible1.png")):
        img = canvas(CLEAR)
        eye(img, is_open)
        write_png(name, img)

    for is_open, name in ((True, "folder_open.png"), (False, "folder_close.png")):
        img = canvas(CLEAR)
        folder(img, is_open)
        write_png(name, img)


if __name__ == "__main__":
    main()
