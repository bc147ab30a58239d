#!/usr/bin/env bash
# Save to screen: figview --live watches a figure while this script saves it again and
# again (a new colour each time, written to a new file and renamed over the old one, as
# editors do), and times each save from the rename to figview's line saying that the new
# figure's first frame reached the window (both clocks are the machine's wall clock).
# Prints every save's delay, then the median and the worst. The window polls the file
# once a tick (30 ms), so the delay is about half a tick plus one frame.
#   bench/figview/live_reload.sh [saves, default 20] [build folder, default build/windows]
set -u
cd "$(dirname "$0")/../.."
SAVES=${1:-20}
source tools/bench-lib.sh
kv_wine_start "${2:-build/windows}"
out=$(mktemp -d)
PID=
trap '[ -n "$PID" ] && kill $PID 2>/dev/null; rm -rf "$out"' EXIT

figure() {
  printf 'nlimbs=3\nroot=0\nversion=3.6\nnshapes=0\n'
  printf 'limb(0)= line invisible root(0) angabs(0,0) length(0) freq(4,0) frac(0) col(0,0,0)\n'
  printf 'limb(1)= line root(0) angabs(-1.57,0.6) length(4) freq(0,0) col(%s) thickness(12)\n' "$1"
  printf 'limb(2)= line root(1) ang(0.8,0.6) length(3) freq(0,3) col(%s) thickness(12)\n' "$1"
}
FIG=$out/fig.stk
figure 255,255,255 >"$FIG"
tools/wine-run "$BUILD/figview.exe" --live "$FIG" >"$out/live.txt" 2>&1 &
PID=$!
shown() { grep -c '^figview: showing ' "$out/live.txt"; }
for _ in $(seq 200); do [ "$(shown)" -ge 1 ] && break; sleep 0.05; done
[ "$(shown)" -ge 1 ] || { cat "$out/live.txt"; echo "figview showed nothing"; exit 1; }
sleep 1
delays=()
for i in $(seq 1 "$SAVES"); do
  before=$(shown)
  figure "$((i * 12 % 256)),$((255 - i * 12 % 256)),128" >"$out/new.stk"
  # The clock is read in the process that renames, just after the rename: a command
  # started after it would start late on a busy machine.
  saved=$(perl -MTime::HiRes=time -e 'rename($ARGV[0], $ARGV[1]) or die "$!\n"; printf "%d\n", time() * 1000' \
    "$out/new.stk" "$FIG")
  for _ in $(seq 400); do [ "$(shown)" -gt "$before" ] && break; sleep 0.01; done
  at=$(grep '^figview: showing ' "$out/live.txt" | tail -1 | tr -d '\r' | sed 's/.* at //')
  [ "$(shown)" -gt "$before" ] || { echo "save $i was not shown within 4 s"; exit 1; }
  delays+=($((at - saved)))
  echo "save $i: on screen $((at - saved)) ms after the rename"
  # Saves a good second apart, as a person makes them.
  sleep 0.7
done
printf '%s\n' "${delays[@]}" | sort -n | awk '{ v[NR] = $1 } END {
  printf "save to screen over %d saves: median %d ms, best %d ms, worst %d ms\n", NR,
    (NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2), v[1], v[NR] }'
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
