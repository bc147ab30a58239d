#!/usr/bin/env bash
# Endurance run of the real saver: Kelvarin.scr /s under Wine on a private Xvfb, with
# music played into the PulseAudio null sink, for a given time. The saver traces what
# it holds every five seconds (frame and renderer GDI objects by its own count, its
# kernel handles as the system's handle list has them, the working set, how many ticks
# came and how late the latest one was beyond the 30 ms timer, and its processor time,
# which tells a slow tick from a machine busy with others); this script prints
# those samples as a table and a summary: GDI and handle counts flat, working-set
# growth after the first minute, the latest tick.
#   tools/soak.sh [seconds, default 1800] [build folder, default build/windows]
# Not part of the test command: it runs as long as it is asked to.
set -u
cd "$(dirname "$0")/.."
SECONDS_ASKED=${1:-1800}
BUILD=$(cd "${2:-build/windows}" && pwd)
export KV_WINE_BUILD=$BUILD
export KV_WINEDEBUG="-all,err+module,+debugstr"
export KV_XVFB=always
source tools/wine-env.sh
out=$(mktemp -d)
player=
saver=
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  tools/winenv stop >/dev/null 2>&1
  rm -rf "$out"
}
trap cleanup EXIT
tools/winenv start >/dev/null || { echo "soak: the Wine environment did not start"; exit 1; }
source tools/wine-env.sh # picks up the display winenv started

source tools/bench-lib.sh
kv_music "$((SECONDS_ASKED + 30))" # for the whole run

(cd "$BUILD" && KELVARIN_TRACE_LEVEL=tlAll exec wine ./Kelvarin.scr /s) </dev/null >"$out/saver.out" 2>"$out/saver.err" &
saver=$!
# The machine's load once a minute: other work on it makes ticks late too.
left=$SECONDS_ASKED
while [ "$left" -gt 0 ]; do
  step=$((left < 60 ? left : 60))
  sleep "$step"
  left=$((left - step))
  cut -d' ' -f1 /proc/loadavg >>"$out/load"
done
if ! kill -0 "$saver" 2>/dev/null; then
  echo "soak: the saver ended before the run did"
  saver=
fi

traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$out/saver.err"; }
traces | grep -q '^Listening: music heard$' && echo "music heard: yes" || echo "music heard: no (random levels)"
traces | sed -n 's/^Resources: frame GDI objects \([0-9]*\), renderer GDI objects \([0-9]*\), handles \(-\?[0-9]*\), working set \([0-9]*\) KiB, ticks \([0-9]*\), late ticks \([0-9]*\), latest tick \([0-9]*\) ms late, processor \([0-9]*\) ms$/\1 \2 \3 \4 \5 \6 \7 \8/p' \
  >"$out/samples"
awk -v cores="$(nproc)" '{ s += $1; if ($1 > m) m = $1 } END { if (NR) printf "machine load (1-minute average, sampled each minute): mean %.2f, highest %.2f on %d cores\n", s / NR, m, cores }' "$out/load"
awk '
  BEGIN { printf "%7s %9s %12s %7s %11s %6s %10s %14s %6s\n", "time s", "frame GDI", "renderer GDI", "handles", "working KiB", "ticks", "late ticks", "latest ms late", "CPU %" }
  {
    t = NR * 5
    # Every sample for a short run, then one a minute, and every sample that stands out.
    if (t <= 60 || t % 60 == 0 || $7 > 50) printf "%7d %9d %12d %7d %11d %6d %10d %14d %6.1f\n", t, $1, $2, $3, $4, $5, $6, $7, $8 / 50
    cpu += $8
    if (NR == 1 || $1 < f0) f0 = $1; if ($1 > f1) f1 = $1
    if (NR == 1 || $2 < r0) r0 = $2; if ($2 > r1) r1 = $2
    if (t > 60) {
      if (!late) { h0 = $3; h1 = $3; w0 = $4; wmax = $4; late = 1 }
      if ($3 < h0) h0 = $3; if ($3 > h1) h1 = $3
      if ($4 > wmax) wmax = $4
      w1 = $4
    }
    ticks += $5; lateTicks += $6
    if ($7 > latest) latest = $7
  }
  END {
    if (NR == 0) { print "no samples: the saver traced no resources"; exit 1 }
    printf "samples %d over %d s; frame GDI %d..%d; renderer GDI %d..%d\n", NR, NR * 5, f0, f1, r0, r1
    if (late) printf "after the first minute: handles %s; working set %+d KiB at the end, %+d KiB at most\n", (h0 < 0 ? "not counted by this system" : h0 ".." h1), w1 - w0, wmax - w0
    else print "shorter than a minute: no growth figures"
    printf "ticks %d, %d of them more than 10 ms late; the latest %d ms late\n", ticks, lateTicks, latest
    printf "the saver used %.1f%% of one core over the run\n", cpu / (NR * 50)
  }' "$out/samples"
