# Sourced by the Wine scripts: one place that owns the Wine environment, so that
# tests never touch the user's home, display, sound card or registry.
#
# Tests run in parallel, each in a slot of its own: slot N has its own Wine prefix
# and wineserver, Xvfb display and PulseAudio server, so one test's registry, input,
# screenshots and tones never reach another. ctest hands a test its slot through the
# "winenv" resource (CTEST_RESOURCE_GROUP_0_WINENV="id:N,slots:1"); KV_WINE_SLOT picks
# one by hand. Slot 0, the default, is the environment in the build folder's winenv/.
KV_SOURCE_DIR=${KV_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
KV_WINE_BUILD=${KV_WINE_BUILD:-$KV_SOURCE_DIR/build/windows}
KV_WINE_ROOT=$KV_WINE_BUILD/winenv
if [ -z "${KV_WINE_SLOT:-}" ] && [[ ${CTEST_RESOURCE_GROUP_0_WINENV:-} =~ id:([0-9]+) ]]; then
  KV_WINE_SLOT=${BASH_REMATCH[1]}
fi
export KV_WINE_SLOT=${KV_WINE_SLOT:-0}
# kv_slot_state N: the folder of slot N's prefix, home, runtime and process ids.
kv_slot_state() { if [ "$1" = 0 ]; then echo "$KV_WINE_ROOT"; else echo "$KV_WINE_ROOT/slot$1"; fi; }
KV_WINE_STATE=$(kv_slot_state "$KV_WINE_SLOT")
mkdir -p "$KV_WINE_STATE/home" "$KV_WINE_STATE/runtime"
chmod 700 "$KV_WINE_STATE/runtime"
export WINEPREFIX=$KV_WINE_STATE/prefix
export WINEARCH=win64
export HOME=$KV_WINE_STATE/home
export XDG_RUNTIME_DIR=$KV_WINE_STATE/runtime
export PULSE_RUNTIME_PATH=$KV_WINE_STATE/runtime/pulse
# Quiet, but a missing DLL is still reported; callers may add channels (+debugstr).
export WINEDEBUG=${KV_WINEDEBUG:-"-all,err+module"}
# No Mono or Gecko installers, no menu entries, and no crash dialog: a crash must
# fail at once (exit 5) instead of hanging on a dialog or exiting 0.
export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d;winedbg.exe=d"

# kv_x_server FIRST PROGRAM ARGS...: an X server of the caller's own (Xvfb, Xephyr) on
# the first free display number from FIRST on, run as "PROGRAM :N ARGS..."; sets
# KV_X_PID and KV_X_DISPLAY. Tests running side by side may pick the same free number
# at once: the server that loses ends at once (the lock file names the winner), and
# the next number is tried.
kv_x_server() {
  local n=$1 program=$2 pid _
  shift 2
  for _ in $(seq 20); do
    while [ -e "/tmp/.X11-unix/X$n" ] || [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
    "$program" ":$n" "$@" >/dev/null 2>&1 &
    pid=$!
    for _ in $(seq 200); do
      kill -0 "$pid" 2>/dev/null || break
      if [ -e "/tmp/.X11-unix/X$n" ] && [ "$(tr -d ' \n' <"/tmp/.X$n-lock" 2>/dev/null)" = "$pid" ]; then
        KV_X_PID=$pid KV_X_DISPLAY=:$n
        return 0
      fi
      sleep 0.05
    done
    kill "$pid" 2>/dev/null
    n=$((n + 1))
  done
  return 1
}

# The display and sound started by `winenv start`, when it ran.
if [ -f "$KV_WINE_STATE/display" ]; then
  DISPLAY=$(cat "$KV_WINE_STATE/display"); export DISPLAY
fi
