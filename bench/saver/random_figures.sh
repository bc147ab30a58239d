#!/usr/bin/env bash
# Random figures that load (tests/saver/RandomFigures.h), many more than the test
# command's 300: each is read as the saver reads a figure file and drawn four times by
# the saver's renderer under Wine, checked as the test checks them (it loads, no GDI
# object is left behind, each assertion report comes once, no window opens). Prints
# the figures' count, packages and limbs, the mean time per figure and the worst, and
# each figure that took over 300 ms (limbs, shapes, largest thickness and length, how
# many limbs of each kind). "huge" adds lengths and thicknesses far beyond any screen
# and angles of hundreds of turns; KV_RANDOM_DUMP=N writes figure N to
# random_figure.stk beside the test program, to look at it with figview.
#   bench/saver/random_figures.sh [figures, default 3000] [seed, default 1] [huge]
#                                 [build folder, default build/windows]
set -u
cd "$(dirname "$0")/../.."
COUNT=${1:-3000}
SEED=${2:-1}
HUGE=0
[ "${3:-}" = huge ] && HUGE=1
source tools/bench-lib.sh
kv_wine_start "${4:-build/windows}"
program=$BUILD/tests/saver/saver_random_figures.exe
[ -f "$program" ] || { echo "build saver_random_figures first"; exit 1; }
runner=$PWD/tools/wine-run
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
cd "$(dirname "$program")"
KV_RANDOM_FIGURES=$COUNT KV_RANDOM_SEED=$SEED KV_RANDOM_HUGE=$HUGE KV_RANDOM_SLOW=1 \
  "$runner" ./saver_random_figures.exe 2>&1 | grep -E '^(slow|random figures)|ERROR|FATAL|Status'
exit "${PIPESTATUS[0]}"
