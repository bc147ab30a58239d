#!/usr/bin/env bash
# Sound that comes and goes: the real saver (Kelvarin.scr /s) listens to music while the
# sound server is ended and started again, again and again. For each cycle: how long
# after the server's return the saver traced "Listening: resumed" (the server counts as
# back once it answers), and whether the loss was traced once. At the end: cycles that
# resumed within 2 s, whether the saver was still running, and the latest tick as the
# saver's own resource traces give it (how late beyond its 30 ms timer). The server stays
# away for the seconds asked plus a random part of two, so that its return falls
# anywhere between two of the saver's tries.
#   bench/audio/sound_cycles.sh [cycles, default 20] [seconds down, default 3] [build folder]
# Not part of the test command. It ends and restarts the sound server of the build
# folder's test environment, so run it while no test uses that folder.
set -u
cd "$(dirname "$0")/../.."
CYCLES=${1:-20}
DOWN=${2:-3}
export KV_XVFB=always
export KV_WINEDEBUG="-all,err+module,+debugstr"
source tools/bench-lib.sh
kv_wine_start "${3:-build/windows}"
S=$KV_WINE_STATE
out=$(mktemp -d)
player=
saver=
cleanup() {
  [ -n "$saver" ] && kill "$saver" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT

pulse_pid() { cat "$S/pulse.pid" 2>/dev/null; }
# The server as the test environment starts it, at the same runtime path.
pulse_start() {
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix" --load="module-null-sink sink_name=nul" \
    >>"$S/pulse.log" 2>&1 </dev/null &
  echo $! >"$S/pulse.pid"
  for _ in $(seq 200); do pactl info >/dev/null 2>&1 && break; sleep 0.02; done
}
pulse_stop() {
  local p; p=$(pulse_pid)
  kill "$p" 2>/dev/null
  for _ in $(seq 100); do kill -0 "$p" 2>/dev/null || break; sleep 0.02; done
}
now_ms() { date +%s%3N; }
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$out/saver.err"; }
count() { traces | grep -c -- "$1"; }
# Waits up to $2 seconds until the count of trace lines matching $1 exceeds $3.
wait_count() {
  local deadline=$(($(now_ms) + $2 * 1000))
  while [ "$(now_ms)" -lt $deadline ]; do
    [ "$(count "$1")" -gt "$3" ] && return 0
    sleep 0.02
  done
  return 1
}

kv_music 100000
# Each trace line with the time it came, for a look at what happened when.
(cd "$BUILD" && echo $BASHPID >"$out/pid" && KELVARIN_TRACE_LEVEL=tlAll exec wine ./Kelvarin.scr /s) </dev/null \
  2>&1 >"$out/saver.out" | while IFS= read -r line; do echo "$(now_ms) $line"; done >"$out/saver.err" &
for _ in $(seq 100); do [ -s "$out/pid" ] && break; sleep 0.02; done
saver=$(cat "$out/pid")
wait_count '^Listening: music heard$' 30 0 || { echo "sound cycles: the saver never heard the music"; exit 1; }
echo "load before: $(cut -d' ' -f1-3 /proc/loadavg) on $(nproc) cores"
printf "%5s %10s %6s\n" cycle "resumed ms" losses
within=0
for cycle in $(seq "$CYCLES"); do
  lost=$(count '^Listening: lost: ')
  resumed=$(count '^Listening: resumed$')
  kill "$player" 2>/dev/null
  pulse_stop
  echo "$(now_ms) server ended" >>"$out/events"
  sleep "$((DOWN + RANDOM % 2)).$((RANDOM % 10))"
  pulse_start
  back=$(now_ms)
  echo "$back server back" >>"$out/events"
  kv_music 100000
  if wait_count '^Listening: resumed$' 10 "$resumed"; then
    ms=$(($(now_ms) - back))
  else
    ms=never
  fi
  losses=$(($(count '^Listening: lost: ') - lost))
  printf "%5d %10s %6d\n" "$cycle" "$ms" "$losses"
  [ "$ms" != never ] && [ "$ms" -le 2000 ] && within=$((within + 1))
  # Listening again before the next cut.
  sleep 1
done
alive=yes
kill -0 "$saver" 2>/dev/null || alive=no
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "resumed within 2 s: $within of $CYCLES cycles; the saver still running: $alive"
# The resource traces that cover the cycles (the start-up's first frames left out), each
# with the processor time the saver had: late ticks with little of it were the machine's.
first=$(head -1 "$out/events" | cut -d' ' -f1)
awk -v from="$first" '$1 >= from' "$out/saver.err" |
  sed -n 's/^.*"Resources: .*latest tick \([0-9]*\) ms late, processor \([0-9]*\) ms"$/\1 \2/p' |
  awk '{ if ($1 > m) { m = $1; c = $2 } } END { printf "latest tick: %d ms late (worst of %d resource traces over the cycles; the saver had %d ms of processor in those 5 s)\n", m, NR, c }'
echo "lost lines: $(count '^Listening: lost: '), resumed lines: $(count '^Listening: resumed$')"
traces | grep '^Listening: lost: ' | sed 's/[0-9]* ms$/N ms/' | sort | uniq -c | head -5
# KV_SOUND_CYCLES_LOG=file keeps the timed trace.
[ -n "${KV_SOUND_CYCLES_LOG:-}" ] && sort -n "$out/saver.err" "$out/events" >"$KV_SOUND_CYCLES_LOG"
