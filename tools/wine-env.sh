# Sourced by the Wine scripts: one place that owns the Wine environment, so that
# tests never touch the user's home, display, sound card or registry.
KV_SOURCE_DIR=${KV_SOURCE_DIR:-$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)}
KV_WINE_BUILD=${KV_WINE_BUILD:-$KV_SOURCE_DIR/build/windows}
KV_WINE_STATE=$KV_WINE_BUILD/winenv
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
# The display and sound started by `winenv start`, when it ran.
if [ -f "$KV_WINE_STATE/display" ]; then
  DISPLAY=$(cat "$KV_WINE_STATE/display"); export DISPLAY
fi
