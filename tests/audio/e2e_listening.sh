#!/usr/bin/env bash
# The real Kelvarin.scr /s listening under Wine: with a tone of band 2 played into the
# PulseAudio null sink the saver hears music and band 2 leads both rows of levels; with
# no sound server the recorder cannot start, which is traced as an error, and the saver
# still dances (on random levels) and ends cleanly. Levels are read from the trace.
# The source: Wine's audio engine refuses to capture what it plays, so the saver falls
# back to the recording device and says so; with the engine's recording device standing
# in for the playback (KELVARIN_PLAYBACK_SOURCE=recording) the playback capture runs and
# the figures dance to it alike; with the recording device chosen, only it is tried.
# Last, the saver shows the figures of the stored figure folder.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
player=
PID=
trap 'rm -rf "$out"; [ -n "$player" ] && kill $player 2>/dev/null; [ -n "$PID" ] && kill $PID 2>/dev/null' EXIT

# run NAME PATTERN N [env...]: the saver until its parade shows (30 s at most, the
# walking band 3/8 to 5/8 of 768), then until it has traced N lines that match the
# pattern, however slowly a busy machine runs it; then a key ends it.
run() {
  local name=$1 pattern=$2 lines=$3
  shift 3
  xdotool mousemove 500 400
  env "$@" KELVARIN_TRACE_LEVEL=tlAll timeout 90 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null \
    >"$out/$name.out" 2>"$out/$name.err" &
  PID=$!
  eventually 30 lit 1024x192+0+288 || fail "$name: no parade on the screen"
  eventually $((lines * 3 + 10)) traced_more "$out/$name.err" "$pattern" $((lines - 1)) ||
    fail "$name: fewer than $lines trace lines '$pattern'"
  xdotool key space
  finish "$name"
}

# band2_leads NAME: the levels lines after the first second: band 2 leads both rows in
# most of them (a glitch in what the busy sound server plays spreads over every band
# for a moment).
band2_leads() {
  local levels leading lines
  levels=$(traces "$out/$1.err" | grep '^Band levels:' | tail -n +2)
  [ -n "$levels" ] || { fail "$1: no levels traced"; return; }
  leading=$(echo "$levels" | awk '{
    lead = 1
    for (r = 0; r < 2; r++) {
      base = 4 + r * 7
      for (b = 0; b < 6; b++) if (b != 2 && $(base + b) >= $(base + 2)) lead = 0
    }
    n += lead
  } END { print n + 0 }')
  lines=$(echo "$levels" | grep -c .)
  if [ $((leading * 3)) -lt $((lines * 2)) ]; then
    fail "$1: band 2 leads in only $leading of $lines levels lines"
    echo "$levels"
  fi
}
playback_refused='^Listening: playback capture cannot start, the recording device instead: .'

# The transform's bin 117 (1260 Hz at 11025 Hz and N = 1024) lies in band 2 (bins 101 to 132).
# Long enough for both runs however slow their start; it is stopped after them.
sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth 180 sine 1260 vol 0.5 2>/dev/null |
  pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
player=$!
run tone '^Band levels:' 8
# The engine's recording device in place of what it plays: 44100 Hz drops to 11025.
run playback '^Band levels:' 8 KELVARIN_PLAYBACK_SOURCE=recording
kill $player 2>/dev/null
player=
traces "$out/tone.err" | grep -q "$playback_refused" || fail "tone: the refused playback capture was not traced"
has_trace "$out/tone.err" "Listening: playback capture started" && fail "tone: playback capture said to run"
has_trace "$out/tone.err" "Listening: recording started" || fail "tone: recording did not start"
has_trace "$out/tone.err" "Listening: music heard" || fail "tone: no music heard"
band2_leads tone
has_trace "$out/playback.err" "Listening: playback capture started" || fail "playback: the playback capture did not start"
has_trace "$out/playback.err" "Listening: recording started" && fail "playback: the recorder started as well"
has_trace "$out/playback.err" "Listening: music heard" || fail "playback: no music heard"
band2_leads playback

# No sound server for this run: Wine's audio driver finds none.
run noserver '^Listening: the recorder cannot start: ' 1 PULSE_SERVER=unix:/nonexistent/pulse
has_trace "$out/noserver.err" "Listening: music heard" && fail "noserver: music heard without a server"
traces "$out/noserver.err" | grep -q "$playback_refused" || fail "noserver: the refused playback capture was not traced"

KEY='HKCU\Software\Veltrix\Kelvarin'

# The recording device chosen: the playback capture is not tried.
reg_run add "$KEY" /v AudioSource /t REG_SZ /d 1 /f || fail "cannot choose the recording device"
run device '^Listening: recording started$' 1 KELVARIN_PLAYBACK_SOURCE=recording
reg_run delete "$KEY" /f
traces "$out/device.err" | grep -q '^Listening: playback capture' && fail "device: the playback capture was tried"
has_trace "$out/device.err" "Listening: recording started" || fail "device: recording did not start"

# The figure folder's own figures make the saver's catalogue.
mkdir -p "$out/figs"
cp "$KV_SOURCE_DIR/resources/figures/builtin03.stk" "$out/figs/one.stk"
cp "$KV_SOURCE_DIR/resources/figures/builtin07.stk" "$out/figs/two.stk"
figs=$(timeout 30 "$KV_WINE_RUN" winepath -w "$out/figs" 2>/dev/null)
reg_run add "$KEY" /v StickDir /t REG_SZ /d "$figs" /f || fail "cannot set the figure folder"
run folder '^Figures: 2 in the catalogue' 1
reg_run delete "$KEY" /f
# The trace doubles each backslash.
has_trace "$out/folder.err" "Figures: 2 in the catalogue, 0 left out, folder '${figs//\\/\\\\}'" ||
  fail "folder: the catalogue is not the figure folder's: $(traces "$out/folder.err" | grep '^Figures:')"

passed "listening end to end: all passed"
