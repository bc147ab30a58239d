#!/usr/bin/env bash
# Builds Kelvarin.scr and runs it full screen (/s) under Wine. On a machine with a
# display it shows there; with none it runs on a private Xvfb display, takes a
# screenshot after a few seconds and says where it is.
set -u
cd "$(dirname "$0")/.."
tools/deps.sh || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows --target Kelvarin || exit 1

if [ -n "${DISPLAY:-}" ]; then
  tools/winenv start
  trap 'tools/winenv stop' EXIT
  tools/wine-run build/windows/Kelvarin.scr /s
  exit $?
fi

# Reuse a private display that a test run already has up; otherwise start one.
if ! tools/winenv status; then
  KV_XVFB=always tools/winenv start
  trap 'tools/winenv stop' EXIT
fi
source tools/wine-env.sh
shot=$PWD/build/windows/screenshot.png
tools/wine-run build/windows/Kelvarin.scr /s &
pid=$!
sleep "${KV_SHOT_DELAY:-10}"
import -window root "$shot"
# Any key ends the saver, as it would for a user.
xdotool key space 2>/dev/null
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null
wait $pid 2>/dev/null
echo "No display here: the saver ran on a private one. Screenshot: $shot"
