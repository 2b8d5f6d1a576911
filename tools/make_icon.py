#!/usr/bin/env python3
"""Draws Tolvane's icon and writes it in the three forms the builds use.

    src/platform/win32/tolvane.ico     32x32 2 colours, 32x32 16 colours, 16x16 16 colours
    src/platform/fltk/tolvane_icon.h    the 32x32 16-colour picture as RGBA for FLTK
    packaging/tolvane.png          the same 32x32 picture for the desktop launcher

The picture is a small application window: dark outline, navy title bar with
a red close box, grey body holding a white list with a few rows.  It is drawn
in palette indices so every output shows exactly the same pixels.

Standard library only, and nothing time- or machine-dependent goes into the
files, so running it again gives the same bytes.  Run from anywhere:

    python3 tools/make_icon.py
"""
import os
import struct
import sys
import zlib

# The standard 16-colour palette, in its usual index order (RGB).
PALETTE16 = [
    (0x00, 0x00, 0x00), (0x80, 0x00, 0x00), (0x00, 0x80, 0x00), (0x80, 0x80, 0x00),
    (0x00, 0x00, 0x80), (0x80, 0x00, 0x80), (0x00, 0x80, 0x80), (0xC0, 0xC0, 0xC0),
    (0x80, 0x80, 0x80), (0xFF, 0x00, 0x00), (0x00, 0xFF, 0x00), (0xFF, 0xFF, 0x00),
    (0x00, 0x00, 0xFF), (0xFF, 0x00, 0xFF), (0x00, 0xFF, 0xFF), (0xFF, 0xFF, 0xFF),
]
PALETTE2 = [(0x00, 0x00, 0x00), (0xFF, 0xFF, 0xFF)]

BLACK, NAVY, SILVER, GREY, RED, WHITE = 0, 4, 7, 8, 9, 15
CLEAR = None  # outside the window shape

# In two colours the dark parts go black and the light parts white, which
# keeps the title bar, close box and list border apart.
TO_MONO = {BLACK: 0, NAVY: 0, GREY: 0, SILVER: 1, RED: 1, WHITE: 1}

# Each size is laid out by hand: a scaled-down 32x32 turns to mush at 16x16.
# Rectangles are (left, top, right, bottom), inclusive, painted in order.
LAYOUTS = {
    32: [
        ((1, 2, 30, 29), BLACK),     # outline
        ((2, 3, 29, 28), SILVER),    # body
        ((2, 3, 29, 8), NAVY),       # title bar
        ((4, 5, 13, 6), WHITE),      # caption text
        ((23, 4, 28, 7), RED),       # close box
        ((2, 9, 29, 9), BLACK),      # title bar's lower edge
        ((4, 12, 27, 26), GREY),     # list's sunken edge
        ((5, 13, 27, 26), WHITE),    # list
        ((6, 15, 20, 15), BLACK),    # rows
        ((6, 18, 24, 18), BLACK),
        ((6, 21, 17, 21), BLACK),
        ((6, 24, 22, 24), BLACK),
    ],
    16: [
        ((0, 1, 15, 14), BLACK),
        ((1, 2, 14, 13), SILVER),
        ((1, 2, 14, 5), NAVY),
        ((2, 3, 6, 3), WHITE),
        ((11, 3, 13, 4), RED),
        ((2, 7, 13, 12), GREY),
        ((3, 8, 13, 12), WHITE),
        ((4, 9, 10, 9), BLACK),
        ((4, 11, 12, 11), BLACK),
    ],
}


def draw(size):
    """Rows of palette indices, top row first; CLEAR outside the window."""
    pixels = [[CLEAR] * size for _ in range(size)]
    for (left, top, right, bottom), colour in LAYOUTS[size]:
        for y in range(top, bottom + 1):
            for x in range(left, right + 1):
                pixels[y][x] = colour
    return pixels


def mono(pixels):
    return [[CLEAR if p is CLEAR else TO_MONO[p] for p in row] for row in pixels]


def pack_row(indices, bpp):
    """One bitmap row, most significant bits first, padded to 4 bytes."""
    per_byte = 8 // bpp
    out = bytearray()
    for start in range(0, len(indices), per_byte):
        byte = 0
        for i, value in enumerate(indices[start:start + per_byte]):
            byte |= value << (8 - bpp * (i + 1))
        out.append(byte)
    out.extend(b"\0" * (-len(out) % 4))
    return bytes(out)


def ico_image(pixels, bpp, palette):
    """One image as stored in an .ico: header, palette, XOR bitmap, AND mask."""
    size = len(pixels)
    xor = b"".join(pack_row([0 if p is CLEAR else p for p in row], bpp)
                   for row in reversed(pixels))
    mask = b"".join(pack_row([1 if p is CLEAR else 0 for p in row], 1)
                    for row in reversed(pixels))
    # Height counts both bitmaps.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, bpp, 0,
                         len(xor) + len(mask), 0, 0, 0, 0)
    colours = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in palette)
    return header + colours + xor + mask


def make_ico():
    big = draw(32)
    images = [  # (picture, bits per pixel, palette)
        (mono(big), 1, PALETTE2),
        (big, 4, PALETTE16),
        (draw(16), 4, PALETTE16),
    ]
    blobs = [ico_image(p, bpp, pal) for p, bpp, pal in images]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for (pixels, bpp, palette), blob in zip(images, blobs):
        size = len(pixels)
        out += struct.pack("<BBBBHHII", size, size, len(palette), 0, 1, bpp,
                           len(blob), offset)
        offset += len(blob)
    for blob in blobs:
        out += blob
    return bytes(out)


def rgba(pixels):
    """Top row first, 4 bytes a pixel, alpha 0 outside the window."""
    out = bytearray()
    for row in pixels:
        for p in row:
            out += bytes((0, 0, 0, 0)) if p is CLEAR else bytes(PALETTE16[p] + (255,))
    return bytes(out)


def make_header():
    size = 32
    data = rgba(draw(size))
    lines = [
        "// Generated by tools/make_icon.py. Do not edit by hand: change the",
        "// script and run it again.",
        "//",
        "// Tolvane's 32x32 icon as RGBA, row-major, top row first; the same",
        "// picture as the 16-colour 32x32 image of src/platform/win32/tolvane.ico.",
        "#pragma once",
        "",
        "constexpr int tolvane_icon_size = %d;" % size,
        "",
        "static const unsigned char tolvane_icon_rgba[%d * %d * 4] = {" % (size, size),
    ]
    # One picture row a line would be 128 values; two lines a row reads better.
    for start in range(0, len(data), 64):
        chunk = data[start:start + 64]
        lines.append("    " + ",".join("0x%02x" % b for b in chunk) + ",")
    lines.append("};")
    return ("\n".join(lines) + "\n").encode("ascii")


def png_chunk(kind, body):
    return (struct.pack(">I", len(body)) + kind + body
            + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF))


def make_png():
    size = 32
    data = rgba(draw(size))
    stride = size * 4
    # Filter type 0 in front of every row.
    raw = b"".join(b"\0" + data[y * stride:(y + 1) * stride] for y in range(size))
    return (b"\x89PNG\r\n\x1a\n"
            + png_chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0))
            + png_chunk(b"IDAT", zlib.compress(raw, 9))
            + png_chunk(b"IEND", b""))


# Relative to the source tree's root.
OUTPUTS = {
    "src/platform/win32/tolvane.ico": make_ico,
    "src/platform/fltk/tolvane_icon.h": make_header,
    "packaging/tolvane.png": make_png,
}


def repo_root():
    return os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def main():
    root = repo_root()
    for relative, make in OUTPUTS.items():
        path = os.path.join(root, relative)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(make())
        print("wrote", relative)
    return 0


if __name__ == "__main__":
    sys.exit(main())
