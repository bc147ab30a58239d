#!/usr/bin/env bash
# figview's dance to a song: the same song gives the same pictures; a tone in one band
# moves the limb that band drives and leaves the others as in silence; bad song files
# end with a message and exit code 1, and draw nothing.
#   song_render.sh            (KV_SOURCE_DIR and KV_BINARY_DIR set by ctest)
set -u
cd "$KV_BINARY_DIR"
source "$KV_SOURCE_DIR/tools/wine-env.sh"
FIGVIEW=$KV_BINARY_DIR/figview.exe
FIG=$KV_SOURCE_DIR/tests/figview/bands.stk
source "$KV_SOURCE_DIR/tests/lib.sh"
out=$(mktemp -d)
trap '[ -z "${KV_TEST_KEEP:-}" ] && rm -rf "$out"' EXIT
figview() { timeout 120 "$KV_WINE_RUN" "$FIGVIEW" "$@"; }

# The centre of the pixels of one colour ("R,G,B") in a picture: "x y count".
centre() {
  convert "$1" txt:- | awk -v c="($2)" -F'[ :]+' '
    index($0, "  " c) || index($0, " (" substr(c, 2)) {
      split($1, p, ","); x += p[1]; y += p[2]; n++ }
    END { if (n) printf "%.1f %.1f %d\n", x / n, y / n, n; else print "0 0 0" }'
}
distance() { awk -v a="$1" -v b="$2" 'BEGIN { split(a, p, " "); split(b, q, " ");
  printf "%.1f", sqrt((p[1] - q[1]) ^ 2 + (p[2] - q[2]) ^ 2) }'; }

# A 1249 Hz tone: at the saver's 11025 Hz that is bin 116 of its 1024-point transform,
# inside band 2 and a whole number of periods, so no other band hears it.
sox -n -r 44100 -b 16 -c 2 "$out/tone.wav" synth 1.5 sine 1249 vol 0.5

for run in a b; do
  figview "$FIG" --song "$out/tone.wav" --frames "$out/$run" --size 256 --no-title >"$out/$run.txt" 2>&1 \
    || fail "render $run: $(cat "$out/$run.txt")"
done
n=$(ls "$out/a" | grep -c '^frame.*\.png$')
[ "$n" = 50 ] || fail "1.5 s at 30 ms a tick should give 50 pictures, not $n"
diff -r "$out/a" "$out/b" >/dev/null || fail "the same song gave other pictures the second time"

figview "$FIG" -o "$out/silent.png" --levels 0 --size 256 --no-title >/dev/null
frame=$out/a/frame00045.png
# Band 2 of the left channel drives the blue limb; the others keep their silent pose.
for limb in "0,0,255 2 moves" "255,0,0 0 stays" "0,255,0 1 stays" "255,255,0 3 stays" "0,255,255 4 stays" \
  "255,0,255 5 stays"; do
  read -r colour band what <<<"$limb"
  now=$(centre "$frame" "$colour") still=$(centre "$out/silent.png" "$colour")
  [ "${now##* }" -gt 100 ] || fail "the limb of band $band ($colour) is not in the picture"
  d=$(distance "$now" "$still")
  if [ "$what" = moves ]; then
    awk -v d="$d" 'BEGIN { exit !(d > 8) }' || fail "the limb of band $band moved $d px with the tone"
  else
    awk -v d="$d" 'BEGIN { exit !(d < 2) }' || fail "the limb of band $band moved $d px with a tone in band 2"
  fi
  echo "band $band: $d px from its silent pose"
done
# The levels file says the same: band 2 heard, the others near 0.
awk '$1 == 45 { if ($3 != 1 || $6 < 0.1) exit 1; for (i = 4; i <= 15; i++) if (i != 6 && i != 12 && $i > 0.05) exit 1 }' \
  "$out/a/levels.txt" || fail "levels at tick 45: $(grep '^45 ' "$out/a/levels.txt")"

# Bad song files: each gets its reason and exit code 1, and no picture is drawn.
good=$out/tone.wav
mk() { cp "$good" "$out/$1.wav"; }
patch() { printf "$3" | dd of="$out/$1.wav" bs=1 seek="$2" conv=notrunc status=none; }
mk cut && truncate -s 2000 "$out/cut.wav"
mk absurd && patch absurd 36 'junk\xff\xff\xff\x7f' && truncate -s 100000 "$out/absurd.wav"
mk nochannels && patch nochannels 22 '\x00\x00'
mk compressed && patch compressed 20 '\x55\x00'
mk norate && patch norate 24 '\x00\x00\x00\x00'
printf 'nlimbs=1\n' >"$out/text.wav"
convert -size 4x4 xc:red png:"$out/picture.wav"
: >"$out/empty.wav"
while IFS='|' read -r name says; do
  rm -rf "$out/frames"
  figview "$FIG" --song "$out/$name.wav" --frames "$out/frames" >"$out/bad.txt" 2>&1
  rc=$?
  [ "$rc" = 1 ] || fail "$name: exit code $rc, not 1"
  grep -qF -- "figview: $out/$name.wav: " "$out/bad.txt" && grep -qF -- "$says" "$out/bad.txt" \
    || fail "$name: no '$says' in: $(cat "$out/bad.txt")"
  [ ! -e "$out/frames" ] || fail "$name: pictures were drawn"
  echo "$name: $(tr -d '\r' <"$out/bad.txt")"
done <<'CASES'
cut|cut short
absurd|2147483647 bytes
nochannels|no channels
compressed|not PCM or float
norate|outside
text|not a WAVE file
picture|not a WAVE file
empty|not a WAVE file
missing|cannot be opened
CASES

echo "$failures failure(s)"
[ "$failures" = 0 ]
