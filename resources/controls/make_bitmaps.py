#!/usr/bin/env python3
"""Draws the dialog controls' bitmaps as 16-colour BMP files:

scrmonitor.bmp  368 x 170: a monitor (left half) and its mask (right half), black
                where the monitor shows and white where the background shows through;
                its screen area matches the margins 16, 17, 15 and 40.
scrcorners.bmp  48 x 66: the corner picker's cells, 24 x 22 each; images on the left,
                solid black masks on the right; rows: now (a check mark), never (a dark
                red dot), default (a plain button).

Run it from this folder after changing a drawing; the files are committed."""
import struct

# The standard 16-colour palette, by index.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, SILVER, GRAY, LIME, WHITE, NAVY = 0, 1, 2, 7, 8, 10, 15, 4


class Canvas:
    def __init__(self, w, h, fill=BLACK):
        self.w, self.h = w, h
        self.px = [[fill] * w for _ in range(h)]

    def put(self, x, y, c):
        if 0 <= x < self.w and 0 <= y < self.h:
            self.px[y][x] = c

    def rect(self, x0, y0, x1, y1, c):  # x1, y1 exclusive
        for y in range(y0, y1):
            for x in range(x0, x1):
                self.put(x, y, c)

    def frame(self, x0, y0, x1, y1, light, dark):
        for x in range(x0, x1):
            self.put(x, y0, light)
            self.put(x, y1 - 1, dark)
        for y in range(y0, y1):
            self.put(x0, y, light)
            self.put(x1 - 1, y, dark)

    def save(self, path):
        row = ((self.w + 1) // 2 + 3) & ~3
        data = bytearray()
        for y in reversed(range(self.h)):
            line = bytearray(row)
            for x in range(self.w):
                nib = self.px[y][x] & 15
                line[x // 2] |= nib << 4 if x % 2 == 0 else nib
            data += line
        palette = b"".join(bytes((b, g, r, 0)) for r, g, b in PALETTE)
        offset = 14 + 40 + len(palette)
        header = struct.pack("<2sIHHI", b"BM", offset + len(data), 0, 0, offset)
        info = struct.pack("<IiiHHIIiiII", 40, self.w, self.h, 1, 4, 0, len(data), 2835, 2835, 16, 16)
        with open(path, "wb") as f:
            f.write(header + info + palette + data)


def monitor():
    w, h = 184, 170
    img = Canvas(w, h, BLACK)
    mask = Canvas(w, h, WHITE)

    def solid(x0, y0, x1, y1, c):
        img.rect(x0, y0, x1, y1, c)
        mask.rect(x0, y0, x1, y1, BLACK)

    # The case, with a rounded outline of black and a raised edge.
    solid(6, 4, 178, 142, SILVER)
    solid(4, 6, 180, 140, SILVER)
    for x0, y0, x1, y1 in ((6, 4, 178, 5), (6, 141, 178, 142)):
        img.rect(x0, y0, x1, y1, BLACK)
    img.rect(4, 6, 5, 140, BLACK)
    img.rect(179, 6, 180, 140, BLACK)
    for p in ((5, 5), (178, 5), (5, 140), (178, 140)):
        img.put(*p, BLACK)
        mask.put(*p, BLACK)
    img.rect(6, 5, 178, 6, WHITE)
    img.rect(5, 6, 6, 140, WHITE)
    img.rect(6, 140, 178, 141, GRAY)
    img.rect(178, 6, 179, 140, GRAY)
    # The sunken bezel round the screen area (16, 17) to (169, 130).
    img.frame(13, 14, 172, 133, GRAY, WHITE)
    img.frame(14, 15, 171, 132, BLACK, SILVER)
    img.rect(15, 16, 170, 131, NAVY)
    # Power light and two buttons under the screen.
    img.rect(158, 135, 162, 138, LIME)
    img.frame(144, 135, 152, 138, WHITE, GRAY)
    img.frame(132, 135, 140, 138, WHITE, GRAY)
    # Neck and foot.
    solid(78, 142, 106, 152, SILVER)
    img.rect(78, 142, 79, 152, WHITE)
    img.rect(105, 142, 106, 152, GRAY)
    solid(48, 152, 136, 164, SILVER)
    solid(44, 155, 140, 164, SILVER)
    img.rect(48, 152, 136, 153, WHITE)
    img.rect(44, 155, 48, 156, WHITE)
    img.rect(136, 155, 140, 156, WHITE)
    img.rect(44, 163, 140, 164, BLACK)
    img.rect(44, 155, 45, 164, BLACK)
    img.rect(139, 155, 140, 164, BLACK)
    img.rect(45, 162, 139, 163, GRAY)

    both = Canvas(2 * w, h)
    for y in range(h):
        both.px[y] = img.px[y] + mask.px[y]
    both.save("scrmonitor.bmp")


def corners():
    cw, ch = 24, 22
    c = Canvas(2 * cw, 3 * ch, BLACK)  # masks (right column) stay black
    for row in range(3):
        y0 = row * ch
        c.rect(0, y0, cw, y0 + ch, SILVER)
        c.frame(0, y0, cw, y0 + ch, WHITE, BLACK)
        c.frame(1, y0 + 1, cw - 1, y0 + ch - 1, SILVER, GRAY)
    # Now: a check mark.
    y0 = 0
    for i, (x, y) in enumerate([(7, 10), (8, 11), (9, 12), (10, 13), (11, 12), (12, 11), (13, 10),
                                (14, 9), (15, 8), (16, 7), (17, 6)]):
        for d in range(3):
            c.put(x, y0 + y + d - 1, BLACK)
    # Never: a dark red dot.
    y0 = ch
    cx, cy, r = 11.5, 10.5, 4.6
    for y in range(ch):
        for x in range(cw):
            if (x - cx) ** 2 + (y - cy) ** 2 <= r * r:
                c.put(x, y0 + y, MAROON)
    c.save("scrcorners.bmp")


if __name__ == "__main__":
    monitor()
    corners()
