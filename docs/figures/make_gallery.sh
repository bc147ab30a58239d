#!/usr/bin/env bash
# Redraws the gallery of built-in figures: one contact sheet per figure in
# docs/figures/sheets/, one animated picture per figure dancing to a short clip of
# music in docs/figures/dances/ (with the README's opening picture, four of them side by
# side), and the pictures of the authors' guide in docs/figures/example/; every pose is
# drawn by figview with the saver's own pose computation and renderer, and every dance
# by its song render through the saver's own listening chain. Needs a windows build of
# figview, ImageMagick and sox.
#
#   docs/figures/make_gallery.sh                # everything
#   docs/figures/make_gallery.sh 7 11           # the sheets and dances of figures 7 and 11
#   docs/figures/make_gallery.sh sheets 7 11    # only their sheets
#   docs/figures/make_gallery.sh dances         # only the dances (and the opening picture)
#   docs/figures/make_gallery.sh guide          # only the authors' guide's pictures
#
# A sheet's first row is silence (every band at 0), full volume (every band at 1)
# and three random poses as the saver makes them without music; each further row
# sweeps one band of both channels from 0 to 1 while the others stay silent.
set -euo pipefail
here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
src=$(cd "$here/../.." && pwd)
build=${KV_BUILD_DIR:-$src/build/windows}
figview=$build/figview.exe
[ -f "$figview" ] || { echo "make_gallery: build figview first: cmake --build --preset windows --target figview" >&2; exit 1; }
command -v montage >/dev/null || { echo "make_gallery: needs ImageMagick (montage)" >&2; exit 1; }
command -v sox >/dev/null || { echo "make_gallery: needs sox" >&2; exit 1; }
what=all
case ${1:-} in sheets | dances | guide) what=$1; shift ;; esac
figures=${*:-$(seq 1 11)}

# A warm Wine server makes each drawing a fraction of a second instead of seconds.
"$src/tools/winenv" start
run() { "$src/tools/wine-run" "$figview" "$@" >/dev/null; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
mkdir -p "$here/sheets"
cell=150

# Twelve levels: band $1 of both channels at $2, every other band at 0.
band_levels() {
    local out="" ch b
    for ch in 0 1; do
        for b in 0 1 2 3 4 5; do
            out+="$([ "$b" = "$1" ] && echo "$2" || echo 0),"
        done
    done
    echo "${out%,}"
}

# The authors' guide's worked example, step by step.
[ $# -gt 0 ] || [ "$what" = sheets ] || [ "$what" = dances ] || for step in 1 2 3 4; do
    run "$here/example/step$step.stk" -o "$here/example/step$step.png" --random 4 --cols 4 --size 140 \
        --title "step $step"
    echo "$here/example/step$step.png"
done

for n in $figures; do
    [ "$what" = all ] || [ "$what" = sheets ] || break
    title=$("$src/tools/wine-run" "$figview" "*$n" -o "$tmp/title.png" --size 16 --no-title)
    title=${title%%: [0-9]* limbs*}
    args=()
    run "*$n" -o "$tmp/silent.png" --levels 0 --size $cell --no-title
    run "*$n" -o "$tmp/loud.png" --levels 1 --size $cell --no-title
    args+=(-label silent "$tmp/silent.png" -label loud "$tmp/loud.png")
    for seed in 1 2 3; do
        # A one-pose sheet has a 4-pixel margin; shave it to match the other cells.
        run "*$n" -o "$tmp/random$seed.png" --random 1 --seed $seed --size $cell --no-title
        convert "$tmp/random$seed.png" -shave 4x4 "$tmp/random$seed.png"
        args+=(-label "random $seed" "$tmp/random$seed.png")
    done
    for b in 0 1 2 3 4 5; do
        for v in 0 0.25 0.5 0.75 1; do
            run "*$n" -o "$tmp/b$b-$v.png" --levels "$(band_levels $b $v)" --size $cell --no-title
            args+=(-label "band $b at $v" "$tmp/b$b-$v.png")
        done
    done
    out=$(printf '%s/sheets/figure%02d.png' "$here" "$n")
    montage "${args[@]}" -depth 8 -tile 5x -geometry ${cell}x${cell}+3+3 -background '#202020' -fill '#d0d0d0' \
        -font DejaVu-Sans -pointsize 12 -title "$n  $title" "$out"
    echo "$out: $title"
done

[ "$what" != sheets ] || exit 0

# The music the figures dance to, made here: a thump on every half second with a tick
# of noise between, a square-wave bass line and a plucked melody a little to the right.
# The saver's bands lie between about 400 and 2500 Hz, so the parts are pitched there.
clip=$tmp/clip
mkdir -p "$clip"
rate="-r 44100 -c 2 -b 16"
sox -n $rate "$clip/thump.wav" synth 0.16 sine 700-380 fade q 0.003 0.16 0.12 pad 0 0.34
sox -n $rate "$clip/tick.wav" synth 0.03 whitenoise fade q 0 0.03 0.025 pad 0.25 0.22
sox "$clip/thump.wav" "$clip/thumps.wav" repeat 7
sox "$clip/tick.wav" "$clip/ticks.wav" repeat 7
notes() { # KIND SECONDS NOTE...: one note after another, in files named in order
    local kind=$1 len=$2 i=10
    shift 2
    for note in "$@"; do
        sox -n $rate "$clip/$kind$i.wav" synth "$len" "$kind" "$note" fade q 0.005 "$len" 0.06 pad 0 0.25
        sox "$clip/$kind$i.wav" "$clip/$kind$i-cut.wav" trim 0 0.25
        i=$((i + 1))
    done
    sox "$clip/$kind"??-cut.wav "$clip/$kind.wav"
}
notes square 0.22 A4 A4 C5 A4 D5 C5 E5 D5 A4 A4 C5 A4 E5 D5 C5 A4
notes pluck 0.24 E6 G6 A6 C7 B6 A6 G6 E6 D6 E6 G6 A6 C7 D7 E7 C7
sox "$clip/pluck.wav" "$clip/melody.wav" remix 1v0.6 2v1.0
sox -m -v 1 "$clip/thumps.wav" -v 0.25 "$clip/ticks.wav" -v 0.5 "$clip/square.wav" -v 0.8 "$clip/melody.wav" \
    "$clip/clip.wav" norm -1 2>/dev/null

# Each figure's dance, every other tick of the saver (60 ms a picture).
mkdir -p "$here/dances"
dance_frames() { ls "$tmp/dance$1"/frame*.png | awk 'NR % 2 == 1'; }
[ "$what" = guide ] && figures=
for n in $figures; do
    rm -rf "$tmp/dance$n"
    "$src/tools/wine-run" "$figview" "*$n" --song "$clip/clip.wav" \
        --frames "$tmp/dance$n" --size 200 >/dev/null
    out=$(printf '%s/dances/figure%02d.gif' "$here" "$n")
    convert -delay 6 -loop 0 $(dance_frames "$n") -layers Optimize "$out"
    echo "$out"
done

# The README's opening picture: four figures side by side, dancing to the same clip.
if [ $# -eq 0 ] && [ "$what" != guide ]; then
    pick="3 2 5 8"
    mkdir -p "$tmp/parade"
    count=$(dance_frames 3 | wc -l)
    for k in $(seq 1 "$count"); do
        row=()
        for n in $pick; do row+=("$(dance_frames "$n" | sed -n "${k}p")"); done
        convert "${row[@]}" +append +repage "$tmp/parade/$(printf %04d "$k").png"
    done
    convert -delay 6 -loop 0 "$tmp/parade"/*.png -layers Optimize "$here/dances/parade.gif"
    echo "$here/dances/parade.gif"
fi

# The authors' guide's pictures of the studio: the live window on the worked example,
# the same after a save that does not load, and the example's dance to the clip.
if [ $# -eq 0 ] && [ "$what" != dances ]; then
    mkdir -p "$here/studio"
    rm -rf "$tmp/pipdance"
    "$src/tools/wine-run" "$figview" "$here/example/step4.stk" --song "$clip/clip.wav" --frames "$tmp/pipdance" \
        --size 160 --title Pip >/dev/null
    strip=()
    for k in 12 16 20 24 28 32; do
        strip+=(-label "$((k * 30)) ms" "$(printf '%s/pipdance/frame%05d.png' "$tmp" "$k")")
    done
    montage "${strip[@]}" -depth 8 -tile 6x -geometry 160x184+3+3 -background '#202020' -fill '#d0d0d0' \
        -font DejaVu-Sans -pointsize 12 "$here/studio/song-frames.png"
    convert -delay 6 -loop 0 $(ls "$tmp/pipdance"/frame*.png | awk 'NR % 2 == 1') -layers Optimize \
        "$here/studio/pip-dance.gif"
    echo "$here/studio/song-frames.png"

    # The live window, on the display of the test environment.
    source "$src/tools/wine-env.sh"
    cp "$here/example/step4.stk" "$tmp/pip.stk"
    (cd "$tmp" && exec "$src/tools/wine-run" "$figview" --live pip.stk >/dev/null 2>&1) &
    live=$!
    win=
    for _ in $(seq 100); do
        win=$(xdotool search --name 'figview live' 2>/dev/null | head -1 || true)
        [ -n "$win" ] && break
        sleep 0.1
    done
    if [ -n "$win" ]; then
        sleep 1.5
        import -window "$win" "$here/studio/live.png"
        # Limb 9 names a parent that is not there.
        sed 's/^limb(9)= line root(8)/limb(9)= line root(12)/' "$here/example/step4.stk" >"$tmp/pip.stk"
        sleep 1
        import -window "$win" "$here/studio/live-message.png"
        xdotool windowfocus "$win" key Escape
        echo "$here/studio/live.png"
    else
        echo "make_gallery: the live window did not open; its pictures stay as they were" >&2
    fi
    wait "$live" || true
fi
