# Sourced by the test scripts after tools/wine-env.sh: the helpers they share, so that
# every script counts failures, reads traces, waits and looks at the screen alike.
#
# Wait for what a step needs (a window, a trace line, a lit pixel, a process's end)
# with `eventually`, never for a fixed time: tests run side by side on a busy machine,
# where a fixed sleep is either too long or too short. A sleep is right only where a
# test checks that something does NOT happen for a while; say so beside it.

failures=0
# fail MESSAGE: counts a failure and says what it was; the script goes on.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
# passed MESSAGE: says MESSAGE when nothing failed; the status is the script's result.
passed() {
  [ "$failures" -eq 0 ] && echo "$*"
  [ "$failures" -eq 0 ]
}

# traces FILE: what a run wrote to the debugger, one line each, as Wine prints it on
# standard error with KV_WINEDEBUG="-all,err+module,+debugstr".
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$1"; }
# has_trace FILE LINE: the run traced exactly this line.
has_trace() { traces "$1" | grep -qxF -- "$2"; }
# trace_count FILE PATTERN: how many trace lines match the (basic) regular expression.
trace_count() { traces "$1" | grep -c -- "$2"; }
# traced_more FILE PATTERN N: more than N trace lines match (for `eventually`).
traced_more() { [ "$(trace_count "$1" "$2")" -gt "$3" ]; }

# running [PID]: the process (by default $PID) still runs.
running() { [ -n "${1:-${PID:-}}" ] && kill -0 "${1:-$PID}" 2>/dev/null; }
# ended [PID]: the process (by default $PID) has ended.
ended() { ! running "$@"; }

# eventually SECONDS COMMAND...: runs the command until it succeeds, every 0.1 s, for
# at most SECONDS (whole seconds) of the clock; the status is that of its last try.
eventually() {
  local limit=$(($(date +%s%N) + $1 * 1000000000))
  shift
  until "$@"; do
    [ "$(date +%s%N)" -lt "$limit" ] || return 1
    sleep 0.1
  done
}

# finish NAME [SECONDS]: the process $PID ends by itself within SECONDS (10 by default)
# with exit code 0; otherwise it is a failure, and a process left running is killed.
finish() {
  if ! eventually "${2:-10}" ended; then
    fail "$1: the run did not end"
    kill "$PID" 2>/dev/null
  fi
  wait "$PID"
  local rc=$?
  PID=
  [ "$rc" -eq 0 ] || fail "$1: exit code $rc"
}

# window NAME-PATTERN: the first visible window whose title matches (for `eventually`);
# its id is then in $WINDOW.
window() {
  WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
  [ -n "$WINDOW" ]
}
# no_window NAME-PATTERN: no visible window has such a title.
no_window() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }

# lit GEOMETRY: the area of the screen ("WxH+X+Y") holds a pixel that is not black.
lit() { [ "$(import -window root -crop "$1" +repage -format '%[fx:maxima>0?1:0]' info: 2>/dev/null)" = 1 ]; }
# dark GEOMETRY: every pixel of the area is black.
dark() { [ "$(import -window root -crop "$1" +repage -format '%[fx:maxima==0?1:0]' info: 2>/dev/null)" = 1 ]; }
# shot FILE [WINDOW [GEOMETRY]]: a screenshot of the screen (or of a window, or of an
# area of it) into FILE.
shot() {
  if [ -n "${3:-}" ]; then
    import -window "${2:-root}" -crop "$3" +repage "$1" 2>/dev/null
  else
    import -window "${2:-root}" "$1" 2>/dev/null
  fi
}
# same_picture A B: two pictures have no pixel that differs.
same_picture() { [ "$(compare -metric AE "$1" "$2" null: 2>&1 | cut -d' ' -f1)" = 0 ]; }

# wine_run PROGRAM ARGS...: a Windows program in the test's slot, cut off after a minute.
wine_run() { timeout 60 "$KV_WINE_RUN" "$@"; }
# reg_run ARGS...: Wine's reg, quietly (its status is reg's).
reg_run() { timeout 60 "$KV_WINE_RUN" reg "$@" </dev/null >/dev/null 2>&1; }
