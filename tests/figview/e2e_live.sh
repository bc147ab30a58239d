#!/usr/bin/env bash
# figview --live under Wine and Xvfb, looked at through screenshots: a new colour saved
# to the figure's file (renamed over it, or written in place) is on screen within a
# second; a save that does not load shows the reader's own message over the last good
# figure, which goes on dancing, until a good save; S writes the pose beside the file;
# Esc closes the window.
#   e2e_live.sh            (KV_SOURCE_DIR and KV_BINARY_DIR set by ctest)
set -u
cd "$KV_BINARY_DIR"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
FIGVIEW=$KV_BINARY_DIR/figview.exe
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill $PID 2>/dev/null; [ -z "${KV_TEST_KEEP:-}" ] && rm -rf "$out"' EXIT
[ -n "${DISPLAY:-}" ] || { echo "no display: run tools/winenv start first"; exit 1; }

# A figure of thick lines in one colour ("R,G,B"); Broken names a parent that is not there.
figure() {
  local col=$1 broken=${2:-}
  printf 'nlimbs=4\nroot=0\nversion=3.6\nnshapes=0\n'
  printf 'limb(0)= line invisible root(0) angabs(0,0) length(0) freq(4,0) frac(0) col(0,0,0)\n'
  printf 'limb(1)= line root(0) angabs(-1.57,0.6) length(4) freq(0,0) col(%s) thickness(12)\n' "$col"
  printf 'limb(2)= line root(%s) ang(0.8,0.6) length(3) freq(0,3) col(%s) thickness(12)\n' "${broken:-1}" "$col"
  printf 'limb(3)= line root(0) angabs(1.57,0.6) length(4) freq(1,1) col(%s) thickness(12)\n' "$col"
}
FIG=$out/fig.stk
look() { shot "$out/shot.png" "${WIN:-root}"; }
# Pixels of one colour ("#RRGGBB") in the last screenshot.
count() { convert "$out/shot.png" -format %c histogram:info:- | awk -v c="$1" 'index($0, c) { n += $1 } END { print n + 0 }'; }
# Waits for a colour to be on screen (and, with a second colour, for that one to be
# gone) in a screenshot begun within a second of T0 (ns); says how long it took.
await() {
  local want=$1 gone=${2:-} t
  while :; do
    t=$((($(date +%s%N) - T0) / 1000000))
    [ "$t" -le 1000 ] || return 1
    look
    if [ "$(count "$want")" -gt 500 ] && { [ -z "$gone" ] || [ "$(count "$gone")" = 0 ]; }; then
      echo "$want on screen in a screenshot begun $t ms after the save"
      return 0
    fi
    sleep 0.02
  done
}
RED='#FF0000' GREEN='#00FF00' BLUE='#0000FF' YELLOW='#FFFF00' MESSAGE='#8C0000'

figure 255,0,0 >"$FIG"
"$KV_WINE_RUN" "$FIGVIEW" --live "$FIG" >"$out/live.txt" 2>&1 &
PID=$!
eventually 30 window 'figview live' || { cat "$out/live.txt"; echo "FAIL: no window"; exit 1; }
WIN=$WINDOW
red_shown() { look && [ "$(count $RED)" -gt 500 ]; }
eventually 10 red_shown || fail "the figure is not on screen"
# The title lists the keys.
xdotool getwindowname "$WIN" | grep -q 'Space freeze.*Esc close' || fail "title: $(xdotool getwindowname "$WIN")"

# An editor that writes a new file and renames it over the old one.
figure 0,255,0 >"$out/new.stk" && mv "$out/new.stk" "$FIG" && T0=$(date +%s%N)
await $GREEN $RED || fail "the new colour (renamed over) was not on screen within a second"
# One that writes the file in place.
figure 0,0,255 >"$FIG" && T0=$(date +%s%N)
await $BLUE $GREEN || fail "the new colour (written in place) was not on screen within a second"

# A save that does not load: the message, over the last good figure, still dancing.
figure 255,255,0 9 >"$FIG" && T0=$(date +%s%N)
await $MESSAGE || fail "no message on screen within a second of a broken save"
[ "$(count $BLUE)" -gt 500 ] || fail "the last good figure is gone after a broken save"
[ "$(count $YELLOW)" = 0 ] || fail "the broken figure was drawn"
cp "$FIG" "$out/broken.stk"
said=$("$KV_WINE_RUN" "$FIGVIEW" "$out/broken.stk" -o "$out/x.png" 2>&1 | tr -d '\r' | sed -n 's/^.* does not load: //p')
[ -n "$said" ] && tr -d '\r' <"$out/live.txt" | grep -qF -- "does not load: $said" \
  || fail "the window's message is not the reader's ('$said'): $(cat "$out/live.txt")"
running && xdotool search --name 'figview live' >/dev/null || fail "the window closed on a bad file"
# Still dancing: the pose changes from one screenshot to the next.
look && cp "$out/shot.png" "$out/a.png"
moved() { look && ! cmp -s "$out/a.png" "$out/shot.png"; }
eventually 3 moved || fail "the last good figure stopped dancing"

# A good save takes the message away.
figure 255,255,0 >"$FIG" && T0=$(date +%s%N)
await $YELLOW $MESSAGE || fail "a good save did not restore the figure and take the message away"

# S writes the pose beside the file; Esc closes.
xdotool windowfocus "$WIN" key s
# Written once the picture reads back with the figure in it.
pose_shown() { [ "$(convert "$out/fig-pose1.png" -format %c histogram:info:- 2>/dev/null | grep -c 'FFFF00')" -gt 0 ]; }
if ! eventually 10 pose_shown; then
  if [ -f "$out/fig-pose1.png" ]; then fail "the picture S wrote does not show the figure"; else fail "S wrote no picture beside the file"; fi
fi
xdotool windowfocus "$WIN" key Escape
finish "Esc" 5

echo "$failures failure(s)"
[ "$failures" = 0 ]
