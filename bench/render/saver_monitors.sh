#!/usr/bin/env bash
# CPU and memory of the real saver (Kelvarin.scr /s, listening off, so that only the
# drawing counts) on arrangements of monitors, in turns in one run:
#   one 1920x1080, two 1920x1080 side by side, one 3840x2160, three 3840x2160 side by
#   side, and one 1920x1080 with the display turned off after the warm-up.
# For each: the saver process's CPU (user + system of every thread, from /proc) over
# the measured span as a share of one core, and its memory as Linux counts it, in MB of
# 1024 x 1024 bytes (resident now, VmRSS, and at most, VmHWM: the working set Wine
# reports is the same figure). Then the ratios the saver is held to: two monitors
# against one, 4K against 1080p.
#   bench/render/saver_monitors.sh [seconds per arrangement, default 30] [build folder, default build/windows]
# KV_ONLY=TEXT measures only the arrangements whose names hold TEXT (e.g. "three").
# Every arrangement is a nested Xephyr with one screen per monitor, side by side, in a
# private Xvfb, and a Wine prefix of its own (<build>/bench-monitors, made on first
# use) that takes the monitors from Xinerama, as the monitors test does. The machine
# is shared: the load is printed beside the figures.
set -u
cd "$(dirname "$0")/../.."
MEASURE=${1:-30}
BUILD=$(cd "${2:-build/windows}" && pwd)
WARMUP=${KV_CPU_WARMUP:-10}
export KV_WINE_BUILD=$BUILD/bench-monitors
source tools/wine-env.sh
export WINEPREFIX=$KV_WINE_BUILD/prefix
XVFB= XEPHYR= saver=
stop_all() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  wineserver -k >/dev/null 2>&1
  [ -n "$XEPHYR" ] && kill "$XEPHYR" 2>/dev/null
  [ -n "$XVFB" ] && kill "$XVFB" 2>/dev/null
  saver= XEPHYR= XVFB=
  sleep 0.5
}
trap stop_all EXIT
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
kib() { awk -v k="$2" '$1 == k":" { print $2 }' "/proc/$1/status" 2>/dev/null || echo 0; }

# measure NAME COUNT WxH [displayoff]: prints one row; sets CPU (percent of one core).
measure() {
  local name=$1 count=$2 size=$3 off=${4:-}
  local w=${size%x*} h=${size#*x}
  local screens=()
  CPU=0
  [[ "$name" == *"${KV_ONLY:-}"* ]] || return 0
  kv_x_server 170 Xvfb -screen 0 "$((w * count))x${h}x24" -nolisten tcp || { echo "$name: no Xvfb"; return 1; }
  XVFB=$KV_X_PID
  for _ in $(seq "$count"); do screens+=(-screen "${size}x24"); done
  DISPLAY=$KV_X_DISPLAY kv_x_server $((${KV_X_DISPLAY#:} + 1)) Xephyr "${screens[@]}" +xinerama -nolisten tcp \
    || { echo "$name: no Xephyr"; return 1; }
  XEPHYR=$KV_X_PID
  export DISPLAY=$KV_X_DISPLAY
  mkdir -p "$WINEPREFIX"
  wineserver -p >/dev/null 2>&1 </dev/null
  if [ ! -f "$WINEPREFIX/booted" ]; then
    wine wineboot -i >/dev/null 2>&1 </dev/null && touch "$WINEPREFIX/booted"
    wine reg add 'HKCU\Software\Wine\X11 Driver' /v UseXRandR /t REG_SZ /d N /f >/dev/null 2>&1
    wine reg add 'HKCU\Software\Veltrix\Kelvarin' /v EnableListening /t REG_DWORD /d 0 /f >/dev/null 2>&1
    # The monitor layout is read when the server starts.
    wineserver -k >/dev/null 2>&1
    wineserver -w
    wineserver -p >/dev/null 2>&1 </dev/null
  fi
  wine wineboot >/dev/null 2>&1 </dev/null
  (cd "$BUILD" && exec wine ./Kelvarin.scr /s) </dev/null >/dev/null 2>&1 &
  saver=$!
  sleep "$WARMUP"
  if [ -n "$off" ]; then
    wine "$BUILD/tests/saver/saver_poke.exe" displayoff >/dev/null 2>&1 </dev/null || echo "$name: the saver's window was not found"
    sleep 2
  fi
  if ! kill -0 "$saver" 2>/dev/null; then
    echo "$name: the saver ended during the warm-up"
    stop_all
    return 1
  fi
  local c0 c1 t0 t1
  c0=$(ticks "$saver") t0=$(date +%s.%N)
  sleep "$MEASURE"
  c1=$(ticks "$saver") t1=$(date +%s.%N)
  local rss hwm
  rss=$(kib "$saver" VmRSS) hwm=$(kib "$saver" VmHWM)
  CPU=$(awk -v a="$c0" -v b="$c1" -v s="$t0" -v e="$t1" -v hz="$(getconf CLK_TCK)" \
    'BEGIN { printf "%.2f", (b - a) / hz / (e - s) * 100 }')
  printf '  %-34s %6s%% of a core   memory %6.1f MB (at most %6.1f MB)   load %s\n' "$name" "$CPU" \
    "$(awk -v k="$rss" 'BEGIN { print k / 1024 }')" "$(awk -v k="$hwm" 'BEGIN { print k / 1024 }')" \
    "$(cut -d' ' -f1-3 /proc/loadavg)"
  stop_all
}

echo "The real /s, listening off: ${WARMUP} s of warm-up, then ${MEASURE} s measured, each arrangement in turn"
measure "one 1920x1080" 1 1920x1080
one=$CPU
measure "two 1920x1080" 2 1920x1080
two=$CPU
measure "one 3840x2160" 1 3840x2160
uhd=$CPU
measure "three 3840x2160" 3 3840x2160
measure "one 1920x1080, the display off" 1 1920x1080 displayoff
awk -v one="$one" -v two="$two" -v uhd="$uhd" 'BEGIN {
  printf "  two monitors / one: %.2f   one 4K / one 1080p: %.2f\n", (one > 0 ? two / one : 0), (one > 0 ? uhd / one : 0) }'
