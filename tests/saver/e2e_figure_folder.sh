#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb with a figure folder of its own that is
# removed while the saver runs (a USB stick pulled): the figures already loaded dance
# on, the ones that can no longer be read are left out, and nothing is shown about it.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
failures=0
out=$(mktemp -d)
KEY='HKCU\Software\Veltrix\Kelvarin'
reg_run() { timeout 60 "$KV_WINE_RUN" reg "$@" >/dev/null 2>&1; }
trap 'reg_run delete "$KEY" /v StickDir /f; rm -rf "$out"' EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$1"; }
lit() { import -window root -crop "$1" +repage -format '%[fx:maxima>0?1:0]' info: 2>/dev/null || echo 0; }
band_pixels() { lit 1024x192+0+288; }

# Twelve figures, so that most are still unread when the folder goes (one is read
# ahead of each member, a member every five seconds or so).
mkdir -p "$out/stick/figs"
for n in 01 02 04 05 06 07 08 09 10 11 01 02; do
  i=$((${i:-0} + 1))
  cp "$KV_SOURCE_DIR/resources/figures/builtin$n.stk" "$out/stick/figs/figure$i.stk"
done
figs=$(timeout 30 "$KV_WINE_RUN" winepath -w "$out/stick/figs" 2>/dev/null)
reg_run add "$KEY" /v StickDir /t REG_SZ /d "$figs" /f || fail "cannot set the figure folder"

xdotool mousemove 500 400
KELVARIN_TRACE_LEVEL=tlMsg timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/run.out" 2>"$out/run.err" &
PID=$!
up=0
for _ in $(seq 100); do
  sleep 0.2
  if [ "$(band_pixels)" -gt 0 ]; then up=1; break; fi
done
[ $up -eq 1 ] || fail "no parade on the screen"
sleep 2
rm -rf "$out/stick"
# Long enough for several new members, each wanting a figure from the folder that went.
sleep 30
kill -0 "$PID" 2>/dev/null || fail "the saver ended when its figure folder went"
import -window root "$out/after.png"
[ -n "${KV_KEEP_SHOT:-}" ] && cp "$out/after.png" "$KV_KEEP_SHOT"
[ "$(band_pixels)" -gt 0 ] || fail "the parade left the screen once its folder had gone"
xdotool key space
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PID" 2>/dev/null; then fail "the key did not end the saver"; kill "$PID"; fi
wait "$PID"
rc=$?
[ "$rc" -eq 0 ] || fail "exit code $rc"

traces "$out/run.err" | grep -q "^Figures: 12 in the catalogue" || fail "the folder's twelve figures were not listed"
dropped=$(traces "$out/run.err" | grep -c "^Figures: '.*' cannot be loaded and is left out: ")
[ "$dropped" -ge 1 ] || fail "no figure of the folder that went was left out"
# The built-in figures stand in only when none of the folder's can be shown.
echo "figures left out after the folder went: $dropped"
[ $failures -eq 0 ] && echo "a figure folder that goes leaves the loaded figures dancing"
[ $failures -eq 0 ]
