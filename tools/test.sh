#!/usr/bin/env bash
# Builds both targets and runs every test: natively under the sanitizers (with the
# fuzzers' smoke runs), then the Windows build under Wine on a private display.
set -u
cd "$(dirname "$0")/.."
tools/deps.sh || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows || exit 1
cmake --preset native >/dev/null && cmake --build --preset native || exit 1

# Leave an environment that was already up (another run is using it) as it is.
if ! tools/winenv status; then
  KV_XVFB=always tools/winenv start
  trap 'tools/winenv stop' EXIT
fi

status=0
ctest --preset native -j2 || status=1
ctest --preset windows || status=1
[ $status -eq 0 ] && echo "All tests passed on both targets." || echo "Some tests FAILED."
exit $status
