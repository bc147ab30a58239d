#!/usr/bin/env bash
# Redraws the gallery of built-in figures: one contact sheet per figure in
# docs/figures/sheets/, and the pictures of the authors' guide's worked example in
# docs/figures/example/; every pose is drawn by figview with the saver's own pose
# computation and renderer. Needs a windows build of figview and ImageMagick.
#
#   docs/figures/make_gallery.sh          # everything
#   docs/figures/make_gallery.sh 7 11     # only the sheets of figures 7 and 11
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
[ $# -gt 0 ] || for step in 1 2 3 4; do
    run "$here/example/step$step.stk" -o "$here/example/step$step.png" --random 4 --cols 4 --size 140 \
        --title "step $step"
    echo "$here/example/step$step.png"
done

for n in ${@:-$(seq 1 11)}; do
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
