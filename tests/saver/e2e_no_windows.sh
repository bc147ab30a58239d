#!/usr/bin/env bash
# The real Kelvarin.scr /s under Wine and Xvfb with a figure folder of everyday slips
# (a plain stick text whose shape names a bitmap, as the lead figure; packages whose
# shape names a bitmap they lack): for 15 s it draws, no other window of the saver's
# appears at any moment (the X windows of its process, watched throughout), the
# figure code's reports reach the trace once per figure, and a key ends it with 0.
set -u
cd "$KV_BINARY_DIR"
export KV_WINEDEBUG="-all,err+module,+debugstr"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
failures=0
out=$(mktemp -d)
KEY='HKCU\Software\Veltrix\Kelvarin'
reg_run() { timeout 60 "$KV_WINE_RUN" reg "$@" >/dev/null 2>&1; }
PID=
cleanup() {
  [ -n "$PID" ] && kill "$PID" 2>/dev/null
  reg_run delete "$KEY" /v StickDir /f
  rm -rf "$out"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
traces() { sed -n 's/^.*OutputDebugStringA "\(.*\)"$/\1/p' "$1"; }
lit() { import -window root -crop "$1" +repage -format '%[fx:maxima>0?1:0]' info: 2>/dev/null || echo 0; }
band_pixels() { lit 1024x192+0+288; }
# The names of the saver process's visible X windows, one a line.
saver_windows() {
  local w
  for w in $(xdotool search --onlyvisible --classname kelvarin.scr 2>/dev/null); do
    xdotool getwindowname "$w" 2>/dev/null || echo "(window $w)"
  done
}

# Nine packages beside the lead: each member after the lead is one of them but for a
# chance of one in a thousand over the run.
python3 "$KV_SOURCE_DIR/tests/saver/no_window_figures.py" "$out/figs" 9 || fail "cannot write the figures"
figs=$(timeout 30 "$KV_WINE_RUN" winepath -w "$out/figs" 2>/dev/null)
reg_run add "$KEY" /v StickDir /t REG_SZ /d "$figs" /f || fail "cannot set the figure folder"

xdotool mousemove 500 400
KELVARIN_TRACE_LEVEL=tlMsg timeout 120 "$KV_WINE_RUN" ./Kelvarin.scr /s </dev/null >"$out/run.out" 2>"$out/run.err" &
PID=$!
up=0
for _ in $(seq 150); do
  if [ "$(band_pixels)" -gt 0 ]; then up=1; break; fi
  kill -0 "$PID" 2>/dev/null || break
  sleep 0.2
done
[ $up -eq 1 ] || fail "no parade on the screen"
import -window root "$out/first.png"

# 15 s of the show, its windows looked at all the while.
end=$((SECONDS + 15))
others=""
while [ $SECONDS -lt $end ]; do
  kill -0 "$PID" 2>/dev/null || { fail "the saver ended by itself"; break; }
  extra=$(saver_windows | grep -vx 'SaverForm')
  [ -n "$extra" ] && others="$others$extra"$'\n'
  sleep 0.3
done
[ -z "$others" ] || fail "other windows appeared over the saver: $(sort -u <<<"$others" | tr '\n' ' ')"
[ "$(saver_windows | grep -cx 'SaverForm')" -eq 1 ] || fail "the saver's window is not the one shown"
[ "$(band_pixels)" -gt 0 ] || fail "the parade left the screen"
import -window root "$out/after.png"
if [ -n "${KV_KEEP_SHOT:-}" ]; then
  cp "$out/first.png" "$KV_KEEP_SHOT-first.png"
  cp "$out/after.png" "$KV_KEEP_SHOT-after.png"
fi

xdotool key space
for _ in $(seq 100); do kill -0 "$PID" 2>/dev/null || break; sleep 0.1; done
if kill -0 "$PID" 2>/dev/null; then fail "the key did not end the saver"; kill "$PID"; fi
wait "$PID"
rc=$?
PID=
[ "$rc" -eq 0 ] || fail "exit code $rc"

traces "$out/run.err" >"$out/trace.txt"
grep -q "^Figures: 10 in the catalogue" "$out/trace.txt" || fail "the folder's ten figures were not listed"
grep -q "WM_NCACTIVATE:false" "$out/trace.txt" && fail "the saver lost the activation"
# Drawing the plain figure reports its shape once, however many frames it is drawn in;
# a package reports the missing bitmap as it loads (and its shape as it is drawn).
drawn=$(grep -c "^Assertion failed: Failed '(shape.bindex==-1)==(shape.bitmap==\\\\\"\\\\\")'" "$out/trace.txt")
missing=$(grep -c "^Assertion failed: Couldn't find face 'index!=bmpmap.end()'" "$out/trace.txt")
echo "reports traced: $drawn of the shape drawn, $missing of the bitmap missing"
[ "$drawn" -ge 1 ] && [ "$drawn" -le 10 ] || fail "the drawn shape's report came $drawn times (once per figure drawn)"
[ "$missing" -ge 1 ] && [ "$missing" -le 9 ] || fail "the missing bitmap's report came $missing times (once per package loaded)"
grep -q "^Not shown over the saver: " "$out/trace.txt" && fail "a message box was wanted: $(grep '^Not shown' "$out/trace.txt" | head -1)"
[ $failures -eq 0 ] && echo "figures the code reports on dance on, and no window opens over the saver"
[ $failures -eq 0 ]
