#!/usr/bin/env python3
"""Writes the eleven built-in stick texts (builtinNN.stk) beside this script.

Each figure is built from named parts (a torso, an arm, a claw, a digit ...) with
angles in degrees; the builder turns them into limb lines. The texts carry no
version line and no shapes, so the program reads them as version 3.4 texts.

Conventions of the builder:
- x grows to the right, y downward; 0 degrees points right, 90 down, -90 up.
- A limb's angle is relative to its parent's unless rel=False (the children of
  the root are always absolute).
- drive=L(b), R(b) or BAL(b) makes the limb follow band b of the left channel,
  the right channel or their balance; lines and arcs then swing from `angle`
  (silence) to `angle + sweep` (loud). Without a drive the limb holds `angle +
  sweep`. Springs and circles point at `angle` and their length goes from
  `length` (silence) to `loud` (loud).
- An arc is drawn around its start point with radius `length`, from `angle` to
  where it ends; its children start at that end.

Run: python3 resources/figures/make_builtins.py
"""
import math
import os

# Drives: (source, band) of freq(source, band).
def L(band):
    return (0, band)


def R(band):
    return (1, band)


def BAL(band):
    return (2, band)


def num(x):
    """A short decimal for a limb line."""
    text = f"{x:.5f}".rstrip("0").rstrip(".")
    return "0" if text in ("-0", "") else text


class Figure:
    """A tree of named limbs that becomes a stick text."""

    def __init__(self, count):
        self.count = count  # the limb count the figure must reach
        self.lines = []
        self.names = {}
        # The root: an invisible point at the origin that holds its place.
        self.lines.append("line invisible root(0) angabs(0,0) length(0) freq(4,0) col(0,0,0) thickness(0) frac(0)")
        self.names["root"] = 0

    def limb(self, name, parent, length, angle=0.0, sweep=0.0, *, kind="line", drive=None, rel=True,
             loud=None, col=(255, 255, 255), thick=1.0, anchor=0, hidden=False):
        assert name not in self.names, name
        parent_i = self.names[parent]
        words = [kind]
        if hidden:
            words.append("invisible")
        a = math.radians(angle)
        s = math.radians(sweep)
        word = "ang" if rel else "angabs"
        if kind in ("spring", "circle"):
            words.append(f"root({parent_i}) {word}({num(a)},0)")
        else:
            words.append(f"root({parent_i}) {word}({num(a)},{num(s)})")
        words.append(f"length({num(length)})")
        if kind in ("spring", "circle"):
            words.append(f"lmin({num(loud if loud is not None else length)})")
        if drive is None:
            # Held still. Read as version 3.4, the loaded frac of a line or arc
            # loses its base angle, so frac(angle + sweep) holds it at angle + sweep.
            words.append("freq(4,0)")
            if kind in ("line", "arc"):
                words.append(f"frac({num(a + s)})")
        else:
            words.append(f"freq({drive[0]},{drive[1]})")
        words.append(f"col({col[0]},{col[1]},{col[2]}) thickness({num(thick)})")
        if anchor:
            words.append(f"anchor({anchor})")
        self.names[name] = len(self.lines)
        self.lines.append(" ".join(words))
        return name

    # Shorthands that read like the figure they build.
    def hidden(self, name, parent, length, angle=0.0, sweep=0.0, **kw):
        """An invisible limb: a joint moved into place."""
        return self.limb(name, parent, length, angle, sweep, hidden=True, **kw)

    def arc(self, name, parent, radius, start, span, **kw):
        return self.limb(name, parent, radius, start, span, kind="arc", **kw)

    def circle(self, name, parent, radius, angle=0.0, **kw):
        return self.limb(name, parent, radius, angle, kind="circle", **kw)

    def spring(self, name, parent, length, angle=0.0, **kw):
        return self.limb(name, parent, length, angle, kind="spring", **kw)

    def text(self):
        assert len(self.lines) == self.count, f"{len(self.lines)} limbs, want {self.count}"
        out = [f"nlimbs={self.count}", "root=0"]
        out += [f"limb({i})= {line}" for i, line in enumerate(self.lines)]
        return "\r\n".join(out) + "\r\n"


# ---------------------------------------------------------------------------
# Parts shared by the dancers.

def head(f, prefix, parent, neck, radius, col, thick=2.0, angle=0.0, drive=None, sweep=0.0):
    """A neck and a round head on top of it; returns the head's centre joint."""
    f.limb(prefix + "neck", parent, neck, angle, sweep, drive=drive, col=col, thick=thick)
    f.hidden(prefix + "head centre", prefix + "neck", radius)
    f.circle(prefix + "head", prefix + "head centre", radius, col=col, thick=thick)
    return prefix + "head centre"


# ---------------------------------------------------------------------------
# 1 Belly Dancer: a bare midriff between a short top and a hip scarf fringed with
# gold coins, a full skirt, and a veil held up in both hands over the head. The bass
# sways the belly and chest, the hips shimmy with band 3, the skirt swings with
# band 1 and flicks with the treble, the arms wave the veil with bands 2 and 4, and
# the head tilts the veil with the treble.

def belly_dancer():
    f = Figure(21)
    skin = (255, 205, 150)
    costume = (225, 40, 140)
    skirt = (160, 40, 200)
    scarf = (40, 200, 200)
    gold = (255, 215, 50)
    veil = (90, 225, 235)
    # The skirt: three broad strokes fanning out from the hips read as one full skirt,
    # not as legs.
    f.limb("skirt left", "root", 3.7, 101, 6, rel=False, drive=L(1), col=skirt, thick=38)
    f.limb("skirt right", "root", 3.7, 79, -6, rel=False, drive=R(1), col=skirt, thick=38)
    f.limb("skirt middle", "root", 3.8, 86, 8, rel=False, drive=L(5), col=skirt, thick=38)
    # The bare midriff, swaying with the bass, and the short top above it.
    f.limb("belly", "root", 1.5, -100, 20, rel=False, drive=L(0), col=skin, thick=22)
    f.limb("top", "belly", 0.45, 12, -24, drive=R(0), col=costume, thick=30)
    # The hip scarf: each side rises and falls with band 3 of its channel; strings of
    # coins hang from each hip and from the knot in the middle, and jingle (the strings
    # stretch) with the high bands.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        level = 0 if sign > 0 else 180
        f.limb(f"{side} hip", "root", 1.05, level + 8 * sign, -16 * sign, rel=False, drive=ch(3), col=scarf,
               thick=16)
        f.circle(f"{side} coin 1", f"{side} hip", 0.19, 90, rel=False, drive=ch(5), loud=0.24, col=gold, thick=5)
        f.circle(f"{side} coin 2", f"{side} coin 1", 0.19, 90, rel=False, drive=ch(4), loud=0.24, col=gold, thick=5)
    f.circle("knot coin", "root", 0.19, 90, rel=False, drive=BAL(5), loud=0.24, col=gold, thick=5)
    f.circle("middle coin", "knot coin", 0.19, 90, rel=False, drive=BAL(4), loud=0.24, col=gold, thick=5)
    # The head tilts with the treble, and the veil above it with the head.
    f.hidden("head centre", "top", 0.95, -6, 12, drive=R(5))
    f.circle("head", "head centre", 0.6, col=skin, thick=3)
    # Both arms raised, elbows out, the hands at the ends of the veil.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} upper arm", "top", 1.2, 70 * sign, -12 * sign, drive=ch(2), col=skin, thick=6)
        f.limb(f"{side} forearm", f"{side} upper arm", 1.15, -75 * sign, -14 * sign, drive=ch(4), col=skin,
               thick=5)
    # The veil billows over the head from hand to hand.
    f.arc("veil", "head centre", 1.75, -80, 160, col=veil, thick=9)
    return f


# ---------------------------------------------------------------------------
# 2 Breakdancing Lobster: claws, feelers, a segmented tail and eight legs; the
# whole body spins with the bass while the legs kick and the tail flips.

def lobster():
    f = Figure(91)
    shell = (235, 60, 35)
    dark = (185, 40, 25)
    pale = (255, 160, 120)
    feeler = (255, 120, 70)
    # A joint of no length whose angle turns with the bass: the spin. Every part
    # below is relative to it, with 0 degrees pointing from the tail to the head.
    f.hidden("axis", "root", 0, -90, rel=False, drive=L(0), sweep=220)
    f.limb("head", "axis", 1.4, 0, col=shell, thick=30)
    f.limb("back", "axis", 0.9, 180, col=shell, thick=30)
    for side, sign in (("left", -1), ("right", 1)):
        f.arc(f"{side} shell", "axis", 0.6, 20 * sign, 140 * sign, col=dark, thick=4)
    f.limb("rostrum", "head", 0.6, 0, col=shell, thick=5)
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} eye stalk", "head", 0.5, 40 * sign, col=shell, thick=3)
        f.circle(f"{side} eye", f"{side} eye stalk", 0.15, col=(40, 40, 40), thick=5)
        # Long feelers sweeping back along the body, whipping with the highs.
        parent = "head"
        for k in range(6):
            name = f"{side} feeler {k}"
            f.limb(name, parent, 0.6, (25 if k == 0 else 16) * sign, -14 * sign,
                   drive=ch(5 if k % 2 else 4), col=feeler, thick=2 if k < 3 else 1)
            parent = name
        f.limb(f"{side} antennule", "head", 0.35, 12 * sign, -20 * sign, drive=ch(5), col=feeler, thick=1)
        f.limb(f"{side} antennule tip", f"{side} antennule", 0.35, 25 * sign, col=feeler, thick=1)
        # The big claw: two arm joints, a heavy palm and a pincer that snaps with the highs.
        f.hidden(f"{side} claw root", "axis", 1.1, 25 * sign)
        f.limb(f"{side} claw arm", f"{side} claw root", 1.1, 50 * sign, -25 * sign, drive=ch(2), col=shell, thick=7)
        f.limb(f"{side} claw forearm", f"{side} claw arm", 1.1, -75 * sign, -25 * sign, drive=ch(3), col=shell,
               thick=9)
        f.limb(f"{side} palm", f"{side} claw forearm", 1.0, -15 * sign, col=shell, thick=22)
        f.limb(f"{side} thumb", f"{side} palm", 0.6, 22 * sign, col=shell, thick=10)
        f.limb(f"{side} thumb tip", f"{side} thumb", 0.5, -30 * sign, col=pale, thick=6)
        f.limb(f"{side} finger", f"{side} palm", 0.6, -10 * sign, -40 * sign, drive=ch(4), col=shell, thick=10)
        f.limb(f"{side} finger tip", f"{side} finger", 0.5, 30 * sign, col=pale, thick=6)
        # Four walking legs along each side of the shell, kicking to the beat.
        for k in range(4):
            leg = f"{side} leg {k}"
            f.hidden(f"{leg} root", "axis", 0.55, (70 + 22 * k) * sign)
            f.limb(f"{leg} thigh", f"{leg} root", 0.8, -15 * sign, 50 * sign, drive=ch((1, 3, 5, 1)[k]), col=dark,
                   thick=3)
            f.limb(f"{leg} shin", f"{leg} thigh", 0.8, 40 * sign, -80 * sign, drive=ch((2, 0, 4, 3)[k]), col=dark,
                   thick=2)
            f.limb(f"{leg} foot", f"{leg} shin", 0.3, 30 * sign, col=pale, thick=2)
    # The tail flips segment by segment; small swimmerets hang under it, the fan ends it.
    parent = "back"
    for k in range(6):
        name = f"tail {k}"
        drive = (R(0), BAL(1), R(1), BAL(2), R(3), BAL(4))[k]
        f.limb(name, parent, 0.42, -12, 24, drive=drive, col=shell, thick=24 - 3 * k)
        if k < 5:
            f.limb(f"swimmeret {k}", name, 0.35, 110 if k % 2 else -110, col=pale, thick=1)
        parent = name
    for k, spread in enumerate((-55, -28, 0, 28, 55)):
        f.limb(f"fan {k}", "tail 5", 0.75, spread * 0.6, spread * 0.4, drive=BAL(5), col=shell, thick=6)
    return f


# ---------------------------------------------------------------------------
# 3 The disco dancer, the lead figure: one arm points up and across, the other
# hand on the hip, knees bending to the bass.

def disco_dancer():
    f = Figure(26)
    suit = (250, 250, 250)
    shirt = (255, 60, 60)
    skin = (230, 170, 120)
    hair = (120, 70, 30)
    gold = (255, 210, 40)
    # Legs: the hips swing with the bass, knees bend, flares at the ankles.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} thigh", "root", 2.3, 90 + 14 * -sign, 24 * sign, rel=False, drive=ch(0), col=suit, thick=3)
        f.limb(f"{side} shin", f"{side} thigh", 2.3, -10 * sign, -30 * sign, drive=ch(1), col=suit, thick=3)
        f.limb(f"{side} flare", f"{side} shin", 0.6, 150, 0, col=suit, thick=2)
        f.limb(f"{side} shoe", f"{side} shin", 0.6, 90 - 90 * sign, 0, rel=False, col=gold,
               thick=3, anchor=3)
    # Torso leaning with the bass, an open collar and a gold medallion.
    f.limb("waist", "root", 1.4, -100, 20, rel=False, drive=BAL(0), col=shirt, thick=4)
    f.limb("chest", "waist", 1.4, 5, -10, drive=L(2), col=suit, thick=4)
    # The collar flaps with the treble.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} lapel", "chest", 0.9, 180 - 25 * sign, -30 * sign, drive=ch(5), col=shirt, thick=2)
    f.hidden("medallion chain", "chest", 0.8, 180)
    f.circle("medallion", "medallion chain", 0.18, drive=L(5), loud=0.45, col=gold, thick=2)
    centre = head(f, "", "chest", 0.3, 0.7, skin, thick=2, angle=-15, sweep=30, drive=BAL(3))
    # Relative to the neck, which points up: from just left of up round to just right.
    f.arc("hair", centre, 0.95, -100, 200, col=hair, thick=4)
    # The pointing arm: from down-across to straight up-across, with the mids.
    f.limb("right shoulder", "chest", 0.7, 90, 0, col=suit, thick=3)
    f.limb("right upper arm", "right shoulder", 1.5, 40, -110, drive=R(2), col=suit, thick=3)
    f.limb("right forearm", "right upper arm", 1.4, 10, -20, drive=R(3), col=suit, thick=3)
    f.limb("finger", "right forearm", 0.5, 0, -50, drive=R(4), col=skin, thick=2)
    # The other hand rests on the hip.
    f.limb("left shoulder", "chest", 0.7, -90, 0, col=suit, thick=3)
    f.limb("left upper arm", "left shoulder", 1.4, -60, 30, drive=L(3), col=suit, thick=3)
    f.limb("left forearm", "left upper arm", 1.3, -120, 30, drive=L(4), col=suit, thick=3)
    return f


# ---------------------------------------------------------------------------
# 5 The ribbon dancer: a dancer with a long ribbon on a stick in each hand, the
# ribbons waving and coiling with the high bands, and a flowing dress.

RIBBON_SEGMENTS = 42


def ribbon(f, side, parent, ch, col, sign):
    """A ribbon of short segments; at rest it is a gentle wave, and each stretch
    of it coils tighter as its band rises: the tip with the highest band."""
    joint = parent
    for k in range(RIBBON_SEGMENTS):
        name = f"{side} ribbon {k}"
        # A wave, bent downward a little by every segment.
        wave = 14 * math.sin(2 * math.pi * k / (RIBBON_SEGMENTS / 2)) + 3
        band = 2 + (4 * k) // RIBBON_SEGMENTS
        f.limb(name, joint, 0.09, wave * sign, 6 * sign, drive=ch(band), col=col, thick=6)
        joint = name


def ribbon_dancer():
    f = Figure(125)
    skin = (245, 200, 160)
    dress = (90, 120, 255)
    frill = (160, 200, 255)
    hair = (60, 40, 20)
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} thigh", "root", 2.2, 90 + 10 * -sign, 25 * sign, rel=False, drive=ch(0), col=skin, thick=3)
        f.limb(f"{side} shin", f"{side} thigh", 2.2, 0, -35 * sign, drive=ch(1), col=skin, thick=3)
        f.limb(f"{side} foot", f"{side} shin", 0.5, 90 - 90 * sign, rel=False, col=skin, thick=3, anchor=3)
    f.limb("waist", "root", 1.4, -95, 10, rel=False, drive=BAL(0), col=dress, thick=5)
    f.limb("chest", "waist", 1.3, 0, col=dress, thick=6)
    for side, sign in (("left", -1), ("right", 1)):
        f.limb(f"{side} neckline", "chest", 0.5, 180 + 35 * sign, col=frill, thick=2)
    centre = head(f, "", "chest", 0.3, 0.65, skin, thick=2, angle=-10, sweep=20, drive=BAL(1))
    f.arc("tiara", centre, 0.75, -50, 100, col=(255, 220, 80), thick=3)
    # A ponytail that swings out with the bass.
    joint = centre
    for k in range(6):
        name = f"ponytail {k}"
        f.limb(name, joint, 0.75 if k == 0 else 0.3, -120 if k == 0 else 25, 0 if k == 0 else 12, drive=L(0),
               col=hair, thick=4 if k < 3 else 3)
        joint = name
    # Arms up and out, each hand holding a stick with its ribbon.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} shoulder", "chest", 0.6, 90 * sign, col=dress, thick=4)
        f.limb(f"{side} upper arm", f"{side} shoulder", 1.3, 30 * sign, -70 * sign, drive=ch(1), col=skin, thick=2)
        f.limb(f"{side} forearm", f"{side} upper arm", 1.1, 0, -40 * sign, drive=ch(2), col=skin, thick=2)
        f.limb(f"{side} stick", f"{side} forearm", 0.8, -10 * sign, -30 * sign, drive=ch(3), col=(220, 220, 220),
               thick=2)
        ribbon(f, side, f"{side} stick", ch, (255, 60, 120) if sign < 0 else (255, 200, 40), sign)
    # The dress: folds from the waist to a curved hem, and a frill along the hem
    # that flicks with the highs.
    folds = [55 + 14 * k for k in range(6)]
    for k, angle in enumerate(folds):
        f.limb(f"skirt {k}", "root", 2.2, angle, rel=False, col=dress, thick=2)
    f.arc("hem", "root", 2.2, folds[0], folds[-1] - folds[0], rel=False, col=dress, thick=3)
    for k in range(5):
        ch = L if k < 2 else R
        f.limb(f"frill {k}", f"skirt {k + (k >= 2)}", 0.5, -10 * (k - 2), 50 if k < 2 else -50,
               drive=ch(4 + k % 2), col=frill, thick=2)
    return f


# ---------------------------------------------------------------------------
# 6 Jumping Numbers: the digits 1 to 9 and 0 in two rows, each drawn with a few
# strokes on an invisible spring that makes it jump with its band.

class Pen:
    """Draws with limbs from a starting joint: lines, arcs and circles at points
    of the digit's own frame (origin at its bottom left, y downward)."""

    def __init__(self, f, prefix, joint, col, thick):
        self.f, self.prefix, self.col, self.thick = f, prefix, col, thick
        self.joint, self.pos = joint, (0.0, 0.0)
        self.joints = {(0.0, 0.0): joint}
        self.n = 0

    def _to(self, x, y, **kw):
        dx, dy = x - self.pos[0], y - self.pos[1]
        name = f"{self.prefix} stroke {self.n}"
        self.n += 1
        self.f.limb(name, self.joint, math.hypot(dx, dy), math.degrees(math.atan2(dy, dx)), rel=False,
                    col=self.col, thick=self.thick, **kw)
        # A swinging stroke ends elsewhere; what follows it starts from where it ends.
        self.joint, self.pos = name, (x, y)
        self.joints[(x, y)] = name

    def at(self, x, y):
        """Continue from a point already reached."""
        self.joint, self.pos = self.joints[(x, y)], (x, y)

    def move(self, x, y):
        self._to(x, y, hidden=True)

    def line(self, x, y, drive=None, sweep=0.0):
        """A stroke to (x, y); with a drive it swings by `sweep` degrees from there."""
        self._to(x, y, drive=drive, sweep=sweep)

    def arc(self, cx, cy, r, start, span):
        """An arc about (cx, cy); the pen first moves to the centre unless it is there."""
        if self.pos != (cx, cy):
            self.move(cx, cy)
        name = f"{self.prefix} stroke {self.n}"
        self.n += 1
        self.f.arc(name, self.joint, r, start, span, rel=False, col=self.col, thick=self.thick)
        end = math.radians(start + span)
        self.joint, self.pos = name, (cx + r * math.cos(end), cy + r * math.sin(end))

    def circle(self, cx, cy, r, leave):
        """A circle about (cx, cy); the pen leaves it at angle `leave`."""
        if self.pos != (cx, cy):
            self.move(cx, cy)
        name = f"{self.prefix} stroke {self.n}"
        self.n += 1
        self.f.circle(name, self.joint, r, leave, rel=False, col=self.col, thick=self.thick)
        self.joint, self.pos = name, (cx + r * math.cos(math.radians(leave)), cy + r * math.sin(math.radians(leave)))


DIGIT_W, DIGIT_H = 1.3, 2.4


def draw_digit(pen, d):
    w, h = DIGIT_W, DIGIT_H
    if d == 1:
        pen.move(w / 2, 0)
        pen.line(w / 2, -h)
        pen.line(0.15, -h + 0.55, drive=L(5), sweep=35)
    elif d == 2:
        pen.line(w, 0)
        pen.at(0, 0)
        top = (w / 2, -h + w / 2)
        pen.line(top[0] + w / 2 * math.cos(math.radians(20)), top[1] + w / 2 * math.sin(math.radians(20)))
        pen.arc(top[0], top[1], w / 2, 20, -200)
    elif d == 3:
        pen.arc(w / 2, -0.6, 0.6, -90, 270)
        pen.at(w / 2, -0.6)
        pen.arc(w / 2, -h + 0.6, 0.6, 180, 270)
    elif d == 4:
        pen.move(1.0, 0)
        pen.line(1.0, -h)
        pen.line(0, -0.8)
        pen.line(w, -0.8)
    elif d == 5:
        pen.move(w, -h)
        pen.line(0.15, -h)
        pen.line(0.1, -1.3)
        pen.arc(0.6, -0.7, 0.7, -130, 245)
    elif d == 6:
        pen.circle(w / 2, -w / 2, w / 2, 180)
        pen.line(0.95, -h)
    elif d == 7:
        pen.move(0, -h)
        pen.line(w, -h, drive=R(5), sweep=-12)
        pen.line(0.35, 0)
    elif d == 8:
        pen.circle(w / 2, -0.62, 0.62, 0)
        pen.at(w / 2, -0.62)
        pen.circle(w / 2, -h + 0.55, 0.55, 0)
    elif d == 9:
        pen.circle(w / 2, -h + w / 2, w / 2, 0)
        pen.line(1.0, 0)
    elif d == 0:
        pen.arc(w / 2, -h + w / 2, w / 2, 180, 180)
        pen.line(w, -w / 2)
        pen.arc(w / 2, -w / 2, w / 2, 0, 180)
        pen.line(0, -h + w / 2)


def jumping_numbers():
    f = Figure(60)
    colours = [(255, 80, 80), (255, 160, 40), (250, 240, 60), (120, 240, 80), (60, 220, 200),
               (70, 160, 255), (150, 110, 255), (230, 90, 255), (255, 110, 180), (255, 255, 255)]
    drives = [L(0), R(0), L(1), R(1), L(2), R(2), L(3), R(3), L(4), R(4)]
    for k, digit in enumerate((1, 2, 3, 4, 5, 6, 7, 8, 9, 0)):
        row, column = divmod(k, 5)
        # Where the digit stands: its bottom left corner, the lower row on the ground.
        x, y = -4 + 2 * column - DIGIT_W / 2, 4.6 - 4.8 * row
        f.hidden(f"{digit} place", "root", math.hypot(x, y), math.degrees(math.atan2(y, x)),
                 anchor=3 if row == 0 else 0)
        f.spring(f"{digit} jump", f"{digit} place", 0.05, -90, rel=False, drive=drives[k], loud=1.6,
                 hidden=True)
        draw_digit(Pen(f, str(digit), f"{digit} jump", colours[k], 4), digit)
    return f


# ---------------------------------------------------------------------------
# 7 Lamp: a jointed desk lamp that stretches its arms to the bass and nods its
# shade to the middle bands, shining rays that reach out with the highs.

def lamp():
    f = Figure(22)
    metal = (200, 210, 225)
    spring = (150, 160, 175)
    shade = (80, 200, 120)
    light = (255, 240, 120)
    # The foot stands on the ground left of the middle; the light falls to the right.
    f.hidden("stand", "root", 4.6, 136)
    f.limb("left foot", "stand", 1.2, 180, 0, rel=False, col=metal, thick=6, anchor=3)
    f.limb("right foot", "stand", 1.2, 0, 0, rel=False, col=metal, thick=6, anchor=3)
    f.arc("dome", "stand", 0.7, 180, 180, rel=False, col=metal, thick=3)
    f.limb("switch", "stand", 1.0, -45, 30, rel=False, drive=R(3), col=(255, 80, 80), thick=2)
    # The lower arm rises with the bass beside its balancing spring; the upper arm
    # lifts from the elbow.
    f.limb("lower arm", "stand", 4.8, -100, 30, rel=False, drive=L(0), col=metal, thick=4)
    f.hidden("spring hook", "stand", 0.5, 180, rel=False)
    f.spring("lower spring", "spring hook", 3.6, -78, rel=False, drive=R(0), loud=3.0, col=spring, thick=1)
    f.circle("elbow", "lower arm", 0.22, drive=R(2), loud=0.45, col=metal, thick=2)
    f.limb("upper arm", "lower arm", 4.0, 95, -45, drive=L(1), col=metal, thick=4)
    # The shade nods: two sides from its top and the rim drawn between their ends.
    f.limb("neck", "upper arm", 0.6, 45, 45, drive=L(2), col=metal, thick=4)
    f.limb("near side", "neck", 2.0, -28, 0, col=shade, thick=4)
    f.limb("far side", "neck", 2.0, 28, 0, col=shade, thick=4)
    f.arc("rim", "neck", 2.0, -28, 56, col=shade, thick=4)
    f.hidden("bulb socket", "neck", 1.4)
    f.circle("bulb", "bulb socket", 0.35, drive=L(3), loud=0.65, col=light, thick=2)
    # Rays from the bulb that reach out as the bands rise.
    for k, (ang, ch, band) in enumerate(((-32, L, 4), (-16, R, 1), (0, L, 5), (16, R, 4), (32, R, 5))):
        f.spring(f"ray {k}", "bulb socket", 0.8, ang, drive=ch(band), loud=2.0, col=light, thick=1)
    return f


# ---------------------------------------------------------------------------
# 4 Demented Tweety-Pie: a small bird with a big round head, a beak and wings,
# twitching wildly to the highs.

def tweety():
    f = Figure(17)
    yellow = (255, 225, 30)
    orange = (255, 140, 20)
    blue = (60, 140, 255)
    # The body, the big head jerking about on top of it, and the legs under it.
    f.circle("body", "root", 1.35, 90, rel=False, drive=BAL(0), loud=1.85, col=yellow, thick=3)
    f.hidden("neck", "root", 3.45, -115, rel=False, drive=R(5), sweep=50)
    # The head's joint faces forward (right of the neck, which points up): the beak grows from it.
    f.circle("head", "neck", 2.1, 90, col=yellow, thick=3)
    f.limb("upper beak", "head", 1.2, -25, 25, drive=R(3), col=orange, thick=3)
    f.limb("lower beak", "head", 1.0, 10, 45, drive=R(4), col=orange, thick=3)
    # Big eyes near the front of the head, staring wider with the highs.
    for name, angle, dist, radius, drive in (("back eye", 22, 0.8, 0.5, L(3)), ("front eye", 60, 1.3, 0.42, L(4))):
        f.hidden(f"{name} place", "neck", dist, angle)
        f.circle(name, f"{name} place", radius, drive=drive, loud=radius * 1.7, col=blue, thick=3)
    # A tuft of feathers on the crown.
    f.arc("tuft", "neck", 2.3, -20, 40, drive=L(5), col=orange, thick=3)
    # Wings flapping from the sides of the body.
    f.hidden("left shoulder", "root", 1.35, 200, rel=False)
    f.limb("left wing", "left shoulder", 1.7, 130, 110, rel=False, drive=L(2), col=yellow, thick=4)
    f.hidden("right shoulder", "root", 1.35, -20, rel=False)
    f.limb("right wing", "right shoulder", 1.7, 50, -110, rel=False, drive=R(2), col=yellow, thick=4)
    f.limb("left leg", "body", 1.4, 100, 15, rel=False, drive=L(1), col=orange, thick=3, anchor=3)
    f.limb("right leg", "body", 1.4, 80, -15, rel=False, drive=R(1), col=orange, thick=3, anchor=3)
    return f


# ---------------------------------------------------------------------------
# 8 The step dancer: an upright body with the arms held still at the sides, a
# stiff short dress, ringlets bouncing with the bass and feet flying with the highs.

def step_dancer():
    f = Figure(56)
    skin = (240, 190, 150)
    dress = (40, 170, 90)
    trim = (255, 215, 70)
    hair = (200, 90, 40)
    sock = (250, 250, 250)
    # Fast feet: the thighs kick with the upper middle band, the shins flick with
    # the high band, the pointed toes with the top band.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} thigh", "root", 2.2, 90 - 6 * sign, -60 * sign, rel=False, drive=ch(3), col=skin, thick=3)
        f.limb(f"{side} shin", f"{side} thigh", 2.2, 0, 75 * sign, drive=ch(4), col=sock, thick=3)
        f.limb(f"{side} foot", f"{side} shin", 0.6, -80 * sign, -60 * sign, drive=ch(5), col=(30, 30, 30),
               thick=4, anchor=3)
        f.limb(f"{side} heel", f"{side} shin", 0.25, 100 * sign, col=(30, 30, 30), thick=4)
    # Upright body, head held high.
    f.limb("waist", "root", 1.4, -90, col=dress, thick=5)
    f.limb("chest", "waist", 1.3, 0, col=dress, thick=6)
    for side, sign in (("left", -1), ("right", 1)):
        f.limb(f"{side} belt", "waist", 0.5, 90 * sign, col=trim, thick=3)
    f.hidden("brooch place", "waist", 0.7, 180)
    f.circle("brooch", "brooch place", 0.28, col=trim, thick=2)
    centre = head(f, "", "chest", 0.35, 0.7, skin, thick=2)
    # Arms held still, straight down at the sides.
    for side, sign in (("left", -1), ("right", 1)):
        f.limb(f"{side} shoulder", "chest", 0.55, 90 * sign, col=dress, thick=4)
        f.limb(f"{side} upper arm", f"{side} shoulder", 1.4, 85 * sign, col=dress, thick=3)
        f.limb(f"{side} forearm", f"{side} upper arm", 1.3, -3 * sign, col=skin, thick=2)
    # The stiff short dress: its sides, its hem and pleats swaying with the middle bands.
    for side, sign, ch in (("left", -1, L), ("right", 1, R)):
        f.limb(f"{side} dress side", "root", 1.7, 90 - 38 * sign, rel=False, col=dress, thick=3)
        f.limb(f"{side} pleat", "root", 1.65, 90 - 16 * sign, 8 * sign, rel=False, drive=ch(2), col=dress, thick=2)
    f.arc("hem", "root", 1.7, 52, 76, col=trim, thick=3)
    f.arc("tiara", centre, 0.8, -60, 120, col=trim, thick=3)
    # The wig: a bun on top and ringlets down both sides, bouncing like springs with the bass.
    f.hidden("bun place", centre, 0.95)
    f.circle("bun", "bun place", 0.32, col=hair, thick=3)
    for k, at in enumerate((-75, -110, -145, 75, 110, 145)):
        ch = L if at < 0 else R
        parent = f"ringlet {k} root"
        # Relative to the neck, which points up: round the sides of the head.
        f.hidden(parent, centre, 0.72, at)
        for j in range(3):
            name = f"ringlet {k} curl {j}"
            f.spring(name, parent, 0.55, 90 + (30 if j % 2 else -30), rel=False, drive=ch(j % 2), loud=0.3,
                     col=hair, thick=3)
            parent = name
    return f


# ---------------------------------------------------------------------------
# 9 Sound Echoes: a loudspeaker sending out waves, one arc for each band of each
# channel: the left channel's above the axis, the right channel's below it, bass
# nearest the speaker and treble furthest. Each arc opens from the axis as its band
# rises, so a loud band shows a full wave and a quiet one a short stroke.

def sound_echoes():
    f = Figure(15)
    grey = (190, 190, 200)
    white = (250, 250, 250)
    # The speaker: the magnet behind and the cone opening to the right, its front
    # trembling with the treble. The waves spread from the cone's narrow end, which is
    # the figure's root.
    f.limb("magnet", "root", 0.6, 180, rel=False, col=grey, thick=34)
    f.limb("cone top", "root", 1.4, -40, -9, rel=False, drive=R(5), col=white, thick=8)
    f.limb("cone bottom", "root", 1.4, 40, rel=False, col=white, thick=8)
    f.limb("cone front", "cone top", 2 * 1.4 * math.sin(math.radians(40)), 90, -8, rel=False, drive=L(5), col=white,
           thick=8)
    # From red for the bass to violet for the treble; the right channel's arcs are a
    # little darker.
    hues = [(255, 60, 60), (255, 160, 40), (240, 240, 60), (70, 230, 90), (60, 170, 255)]
    for band, col in enumerate(hues):
        radius = 1.95 + 0.66 * band
        dark = tuple(c * 3 // 4 for c in col)
        f.arc(f"left wave {band}", "root", radius, -2, -40, rel=False, drive=L(band), col=col, thick=8)
        f.arc(f"right wave {band}", "root", radius, 2, 40, rel=False, drive=R(band), col=dark, thick=8)
    return f


# ---------------------------------------------------------------------------
# 10 Walk like an Egyptian: a pharaoh striding in profile as the old painters drew
# him, one arm up and one down with flat hands, walking to the bass, in the striped
# royal headcloth: a cap over the crown and forehead, and below it, behind the face,
# the cloth in broad gold and blue stripes that widen down to the shoulders, with
# two lappets hanging in front of them; and the beard.

def egyptian():
    f = Figure(24)
    skin = (210, 150, 90)
    blue = (40, 90, 220)
    gold = (255, 200, 40)
    # Straight legs striding in opposite directions, so one steps forward as the other
    # steps back; both stand on the ground.
    for name, stance, swing, ch in (("front", 62, 56, L), ("back", 118, -56, R)):
        f.limb(f"{name} leg", "root", 4.4, stance, swing, rel=False, drive=ch(0), col=skin, thick=3, anchor=3)
    # Torso upright; the arms held out at the shoulders.
    f.limb("torso", "root", 2.5, -95, 10, rel=False, drive=L(2), col=skin, thick=4)
    # The front arm: forward, then up, the hand flat forward; the back arm the mirror, down.
    f.limb("front upper arm", "torso", 1.9, -10, 20, rel=False, drive=R(2), col=skin, thick=3)
    f.limb("front forearm", "front upper arm", 1.4, -90, 20, drive=R(3), col=skin, thick=3)
    f.limb("front hand", "front forearm", 0.6, 90, -40, drive=R(4), col=skin, thick=3)
    f.limb("back upper arm", "torso", 1.9, 170, 20, rel=False, drive=L(3), col=skin, thick=3)
    f.limb("back forearm", "back upper arm", 1.4, -90, 0, col=skin, thick=3)
    f.limb("back hand", "back forearm", 0.6, 90, -40, drive=L(4), col=skin, thick=3)
    # The head, slid back and forth by the highs, on a neck the headcloth hides.
    f.hidden("neck", "torso", 1.45, -16, 32, drive=R(5))
    # Broad strokes drawn in order build the solid parts: the lappets, then the cloth
    # over their upper ends, the beard, the face, and last the cap over the crown and
    # forehead. The lappets fall in front of the shoulders and swing with band 1.
    for name, sign, ch in (("front", 1, R), ("back", -1, L)):
        f.limb(f"{name} lappet", "neck", 2.55, 90 - sign * 14, sign * 6, rel=False, drive=ch(1), col=gold,
               thick=15)
    # The cloth is a stack of broad rows, gold and blue, each wider than the one above,
    # joined at the ends: from the middle of the head out to the back, across, then
    # down and across again.
    rows = ((1.1, 0.1, gold), (1.3, 0.5, blue), (1.5, 0.9, gold), (1.75, 1.3, blue))
    point_to_from(f, "cloth start", "neck", (0, 0), (-rows[0][0], rows[0][1]), rel=False, col=gold, thick=18)
    parent, at = "cloth start", (-rows[0][0], rows[0][1])
    for k, (half, y, col) in enumerate(rows):
        side = 1 if k % 2 == 0 else -1
        if k > 0:
            # Down the side to the next row: gold, the cloth's edge.
            point_to_from(f, f"cloth edge {k}", parent, at, (-side * half, y), rel=False, col=gold, thick=18)
            parent, at = f"cloth edge {k}", (-side * half, y)
        point_to_from(f, f"cloth row {k}", parent, at, (side * half, y), rel=False, col=col, thick=18)
        parent, at = f"cloth row {k}", (side * half, y)
    # The beard hangs below the chin and wags with the treble; the face hides its upper end.
    f.limb("beard", "neck", 2.5, 95, -10, rel=False, drive=L(5), col=blue, thick=16)
    # The face, an oval, and the cap over the crown and forehead, reaching down to the temples.
    f.limb("face", "neck", 0.5, 90, rel=False, col=skin, thick=48)
    f.arc("cap", "neck", 0.85, 200, 140, rel=False, col=gold, thick=20)
    return f


def point_to_from(f, name, parent, start, end, **kw):
    """A limb from `start` to `end`, both measured from the head's centre."""
    dx, dy = end[0] - start[0], end[1] - start[1]
    f.limb(name, parent, math.hypot(dx, dy), math.degrees(math.atan2(dy, dx)), **kw)


# ---------------------------------------------------------------------------
# 11 Windows: a window at night: the frame and sill, two casements that open with
# the bass, curtains drawn across with the low middle band, a plant on the sill,
# the moon and two twinkling stars outside.

def point_to(f, name, parent, x, y, **kw):
    """An invisible limb from the root's frame: from (0, 0) to (x, y)."""
    f.hidden(name, parent, math.hypot(x, y), math.degrees(math.atan2(y, x)), rel=False, **kw)


def windows():
    f = Figure(68)
    wood = (230, 230, 235)
    sash = (140, 200, 255)
    curtain = (220, 50, 70)
    green = (60, 200, 80)
    yellow = (255, 230, 90)
    left, right, top, bottom = -2.8, 2.8, -3.2, 3.0
    width, height = right - left, bottom - top
    # The frame, corner to corner.
    point_to(f, "top left corner", "root", left, top)
    f.limb("frame top", "top left corner", width, 0, rel=False, col=wood, thick=7)
    f.limb("frame right", "frame top", height, 90, rel=False, col=wood, thick=7)
    f.limb("frame bottom", "frame right", width, 180, rel=False, col=wood, thick=7)
    f.limb("frame left", "frame bottom", height, -90, rel=False, col=wood, thick=7)
    f.hidden("sill end", "frame right", 0.75, 25, rel=False)
    f.limb("sill", "sill end", width + 1.4, 180, rel=False, col=wood, thick=10)
    # The curtain rail above, with a knob at its left end.
    f.hidden("rail end", "top left corner", 1.2, -150, rel=False)
    f.limb("rail", "rail end", width + 2.1, 0, rel=False, col=(200, 160, 90), thick=4)
    f.circle("knob", "rail end", 0.15, col=(200, 160, 90), thick=4)
    # Two casements hinged at the sides. Opening, a casement turns its free edge
    # toward us, so seen from the front its rails shorten toward the hinge.
    for side, x, inward, ch in (("left", left, 0, L), ("right", right, 180, R)):
        point_to(f, f"{side} top hinge", "root", x, top)
        f.hidden(f"{side} middle hinge", f"{side} top hinge", height / 2, 90, rel=False)
        f.hidden(f"{side} bottom hinge", f"{side} middle hinge", height / 2, 90, rel=False)
        for rail in ("top", "middle", "bottom"):
            f.spring(f"{side} {rail} rail", f"{side} {rail} hinge", width / 2, inward, rel=False, drive=ch(0),
                     loud=width / 7, col=sash, thick=3)
        f.limb(f"{side} free edge", f"{side} top rail", height, 90, rel=False, col=sash, thick=3)
        f.limb(f"{side} handle", f"{side} middle rail", 0.5, 90, rel=False, col=yellow, thick=4)
    # The curtains hang in folds from the rail's ends and are drawn across the
    # window as their band rises.
    for side, ch, start, sign in (("left", L, "rail end", 1), ("right", R, "rail", -1)):
        for k in range(7):
            hang = 90 - sign * (1 + 1.5 * k)
            f.limb(f"{side} curtain fold {k}", start, 6.9, hang, -sign * (3 + 4.5 * k), rel=False, drive=ch(1),
                   col=curtain, thick=2)
    # The plant on the sill: a round pot, a stem that sways, leaves and a flower.
    point_to(f, "pot place", "root", 1.7, bottom - 0.1)
    f.circle("pot", "pot place", 0.42, -90, rel=False, col=(210, 110, 50), thick=4)
    f.limb("stem", "pot", 0.9, -95, 20, rel=False, drive=L(2), col=green, thick=3)
    f.limb("upper stem", "stem", 0.8, -10, 20, drive=R(2), col=green, thick=3)
    for side, sign in (("left", -1), ("right", 1)):
        f.limb(f"{side} leaf", "stem", 0.55, 60 * sign, col=green, thick=4)
    f.circle("flower", "upper stem", 0.2, drive=L(3), loud=0.45, col=yellow, thick=4)
    for k, (angle, drive) in enumerate(((-90, R(3)), (0, L(4)), (180, R(4)), (-45, R(3)))):
        f.spring(f"petal {k}", "upper stem", 0.35, angle, rel=False, drive=drive, loud=0.6, col=(255, 120, 200),
                 thick=4)
    # Outside: a crescent moon and two twinkling stars.
    point_to(f, "moon", "root", -1.2, -1.9)
    f.arc("moon outer", "moon", 0.65, 60, 240, rel=False, col=yellow, thick=3)
    f.hidden("moon hollow", "moon", 0.3, -45, rel=False)
    f.arc("moon inner", "moon hollow", 0.5, 90, 180, rel=False, col=yellow, thick=2)
    for star, (x, y), ch in (("near star", (1.1, -2.2), L), ("far star", (-1.6, 0.4), R)):
        point_to(f, star, "root", x, y)
        for k in range(5):
            f.spring(f"{star} ray {k}", star, 0.12, -90 + 72 * k, rel=False, drive=ch(5), loud=0.45,
                     col=(255, 255, 255), thick=2)
    return f


# ---------------------------------------------------------------------------

FIGURES = [belly_dancer, lobster, disco_dancer, tweety, ribbon_dancer, jumping_numbers, lamp, step_dancer, sound_echoes, egyptian, windows]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for n, build in enumerate(FIGURES, start=1):
        if build is None:
            continue
        text = build().text().encode("ascii")
        # Resource 3 ends with a lone space after its last line break; the others with a NUL.
        text += b" " if n == 3 else b"\0"
        with open(os.path.join(here, f"builtin{n:02d}.stk"), "wb") as out:
            out.write(text)


if __name__ == "__main__":
    main()
