#!/usr/bin/env bash
# The settings dialog at 96, 144 and 192 DPI: for each, the probe lays the real dialog
# out in its own process and checks every page for text cut short and pictures at the
# wrong size. Wine reads the DPI from "LogPixels" under HKCU\Control Panel\Desktop
# when a process starts; the test sets it in a prefix (and wineserver) of its own, so
# no other test ever sees it, on a display of its own large enough for the dialog at
# 192 DPI.
#   e2e_dpi.sh PROBE [pictures-folder]   with a folder, a picture of each page at each
#   DPI goes there (config-<dpi>-<page>.png)
set -u
cd "$KV_BINARY_DIR"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
PROBE=$1
SHOTS=${2:-}
source "$KV_SOURCE_DIR/tests/lib.sh"
export WINEPREFIX=$KV_WINE_ROOT/prefix-dpi
XVFB=
cleanup() {
  wineserver -k >/dev/null 2>&1
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
}
trap cleanup EXIT

kv_x_server 160 Xvfb -screen 0 1600x1200x24 -nolisten tcp || { echo "FAIL: no Xvfb"; exit 1; }
XVFB=$KV_X_PID
export DISPLAY=$KV_X_DISPLAY

"$KV_SOURCE_DIR/tools/winenv" new-prefix "$WINEPREFIX" || { echo "FAIL: no prefix"; exit 1; }
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot >/dev/null 2>&1 </dev/null

winfolder=
if [ -n "$SHOTS" ]; then
  mkdir -p "$SHOTS"
  winfolder="Z:$(cd "$SHOTS" && pwd | tr / '\\')"
fi
for dpi in 96 144 192; do
  timeout 60 wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1 ||
    { fail "$dpi: cannot set the DPI"; continue; }
  echo "== $dpi DPI"
  timeout 120 wine "$PROBE" "$dpi" $winfolder 2>/dev/null | tr -d '\r'
  rc=${PIPESTATUS[0]}
  [ "$rc" -eq 0 ] || fail "$dpi: the probe found $rc faults (exit code $rc)"
done

[ $failures -eq 0 ] && echo "PASS" || echo "$failures failures"
[ $failures -eq 0 ]
