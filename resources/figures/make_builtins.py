#!/usr/bin/env python3
"""Writes the eleven built-in stick texts (builtinNN.stk) beside this script.

Each is a simple dancing body of twelve limbs with tassels of small limbs added
until it has its figure's limb count. They are placeholders with the right
limb counts until the final figures are designed with figview.
Run: python3 resources/figures/make_builtins.py
"""
import os

# (limb count, body colour, tassel colour)
FIGURES = [
    (21, (255, 200, 120), (255, 90, 160)),
    (91, (230, 60, 40), (255, 160, 60)),
    (26, (120, 200, 255), (255, 255, 255)),
    (17, (255, 230, 40), (255, 150, 0)),
    (125, (200, 120, 255), (120, 255, 200)),
    (60, (80, 255, 120), (255, 255, 120)),
    (22, (255, 255, 200), (255, 220, 80)),
    (56, (255, 140, 100), (180, 180, 255)),
    (15, (100, 160, 255), (60, 255, 255)),
    (24, (230, 190, 90), (70, 130, 255)),
    (68, (90, 200, 255), (255, 80, 80)),
]

# The body: (kind, root, angle word, base, sweep, length, source, band, extra)
BODY = [
    ("line invisible", 0, "angabs", 0.0, 0.0, 0.0, 4, 0, ""),           # 0 root
    ("line", 0, "angabs", -1.77, 0.4, 3.0, 2, 0, ""),                   # 1 torso
    ("line", 1, "ang", -0.2, 0.4, 0.5, 0, 1, ""),                       # 2 neck
    ("circle", 2, "ang", 0.0, 0.0, 1.2, 0, 2, " lmin(1)"),               # 3 head
    ("line", 1, "ang", 2.3, 0.8, 2.0, 0, 3, ""),                        # 4 left upper arm
    ("line", 4, "ang", 0.3, 1.2, 1.8, 0, 4, ""),                        # 5 left forearm
    ("line", 1, "ang", -2.3, -0.8, 2.0, 1, 3, ""),                      # 6 right upper arm
    ("line", 6, "ang", -0.3, -1.2, 1.8, 1, 4, ""),                      # 7 right forearm
    ("line", 0, "angabs", 1.8, 0.5, 2.5, 0, 0, ""),                     # 8 left thigh
    ("line", 8, "ang", 0.0, 0.6, 2.5, 0, 5, " anchor(3)"),              # 9 left shin
    ("line", 0, "angabs", 1.34, -0.5, 2.5, 1, 0, ""),                   # 10 right thigh
    ("line", 10, "ang", 0.0, -0.6, 2.5, 1, 5, " anchor(3)"),            # 11 right shin
]

# Limbs the tassels hang from, in turn.
HANGERS = [5, 7, 1, 9, 11, 3, 4, 6]


def limb_line(i, kind, root, word, base, sweep, length, src, band, extra, col, thick):
    return (f"limb({i})= {kind} root({root}) {word}({base:g},{sweep:g}) length({length:g})"
            f" freq({src},{band}) col({col[0]},{col[1]},{col[2]}) thickness({thick:g}){extra}")


def figure_text(count, body_col, tassel_col):
    lines = [f"nlimbs={count}", "root=0"]
    for i, (kind, root, word, base, sweep, length, src, band, extra) in enumerate(BODY):
        lines.append(limb_line(i, kind, root, word, base, sweep, length, src, band, extra,
                               body_col if i else (0, 0, 0), 0 if i == 0 else 3 if i == 3 else 2))
    # Tassels: chains of three short limbs, each chain from the next hanger.
    i = len(BODY)
    chain = 0
    while i < count:
        parent = HANGERS[chain % len(HANGERS)]
        for step in range(3):
            if i >= count:
                break
            kind = "arc" if step == 1 else "spring" if step == 2 else "line"
            sweep = 0.6 if chain % 2 else -0.6
            extra = " lmin(0.3)" if kind == "spring" else ""
            lines.append(limb_line(i, kind, parent, "ang", 0.3 * (step - 1), sweep, 0.6,
                                   i % 3, i % 6, extra, tassel_col, 1))
            parent = i
            i += 1
        chain += 1
    return "\r\n".join(lines) + "\r\n"


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for n, (count, body_col, tassel_col) in enumerate(FIGURES, start=1):
        text = figure_text(count, body_col, tassel_col).encode("ascii")
        # Resource 3 ends with a lone space after its last line break; the others with a NUL.
        text += b" " if n == 3 else b"\0"
        with open(os.path.join(here, f"builtin{n:02d}.stk"), "wb") as f:
            f.write(text)


if __name__ == "__main__":
    main()
