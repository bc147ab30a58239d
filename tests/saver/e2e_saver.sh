#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb with real input: which input ends the
# saver and which does not, what outside programs cannot do to it, and what it shows.
# The traces are read from the debugger output Wine prints.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
POKE=$1
out=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; rm -rf "$out"' EXIT

# The threshold is 50 pixels; no active configuration is named, so a right click closes.
wine_run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' /v "Mouse Threshold" \
  /t REG_DWORD /d 50 /f >/dev/null 2>&1 || fail "cannot set the mouse threshold"

start() { # name, trace level
  xdotool mousemove 500 400
  KELVARIN_TRACE_LEVEL=$2 timeout 90 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/$1.out" 2>"$out/$1.err" &
  PID=$!
  # Up once the parade's first frame is on the screen (the walking band is no longer black).
  eventually 30 lit "$BAND" || fail "$1: no parade on the screen"
}
# The walking band (3/8 to 5/8 of 768) and the sky above it.
BAND=1024x192+0+288 SKY=1024x280+0+0

# Input that ends the saver: name | xdotool command | trace.
while IFS='|' read -r name action trace; do
  start "$name" tlMsg
  xdotool $action
  finish "$name"
  has_trace "$out/$name.err" "$trace" || fail "$name: no trace '$trace'"
  has_trace "$out/$name.err" "Close-query doesn't require password: so, it's fine." || fail "$name: no close query"
done <<'CASES'
key|key space|Full key down: closing...
click|click 1|Full mouse down: closing...
middle|click 2|Full mouse down: closing...
right|click 3|Full right mouse: closing...
shift|key shift|Full key down: closing...
CASES

# A move of exactly the threshold (30 right, 40 down) is not enough; beyond it is.
start move tlMsg
xdotool mousemove 530 440
# A move of exactly the threshold must not end the saver: two seconds to show it.
sleep 2
running || fail "move: a move of 50 pixels ended the saver"
has_trace "$out/move.err" "Mouse movement, but it wasn't enough to be a problem." || fail "move: small move not measured"
xdotool mousemove 531 441
finish move
has_trace "$out/move.err" "Full mouse move: closing..." || fail "move: no closing trace"

# Other programs' WM_CLOSE and SC_SCREENSAVE are refused; a key still ends it. The
# screenshot on the way: figures in the walking band, black above it.
start outside tlMsg
lit "$BAND" || fail "parade: nothing drawn in the walking band"
dark "$SKY" || fail "parade: something drawn above the walking band before any dancer"
wine_run "$POKE" close || fail "outside: no saver window found"
wine_run "$POKE" screensave
eventually 10 has_trace "$out/outside.err" "WM_CLOSE: but we're ignoring it, since it wasn't legit" ||
  fail "outside: WM_CLOSE not refused"
eventually 10 has_trace "$out/outside.err" "SC_SCREENSAVE: gobbling up!" || fail "outside: SC_SCREENSAVE not swallowed"
running || fail "outside: WM_CLOSE from another program ended the saver"
xdotool key space
finish outside

# A normal run and close at the default trace level: nothing at all is traced, so no error.
start quiet tlErr
xdotool key Return
finish quiet
if [ -n "$(traces "$out/quiet.err")" ]; then fail "quiet: traced at tlErr:"; traces "$out/quiet.err"; fi

passed "the saver ended, or not, as its rules say"
