#!/usr/bin/env bash
# Builds Kelvarin.scr and runs it full screen (/s) under Wine; `tools/run.sh /c` opens
# the settings dialog instead. On a machine with a display it shows there; with none it
# runs on a private Xvfb display, takes a screenshot a few seconds after the saver's first
# frame (or the dialog) came, and says where it is, or, when it is all black, why.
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
# The saver's trace says when its first frame came; the screenshot's delay starts then,
# not at the start (a first run on a new machine spends its first seconds setting Wine up).
export KV_WINEDEBUG="-all,err+module,+debugstr"
source tools/wine-env.sh
shot=$PWD/build/windows/screenshot.png
trace=$PWD/build/windows/run-trace.txt
rm -f "$shot"
KELVARIN_TRACE_LEVEL=${KELVARIN_TRACE_LEVEL:-tlMsg} tools/wine-run build/windows/Kelvarin.scr "$mode" \
  </dev/null >/dev/null 2>"$trace" &
pid=$!
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$trace"; }
ready() {
  if [ "$mode" = /c ]; then
    xdotool search --onlyvisible --name '^Options for Kelvarin$' >/dev/null 2>&1
  else
    grep -q 'OutputDebugStringA "First frame: ' "$trace"
  fi
}
waited=0
until ready; do
  if ! kill -0 $pid 2>/dev/null; then
    wait $pid
    echo "Kelvarin.scr $mode ended (exit code $?) before it showed anything. Its trace ($trace):"
    traces | sed 's/^/  /'
    grep -E '^(err|fixme):' "$trace" | head -20 | sed 's/^/  /'
    exit 1
  fi
  if [ $waited -ge 1200 ]; then
    echo "Kelvarin.scr $mode showed nothing in 120 s; taking the screenshot anyway."
    break
  fi
  sleep 0.1
  waited=$((waited + 1))
done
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
# The brightest pixel of the picture: 0 means nothing at all was drawn.
if [ "$(convert "$shot" -format '%[fx:maxima]' info: 2>/dev/null)" = 0 ]; then
  echo "The screenshot is all black: nothing Kelvarin drew reached the screen. Its trace ($trace):"
  traces | sed 's/^/  /'
  exit 1
fi
