# Shared by the benchmark and endurance scripts (sourced, not run).

# A private X display of the given size (e.g. 1920x1080) for this script alone: sets
# DISPLAY and XVFB (the server's process id, for the script's exit trap to end).
# Needs tools/wine-env.sh (kv_x_server) sourced first.
kv_private_screen() {
  kv_x_server 95 Xvfb -screen 0 "${1}x24" -nolisten tcp || { echo "no private X display"; exit 1; }
  XVFB=$KV_X_PID
  export DISPLAY=$KV_X_DISPLAY
}

# Music into the sound server's null sink for the given number of seconds: a chord
# whose loudness swells twice a second. Sets player (the process id to end).
kv_music() {
  sox -n -t raw -r 44100 -e signed -b 16 -c 2 - synth "$1" \
    sine 110 sine 440 sine 1260 sine 3000 tremolo 2 90 vol 0.5 2>/dev/null |
    pacat --latency-msec=20 --device=nul --format=s16le --rate=44100 --channels=2 &
  player=$!
}

# The test environment (display, sound server, wineserver) of a build folder, started
# if it is not running, and its settings in this shell. Sets BUILD to the folder's path.
kv_wine_start() {
  BUILD=$(cd "$1" && pwd) || exit 1
  export KV_WINE_BUILD=$BUILD
  tools/winenv start >/dev/null || { echo "the Wine environment did not start"; exit 1; }
  source tools/wine-env.sh
}
