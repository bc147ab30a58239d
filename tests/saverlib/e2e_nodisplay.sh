#!/usr/bin/env bash
# Kelvarin.scr with no display at all: every window fails, and the error that escapes
# start-up must be traced at the error level and end the run with exit code 0,
# never through std::terminate.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
unset DISPLAY
err=$(mktemp)
trap 'rm -f "$err"' EXIT
source "$KV_SOURCE_DIR/tests/lib.sh"

for args in "/x" "/s" "/c"; do
  # No KELVARIN_TRACE_LEVEL: only error traces get through the default threshold.
  timeout 60 wine ./Kelvarin.scr $args </dev/null >/dev/null 2>"$err"
  rc=$?
  echo "Kelvarin.scr $args without a display -> exit code $rc"
  [ "$rc" -eq 0 ] || fail "$args: exit code $rc"
  if grep -q "terminate called" "$err"; then fail "$args: ended through std::terminate"; fi
  if ! grep -qE 'OutputDebugStringA "Unhandled exception: .+"' "$err"; then
    fail "$args: the escaped error was not traced"
    sed -n '1,20p' "$err"
  fi
done

passed "every run without a display ended cleanly"
