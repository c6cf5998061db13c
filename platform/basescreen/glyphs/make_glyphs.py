#!/usr/bin/env python3
"""Draws the 16x16 toolbar glyphs of the report base screen as RGBA PNG files.

Run it from this folder after changing a drawing; the PNG files are committed."""
import struct
import zlib

SIZE = 16
T = (0, 0, 0, 0)
BLACK = (0, 0, 0, 255)
GREY = (128, 128, 128, 255)
SILVER = (192, 192, 192, 255)
WHITE = (255, 255, 255, 255)
NAVY = (0, 0, 128, 255)
BLUE = (0, 96, 200, 255)
CYAN = (160, 220, 255, 255)
YELLOW = (255, 215, 0, 255)
RED = (200, 0, 0, 255)
BROWN = (140, 80, 20, 255)


class Canvas:
    def __init__(self):
        self.px = [[T] * SIZE for _ in range(SIZE)]

    def put(self, x, y, c):
        if 0 <= x < SIZE and 0 <= y < SIZE:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, fill=None, border=None):
        for y in range(y0, y1 + 1):
            for x in range(x0, x1 + 1):
                edge = x in (x0, x1) or y in (y0, y1)
                if edge and border:
                    self.put(x, y, border)
                elif fill:
                    self.put(x, y, fill)

    def hline(self, x0, x1, y, c):
        for x in range(x0, x1 + 1):
            self.put(x, y, c)

    def line(self, x0, y0, x1, y1, c):
        steps = max(abs(x1 - x0), abs(y1 - y0))
        for i in range(steps + 1):
            self.put(round(x0 + (x1 - x0) * i / steps), round(y0 + (y1 - y0) * i / steps), c)

    def ring(self, cx, cy, r, border, fill):
        for y in range(SIZE):
            for x in range(SIZE):
                d = ((x - cx) ** 2 + (y - cy) ** 2) ** 0.5
                if d <= r - 0.9:
                    self.put(x, y, fill)
                elif d <= r + 0.3:
                    self.put(x, y, border)

    def save(self, path):
        raw = b"".join(b"\x00" + b"".join(bytes(p) for p in row) for row in self.px)

        def chunk(kind, data):
            body = kind + data
            return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

        png = b"\x89PNG\r\n\x1a\n"
        png += chunk(b"IHDR", struct.pack(">IIBBBBB", SIZE, SIZE, 8, 6, 0, 0, 0))
        png += chunk(b"IDAT", zlib.compress(raw, 9))
        png += chunk(b"IEND", b"")
        with open(path, "wb") as f:
            f.write(png)


def page(c, x0=2, y0=1, x1=11, y1=14):
    c.rect(x0, y0, x1, y1, fill=WHITE, border=GREY)
    for y in range(y0 + 3, y1 - 1, 2):
        c.hline(x0 + 2, x1 - 2, y, SILVER)


def printer(c):
    c.rect(4, 1, 11, 6, fill=WHITE, border=GREY)          # paper going in
    c.rect(1, 6, 14, 11, fill=SILVER, border=BLACK)       # body
    c.hline(3, 12, 8, GREY)
    c.put(12, 7, (0, 160, 0, 255))                        # power light
    c.rect(3, 10, 12, 14, fill=WHITE, border=GREY)        # printed sheet


def preview():
    c = Canvas()
    page(c)
    c.ring(9, 8, 4, NAVY, CYAN)                           # magnifier lens
    c.line(12, 11, 15, 14, BROWN)
    c.line(12, 12, 14, 14, BROWN)
    return c


def print_():
    c = Canvas()
    printer(c)
    return c


def report_edit():
    c = Canvas()
    page(c, 1, 1, 10, 14)
    c.line(6, 13, 14, 5, YELLOW)                          # pencil body
    c.line(7, 13, 15, 5, YELLOW)
    c.line(6, 12, 13, 5, BROWN)
    c.put(5, 14, BLACK)                                   # lead
    c.put(14, 4, RED)                                     # eraser
    c.put(15, 4, RED)
    return c


def printer_setup():
    c = Canvas()
    printer(c)
    c.ring(12, 12, 3, BLACK, GREY)                        # gear of the settings
    c.put(12, 12, WHITE)
    for x, y in ((12, 8), (12, 15), (8, 12), (15, 12)):
        c.put(x, y, BLACK)
    return c


def save_as():
    c = Canvas()
    c.rect(1, 1, 14, 14, fill=BLUE, border=NAVY)          # floppy disk
    c.rect(4, 1, 11, 6, fill=WHITE, border=GREY)          # label
    c.rect(9, 2, 10, 5, fill=NAVY)                        # shutter window
    c.rect(4, 9, 11, 14, fill=SILVER, border=GREY)        # metal slide
    c.line(10, 15, 15, 10, RED)                           # the "as": a new copy being written
    return c


if __name__ == "__main__":
    for name, draw in (("preview", preview), ("print", print_), ("report_edit", report_edit),
                       ("printer_setup", printer_setup), ("save_as", save_as)):
        draw().save(name + ".png")
