#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb with real input: which input ends the
# saver and which does not, what outside programs cannot do to it, and what it shows.
# The traces are read from the debugger output Wine prints.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
POKE=$1
failures=0
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$1"; }
has_trace() { traces "$1" | grep -qxF -- "$2"; }
wine_run() { timeout 60 "$KV_WINE_RUN" "$@"; }

# The threshold is 50 pixels; no active configuration is named, so a right click closes.
wine_run reg add 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' /v "Mouse Threshold" \
  /t REG_DWORD /d 50 /f >/dev/null 2>&1 || fail "cannot set the mouse threshold"

PID=
start() { # name, trace level
  xdotool mousemove 500 400
  KELVARIN_TRACE_LEVEL=$2 timeout 90 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/$1.out" 2>"$out/$1.err" &
  PID=$!
  # Up once the parade's first frame is on the screen (the walking band is no longer black).
  for _ in $(seq 100); do
    sleep 0.2
    if [ "$(band_pixels)" -gt 0 ]; then return 0; fi
  done
  fail "$1: no parade on the screen"
}
running() { kill -0 "$PID" 2>/dev/null; }
ended_within() { # seconds
  for _ in $(seq $(($1 * 10))); do running || return 0; sleep 0.1; done
  return 1
}
finish() { # name: the run ended with exit code 0
  wait "$PID"
  local rc=$?
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}
# 1 when the walking band (3/8 to 5/8 of 768) or the strip above it holds a non-black pixel.
lit() { import -window root -crop "$1" +repage -format '%[fx:maxima>0?1:0]' info: 2>/dev/null || echo 0; }
band_pixels() { lit 1024x192+0+288; }
sky_pixels() { lit 1024x280+0+0; }

# Input that ends the saver: name | xdotool command | trace.
while IFS='|' read -r name action trace; do
  start "$name" tlMsg
  sleep 1
  xdotool $action
  if ended_within 10; then finish "$name"; else fail "$name: '$action' did not end the saver"; kill "$PID"; fi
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
sleep 1
xdotool mousemove 530 440
sleep 2
running || fail "move: a move of 50 pixels ended the saver"
has_trace "$out/move.err" "Mouse movement, but it wasn't enough to be a problem." || fail "move: small move not measured"
xdotool mousemove 531 441
if ended_within 10; then finish move; else fail "move: a move beyond 50 pixels did not end the saver"; kill "$PID"; fi
has_trace "$out/move.err" "Full mouse move: closing..." || fail "move: no closing trace"

# Other programs' WM_CLOSE and SC_SCREENSAVE are refused; a key still ends it. The
# screenshot on the way: figures in the walking band, black above it.
start outside tlMsg
sleep 3
import -window root "$out/parade.png"
[ "$(band_pixels)" -gt 0 ] || fail "parade: nothing drawn in the walking band"
[ "$(sky_pixels)" -eq 0 ] || fail "parade: something drawn above the walking band before any dancer"
wine_run "$POKE" close || fail "outside: no saver window found"
wine_run "$POKE" screensave
sleep 2
running || fail "outside: WM_CLOSE from another program ended the saver"
has_trace "$out/outside.err" "WM_CLOSE: but we're ignoring it, since it wasn't legit" || fail "outside: WM_CLOSE not refused"
has_trace "$out/outside.err" "SC_SCREENSAVE: gobbling up!" || fail "outside: SC_SCREENSAVE not swallowed"
xdotool key space
if ended_within 10; then finish outside; else fail "outside: the key did not end the saver"; kill "$PID"; fi

# A normal run and close at the default trace level: nothing at all is traced, so no error.
start quiet tlErr
sleep 1
xdotool key Return
if ended_within 10; then finish quiet; else fail "quiet: the key did not end the saver"; kill "$PID"; fi
if [ -n "$(traces "$out/quiet.err")" ]; then fail "quiet: traced at tlErr:"; traces "$out/quiet.err"; fi

[ "$failures" -eq 0 ] && echo "the saver ended, or not, as its rules say"
[ "$failures" -eq 0 ]
