#!/usr/bin/env python3
"""Writes a figure folder of the everyday slips that used to raise the figure code's
assertion report over the saver: a plain stick text whose shape names a bitmap
(bitmaps come only with packages), the lead figure so that it dances first, and
packages whose shape names a bitmap they lack.

    no_window_figures.py FOLDER [PACKAGES]
"""
import io
import struct
import sys
import zipfile
from pathlib import Path

# A dancer with a head of a circle limb; the shape over the head names "face"
# (every second character of "ffaaccee").
STICK = """nlimbs=4
nshapes=2
root=0
version=3.6
limb(0)= line invisible root(0) angabs(0,0) length(0) freq(4,0) col(0,0,0) thickness(0) frac(0)
limb(1)= line root(0) angabs(1.5708,0.4) length(3) freq(0,1) col(200,200,60) thickness(18)
limb(2)= line root(0) angabs(-1.5708,0.4) length(2) freq(1,2) col(60,200,200) thickness(12)
limb(3)= circle root(2) angabs(-1.5708,0) length(0.8) lmin(0.8) freq(4,0) col(255,215,50) thickness(4)
shape(0)= points(3) bitmap(ffaaccee) brush(90,160,255) line(2,255,255,255)
shape(1)= limbs
"""


def bmp(width, height, colour):
    """An uncompressed 24-bit picture of one colour."""
    row = bytes(colour) * width
    row += b"\0" * ((4 - len(row) % 4) % 4)
    pixels = row * height
    header = struct.pack("<2sIHHI", b"BM", 54 + len(pixels), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0, len(pixels), 2835, 2835, 0, 0)
    return header + info + pixels


def package():
    """A package with a picture, but not the one its shape names."""
    data = io.BytesIO()
    with zipfile.ZipFile(data, "w", zipfile.ZIP_STORED) as z:
        z.writestr("mainstick.txt", STICK)
        z.writestr("hand.bmp", bmp(4, 4, (0, 0, 255)))
    return data.getvalue()


def main():
    folder = Path(sys.argv[1])
    packages = int(sys.argv[2]) if len(sys.argv) > 2 else 9
    folder.mkdir(parents=True, exist_ok=True)
    # "corvel" in its title makes it the lead figure, the first to walk in.
    (folder / "Corvel plain.stk").write_text(STICK)
    for n in range(1, packages + 1):
        (folder / f"package{n}.stk").write_bytes(package())


if __name__ == "__main__":
    main()
