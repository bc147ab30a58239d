#!/usr/bin/env bash
# Builds Kelvarin.scr and runs it full screen (/s) under Wine; `tools/run.sh /c` opens
# the settings dialog instead. On a machine with a display it shows there; with none it
# runs on a private Xvfb display, takes a screenshot after a few seconds and says where
# it is.
set -u
cd "$(dirname "$0")/.."
mode=${1:-/s}
case $mode in
  /s | /c) ;;
  *) echo "usage: tools/run.sh [/s | /c]" >&2; exit 2 ;;
esac
tools/deps.sh || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows --target Kelvarin || exit 1

if [ -n "${DISPLAY:-}" ]; then
  tools/winenv start
  trap 'tools/winenv stop' EXIT
  tools/wine-run build/windows/Kelvarin.scr "$mode"
  exit $?
fi

# Reuse a private display that a test run already has up; otherwise start one.
if ! tools/winenv status; then
  KV_XVFB=always tools/winenv start
  trap 'tools/winenv stop' EXIT
fi
source tools/wine-env.sh
shot=$PWD/build/windows/screenshot.png
tools/wine-run build/windows/Kelvarin.scr "$mode" &
pid=$!
sleep "${KV_SHOT_DELAY:-10}"
import -window root "$shot"
if [ "$mode" = /c ]; then
  # Escape cancels the dialog once it has the keyboard.
  dialog=$(xdotool search --onlyvisible --name '^Options for Kelvarin$' 2>/dev/null | head -1)
  [ -n "$dialog" ] && xdotool windowfocus --sync "$dialog" key Escape 2>/dev/null
else
  # Any key ends the saver, as it would for a user.
  xdotool key space 2>/dev/null
fi
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
echo "No display here: Kelvarin.scr $mode ran on a private one. Screenshot: $shot"
