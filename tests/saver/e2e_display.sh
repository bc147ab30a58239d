#!/usr/bin/env bash
# The real Kelvarin.scr /s through a display that sleeps: the display turned off and
# on, the session locked and unlocked (Wine makes no such events; saver_poke sends the
# system's notifications, the power setting's block written into the saver's memory
# as the system does). While off or locked nothing changes on the screen and the saver
# stays; afterwards the parade goes on, and a key still ends it with exit code 0.
#   e2e_display.sh SAVER_POKE
# A display changed with xrandr (a resizeable nested Xephyr) reaches no Wine 8 program
# as WM_DISPLAYCHANGE, so display changes are tested in the saver form's test.
set -u
cd "$KV_BINARY_DIR"
POKE=$1
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"

source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$out"' EXIT

# more PATTERN N: the trace holds more than N lines with the pattern.
count() { grep -c "$1" "$out/run.err"; }
more() { [ "$(count "$1")" -gt "$2" ]; }
alive() { running || { fail "the saver ended: $1"; return 1; }; }
# The walking band of a W x H screen, and the parts of the screen well outside it
# (half a unit, as a limb may reach past its figure's square).
band() { echo "${1}x$(($2 / 4))+0+$(($2 * 3 / 8))"; }
outside() {
  local u2=$(($1 / 32))
  echo "${1}x$(($2 * 3 / 8 - u2))+0+0 ${1}x$(($2 * 3 / 8 - u2))+0+$(($2 * 5 / 8 + u2))"
}
check_layout() {
  local w=$1 h=$2
  eventually 5 lit "$(band "$w" "$h")" || fail "${w}x$h: no parade in the walking band"
  for area in $(outside "$w" "$h"); do
    dark "$area" || fail "${w}x$h: something drawn outside the walking band, in $area"
  done
}
same() { same_picture "$out/$1.png" "$out/$2.png"; }

xdotool mousemove 500 380
KELVARIN_TRACE_LEVEL=tlMsg timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/run.out" 2>"$out/run.err" &
PID=$!
eventually 30 more "First frame" 0 || fail "no first frame"
check_layout 1024 768

# Asleep: nothing moves. Awake: the parade goes on.
for pair in "displayoff displayon" "lock unlock"; do
  set -- $pair
  asleep=$(count "Display: asleep") awake=$(count "Display: awake")
  wine_run "$POKE" "$1" >/dev/null 2>&1 </dev/null || fail "$1: the saver's window was not found"
  eventually 10 more "Display: asleep" "$asleep" || fail "$1: the parade does not rest"
  # Resting: nothing may change on the screen for a while (a frame under way when the
  # notice came may still land in the first half second).
  sleep 0.5
  shot "$out/a.png"
  sleep 1.5
  shot "$out/b.png"
  same a b || fail "$1: the screen changed while the parade rests"
  alive "after $1" || break
  wine_run "$POKE" "$2" >/dev/null 2>&1 </dev/null || fail "$2: the saver's window was not found"
  eventually 10 more "Display: awake" "$awake" || fail "$2: the parade does not go on"
  moved() { shot "$out/c.png" && ! same b c; }
  eventually 5 moved || fail "$2: nothing moved after the parade went on"
done

xdotool key space
finish "the key"

passed "the display off and on, the session locked and unlocked; a key ended it"
