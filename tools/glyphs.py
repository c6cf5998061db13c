#!/usr/bin/env python3
"""Draws the screen's glyphs as small PNG files from the pixel art below.

    python3 tools/glyphs.py Cli_dgx51200/screen/glyphs

The search glyph holds two 16x16 images side by side (normal, then disabled) on an olive
background that the buttons draw transparent; the calendar glyph sits on silver.
"""
import struct
import sys
import zlib

SEARCH = [
    "................",
    ".......kkkkkkkkk",
    ".......kwwwwwwwk",
    ".......kwbbbbbwk",
    ".......kwwwwwwwk",
    ".......kwrrrrrwk",
    ".......kwwwwwwwk",
    ".kkkkkkkkkkbbbwk",
    "kyyyyyyyyyykwwwk",
    "kyykkkkkkkkkbbwk",
    "kyyyyyk.kwwwwwwk",
    "kyykkk..kwbbbbwk",
    "kyyyyk..kwwwwwwk",
    "kyykk...kwrrrrwk",
    ".kkk....kwwwwwwk",
    "........kkkkkkkk",
]

CALENDAR = [
    "ssssssssssssssss",
    "sskkkkkkkkkkkkss",
    "sskrrrrrrrrrrkss",
    "sskrrrrrrrrrrkss",
    "sskwwwwwwwwwwkss",
    "sskwwkwwkkkwwkss",
    "sskwkkwwwwkwwkss",
    "sskwwkwwkkkwwkss",
    "sskwwkwwkwwwwkss",
    "sskwkkkwkkkwwkss",
    "sskwwwwwwwwwwkss",
    "sskkkkkkkkkkkkss",
    "ssssskkkkkksssss",
    "sssssskkkkssssss",
    "ssssssskksssssss",
    "ssssssssssssssss",
]

NORMAL = {
    ".": (128, 128, 0),    # olive: drawn transparent
    "s": (192, 192, 192),  # silver
    "k": (0, 0, 0),
    "w": (255, 255, 255),
    "b": (0, 0, 128),
    "r": (255, 0, 0),
    "y": (255, 255, 0),
}

DISABLED = dict(NORMAL, k=(128, 128, 128), b=(160, 160, 160), r=(160, 160, 160), y=(212, 208, 200),
                w=(236, 236, 236))


def rows(*glyphs):
    """Pixel rows of glyphs placed side by side, each (art, palette)."""
    height = len(glyphs[0][0])
    return [[palette[c] for art, palette in glyphs for c in art[y]] for y in range(height)]


def png(pixels):
    height, width = len(pixels), len(pixels[0])
    raw = b"".join(b"\0" + bytes(v for px in row for v in px) for row in pixels)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))

    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) +
            chunk(b"IEND", b""))


def main(folder):
    with open(f"{folder}/pesquisa.png", "wb") as f:
        f.write(png(rows((SEARCH, NORMAL), (SEARCH, DISABLED))))
    with open(f"{folder}/calendario.png", "wb") as f:
        f.write(png(rows((CALENDAR, NORMAL))))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
