#!/usr/bin/env bash
# The real Kelvarin.scr /p <window> under Wine and Xvfb, in a host window made by a
# small program of ours: the saver's form sits inside the host, and when the host is
# destroyed the run ends by itself with exit code 0 and nothing traced at tlErr.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
HOST_PROGRAM=$1
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

# The host lives 12 seconds, then destroys its window.
timeout 60 "$KV_WINE_RUN" "$HOST_PROGRAM" 12 </dev/null >"$out/host.out" 2>"$out/host.err" &
HOST_PID=$!
host_window() { hwnd=$(tr -dc '0-9' <"$out/host.out"); [ -n "$hwnd" ]; }
eventually 10 host_window || { fail "the host program printed no window number"; cat "$out/host.err"; exit 1; }

timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /p "$hwnd" </dev/null >"$out/saver.out" 2>"$out/saver.err" &
SAVER_PID=$!

# Wine does not show a child window's drawing inside another process's window, so
# the pixels of the miniature are checked in the saver form's own test; here the host
# reports what sits inside it just before it goes: the proxy window, and in it the
# saver's form over the whole client area.
# The preview must not end while its host is there: half the host's life.
sleep 6
running "$SAVER_PID" || fail "the preview ended while its host was still there"
# The host goes 12 seconds after it started; the saver must end by itself soon after.
PID=$SAVER_PID
finish "the preview" 20
wait "$HOST_PID" 2>/dev/null
tr -d '\r' <"$out/host.out" >"$out/inside.txt"
grep -qx 'inside ScrProxyChildWindow 400x300 1' "$out/inside.txt" || fail "no proxy window over the host"
grep -qx 'inside KvTSaverForm 400x300 1' "$out/inside.txt" || fail "no saver form over the host's client area"
# The default trace level lets only errors through: there must be none.
if [ -n "$(traces "$out/saver.err")" ]; then fail "the preview traced at tlErr:"; traces "$out/saver.err"; fi

passed "the preview lived in its host and ended with it"
