#!/usr/bin/env bash
# The real Kelvarin.scr /s on a desktop of two 800x600 monitors side by side: every
# monitor goes black, the parade walks on the primary (left) one only, and a key
# still ends it.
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

failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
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

free_display() {
  local n=$1
  while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
  echo "$n"
}
wait_display() { for _ in $(seq 100); do [ -e "/tmp/.X11-unix/X$1" ] && return 0; sleep 0.05; done; return 1; }

host=$(free_display 140)
Xvfb ":$host" -screen 0 1600x600x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
wait_display "$host" || { echo "FAIL: no Xvfb"; exit 1; }
nested=$(free_display $((host + 1)))
# A white root (-wr): whatever the saver leaves uncovered shows.
DISPLAY=":$host" Xephyr ":$nested" -screen 800x600x24 -screen 800x600x24 +xinerama -wr -nolisten tcp \
  >/dev/null 2>&1 &
XEPHYR=$!
wait_display "$nested" || { echo "FAIL: no Xephyr"; exit 1; }
export DISPLAY=":$nested"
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

# lit GEOMETRY: 1 when the area holds a non-black pixel; dark GEOMETRY: 1 when all of it is black.
lit() { import -window root -crop "$1" +repage -format '%[fx:maxima>0?1:0]' info: 2>/dev/null || echo 0; }
dark() { import -window root -crop "$1" +repage -format '%[fx:maxima==0?1:0]' info: 2>/dev/null || echo 0; }
LEFT=800x600+0+0
RIGHT=800x600+800+0
LEFT_BAND=800x150+0+225 # the walking band, 3/8 to 5/8 of the primary's height

[ "$(lit $RIGHT)" -eq 1 ] || fail "the right monitor is black before the saver starts; the test cannot tell"

xdotool mousemove 400 300
timeout 90 wine ./Kelvarin.scr /s </dev/null >"$out/run.out" 2>"$out/run.err" &
PID=$!
up=0
for _ in $(seq 100); do
  sleep 0.2
  # Up once the window hides the white root and the parade's first frame is drawn.
  if [ "$(dark $RIGHT)" -eq 1 ] && [ "$(lit $LEFT_BAND)" -eq 1 ]; then up=1; break; fi
done
[ "$up" -eq 1 ] || fail "no parade in the walking band of the primary monitor"
sleep 2
import -window root "$out/both.png"
[ "$(dark $RIGHT)" -eq 1 ] || fail "the right monitor is not all black"
[ "$(lit $LEFT_BAND)" -eq 1 ] || fail "the parade left the primary monitor's walking band"
[ "$(dark 800x225+0+0)" -eq 1 ] || fail "something drawn above the primary's walking band before any dancer"
if [ "$failures" -ne 0 ] && [ -n "${KV_KEEP_SHOTS:-}" ]; then cp "$out/both.png" "$KV_KEEP_SHOTS"; fi

xdotool key space
ended=0
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || { ended=1; break; }; sleep 0.1; done
if [ "$ended" -eq 1 ]; then
  wait "$PID"
  rc=$?
  PID=
  [ "$rc" -eq 0 ] || fail "exit code $rc"
else
  fail "the key did not end the saver"
fi

[ "$failures" -eq 0 ] && echo "both monitors dark, the parade on the primary, a key ended it"
[ "$failures" -eq 0 ]
