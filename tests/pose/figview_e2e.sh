#!/usr/bin/env bash
# figview end to end under Wine: built-in figures, a plain stick file, a package
# with a masked bitmap, contact sheets, and figures that do not load.
set -u
FIGVIEW=$1
RUN=${KV_WINE_RUN:?}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"

size() { identify -format '%wx%h' "$1"; }
# The colour of one pixel as rrggbb.
pixel() { convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | grep -o '#[0-9A-F]\{6\}' | head -1 | tr -d '#' | tr 'A-F' 'a-f'; }
expect_pixel() {
  local got; got=$(pixel "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$1 at ($2,$3): $got, expected $4 ($5)"
}

# A built-in figure, one pose with its title beneath.
out=$("$RUN" "$FIGVIEW" '*1' -o one.png) || fail "*1 exit $?"
[[ $out == *"Belly Dancer: 21 limbs"* ]] || fail "*1 summary: $out"
[ "$(size one.png)" = 480x520 ] || fail "one.png is $(size one.png)"

# A plain figure: white background, a thick red limb over a circle shape whose bitmap
# it does not have (reported on stderr, drawn as a plain blue disc).
cat > plain.stk <<'STK'
nlimbs=3
root=0
version=3.5
limb(0)= invisible root(0) angabs(0,0) length(0) freq(4,1) col(255,255,255)
limb(1)= root(0) angabs(0,0) length(4) freq(4,1) col(255,0,0) thickness(20)
limb(2)= circle invisible root(0) angabs(0,0) length(3) freq(4,1)
nshapes=2
shape(0)= points(2,2) arcroots(0) brush(0,0,255) bitmap(ssqq)
shape(1)= limbs
STK
"$RUN" "$FIGVIEW" plain.stk -o plain.png --size 100 --no-title >/dev/null 2>plain.err || fail "plain exit $?"
grep -q "utils : 581" plain.err || fail "no assertion report for the unmatched bitmap: $(cat plain.err)"
[ "$(size plain.png)" = 100x100 ] || fail "plain.png is $(size plain.png)"
expect_pixel plain.png 5 5 ffffff "background"
expect_pixel plain.png 85 50 ff0000 "the limb"
expect_pixel plain.png 35 35 0000ff "the disc"

# The same figure as a package with a 2 x 2 bitmap whose top-left pixel is transparent.
python3 - <<'PY'
import struct, zipfile
rows = [[(0, 255, 0), (0, 255, 0)], [(0, 0, 0), (0, 255, 0)]]  # bottom row first; (B, G, R)
pix = b"".join(b"".join(bytes(p) for p in r) + b"\0\0" for r in rows)
bmp = b"BM" + struct.pack("<IHHI", 54 + len(pix), 0, 0, 54) + struct.pack(
    "<IiiHHIIiiII", 40, 2, 2, 1, 24, 0, len(pix), 2835, 2835, 0, 0) + pix
with zipfile.ZipFile("pack.stk", "w", zipfile.ZIP_DEFLATED) as z:
    z.writestr("mainstick.txt", open("plain.stk").read())
    z.writestr("SQ.bmp", bmp)
PY
"$RUN" "$FIGVIEW" pack.stk -o pack.png --size 100 --no-title >pack.out 2>pack.err || fail "pack exit $? $(cat pack.err)"
grep -q "1 bitmaps" pack.out || fail "package summary: $(cat pack.out)"
[ -s pack.err ] && fail "package reported: $(cat pack.err)"
expect_pixel pack.png 35 35 ffffff "transparent corner of the bitmap"
expect_pixel pack.png 65 35 00ff00 "bitmap"
expect_pixel pack.png 35 65 00ff00 "bitmap"
expect_pixel pack.png 85 50 ff0000 "the limb over the bitmap"

# Contact sheets: five random poses in a row, and a sweep with its own title.
"$RUN" "$FIGVIEW" '*9' -o random.png --random 5 --cols 5 --size 50 >/dev/null || fail "random exit $?"
[ "$(size random.png)" = 274x82 ] || fail "random.png is $(size random.png)"
"$RUN" "$FIGVIEW" plain.stk -o sweep.png --sweep 4 --size 64 --title "Sweep" >/dev/null 2>&1 || fail "sweep exit $?"
[ "$(size sweep.png)" = 140x164 ] || fail "sweep.png is $(size sweep.png)"

# Figures that do not load: the reader's message, and a failing exit code.
printf 'nlimbs=0\nroot=0\n' > badcount.stk
"$RUN" "$FIGVIEW" badcount.stk -o x.png 2>err.txt && fail "badcount loaded"
grep -q "File has an invalid nlimbs=" err.txt || fail "message: $(cat err.txt)"
"$RUN" "$FIGVIEW" '*99' -o x.png 2>err.txt && fail "*99 loaded"
"$RUN" "$FIGVIEW" missing.stk -o x.png 2>/dev/null && fail "missing file loaded"
[ -e x.png ] && fail "a picture was written for a figure that did not load"
"$RUN" "$FIGVIEW" '*1' 2>/dev/null && fail "no -o accepted"
"$RUN" "$FIGVIEW" '*1' -o x.png --levels 2 2>/dev/null && fail "level 2 accepted"

passed "figview: all checks passed"
