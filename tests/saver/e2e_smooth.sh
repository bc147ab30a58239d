#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb, drawn both ways: by default ("Drawing"
# unset or "0") the figures' edges are blended into the black (many shades of each
# colour in the walking band), with "Drawing" = "1" they are the system's plain strokes
# (only the figures' own colours). The screenshots are read as pixels.
set -u
cd "$KV_BINARY_DIR"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
failures=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
key='HKCU\Software\Veltrix\Kelvarin'

# The walking band of a 1024 x 768 screen (3/8 to 5/8 of its height).
band() { import -window root -crop 1024x192+0+288 +repage "$1" 2>/dev/null; }
lit() { convert "$1" -format '%[fx:maxima>0?1:0]' info: 2>/dev/null || echo 0; }
# Pixels whose colour is a blend: neither black nor one of the colours that fill the
# middles of strokes. A plain drawing has none but where two strokes meet; a smooth
# one has a fringe all along every slanted edge. Counted as the pixels of colours
# that cover at most 3 pixels each (fringe shades are many and rare, stroke colours few
# and common).
rare_pixels() {
  convert "$1" -format %c histogram:info:- 2>/dev/null \
    | awk '{ n = $1 + 0; if (n <= 3 && $0 !~ /#000000/) s += n } END { print s + 0 }'
}

shot() { # name: runs /s until the band shows figures, takes the band a little later
  xdotool mousemove 500 400
  timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/$1.out" 2>&1 &
  local pid=$!
  local shown=0
  for _ in $(seq 100); do
    sleep 0.2
    band "$out/$1.png"
    if [ "$(lit "$out/$1.png")" = 1 ]; then shown=1; break; fi
  done
  [ "$shown" = 1 ] || fail "$1: no parade on the screen"
  # Two more seconds: more figures in the band.
  sleep 2
  band "$out/$1.png"
  xdotool key space
  wait "$pid" || fail "$1: exit code $?"
  [ -n "${KV_SMOOTH_SHOTS:-}" ] && cp "$out/$1.png" "$KV_SMOOTH_SHOTS/$1.png"
}

"$KV_WINE_RUN" reg delete "$key" /v Drawing /f >/dev/null 2>&1
shot smooth
"$KV_WINE_RUN" reg add "$key" /v Drawing /t REG_SZ /d 1 /f >/dev/null 2>&1 || fail "cannot set Drawing"
shot classic
"$KV_WINE_RUN" reg delete "$key" /v Drawing /f >/dev/null 2>&1

smooth=$(rare_pixels "$out/smooth.png")
classic=$(rare_pixels "$out/classic.png")
echo "blended pixels in the walking band: smooth $smooth, classic $classic"
[ "$smooth" -ge 200 ] || fail "the default drawing shows no blended edges ($smooth pixels)"
[ "$classic" -le 20 ] || fail "\"Drawing\" = \"1\" still blends edges ($classic pixels)"

[ "$failures" -eq 0 ] && echo "smooth by default, the plain strokes with Drawing = 1"
[ "$failures" -eq 0 ]
