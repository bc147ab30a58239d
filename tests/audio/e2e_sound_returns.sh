#!/usr/bin/env bash
# Sound that comes and goes, with the real Kelvarin.scr under Wine and a sound server of
# the test's own (so the shared one stays up for other tests): the server is ended while
# the saver listens to a tone, and started again a few seconds later. The saver keeps
# dancing, traces the loss once and turns to random levels, tries again no more often
# than every 2 s meanwhile, and once the server is back says "Listening: resumed", which
# source runs, and hears the tone again; so it does with the audio engine's capture in
# place of the recording device. The settings dialog's wave view does the same.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
out=$(mktemp -d)
server=
player=
PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  [ -n "$player" ] && kill "$player" 2>/dev/null
  [ -n "$server" ] && kill "$server" 2>/dev/null
  rm -rf "$out"
}
trap cleanup EXIT
source "$KV_SOURCE_DIR/tests/lib.sh"
count() { trace_count "$@"; }
# wait_for FILE PATTERN SECONDS [MORE-THAN]: until a trace line matches (more than N times).
wait_for() { eventually "$3" traced_more "$1" "$2" "${4:-0}"; }

mkdir -p "$out/pulse"
# A runtime folder of its own too: the server refuses to start beside another there.
export PULSE_RUNTIME_PATH="$out/pulse"
export PULSE_SERVER="unix:$out/pulse/native"
server_start() {
  pulseaudio --daemonize=no --exit-idle-time=-1 --disallow-exit -n \
    --load="module-native-protocol-unix socket=$out/pulse/native" --load="module-null-sink sink_name=nul" \
    >>"$out/pulse.log" 2>&1 </dev/null &
  server=$!
  eventually 10 pactl info >/dev/null 2>&1
  pactl set-default-source nul.monitor >/dev/null 2>&1
  # The transform's bin 117 (1260 Hz at 11025 Hz) lies in band 2.
  sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth 60 sine 1260 vol 0.5 2>/dev/null |
    pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
  player=$!
}
server_stop() {
  kill "$player" "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  player= server=
}

# cycle NAME PREFIX HEARD [SOURCE-LINE]: ends the server once it is heard, checks the
# loss and the retries while it is away, starts it again and checks the return.
cycle() {
  local name=$1 p=$2 heard=$3 err="$out/$1.err" started=${4:-recording started}
  wait_for "$err" "$heard" 30 || { fail "$name: the tone was never heard"; return 1; }
  server_stop
  wait_for "$err" "^$p: lost: " 8 || fail "$name: the loss was not traced"
  # Away for 6 s: the first try at once, then one every 2 s at most.
  local before; before=$(count "$err" "^$p: trying again$")
  # Counts the tries over a fixed time: not a wait for anything.
  sleep 6
  local tries=$(($(count "$err" "^$p: trying again$") - before))
  [ "$tries" -ge 2 ] && [ "$tries" -le 4 ] || fail "$name: $tries tries in 6 s without a server (2 to 4 expected)"
  [ "$(count "$err" "^$p: lost: ")" = 1 ] || fail "$name: the loss was traced more than once"
  traces "$err" | grep -q "^$p: the recorder cannot start" && fail "$name: a failed try was traced"
  server_start
  wait_for "$err" "^$p: resumed$" 8 || { fail "$name: listening did not resume"; return 1; }
  # The usual line saying which source runs follows at once.
  traces "$err" | grep -A1 -x "$p: resumed" | tail -1 | grep -qxF "$p: $started" ||
    fail "$name: no source line after the return: $(traces "$err" | grep -A1 -x "$p: resumed" | tail -1)"
  wait_for "$err" "$heard" 8 1 || fail "$name: the tone was not heard again"
}

server_start
# The saver: the tone is heard, lost (random levels), and heard again.
xdotool mousemove 500 400
env KELVARIN_TRACE_LEVEL=tlAll timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null \
  >"$out/saver.out" 2>"$out/saver.err" &
PID=$!
if cycle saver Listening '^Listening: music heard$'; then
  traces "$out/saver.err" | sed -n '/^Listening: lost: /,$p' | grep -qxF "Listening: nothing heard, random levels" ||
    fail "saver: no random levels after the loss"
fi
running || fail "saver: it ended while the sound came and went"
xdotool key space
finish saver

# The audio engine's capture (standing in for what the computer plays): its stream
# fails when the server goes, and is closed and opened again by the sound thread.
env KELVARIN_PLAYBACK_SOURCE=recording KELVARIN_TRACE_LEVEL=tlAll timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /s \
  </dev/null >"$out/engine.out" 2>"$out/engine.err" &
PID=$!
cycle engine Listening '^Listening: music heard$' "playback capture started"
kill -0 $PID 2>/dev/null || fail "engine: it ended while the sound came and went"
xdotool key space
for _ in $(seq 100); do kill -0 $PID 2>/dev/null || break; sleep 0.1; done
wait $PID
rc=$?
PID=
[ $rc -eq 0 ] || fail "engine: exit code $rc"

# The dialog: its wave view follows the source that records again.
env KELVARIN_TRACE_LEVEL=tlAll timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /c </dev/null \
  >"$out/dialog.out" 2>"$out/dialog.err" &
PID=$!
cycle dialog Config '^Config: recording started$'
running || fail "dialog: it ended while the sound came and went"
xdotool search --onlyvisible --name '^Options for Kelvarin$' key Escape 2>/dev/null || xdotool key Escape
if eventually 10 ended; then wait "$PID"; else fail "dialog: Escape did not close it"; kill "$PID"; fi
PID=

passed "sound that comes and goes: all passed"
