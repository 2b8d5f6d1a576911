#!/usr/bin/env python3
"""Checks the icon files that tools/make_icon.py writes.

    python3 tools/check_icon.py [ROOT]

ROOT is the source tree (default: the one holding this script).  Parses
src/platform/win32/tolvane.ico on its own terms: three images, 32x32 in 2
colours, 32x32 in 16 and 16x16 in 16, with directory entries, bitmap
headers, palettes and sizes that agree.  Then checks that the X11 header and
the launcher PNG carry the same pixels as the 16-colour 32x32 image, and
that all three files are what the script makes now (nobody edited them by
hand, nobody forgot to regenerate).  Prints every problem found; exit
status 1 if there was any.
"""
import os
import re
import struct
import sys
import zlib

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import make_icon  # noqa: E402

ICO = "src/platform/win32/tolvane.ico"
HEADER = "src/platform/fltk/tolvane_icon.h"
PNG = "packaging/tolvane.png"

# (width, height, colours, bits per pixel), in directory order.
EXPECTED = [(32, 32, 2, 1), (32, 32, 16, 4), (16, 16, 16, 4)]
PALETTES = {1: [(0, 0, 0), (255, 255, 255)], 4: make_icon.PALETTE16}


class Problems(list):
    def check(self, ok, message):
        if not ok:
            self.append(message)
        return ok


def row_bytes(width, bpp):
    return (width * bpp + 31) // 32 * 4


def unpack_rows(data, width, height, bpp):
    """Bottom-up padded rows -> top-first rows of values."""
    stride = row_bytes(width, bpp)
    rows = []
    for y in range(height):
        row = data[y * stride:(y + 1) * stride]
        values = []
        for x in range(width):
            bit = x * bpp
            values.append((row[bit // 8] >> (8 - bpp - bit % 8)) & ((1 << bpp) - 1))
        rows.append(values)
    return rows[::-1]


def parse_ico(data, problems):
    """Returns the images as (width, bpp, rgba) after checking their layout."""
    if not problems.check(len(data) >= 6, "ico: shorter than its header"):
        return []
    reserved, kind, count = struct.unpack_from("<HHH", data, 0)
    problems.check(reserved == 0 and kind == 1, "ico: not an icon (reserved %d, type %d)" % (reserved, kind))
    if not problems.check(count == len(EXPECTED), "ico: %d images, expected %d" % (count, len(EXPECTED))):
        return []
    if not problems.check(len(data) >= 6 + 16 * count, "ico: directory cut short"):
        return []
    images = []
    end_of_previous = 6 + 16 * count
    for i, (want_w, want_h, want_colours, want_bpp) in enumerate(EXPECTED):
        name = "ico image %d (%dx%d, %d colours)" % (i, want_w, want_h, want_colours)
        w, h, colours, res, planes, bpp, length, offset = struct.unpack_from("<BBBBHHII", data, 6 + 16 * i)
        w, h = w or 256, h or 256
        problems.check((w, h) == (want_w, want_h), "%s: entry says %dx%d" % (name, w, h))
        problems.check(colours == want_colours, "%s: entry colour count %d" % (name, colours))
        problems.check(res == 0, "%s: entry reserved byte %d" % (name, res))
        problems.check(planes == 1, "%s: entry planes %d" % (name, planes))
        problems.check(bpp == want_bpp, "%s: entry bit count %d" % (name, bpp))
        problems.check(offset >= end_of_previous, "%s: offset %d overlaps what comes before" % (name, offset))
        if not problems.check(offset + length <= len(data), "%s: runs past the end of the file" % name):
            continue
        end_of_previous = offset + length
        blob = data[offset:offset + length]
        if not problems.check(length >= 40, "%s: no room for a bitmap header" % name):
            continue
        (hsize, bw, bh, bplanes, bbpp, compression, image_size,
         _xppm, _yppm, used, _important) = struct.unpack_from("<IiiHHIIiiII", blob, 0)
        problems.check(hsize == 40, "%s: header size %d, not a BITMAPINFOHEADER" % (name, hsize))
        problems.check((bw, bh) == (want_w, 2 * want_h),
                       "%s: bitmap %dx%d, expected %dx%d (height counts the mask)" % (name, bw, bh, want_w, 2 * want_h))
        problems.check(bplanes == 1, "%s: bitmap planes %d" % (name, bplanes))
        problems.check(bbpp == want_bpp, "%s: bitmap bit count %d" % (name, bbpp))
        problems.check(compression == 0, "%s: compressed (%d)" % (name, compression))
        problems.check(used in (0, want_colours), "%s: biClrUsed %d" % (name, used))
        xor_size = row_bytes(want_w, want_bpp) * want_h
        and_size = row_bytes(want_w, 1) * want_h
        problems.check(image_size in (0, xor_size + and_size), "%s: biSizeImage %d" % (name, image_size))
        palette_at = 40
        xor_at = palette_at + 4 * want_colours
        and_at = xor_at + xor_size
        if not problems.check(length == and_at + and_size,
                              "%s: %d bytes, expected %d" % (name, length, and_at + and_size)):
            continue
        palette = [struct.unpack_from("<BBBB", blob, palette_at + 4 * c) for c in range(want_colours)]
        palette = [(r, g, b) for b, g, r, _ in palette]
        problems.check(palette == [tuple(c) for c in PALETTES[want_bpp]], "%s: palette is not the standard one" % name)
        xor = unpack_rows(blob[xor_at:and_at], want_w, want_h, want_bpp)
        mask = unpack_rows(blob[and_at:], want_w, want_h, 1)
        rgba = bytearray()
        opaque = 0
        for y in range(want_h):
            for x in range(want_w):
                if mask[y][x]:
                    # A clear pixel with a non-black XOR colour inverts the screen.
                    problems.check(xor[y][x] == 0, "%s: clear pixel (%d,%d) is not black in the XOR bitmap" % (name, x, y))
                    rgba += b"\0\0\0\0"
                else:
                    opaque += 1
                    rgba += bytes(tuple(palette[xor[y][x]]) + (255,))
        problems.check(0 < opaque < want_w * want_h, "%s: %d opaque pixels: no shape" % (name, opaque))
        images.append((want_w, want_bpp, bytes(rgba)))
    return images


def parse_header(text, problems):
    size = re.search(r"constexpr\s+int\s+tolvane_icon_size\s*=\s*(\d+)\s*;", text)
    array = re.search(r"static\s+const\s+unsigned\s+char\s+tolvane_icon_rgba\s*\[([^\]]*)\]\s*=\s*\{([^}]*)\}", text)
    problems.check("make_icon.py" in text.split("\n", 1)[0], "header: first line does not say it is generated")
    if not problems.check(size and array, "header: tolvane_icon_size or tolvane_icon_rgba missing"):
        return None
    n = int(size.group(1))
    problems.check(n == 32, "header: tolvane_icon_size is %d" % n)
    problems.check(array.group(1).replace(" ", "") in ("32*32*4", str(32 * 32 * 4)),
                   "header: array declared as [%s]" % array.group(1))
    values = [int(v, 0) for v in array.group(2).replace("\n", "").split(",") if v.strip()]
    problems.check(len(values) == n * n * 4, "header: %d values for %dx%d RGBA" % (len(values), n, n))
    return bytes(values)


def paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    return a if pa <= pb and pa <= pc else (b if pb <= pc else c)


def parse_png(data, problems):
    """RGBA of an 8-bit RGBA, non-interlaced PNG; None if it is not one."""
    if not problems.check(data[:8] == b"\x89PNG\r\n\x1a\n", "png: bad signature"):
        return None
    at, idat, ihdr = 8, b"", None
    while at + 8 <= len(data):
        length, kind = struct.unpack_from(">I4s", data, at)
        body = data[at + 8:at + 8 + length]
        crc, = struct.unpack_from(">I", data, at + 8 + length)
        problems.check(crc == zlib.crc32(kind + body) & 0xFFFFFFFF, "png: bad CRC on %r" % kind)
        if kind == b"IHDR":
            ihdr = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        at += 12 + length
        if kind == b"IEND":
            break
    problems.check(at == len(data), "png: bytes after IEND or chunk cut short")
    if not problems.check(ihdr is not None, "png: no IHDR"):
        return None
    w, h, depth, colour_type, _, _, interlace = ihdr
    problems.check((w, h) in ((32, 32), (48, 48)), "png: %dx%d" % (w, h))
    if not problems.check((depth, colour_type, interlace) == (8, 6, 0), "png: not 8-bit RGBA, non-interlaced"):
        return None
    try:
        raw = zlib.decompress(idat)
    except zlib.error as e:
        problems.append("png: image data does not decompress (%s)" % e)
        return None
    stride = w * 4
    if not problems.check(len(raw) == h * (stride + 1), "png: image data has the wrong length"):
        return None
    out, prev = bytearray(), bytearray(stride)
    for y in range(h):
        kind, line = raw[y * (stride + 1)], bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for x in range(stride):
            a = line[x - 4] if x >= 4 else 0
            b, c = prev[x], (prev[x - 4] if x >= 4 else 0)
            line[x] = (line[x] + (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]) & 0xFF
        out += line
        prev = line
    return w, bytes(out)


def check(root):
    problems = Problems()
    files = {}
    for relative in (ICO, HEADER, PNG):
        try:
            with open(os.path.join(root, relative), "rb") as f:
                files[relative] = f.read()
        except OSError as e:
            problems.append("%s: %s" % (relative, e))
    images = parse_ico(files[ICO], problems) if ICO in files else []
    reference = next((rgba for w, bpp, rgba in images if (w, bpp) == (32, 4)), None)
    if reference is not None:
        mono = next((rgba for w, bpp, rgba in images if (w, bpp) == (32, 1)), None)
        if mono is not None:
            problems.check(mono[3::4] == reference[3::4], "ico: the 2- and 16-colour 32x32 images differ in shape")
        if HEADER in files:
            header = parse_header(files[HEADER].decode("ascii", "replace"), problems)
            if header is not None:
                problems.check(header == reference, "header: pixels differ from the ico's 16-colour 32x32 image")
        if PNG in files:
            png = parse_png(files[PNG], problems)
            if png is not None and png[0] == 32:
                problems.check(png[1] == reference, "png: pixels differ from the ico's 16-colour 32x32 image")
    for relative, make in make_icon.OUTPUTS.items():
        if relative in files:
            problems.check(files[relative] == make(), "%s: not what tools/make_icon.py makes now; run it" % relative)
    return problems


def main(argv):
    root = argv[1] if len(argv) > 1 else make_icon.repo_root()
    problems = check(root)
    for p in problems:
        print("FAIL", p)
    if not problems:
        print("icon files OK: %s has 32x32/2, 32x32/16, 16x16/16; header and png match" % ICO)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
