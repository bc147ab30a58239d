#!/usr/bin/env bash
# Runs the render benchmark on a 1920 x 1080 screen, so that the parade's copy to the
# window covers the whole frame:
#   bench/render/run_at_1920.sh [build folder, default build/windows] [benchmark arguments]
# KV_SCREEN=WxH gives a screen of that size instead; the argument "4k" or "smooth4k" (the parade at
# 1080p and at 4K in turns) takes 5760x2160 unless told otherwise, so that both windows
# show whole side by side.
# The screen is a private display with a Wine prefix of its own (made on first use,
# about 700 MB under <build>/bench-1920), because Wine takes the screen size from the
# desktop process of its prefix.
set -u
cd "$(dirname "$0")/../.."
BUILD=$(cd "${1:-build/windows}" && pwd)
shift
KV_WINE_BUILD=$BUILD/bench-1920 source tools/wine-env.sh
source tools/bench-lib.sh
screen=1920x1080
case "${1:-}" in 4k | smooth4k) screen=5760x2160 ;; esac
kv_private_screen "${KV_SCREEN:-$screen}"
trap 'wineserver -k >/dev/null 2>&1; kill "$XVFB"' EXIT
mkdir -p "$WINEPREFIX"
wineserver -p >/dev/null 2>&1 </dev/null
wine wineboot -i >/dev/null 2>&1 </dev/null
wine "$BUILD/bench/render/bench_render.exe" "$@"
