#!/usr/bin/env bash
# CPU time of the real saver: Kelvarin.scr /s on a 1920 x 1080 screen of its own, with
# music played into the sound server's null sink, measured from /proc/<pid>/stat
# (user + system time of every thread of the Wine process that runs the saver) over a
# given time after a warm-up, as a share of one core. The wineserver's and the X
# server's time over the same span are printed beside it (they draw nothing of ours,
# but the copies to the window and the messages pass through them).
#   bench/render/saver_cpu_1920.sh [seconds, default 60] [build folder, default build/windows]
# The prefix is the one of run_at_1920.sh (<build>/bench-1920). With KV_CPU_PERF=<file>,
# perf records where the saver's time goes into that file (read it with perf report);
# with KV_CPU_STRACE=<file>, strace writes every thread's system calls there.
set -u
cd "$(dirname "$0")/../.."
MEASURE=${1:-60}
BUILD=$(cd "${2:-build/windows}" && pwd)
WARMUP=${KV_CPU_WARMUP:-15}
export KV_WINE_BUILD=$BUILD/bench-1920
source tools/wine-env.sh
source tools/bench-lib.sh
kv_private_screen 1920x1080
player=
saver=
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  tools/winenv stop >/dev/null 2>&1
  kill "$XVFB" 2>/dev/null
}
trap cleanup EXIT
# winenv keeps to the display above and adds the sound server and the wineserver.
tools/winenv start >/dev/null || { echo "saver_cpu: the Wine environment did not start"; exit 1; }
source tools/wine-env.sh

# Listening on (the saver's default) unless KV_CPU_LISTEN=0, to tell the drawing's
# share from the sound's.
LISTEN=${KV_CPU_LISTEN:-1}
wine reg add 'HKCU\Software\Veltrix\Kelvarin' /v EnableListening /t REG_DWORD /d "$LISTEN" /f >/dev/null 2>&1
# The figures smooth (the default) unless KV_CPU_DRAWING=1 (classic).
wine reg add 'HKCU\Software\Veltrix\Kelvarin' /v Drawing /t REG_SZ /d "${KV_CPU_DRAWING:-0}" /f >/dev/null 2>&1

kv_music "$((WARMUP + MEASURE + 30))"

# KV_CPU_START_AT=<seconds since 1970>: start the saver at that moment. Two builds run
# side by side from the same second pick the same figures and dances (the parade is
# seeded from the clock's seconds), so their CPU figures compare like with like.
if [ -n "${KV_CPU_START_AT:-}" ]; then
  wait_s=$(awk -v t="$KV_CPU_START_AT" -v now="$(date +%s.%N)" 'BEGIN { d = t - now; print (d > 0 ? d : 0) }')
  sleep "$wait_s"
fi
(cd "$BUILD" && exec wine ./Kelvarin.scr /s) </dev/null >/dev/null 2>&1 &
saver=$!
sleep "$WARMUP"
# The Wine loader runs the program in the process it was started as.
ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null || echo 0; }
# The wineserver of this prefix: the one whose environment names it.
server=
for p in $(pgrep -x wineserver64 -U "$(id -u)" 2>/dev/null); do
  tr '\0' '\n' <"/proc/$p/environ" 2>/dev/null | grep -qx "WINEPREFIX=$WINEPREFIX" && server=$p
done
if ! kill -0 "$saver" 2>/dev/null; then
  echo "saver_cpu: the saver ended during the warm-up"
  exit 1
fi
# Each thread's CPU (user + system) with its name, to tell Wine's own threads (sound
# driver, X events) from the program's.
threads() {
  for t in /proc/"$1"/task/*; do
    printf '%s %s ' "${t##*/}" "$(tr ' ' _ <"$t/comm" 2>/dev/null)"
    awk '{ print $14 + $15 }' "$t/stat" 2>/dev/null || echo 0
  done
}
threads "$saver" >"$BUILD/saver_cpu.threads0"
s0=$(ticks "$saver"); w0=$( [ -n "$server" ] && ticks "$server" || echo 0); x0=$(ticks "$XVFB"); t0=$(date +%s.%N)
if [ -n "${KV_CPU_STRACE:-}" ]; then
  # Which system calls the saver makes: strace follows every thread over the same span
  # (it slows the process down, so the CPU figures of such a run are not the saver's).
  timeout -s INT "$MEASURE" strace -f -qq -tt -o "$KV_CPU_STRACE" -p "$saver" 2>/dev/null
elif [ -n "${KV_CPU_PERF:-}" ]; then
  # Where the time goes: perf's samples of the saver process over the same span.
  perf record -q -F 499 -p "$saver" -o "$KV_CPU_PERF" -- sleep "$MEASURE" >/dev/null 2>&1
else
  sleep "$MEASURE"
fi
threads "$saver" >"$BUILD/saver_cpu.threads1"
s1=$(ticks "$saver"); w1=$( [ -n "$server" ] && ticks "$server" || echo 0); x1=$(ticks "$XVFB"); t1=$(date +%s.%N)
if ! kill -0 "$saver" 2>/dev/null; then
  echo "saver_cpu: the saver ended before the measurement did"
  exit 1
fi
hz=$(getconf CLK_TCK)
awk -v s="$((s1 - s0))" -v w="$((w1 - w0))" -v x="$((x1 - x0))" -v hz="$hz" -v t0="$t0" -v t1="$t1" \
  -v comm="$(cat "/proc/$saver/comm")" -v listen="$LISTEN" 'BEGIN {
  wall = t1 - t0
  printf "Kelvarin.scr /s at 1920 x 1080 with music, listening %s, %.1f s measured after the warm-up (process %s):\n", listen ? "on" : "off", wall, comm
  printf "  saver process  %7.2f s CPU  %5.2f%% of one core  %6.2f ms per 30 ms tick\n", s / hz, 100 * s / hz / wall, 1000 * s / hz / wall * 0.030
  printf "  wineserver     %7.2f s CPU  %5.2f%% of one core\n", w / hz, 100 * w / hz / wall
  printf "  X server       %7.2f s CPU  %5.2f%% of one core\n", x / hz, 100 * x / hz / wall
}'
# Per thread, busiest first (threads that began or ended in the span count from 0).
awk -v hz="$hz" -v wall="$(awk -v a="$t0" -v b="$t1" 'BEGIN { print b - a }')" '
  FNR == NR { before[$1] = $3; next }
  { d = $3 - before[$1]; if (d > 0) printf "    thread %-7s %-16s %5.2f%% of one core\n", $1, $2, 100 * d / hz / wall }
' "$BUILD/saver_cpu.threads0" "$BUILD/saver_cpu.threads1" | sort -k4 -nr
