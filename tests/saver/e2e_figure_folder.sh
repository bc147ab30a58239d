#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb with a figure folder of its own that is
# removed while the saver runs (a USB stick pulled): the figures already loaded dance
# on, the ones that can no longer be read are left out, and nothing is shown about it.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
KEY='HKCU\Software\Veltrix\Kelvarin'
PID=
trap '[ -n "$PID" ] && kill "$PID" 2>/dev/null; reg_run delete "$KEY" /v StickDir /f; rm -rf "$out"' EXIT
BAND=1024x192+0+288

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
eventually 30 lit "$BAND" || fail "no parade on the screen"
# The folder goes once it is listed.
eventually 20 traced_more "$out/run.err" "^Figures: 12 in the catalogue" 0 || fail "the folder's twelve figures were not listed"
rm -rf "$out/stick"
# Two new members, each wanting a figure from the folder that went (a member comes
# every five seconds or so).
left_out="^Figures: '.*' cannot be loaded and is left out: "
eventually 60 traced_more "$out/run.err" "$left_out" 1 || fail "fewer than two figures of the folder that went were left out"
running || fail "the saver ended when its figure folder went"
shot "$out/after.png"
[ -n "${KV_KEEP_SHOT:-}" ] && cp "$out/after.png" "$KV_KEEP_SHOT"
lit "$BAND" || fail "the parade left the screen once its folder had gone"
xdotool key space
finish "the key"

# The built-in figures stand in only when none of the folder's can be shown.
echo "figures left out after the folder went: $(trace_count "$out/run.err" "$left_out")"
passed "a figure folder that goes leaves the loaded figures dancing"
