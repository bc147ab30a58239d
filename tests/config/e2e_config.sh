#!/usr/bin/env bash
# The real Kelvarin.scr /c under Wine and Xvfb with real input: the settings dialog
# opens on its audio page, closes with OK, Cancel and Escape, draws a tone played into
# the sound server, stays still while listening is off, opens without a sound server,
# runs the folder browser, stores the choice of what listening hears, and turns its
# pages with Ctrl+Tab. Traces are read from the debugger output Wine prints.
#   e2e_config.sh PEEK [shots-folder]   PEEK reads back what the dialog shows; with a
#   folder, a screenshot of each page goes there
#   KV_CONFIG_PARTS="closing delay ..."   only these parts (all by default); ctest runs
#   each part as a test of its own, side by side with the others
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
PEEK=$1
SHOTS=${2:-}
PARTS=${KV_CONFIG_PARTS:-closing delay folder listening source pages figures}
part() { [[ " $PARTS " == *" $1 "* ]]; }
out=$(mktemp -d)
player=
PID=
trap '[ -z "${KV_TEST_KEEP:-}" ] && rm -rf "$out"; echo "traces in $out"; [ -n "$player" ] && kill $player 2>/dev/null; [ -n "$PID" ] && kill $PID 2>/dev/null' EXIT
# reg prints its complaint about a missing key on standard output.
reg_query() { timeout 60 "$KV_WINE_RUN" reg query "$@" 2>/dev/null | tr -d '\r' | grep -v '^reg: '; }
reg_run() { timeout 60 "$KV_WINE_RUN" reg "$@" >/dev/null 2>&1; }
# The dialog's child windows as "class|text|flags" (V visible, F focused), list items as "item|text".
peek() { timeout 30 "$KV_WINE_RUN" "$PEEK" 2>/dev/null | tr -d '\r'; }
shows() { peek | grep -qxF -- "$1"; }
# page NAME: the tab's page is the one in sight; show_page TAB NAME clicks the tab and
# waits for its page.
page() { shows "KvTTabSheet|$1|V"; }
show_page() { click_at $1 && eventually 5 page "$2"; }
# peek_focus PATTERN: the focused control's line matches the extended expression.
peek_focus() { peek | grep -qE -- "$1"; }
# listening_box: the box "Try to listen" is ticked.
listening_box() { peek | grep -q '^checked|Try to listen'; }

KEY='HKCU\Software\Veltrix\Kelvarin'
SYSKEY='HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers'

TAB_GENERAL="38 18" TAB_AUDIO="94 18" TAB_STICKS="163 18"
# Window origin of the dialog's client area, found by its caption.
OX=0 OY=0
find_dialog() {
  eventually 30 window '^Options for Kelvarin$' || return 1
  eval "$(xdotool getwindowgeometry --shell "$WINDOW" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  OX=$X OY=$Y DW=$WIDTH DH=$HEIGHT
  eventually 10 locate || return 1
  # No window manager gives it the keyboard: a click on its active tab does.
  click_at $TAB_AUDIO
}
# click_at X Y: a click in the dialog; the caller waits for what it does.
click_at() { xdotool mousemove $((OX + $1)) $((OY + $2)) click 1; }
# Where the dialog's controls are, in its client coordinates: the layout makes room
# for the font's text, so they are looked up rather than assumed.
locate() {
  local where
  where=$(timeout 30 "$KV_WINE_RUN" "$PEEK" where 2>/dev/null | tr -d '\r')
  # box CLASS TEXT-PATTERN: "left top width height" of the first such window
  box() { awk -F'|' -v c="$1" -v t="$2" '$1 == c && $2 ~ t { print $3; exit }' <<<"$where"; }
  centre() { local l t w h; read -r l t w h <<<"$1"; echo "$((l + w / 2)) $((t + h / 2))"; }
  local b
  OK_BUTTON=$(centre "$(box Button '^OK$')")
  CANCEL_BUTTON=$(centre "$(box Button '^Cancel$')")
  LISTEN_BOX=$(read -r l t w h <<<"$(box Button '^Try to listen')"; echo "$((l + 8)) $((t + h / 2))")
  SOURCE_BOX=$(centre "$(box ComboBox '^(What this computer plays|The recording device)$')")
  BROWSE_BUTTON=$(centre "$(box Button '^&?Browse')")
  ADD_BUTTON=$(centre "$(box Button '^&?Add')")
  FIGURE_LIST=$(box ListBox '')
  b=$(box Edit '^[0-9]*$')
  DELAY_EDIT=$(centre "$b")
  # A few pixels inside the edit's left end, where its background shows.
  DELAY_INSIDE=$(read -r l t w h <<<"$b"; echo "$((l + 4)) $((t + h / 2 - 3))")
  DELAY_UP=$(read -r l t w h <<<"$(box msctls_updown32 '')"; echo "$((l + w / 2)) $((t + h / 4))")
  DELAY_UNITS=$(centre "$(box ComboBox '^(seconds|minutes)$')")
  # The wave view draws on its page without a window of its own: the top-left of
  # the audio page, as designed.
  WAVE_BOX=$(read -r l t w h <<<"$(box KvTTabSheet '^Audio$')"; echo "$((l + 8)) $((t + 8)) 337 105")
  [ -n "$OK_BUTTON" ] && [ -n "$DELAY_EDIT" ] && [ -n "$WAVE_BOX" ]
}
wave_shot() { local l t w h; read -r l t w h <<<"$WAVE_BOX"; import -window root -crop "${w}x$h+$((OX + l))+$((OY + t))" +repage "$1" 2>/dev/null; }
# The whole dialog, for the README's pictures only. A repaint leaves no sign to wait
# for, so the picture is taken a second after the page showed.
dialog_shot() { sleep 1; import -window root -crop "${DW}x$DH+$OX+$OY" +repage "$1"; }
# signal_shown NAME: the wave view, pictured into NAME.png, shows a signal.
signal_shown() { wave_shot "$out/$1.png" && [ "$(signal_rows "$out/$1.png")" -gt 20 ]; }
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
# wait_browser: the folder browser shows (within 15 s); its window is then in $browser.
wait_browser() { eventually 15 window '^Browse for Folder$' && browser=$WINDOW; }
# browser_gone: the folder browser closes (within 5 s).
browser_gone() { eventually 5 no_window '^Browse for Folder$'; }
tone() { # frequency: a tone into the null sink until stopped
  sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth 120 sine "$1" vol 0.5 2>/dev/null |
    pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
  player=$!
}
stop_tone() { [ -n "$player" ] && kill $player 2>/dev/null; player=; }

# Every part starts from no stored settings of the program's own.
reg_run delete "$KEY" /f

if part closing; then
  # Each way of closing ends the run cleanly. OK without touching anything stores all
  # seven values, the system's among them; Cancel and Escape store nothing.
  VALUES="EnableListening StickDir"
  SYSVALUES="Mouse Corners|Password Delay|Mute|Active Config|Mouse Threshold"
  while read -r name how; do
    reg_run delete "$KEY" /f
    for v in "Mouse Corners" "Mute"; do reg_run delete "$SYSKEY" /v "$v" /f; done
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
    program=$(reg_query "$KEY")
    system=$(reg_query "$SYSKEY")
    case $how in
      cancel | escape)
        [ -z "$program" ] || fail "$name: the program's settings were stored"
        # Every start creates the missing system settings except "Mute", which only saving writes.
        echo "$system" | grep -qE '^ +Mute +REG_' && fail "$name: system settings were stored"
        ;;
      ok | enter)
        echo "$program" | grep -qE '^ +EnableListening +REG_DWORD +0x1$' || fail "$name: listening not stored"
        echo "$program" | grep -qE '^ +StickDir +REG_SZ +.+' || fail "$name: figure folder not stored"
        echo "$program" | grep -qE '^ +AudioSource +REG_SZ +0$' || fail "$name: the playback source not stored"
        IFS='|' read -ra names <<<"$SYSVALUES"
        for v in "${names[@]}"; do
          echo "$system" | grep -qE "^ +$v +REG_" || fail "$name: '$v' not stored"
        done
        ;;
    esac
  done <<'CASES'
cancel cancel
escape escape
ok ok
enter enter
CASES
fi

if part delay; then
  # A password delay of 120 seconds shows as 2 minutes. Typing 61 makes the field
  # invalid: OK leaves the dialog open with the focus in the field, and so does Tab;
  # Cancel still closes, and nothing is stored.
  reg_run add "$SYSKEY" /v "Password Delay" /t REG_DWORD /d 120 /f
  if start delay; then
    show_page "$TAB_GENERAL" General || fail "delay: the General page does not show"
    eventually 5 shows 'Edit|2|V' || fail "delay: 120 seconds do not show as 2"
    eventually 5 shows 'ComboBox|minutes|V' || fail "delay: 120 seconds are not in minutes"
    click_at $DELAY_EDIT
    eventually 5 shows 'Edit|2|VF' || fail "delay: a click does not focus the field"
    xdotool key End BackSpace BackSpace BackSpace type 61
    eventually 5 shows 'Edit|61|VF' || fail "delay: the field does not take 61"
    # The field turns red: the edit's inside, right of the text.
    red_field() {
      [ "$(import -window root -crop "3x6+$((OX + ${DELAY_INSIDE% *}))+$((OY + ${DELAY_INSIDE#* }))" +repage -format '%[fx:mean.r>0.8&&mean.g<0.2&&mean.b<0.2?1:0]' info:)" = 1 ]
    }
    eventually 5 red_field || fail "delay: 61 minutes do not colour the field"
    click_at $OK_BUTTON
    eventually 5 shows 'Edit|61|VF' || fail "delay: OK did not put the focus into the invalid field"
    xdotool key Tab
    # The focus must not leave the field: give the key time to act.
    sleep 0.5
    shows 'Edit|61|VF' || fail "delay: Tab took the focus out of the invalid field"
    running || fail "delay: OK closed the dialog with an invalid delay"
    # The refused OK brings the field's page to the front even from another page.
    show_page "$TAB_AUDIO" Audio || fail "delay: the Audio page does not show"
    click_at $OK_BUTTON
    eventually 5 page General || fail "delay: a refused OK left the field's page hidden"
    click_at $CANCEL_BUTTON
    finish delay
    reg_query "$SYSKEY" | grep -qE '^ +Password Delay +REG_DWORD +0x78$' || fail "delay: Cancel changed the stored delay"
  fi

  # The up-down steps within the delay's limits in the chosen unit: 60 minutes cannot go
  # up; the same 60 in seconds can, and OK stores 61 seconds.
  reg_run add "$SYSKEY" /v "Password Delay" /t REG_DWORD /d 3600 /f
  if start updown; then
    show_page "$TAB_GENERAL" General || fail "updown: the General page does not show"
    click_at $DELAY_UP
    # The step and the focus come with the same click.
    eventually 5 peek_focus '^Edit\|[0-9]+\|VF$' || fail "updown: a click on the arrow does not focus the field"
    shows 'Edit|60|VF' || fail "updown: stepped past an hour"
    click_at $DELAY_UNITS
    eventually 5 shows 'ComboBox|minutes|VF' || fail "updown: the units' list does not take the focus"
    xdotool key Up Return
    eventually 5 shows 'ComboBox|seconds|VF' || fail "updown: the units did not change to seconds"
    click_at $DELAY_UP
    eventually 5 shows 'Edit|61|VF' || fail "updown: the step did not follow the units"
    click_at $OK_BUTTON
    finish updown
    reg_query "$SYSKEY" | grep -qE '^ +Password Delay +REG_DWORD +0x3d$' || fail "updown: OK did not store 61 seconds"
  fi
fi

if part folder; then
  # A folder without figure files lists the eleven built-in figures; choosing its parent
  # in the browser, which holds one figure below it, lists that one.
  folders=/tmp/kvconfig-$$
  rm -rf "$folders"
  mkdir -p "$folders/empty" "$folders/more"
  cp "$KV_SOURCE_DIR/resources/figures/builtin05.stk" "$folders/more/one.stk"
  wfolders="Z:$(echo "$folders" | tr / '\\')"
  reg_run add "$KEY" /v StickDir /t REG_SZ /d "$wfolders\\empty" /f
  if start folder; then
    listed() { [ "$(peek | grep -c '^item|')" = "$1" ]; }
    eventually 5 listed 11 || fail "folder: an empty folder does not list the eleven built-in figures"
    show_page "$TAB_STICKS" "Stick Figures" || fail "folder: the Stick Figures page does not show"
    click_at $BROWSE_BUTTON
    if wait_browser; then
      # The system's folder browser shows no sign of being ready for input, nor of
      # having taken each key: these pauses alone remain.
      sleep 1
      eval "$(xdotool getwindowgeometry --shell "$browser" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
      xdotool mousemove $((X + 60)) $((Y + 18)) click 1
      sleep 0.3
      # The tree opens on the drive; typing a name selects it, Right opens it.
      xdotool type --delay 50 tmp
      sleep 0.5
      xdotool key Right
      sleep 0.5
      xdotool type --delay 50 "kvconfig-$$"
      sleep 0.5
      xdotool mousemove $((X + WIDTH - 150)) $((Y + HEIGHT - 20)) click 1
      # Its OK closes it; the dialog then shows the choice (at once, or late on a busy machine).
      browser_gone
    else
      fail "folder: no folder browser"
    fi
    eventually 5 shows "Edit|$wfolders|V" || fail "folder: the folder field does not show the chosen folder"
    click_at $OK_BUTTON
    finish folder
    # Wine's trace lines double every backslash.
    has_trace "$out/folder.err" "Config: figure folder chosen: ${wfolders//\\/\\\\}" || fail "folder: the folder was not chosen"
    has_trace "$out/folder.err" "Config: 1 figures listed" || fail "folder: the list was not refilled"
    reg_query "$KEY" | grep -qE "^ +StickDir +REG_SZ +$(echo "$wfolders" | sed 's/\\/\\\\/g')$" || fail "folder: OK did not store the chosen folder"
  fi
  rm -rf "$folders"
  reg_run delete "$KEY" /f
fi

if part listening; then
  # A tone played into the sound server is drawn: the trace leaves the middle rows.
  tone 440
  if start tone; then
    eventually 10 signal_shown tone || fail "tone: the wave view shows no signal ($(signal_rows "$out/tone.png") rows)"
    [ -n "$SHOTS" ] && dialog_shot "$SHOTS/config-audio.png"

    # Listening off: the picture stays still although the tone goes on; on again: it moves.
    click_at $LISTEN_BOX
    closed() { has_trace "$out/tone.err" "Config: recording closed"; }
    eventually 5 closed || fail "listening off: the recorder was not closed"
    listening_box && fail "listening off: the box is still ticked"
    wave_shot "$out/off1.png"
    # The picture must not move: a second to show it.
    sleep 1
    wave_shot "$out/off2.png"
    same_picture "$out/off1.png" "$out/off2.png" || fail "listening off: the wave view still moves"
    click_at $LISTEN_BOX
    eventually 5 listening_box || fail "listening on again: the box is not ticked"
    wave_shot "$out/on1.png"
    moves() { wave_shot "$out/on2.png" && ! same_picture "$out/on1.png" "$out/on2.png"; }
    eventually 5 moves || fail "listening on again: the wave view is still"

    if [ -n "$SHOTS" ]; then
      show_page "$TAB_GENERAL" General
      dialog_shot "$SHOTS/config-general.png"
      show_page "$TAB_STICKS" "Stick Figures"
      dialog_shot "$SHOTS/config-figures.png"
    fi
    click_at $CANCEL_BUTTON
    finish tone
    [ "$(traces "$out/tone.err" | grep -cxF 'Config: recording started')" = 2 ] ||
      fail "listening on again: the recorder did not start again"
  fi

  # Listening off at start: nothing records and the picture stays still while the tone
  # plays, until the box is ticked. Cancel keeps the stored switch off.
  reg_run add "$KEY" /v EnableListening /t REG_DWORD /d 0 /f
  if start quiet; then
    # Painted once two pictures half a second apart agree; then it must not move for a
    # second.
    painted() { wave_shot "$out/quiet0.png" && sleep 0.5 && wave_shot "$out/quiet1.png" &&
      same_picture "$out/quiet0.png" "$out/quiet1.png"; }
    eventually 5 painted || fail "quiet: the wave view moves with listening off"
    sleep 1
    wave_shot "$out/quiet2.png"
    same_picture "$out/quiet1.png" "$out/quiet2.png" || fail "quiet: the wave view moves with listening off"
    click_at $LISTEN_BOX
    eventually 10 signal_shown quiet3 || fail "quiet: ticking the box shows no signal"
    click_at $CANCEL_BUTTON
    finish quiet
    traces "$out/quiet.err" | grep -qxF "Config: recording started" || fail "quiet: ticking did not start the recorder"
    [ "$(traces "$out/quiet.err" | grep -cxF 'Config: recording started')" = 1 ] || fail "quiet: recording before the tick"
    reg_query "$KEY" | grep -qE '^ +EnableListening +REG_DWORD +0x0$' || fail "quiet: Cancel changed the stored switch"
  fi
  reg_run delete "$KEY" /f
  stop_tone

  # No sound server: the dialog opens all the same, says so in the wave view, traces the
  # error and closes cleanly.
  if start noserver PULSE_SERVER=unix:/nonexistent/pulse; then
    said() { wave_shot "$out/noserver.png" && [ "$(count_colour "$out/noserver.png" '0,255,0')" -gt 30 ]; }
    eventually 10 said || fail "noserver: no text in the wave view"
    [ -n "$SHOTS" ] && dialog_shot "$SHOTS/config-nosound.png"
    click_at $CANCEL_BUTTON
    finish noserver
    traces "$out/noserver.err" | grep -q '^Config: the recorder cannot start: ' ||
      fail "noserver: the recorder's error was not traced"
  fi
fi

if part folder; then
  # The folder browser opened and cancelled, twice, changes nothing; the dialog then closes.
  if start browse; then
    show_page "$TAB_STICKS" "Stick Figures" || fail "browse: the Stick Figures page does not show"
    # Its Cancel button sits 55 and 20 pixels in from the bottom-right corner; the first
    # click on the browser only makes it active (no window manager). A browser not yet
    # ready for clicks gets them again.
    cancel_browser() {
      eval "$(xdotool getwindowgeometry --shell "$browser" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
      xdotool mousemove $((X + 60)) $((Y + 18)) click 1 mousemove $((X + WIDTH - 55)) $((Y + HEIGHT - 20)) click 1
      eventually 3 no_window '^Browse for Folder$'
    }
    for _ in 1 2; do
      click_at $BROWSE_BUTTON
      wait_browser || { fail "browse: no folder browser"; break; }
      eventually 10 cancel_browser || fail "browse: the browser stayed open"
    done
    click_at $CANCEL_BUTTON
    finish browse
    [ "$(traces "$out/browse.err" | grep -cxF 'Config: COM initialised')" = 1 ] || fail "browse: COM not initialised exactly once"
    # Read once the run has ended: Wine writes its trace lines late.
    traces "$out/browse.err" | grep -q '^Config: figure folder chosen' && fail "browse: a cancelled browser chose a folder"
    [ "$(traces "$out/browse.err" | grep -c 'figures listed')" = 1 ] || fail "browse: the list was refilled"
  fi
fi

if part source; then
  # What the dialog stores is what the saver does: listening switched off and OK, then the
  # saver runs without recording.
  if start store; then
    click_at $LISTEN_BOX
    unticked() { ! listening_box; }
    eventually 5 unticked || fail "store: the box stays ticked"
    click_at $OK_BUTTON
    finish store
    reg_query "$KEY" | grep -qE '^ +EnableListening +REG_DWORD +0x0$' || fail "store: listening off was not stored"
    xdotool mousemove 500 400
    KELVARIN_TRACE_LEVEL=tlMsg timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/saver.out" 2>"$out/saver.err" &
    PID=$!
    eventually 30 has_trace "$out/saver.err" "Listening: off" || fail "store: the saver listened although listening is off"
    xdotool key space
    finish saver
  fi
  reg_run delete "$KEY" /f

  # What listening hears. Wine's engine cannot capture what it plays, so the dialog falls
  # back to the recording device and says so; with the engine's recording device standing
  # in (KELVARIN_PLAYBACK_SOURCE=recording) the playback capture runs and draws the tone.
  # Choosing the recording device switches the live picture over to the recorder; OK
  # stores the choice, the next dialog shows it, and the saver records from that device.
  tone 440
  if start fallback; then
    eventually 5 shows 'ComboBox|What this computer plays|V' || fail "fallback: the playback source is not the one shown"
    eventually 10 signal_shown fallback || fail "fallback: the recorder standing in shows no signal"
    click_at $CANCEL_BUTTON
    finish fallback
    traces "$out/fallback.err" | grep -q '^Config: playback capture cannot start, the recording device instead: .' ||
      fail "fallback: the refused playback capture was not traced"
    has_trace "$out/fallback.err" "Config: recording started" || fail "fallback: the recorder did not stand in"
  fi
  if start source KELVARIN_PLAYBACK_SOURCE=recording; then
    eventually 10 signal_shown source1 || fail "source: the playback capture shows no signal"
    click_at $SOURCE_BOX
    eventually 5 shows 'ComboBox|What this computer plays|VF' || fail "source: the list does not take the focus"
    xdotool key Down Return
    eventually 5 shows 'ComboBox|The recording device|VF' || fail "source: the recording device was not chosen"
    recorder_started() { has_trace "$out/source.err" "Config: recording started"; }
    eventually 10 recorder_started || fail "source: the recorder did not take over"
    wave_shot "$out/source2.png"
    moves() { signal_shown source3 && ! same_picture "$out/source2.png" "$out/source3.png"; }
    eventually 5 moves || fail "source: the recorder shows no signal, or the picture stands still after the change"
    click_at $OK_BUTTON
    finish source
    has_trace "$out/source.err" "Config: playback capture started" || fail "source: the playback capture did not start"
    [ "$(traces "$out/source.err" | grep -cxF 'Config: recording started')" = 1 ] ||
      fail "source: the recorder did not take over once"
    reg_query "$KEY" | grep -qE '^ +AudioSource +REG_SZ +1$' || fail "source: the recording device was not stored"
  fi
  if start stored KELVARIN_PLAYBACK_SOURCE=recording; then
    eventually 5 shows 'ComboBox|The recording device|V' || fail "stored: the stored choice is not shown"
    click_at $CANCEL_BUTTON
    finish stored
    traces "$out/stored.err" | grep -q '^Config: playback capture' && fail "stored: the playback capture was tried"
    has_trace "$out/stored.err" "Config: recording started" || fail "stored: the recorder did not start"
    xdotool mousemove 500 400
    KELVARIN_PLAYBACK_SOURCE=recording KELVARIN_TRACE_LEVEL=tlMsg timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /s \
      </dev/null >"$out/saver2.out" 2>"$out/saver2.err" &
    PID=$!
    eventually 30 has_trace "$out/saver2.err" "Listening: recording started" || fail "stored: the saver did not record"
    xdotool key space
    finish saver2
    traces "$out/saver2.err" | grep -q '^Listening: playback capture' && fail "stored: the saver tried the playback capture"
  fi
  reg_run delete "$KEY" /f
  stop_tone
fi

if part pages; then
  # The pages turn with Ctrl+Tab, Ctrl+Shift+Tab, Ctrl+PageDown and Ctrl+PageUp from
  # whichever control has the focus: here the delay field, then the tabs. The focus
  # leaves a page that goes out of sight. Then the labels' Alt keys.
  if start pages; then
    show_page "$TAB_GENERAL" General || fail "pages: the General page does not show"
    click_at $DELAY_EDIT
    eventually 5 peek_focus '^Edit\|[0-9]*\|VF$' || fail "pages: the delay field has no focus"
    while read -r keys page; do
      xdotool key "$keys"
      eventually 5 page "$page" || fail "pages: $keys did not bring up the $page page"
      peek | grep -q '|VF$' || fail "pages: after $keys the focus is on a hidden control"
    done <<'KEYS'
ctrl+Tab Audio
ctrl+shift+Tab General
ctrl+Prior Stick Figures
ctrl+Next General
ctrl+Next Audio
KEYS
    # Alt and a label's underlined letter give the focus to the label's control.
    while read -r keys pattern; do
      xdotool key "$keys"
      eventually 5 peek_focus "$pattern" || fail "pages: $keys did not focus '$pattern'"
    done <<'KEYS'
ctrl+Tab ^KvTTabSheet\|Stick Figures\|V$
alt+p ^ComboBox\|every monitor\|VF$
alt+f ^ListBox\|\|VF$
ctrl+Tab ^KvTTabSheet\|General\|V$
alt+w ^Edit\|[0-9]+\|VF$
alt+m ^ComboBox\|(High|Normal|Low|Ignore mouse movement)\|VF$
KEYS
    click_at $CANCEL_BUTTON
    finish pages
  fi
fi

if part figures; then
  # Figures left out by a row's box and by Space: Escape stores nothing, OK stores them,
  # and the saver's catalogue then leaves them out.
  reg_run delete "$KEY" /f
  reg_run add "$KEY" /v StickDir /t REG_SZ /d 'C:\no figures here' /f
  leave_out() {
    click_at $TAB_STICKS
    local l t w h
    read -r l t w h <<<"$FIGURE_LIST"
    # The first row's box, just inside the list's frame; then Space on the third row.
    click_at $((l + 10)) $((t + 9))
    xdotool key Down Down space
    sleep 0.3
  }
  if start leftout1; then
    leave_out
    xdotool key Escape
    finish leftout1
    reg_query "$KEY" | grep -q 'LeftOut' && fail "leftout: Escape stored the left-out figures"
  fi
  if start leftout2; then
    leave_out
    xdotool key Return
    finish leftout2
    reg_query "$KEY" | grep -qE '^ +LeftOut +REG_MULTI_SZ +\*1\\0\*3$' ||
      fail "leftout: OK did not store *1 and *3: $(reg_query "$KEY" | grep LeftOut)"
    xdotool mousemove 500 400
    KELVARIN_TRACE_LEVEL=tlMsg timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/saver3.out" 2>"$out/saver3.err" &
    PID=$!
    eventually 30 traced_more "$out/saver3.err" '^First frame: ' 0 || fail "leftout: the saver showed no frame"
    xdotool key space
    finish saver3
    has_trace "$out/saver3.err" "Figures: 9 in the catalogue, 2 left out, folder 'C:\\\\no figures here'" ||
      fail "leftout: the saver did not leave them out: $(traces "$out/saver3.err" | grep '^Figures:')"
  fi
  reg_run delete "$KEY" /f

  # Add... with no folder set: the system's file dialog takes two files at once; the
  # broken one is refused with its name, the good one lands in "Kelvarin figures" in
  # Documents, which becomes the folder; Edit... opens it in figview's live window.
  adds=/tmp/kvadd-$$
  rm -rf "$adds"
  mkdir -p "$adds"
  cp "$KV_SOURCE_DIR/resources/figures/builtin07.stk" "$adds/good.stk"
  printf 'nlimbs=1\nroot=0\nlimb(0)= line\n' >"$adds/broken.stk"
  wadds="Z:$(echo "$adds" | tr / '\\')"
  # Where the prefix keeps the users' folders (asked again while a loaded machine
  # leaves the answer empty).
  users_folder() { documents=$(timeout 30 "$KV_WINE_RUN" winepath -u 'C:\users' 2>/dev/null | tr -d '\r'); [ -d "$documents" ]; }
  eventually 60 users_folder || fail "add: the prefix's users folder was not found: '$documents'"
  rm -rf "$documents"/*/Documents/"Kelvarin figures"
  reg_run add "$KEY" /v StickDir /t REG_SZ /d '' /f
  if start add; then
    click_at $TAB_STICKS
    click_at $ADD_BUTTON
    dialog=
    eventually 5 window '^Add figures$' && dialog=$WINDOW
    if [ -n "$dialog" ]; then
      sleep 1
      # The file name field has the focus: the folder first, then both names.
      xdotool type --delay 20 "$wadds"
      xdotool key Return
      sleep 1
      xdotool type --delay 20 '"good.stk" "broken.stk"'
      xdotool key Return
      # The refusal comes as a message box of the dialog's caption.
      two_boxes() { [ "$(xdotool search --onlyvisible --name '^Options for Kelvarin$' 2>/dev/null | wc -l)" -ge 2 ]; }
      eventually 5 two_boxes
      sleep 1
      xdotool key Return
      sleep 0.5
    else
      fail "add: no file dialog"
    fi
    eventually 10 shows 'item|good' || fail "add: the new figure is not listed"
    peek | grep -q '^Edit|C:\\users\\.*\\Kelvarin figures|' || fail "add: the folder field does not show Documents\\Kelvarin figures"
    # Edit... (Alt+E) opens the new row, selected, in figview's live window.
    xdotool key alt+e
    viewer=
    eventually 10 window 'figview live' && viewer=$WINDOW
    [ -n "$viewer" ] || fail "edit: figview's live window did not open"
    # Its X connection cut ends the viewer this test started, and nothing else.
    [ -n "$viewer" ] && xdotool windowkill "$viewer" 2>/dev/null
    find_dialog >/dev/null 2>&1
    click_at $OK_BUTTON
    finish add
    traces "$out/add.err" | grep -q "^Config: refused: .*broken.stk: ." || fail "add: the broken file was not refused with a reason"
    traces "$out/add.err" | grep -q "^Config: figview started for '.*good.stk'" || fail "edit: figview was not started"
    reg_query "$KEY" | grep -qE '^ +StickDir +REG_SZ +C:.*Kelvarin figures$' || fail "add: OK did not store the new folder"
    # The copies, in the folder the dialog made and stored.
    chosen=$(reg_query "$KEY" | sed -n 's/^ *StickDir *REG_SZ *//p')
    chosen=$(timeout 30 "$KV_WINE_RUN" winepath -u "$chosen" 2>/dev/null | tr -d '\r')
    [ -f "$chosen/good.stk" ] || fail "add: good.stk was not copied into '$chosen': $(ls "$chosen" 2>&1)"
    [ -e "$chosen/broken.stk" ] && fail "add: broken.stk was copied"
  fi
  rm -rf "$adds" "$documents"/*/Documents/"Kelvarin figures"
  [[ ${chosen:-} == */"Kelvarin figures" ]] && rm -rf "$chosen"
  reg_run delete "$KEY" /f

  # The Audio page's help follows the chosen source.
  if start help; then
    shows 'Static|Any player'"'"'s music is heard: the saver listens to what the default output device plays (chosen in Settings, System, Sound, Output).|V' ||
      fail "help: not the playback help"
    click_at $SOURCE_BOX
    xdotool key Down Return
    eventually 10 shows 'Static|The saver listens to the default recording device: choose it in Settings, System, Sound, Input (or Control Panel, Sound, Recording).|V' ||
      fail "help: the help did not follow the recording device"
    peek | grep -q 'Volume Control\|Winamp' && fail "help: the old advice is still shown"
    click_at $CANCEL_BUTTON
    finish help
  fi
  reg_run delete "$KEY" /f
fi

passed "settings dialog end to end: all passed"
