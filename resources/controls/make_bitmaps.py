#!/usr/bin/env python3
"""Draws the dialog controls' bitmaps as 16-colour BMP files:

scrmonitor.bmp  368 x 170: a monitor (left half) and its mask (right half), black
                where the monitor shows and white where the background shows through;
                its screen area matches the margins 16, 17, 15 and 40.
scrcorners.bmp  48 x 66: the corner picker's cells, 24 x 22 each; images on the left,
                solid black masks on the right; rows: now (a check mark), never (a dark
                red dot), default (a plain button).

Each is drawn again for 120, 144, 168 and 192 DPI (scrmonitor_144.bmp, ...): sizes
scaled and rounded, edges as thick as the scale's whole pixels, the check mark,
the dot and the case's corners drawn at that resolution, so no picture is a
stretched copy of another.

Run it from this folder after changing a drawing; the files are committed."""
import struct

# The standard 16-colour palette, by index.
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]
BLACK, MAROON, GREEN, SILVER, GRAY, LIME, WHITE, NAVY = 0, 1, 2, 7, 8, 10, 15, 4


DPIS = (96, 120, 144, 168, 192)


def scaled(v, s):
    """A length or coordinate designed at 96 DPI, at scale s (rounded half up)."""
    return int(v * s + 0.5)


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

    def frame(self, x0, y0, x1, y1, light, dark, t=1):
        """An edge t pixels thick: light top and left, dark bottom and right."""
        self.rect(x0, y0, x1, y0 + t, light)
        self.rect(x0, y0, x0 + t, y1, light)
        self.rect(x0, y1 - t, x1, y1, dark)
        self.rect(x1 - t, y0, x1, y1, dark)

    def disc(self, cx, cy, r, c):
        for y in range(int(cy - r) - 1, int(cy + r) + 2):
            for x in range(int(cx - r) - 1, int(cx + r) + 2):
                if (x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2 <= r * r:
                    self.put(x, y, c)

    def stroke(self, points, width, c):
        """A polyline of the given width, pixels whose centres lie within it."""
        half = width / 2
        for (ax, ay), (bx, by) in zip(points, points[1:]):
            for y in range(int(min(ay, by) - half) - 1, int(max(ay, by) + half) + 2):
                for x in range(int(min(ax, bx) - half) - 1, int(max(ax, bx) + half) + 2):
                    px, py = x + 0.5, y + 0.5
                    dx, dy = bx - ax, by - ay
                    k = max(0, min(1, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
                    if (px - ax - k * dx) ** 2 + (py - ay - k * dy) ** 2 <= half * half:
                        self.put(x, y, c)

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


def monitor(dpi):
    s = dpi / 96
    S = lambda v: scaled(v, s)  # noqa: E731
    t = max(1, S(1))  # an edge's thickness
    w, h = S(184), S(170)
    img = Canvas(w, h, BLACK)
    mask = Canvas(w, h, WHITE)

    def solid(x0, y0, x1, y1, c):
        img.rect(S(x0), S(y0), S(x1), S(y1), c)
        mask.rect(S(x0), S(y0), S(x1), S(y1), BLACK)

    def fill(x0, y0, x1, y1, c):
        img.rect(S(x0), S(y0), S(x1), S(y1), c)

    # The case: silver with corners rounded at this resolution, a black outline and a
    # raised edge inside it.
    x0, y0, x1, y1, r = S(4), S(4), S(180), S(142), 2.5 * s
    for y in range(y0, y1):
        for x in range(x0, x1):
            cx = min(max(x + 0.5, x0 + r), x1 - r)
            cy = min(max(y + 0.5, y0 + r), y1 - r)
            d = ((x + 0.5 - cx) ** 2 + (y + 0.5 - cy) ** 2) ** 0.5
            if d <= r:
                img.put(x, y, BLACK if d > r - t else SILVER)
                mask.put(x, y, BLACK)
    img.frame(x0, y0, x1, y1, BLACK, BLACK, t)
    # Corners of the outline follow the rounding: repaint its straight runs only.
    img.frame(x0 + t, y0 + t, x1 - t, y1 - t, WHITE, GRAY, t)
    for cx, cy in ((x0, y0), (x1 - 1, y0), (x0, y1 - 1), (x1 - 1, y1 - 1)):
        for dy in range(int(r) + 1):
            for dx in range(int(r) + 1):
                px = cx + dx if cx == x0 else cx - dx
                py = cy + dy if cy == y0 else cy - dy
                qx = min(max(px + 0.5, x0 + r), x1 - r)
                qy = min(max(py + 0.5, y0 + r), y1 - r)
                d = ((px + 0.5 - qx) ** 2 + (py + 0.5 - qy) ** 2) ** 0.5
                if d > r:
                    img.put(px, py, BLACK)
                    mask.put(px, py, WHITE)
                elif d > r - t:
                    img.put(px, py, BLACK)
    # The sunken bezel round the screen area (16, 17) to (169, 130).
    img.frame(S(13), S(14), S(172), S(133), GRAY, WHITE, t)
    img.frame(S(13) + t, S(14) + t, S(172) - t, S(133) - t, BLACK, SILVER, t)
    fill(15, 16, 170, 131, NAVY)
    img.frame(S(13), S(14), S(172), S(133), GRAY, WHITE, t)
    img.frame(S(13) + t, S(14) + t, S(172) - t, S(133) - t, BLACK, SILVER, t)
    # Power light and two buttons under the screen.
    fill(158, 135, 162, 138, LIME)
    img.frame(S(144), S(135), S(152), S(138), WHITE, GRAY, t)
    img.frame(S(132), S(135), S(140), S(138), WHITE, GRAY, t)
    # Neck and foot.
    solid(78, 142, 106, 152, SILVER)
    img.rect(S(78), S(142), S(78) + t, S(152), WHITE)
    img.rect(S(106) - t, S(142), S(106), S(152), GRAY)
    solid(48, 152, 136, 164, SILVER)
    solid(44, 155, 140, 164, SILVER)
    img.rect(S(48), S(152), S(136), S(152) + t, WHITE)
    img.rect(S(44), S(155), S(48), S(155) + t, WHITE)
    img.rect(S(136), S(155), S(140), S(155) + t, WHITE)
    img.rect(S(44), S(164) - t, S(140), S(164), BLACK)
    img.rect(S(44), S(155), S(44) + t, S(164), BLACK)
    img.rect(S(140) - t, S(155), S(140), S(164), BLACK)
    img.rect(S(44) + t, S(164) - 2 * t, S(140) - t, S(164) - t, GRAY)

    both = Canvas(2 * w, h)
    for y in range(h):
        both.px[y] = img.px[y] + mask.px[y]
    both.save(name("scrmonitor", dpi))


def corners(dpi):
    s = dpi / 96
    t = max(1, scaled(1, s))
    cw, ch = scaled(24, s), scaled(22, s)
    c = Canvas(2 * cw, 3 * ch, BLACK)  # masks (right column) stay black
    for row in range(3):
        y0 = row * ch
        c.rect(0, y0, cw, y0 + ch, SILVER)
        c.frame(0, y0, cw, y0 + ch, WHITE, BLACK, t)
        c.frame(t, y0 + t, cw - t, y0 + ch - t, SILVER, GRAY, t)
    # Now: a check mark, stroked at this resolution.
    c.stroke([(7.5 * s, 10 * s), (10.5 * s, 13 * s), (17.5 * s, 6 * s)], 2.6 * s, BLACK)
    # Never: a dark red dot.
    c.disc(12 * s, ch + 11 * s, 4.6 * s, MAROON)
    c.save(name("scrcorners", dpi))


def name(base, dpi):
    return base + (".bmp" if dpi == 96 else "_%d.bmp" % dpi)


if __name__ == "__main__":
    for d in DPIS:
        monitor(d)
        corners(d)
