#!/usr/bin/env bash
# The real Kelvarin.scr under Wine and Xvfb, once per command line: every run ends by
# itself with exit code 0 and traces what it did. The traces are read from the
# debugger output Wine prints; KELVARIN_TRACE_LEVEL=tlMsg lets the progress lines through.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
export KELVARIN_TRACE_LEVEL=tlMsg
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

expect_trace() { # name, file, exact line
  has_trace "$2" "$3" || fail "$1: no trace line '$3'"
}

# Answers the message box titled $1 with Return once it shows (within 30 s). A busy
# machine may show the window before it takes the keyboard: the key is pressed again
# while the window stays (at most five times, 3 s apart).
answer_box() {
  local _
  eventually 30 window "^$1\$" || return 1
  for _ in 1 2 3 4 5; do
    xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1 || xdotool windowfocus --sync "$WINDOW" >/dev/null 2>&1
    xdotool key --clearmodifiers Return
    eventually 3 no_window "^$1\$" && return 0
  done
  return 0
}

SCR=./Kelvarin.scr
run() { # name, box title to answer or "", arguments...
  local name=$1 box=$2
  shift 2
  timeout 60 "$KV_WINE_RUN" "$SCR" "$@" </dev/null >"$out/$name.out" 2>"$out/$name.err" &
  local pid=$!
  if [ -n "$box" ] && ! answer_box "$box"; then fail "$name: no message box '$box'"; fi
  wait "$pid"
  local rc=$?
  echo "Kelvarin.scr $* -> exit code $rc"
  [ "$rc" -eq 0 ] || { fail "$name: exit code $rc"; sed -n '1,40p' "$out/$name.err"; }
  # Lines to the debugger carry no line end of their own.
  if traces "$out/$name.err" | grep -q '\\n$'; then fail "$name: a debugger line ends with a line end"; fi
  expect_trace "$name" "$out/$name.err" "====== NEW RUN EXECUTING ===== "
  if ! traces "$out/$name.err" | grep -qE '^time= (1?[0-9]|2[0-3]):[1-5]?[0-9]\.[1-5]?[0-9]$'; then fail "$name: no time line"; fi
}

# No argument opens the settings dialog; Return presses its default button, OK.
run none "Options for Kelvarin"
expect_trace none "$out/none.err" "Perform Config (regular)"

run odd "" /x
expect_trace odd "$out/odd.err" "Command line gave odd result"

run nowindow "" /p 99999
expect_trace nowindow "$out/nowindow.err" "Command line gave odd result"

run password "" /a
expect_trace password "$out/password.err" "Perform change password"

# The preview utility named instead of a window: found beside the program and started;
# the preview lives in its window and the run ends when the utility closes it.
# A copy of the program in a folder of the test's own, so that no other test running
# the program meanwhile finds the utility beside it.
mkdir "$out/program"
cp ./Kelvarin.scr "$KV_BINARY_DIR/tests/saverlib/utility/Glimmet.exe" "$out/program/"
SCR=$out/program/Kelvarin.scr KV_FAKE_GLIMMET_SECONDS=3 run utility "" /p Glimmet
expect_trace utility "$out/utility.err" "Perform main preview"
if traces "$out/utility.err" | grep -q 'Command line gave odd result\|not working'; then fail "utility: the preview failed"; fi

# Every run started by the same command line it traced.
for name in odd nowindow password; do
  if ! traces "$out/$name.err" | grep -q 'Kelvarin.scr'; then fail "$name: command line not traced"; fi
done

# Every run creates the system's screen-saver settings that are missing, and the
# runs that traced an error marked it, naming the destination.
reg_query() { timeout 30 "$KV_WINE_RUN" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r'; }
for value in "Password Delay" "Password Delay Index" "Mouse Threshold" "Mouse Threshold Index" \
             "Mouse Corners" "Mute Sound" "Active Config"; do
  if ! reg_query 'HKCU\Software\Microsoft\Windows\CurrentVersion\Screen Savers' "$value" | grep -q "^ *$value  *REG_"; then
    fail "registry: no '$value' after the runs"
  fi
done
if ! reg_query 'HKCU\Software\Quorl\Veltrix' HadErrors | grep -qE '^ *HadErrors +REG_SZ +OutputDebugString$'; then
  fail "registry: no HadErrors marker naming the debugger output"
fi

passed "all runs ended as expected"
