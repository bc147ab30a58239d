#!/usr/bin/env bash
# record_tone.sh TEST_EXE: plays a 440 Hz sine into the PulseAudio null sink (whose
# monitor is Wine's default recording source) while the recording test runs.
set -u
source "$KV_SOURCE_DIR/tools/wine-env.sh"
if ! pactl info >/dev/null 2>&1; then
  echo "no PulseAudio server: start the test environment with tools/winenv start" >&2
  exit 1
fi
export KV_TONE_HZ=440
# A short latency, or the null sink moves sound in 2-second blocks.
sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth 120 sine $KV_TONE_HZ vol 0.5 2>/dev/null |
  pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
player=$!
trap 'kill $player 2>/dev/null' EXIT
"$KV_WINE_RUN" "$1"
