#!/usr/bin/env bash
# The real Kelvarin.scr /s on a desktop of two monitors of different sizes side by
# side (800x600 and 640x480): by default each monitor shows a parade of its own in its
# own walking band and nothing outside it, with the main monitor only the other one
# stays black; a key ends either run with exit code 0.
#
# Xvfb's own Xinerama puts every screen at (0, 0), so the two monitors come from a
# nested Xephyr (which places its screens side by side) inside a private Xvfb. Wine
# reads the monitor layout once per wineserver, so this test has its own prefix and
# wineserver, and tells Wine to take the monitors from Xinerama rather than RandR
# (Xephyr's RandR reports only the first screen).
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
command -v Xephyr >/dev/null || { echo "SKIP: Xephyr is not installed (tools/deps.sh installs it)"; exit 77; }

source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
export WINEPREFIX=$KV_WINE_ROOT/prefix-monitors
XVFB= XEPHYR= PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  [ -n "$XEPHYR" ] && kill "$XEPHYR" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT

kv_x_server 140 Xvfb -screen 0 1440x600x24 -nolisten tcp || { echo "FAIL: no Xvfb"; exit 1; }
XVFB=$KV_X_PID
# A white root (-wr): whatever the saver leaves uncovered shows.
DISPLAY=$KV_X_DISPLAY kv_x_server $((${KV_X_DISPLAY#:} + 1)) Xephyr -screen 800x600x24 -screen 640x480x24 \
  +xinerama -wr -nolisten tcp || { echo "FAIL: no Xephyr"; exit 1; }
XEPHYR=$KV_X_PID
export DISPLAY=$KV_X_DISPLAY
heads=$(xdpyinfo -ext XINERAMA | grep -c 'head #')
[ "$heads" -eq 2 ] || { echo "FAIL: the nested display has $heads monitors, not 2"; exit 1; }

"$KV_SOURCE_DIR/tools/winenv" new-prefix "$WINEPREFIX" || { echo "FAIL: no prefix"; exit 1; }
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null
wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1 \
  || fail "cannot turn RandR off"
# The monitor layout is read when the server starts: start it again with the setting.
wineserver -k >/dev/null 2>&1
wineserver -w
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null

LEFT=800x600+0+0
RIGHT=640x480+800+0
LEFT_BAND=800x150+0+225  # the walking band, 3/8 to 5/8 of each monitor's height
RIGHT_BAND=640x120+800+180
# Well outside the walking bands (half a unit, as a limb may reach past its figure's
# square) nothing is drawn before the first dancer steps out, a minute in.
OUTSIDE_BANDS="800x200+0+0 800x200+0+400 640x160+800+0 640x160+800+320"

lit $RIGHT || fail "the right monitor is black before the saver starts; the test cannot tell"

# run_saver WHAT: starts /s, waits for its parade, checks it, ends it with a key.
run_saver() {
  local what=$1
  xdotool mousemove 400 300
  timeout 90 wine ./Kelvarin.scr /s </dev/null >"$out/run.out" 2>"$out/run.err" &
  PID=$!
  # Up once the window hides the white root and the main parade's first frame is drawn.
  up() { dark 640x180+800+0 && lit $LEFT_BAND; }
  eventually 30 up || fail "$what: no parade in the walking band of the primary monitor"
  if [ "$what" = "every monitor" ]; then
    # Figures walk on both monitors within the first seconds.
    eventually 5 lit $RIGHT_BAND || fail "$what: no parade on the right monitor"
    # The parades must stay in their bands for a while.
    sleep 2
    lit $LEFT_BAND || fail "$what: the parade left the primary monitor's walking band"
    lit $RIGHT_BAND || fail "$what: the parade left the right monitor's walking band"
  else
    # The other monitor must stay black for a while.
    sleep 2
    dark $RIGHT || fail "$what: the right monitor is not all black"
    lit $LEFT_BAND || fail "$what: the parade left the primary monitor's walking band"
  fi
  for area in $OUTSIDE_BANDS; do
    dark "$area" || fail "$what: something drawn outside the walking bands, in $area"
  done
  # KV_KEEP_SHOTS=<folder>: the screen of each run, to look at.
  [ -n "${KV_KEEP_SHOTS:-}" ] && import -window root "$KV_KEEP_SHOTS/monitors-${what// /-}.png"

  xdotool key space
  finish "$what"
}

# choose NUMBER: stores the monitors setting (0 every monitor, 1 the main monitor only).
choose() {
  wine reg add 'HKCU\Software\Veltrix\Kelvarin' /v Monitors /t REG_SZ /d "$1" /f </dev/null >/dev/null 2>&1 \
    || fail "cannot store the monitors setting $1"
}
choose 0
run_saver "every monitor"
choose 1
run_saver "the main monitor only"

passed "a parade on each monitor in its own band, the main monitor only on request, a key ended both"
