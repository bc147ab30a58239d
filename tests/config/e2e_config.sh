#!/usr/bin/env bash
# The real Kelvarin.scr /c under Wine and Xvfb with real input: the settings dialog
# opens on its audio page, closes with OK, Cancel and Escape, draws a tone played into
# the sound server, stays still while listening is off, opens without a sound server,
# and runs the folder browser. Traces are read from the debugger output Wine prints.
#   e2e_config.sh [shots-folder]   with a folder, a screenshot of each page goes there
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
SHOTS=${1:-}
failures=0
out=$(mktemp -d)
player=
PID=
trap 'rm -rf "$out"; [ -n "$player" ] && kill $player 2>/dev/null; [ -n "$PID" ] && kill $PID 2>/dev/null' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$1"; }
has_trace() { traces "$1" | grep -qxF -- "$2"; }
reg_query() { timeout 60 "$KV_WINE_RUN" reg query "$@" 2>/dev/null | tr -d '\r'; }

KEY='HKCU\Software\Veltrix\Kelvarin'
SYSKEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers'

TAB_GENERAL="38 18" TAB_AUDIO="94 18" TAB_STICKS="163 18"
# Window origin of the dialog's client area, found by its caption.
OX=0 OY=0
find_dialog() {
  local id=
  for _ in $(seq 100); do
    id=$(xdotool search --onlyvisible --name '^Options for Kelvarin$' 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  [ -n "$id" ] || return 1
  eval "$(xdotool getwindowgeometry --shell "$id" | grep -E '^(X|Y)=')"
  OX=$X OY=$Y
  sleep 0.5
  # No window manager gives it the keyboard: a click on its active tab does.
  click_at $TAB_AUDIO
}
# Client coordinates of the dialog's controls (96 DPI, no scaling under Xvfb).
click_at() { xdotool mousemove $((OX + $1)) $((OY + $2)) click 1; sleep 0.4; }
OK_BUTTON="245 411" CANCEL_BUTTON="333 411"
LISTEN_BOX="22 366" BROWSE_BUTTON="322 242" DELAY_EDIT="64 336"
# The wave view: 337 x 105 at (20, 38).
wave_shot() { import -window root -crop "337x105+$((OX + 20))+$((OY + 38))" +repage "$1" 2>/dev/null; }
# Pixels of a picture near a colour (R,G,B in 0..255).
count_colour() {
  convert "$1" -fuzz 24% -fill white -opaque "rgb($2)" -fill black +opaque white -format '%[fx:int(mean*w*h+0.5)]' info: 2>/dev/null || echo 0
}
# Rows of the wave view holding a lime or red pixel: a flat line covers one or two.
signal_rows() {
  convert "$1" -fuzz 24% -fill white -opaque 'rgb(0,255,0)' -opaque 'rgb(255,0,0)' -fill black +opaque white \
    -scale 1x105! -threshold 0 -format '%[fx:int(mean*h+0.5)]' info: 2>/dev/null || echo 0
}

# start NAME [env...]: the dialog, found on the screen.
start() {
  local name=$1
  shift
  xdotool mousemove 1000 700
  env "$@" KELVARIN_TRACE_LEVEL=tlMsg timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /c </dev/null \
    >"$out/$name.out" 2>"$out/$name.err" &
  PID=$!
  find_dialog || { fail "$name: no dialog on the screen"; return 1; }
}
running() { kill -0 "$PID" 2>/dev/null; }
# finish NAME: the run ends by itself with exit code 0.
finish() {
  for _ in $(seq 100); do running || break; sleep 0.1; done
  if running; then
    fail "$1: the dialog did not close"
    kill "$PID"
  fi
  wait "$PID"
  local rc=$?
  PID=
  [ $rc -eq 0 ] || fail "$1: exit code $rc"
}
tone() { # frequency: a tone into the null sink until stopped
  sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth 120 sine "$1" vol 0.5 2>/dev/null |
    pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
  player=$!
}
stop_tone() { [ -n "$player" ] && kill $player 2>/dev/null; player=; }

# Each way of closing ends the run cleanly; only OK stores the settings.
while read -r name how; do
  timeout 60 "$KV_WINE_RUN" reg delete "$KEY" /f >/dev/null 2>&1
  start "$name" || continue
  case $how in
    cancel) click_at $CANCEL_BUTTON ;;
    escape) xdotool key Escape ;;
    ok) click_at $OK_BUTTON ;;
    enter) xdotool key Return ;;
  esac
  finish "$name"
  has_trace "$out/$name.err" "Config: recording started" || fail "$name: the recorder did not start"
  has_trace "$out/$name.err" "Config: 11 figures listed" || fail "$name: not the eleven built-in figures listed"
done <<'CASES'
cancel cancel
escape escape
ok ok
enter enter
CASES

# A tone played into the sound server is drawn: the trace leaves the middle rows.
tone 440
if start tone; then
  sleep 2
  wave_shot "$out/tone.png"
  rows=$(signal_rows "$out/tone.png")
  [ "$rows" -gt 20 ] || fail "tone: the wave view shows no signal ($rows rows)"
  [ -n "$SHOTS" ] && import -window root -crop "373x425+$OX+$OY" +repage "$SHOTS/config-audio.png"

  # Listening off: the picture stays still although the tone goes on; on again: it moves.
  click_at $LISTEN_BOX
  sleep 0.5
  wave_shot "$out/off1.png"
  sleep 1
  wave_shot "$out/off2.png"
  [ "$(compare -metric AE "$out/off1.png" "$out/off2.png" null: 2>&1)" = 0 ] ||
    fail "listening off: the wave view still moves"
  has_trace "$out/tone.err" "Config: recording closed" || fail "listening off: the recorder was not closed"
  click_at $LISTEN_BOX
  sleep 1
  wave_shot "$out/on1.png"
  sleep 0.5
  wave_shot "$out/on2.png"
  [ "$(compare -metric AE "$out/on1.png" "$out/on2.png" null: 2>&1)" != 0 ] ||
    fail "listening on again: the wave view is still"
  [ "$(traces "$out/tone.err" | grep -cxF 'Config: recording started')" = 2 ] ||
    fail "listening on again: the recorder did not start again"

  if [ -n "$SHOTS" ]; then
    click_at $TAB_GENERAL
    import -window root -crop "373x425+$OX+$OY" +repage "$SHOTS/config-general.png"
    click_at $TAB_STICKS
    import -window root -crop "373x425+$OX+$OY" +repage "$SHOTS/config-figures.png"
  fi
  click_at $CANCEL_BUTTON
  finish tone
fi
stop_tone

# No sound server: the dialog opens all the same, says so in the wave view, traces the
# error and closes cleanly.
if start noserver PULSE_SERVER=unix:/nonexistent/pulse; then
  sleep 1
  wave_shot "$out/noserver.png"
  [ "$(count_colour "$out/noserver.png" '0,255,0')" -gt 30 ] || fail "noserver: no text in the wave view"
  [ -n "$SHOTS" ] && import -window root -crop "373x425+$OX+$OY" +repage "$SHOTS/config-nosound.png"
  click_at $CANCEL_BUTTON
  finish noserver
  traces "$out/noserver.err" | grep -q '^Config: the recorder cannot start: ' ||
    fail "noserver: the recorder's error was not traced"
fi

# The folder browser opened and cancelled changes nothing; the dialog then closes.
if start browse; then
  click_at $TAB_STICKS
  click_at $BROWSE_BUTTON
  browser=
  for _ in $(seq 50); do
    browser=$(xdotool search --onlyvisible --name '^Browse for Folder$' 2>/dev/null | head -1)
    [ -n "$browser" ] && break
    sleep 0.1
  done
  [ -n "$browser" ] || fail "browse: no folder browser"
  sleep 0.5
  # Its Cancel button sits 55 and 20 pixels in from the bottom-right corner.
  eval "$(xdotool getwindowgeometry --shell "$browser" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  # The first click on it only makes it active (no window manager).
  xdotool mousemove $((X + 60)) $((Y + 18)) click 1
  sleep 0.3
  xdotool mousemove $((X + WIDTH - 55)) $((Y + HEIGHT - 20)) click 1
  gone=0
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^Browse for Folder$' 2>/dev/null)" ] && gone=1 && break
    sleep 0.1
  done
  [ $gone = 1 ] || fail "browse: the browser stayed open"
  traces "$out/browse.err" | grep -q '^Config: figure folder chosen' && fail "browse: a cancelled browser chose a folder"
  [ "$(traces "$out/browse.err" | grep -c 'figures listed')" = 1 ] || fail "browse: the list was refilled"
  click_at $CANCEL_BUTTON
  finish browse
fi

[ $failures -eq 0 ] && echo "settings dialog end to end: all passed"
exit $failures
