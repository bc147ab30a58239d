#!/usr/bin/env bash
# Builds both targets and runs every test: natively under the sanitizers (with the
# fuzzers' smoke runs), then the Windows build under Wine, its tests side by side in
# slots of their own (tools/wine-env.sh).
#   tools/test.sh quick   only the tests labelled "quick": a minute at most
#   KV_TEST_SLOTS=N       Wine slots, so Windows tests at once (default 4: most of a
#                         Wine test's time is waiting for windows, frames and sound)
set -u
cd "$(dirname "$0")/.."
case "${1:-}" in
  "") select=() ;;
  quick) select=(-L quick) ;;
  *) echo "usage: tools/test.sh [quick]" >&2; exit 2 ;;
esac
slots=${KV_TEST_SLOTS:-4}
tools/deps.sh || exit 1
cmake --preset windows >/dev/null && cmake --build --preset windows || exit 1
cmake --preset native >/dev/null && cmake --build --preset native || exit 1

# Leave an environment that was already up (another run is using it) as it is.
if ! tools/winenv status "$slots"; then
  KV_XVFB=always tools/winenv start "$slots" || exit 1
  trap 'tools/winenv stop' EXIT
fi

# The native tests (mostly the fuzzers' timed runs) beside the Windows ones, whose
# time is mostly spent waiting; niced, so that they take only what the Wine tests leave
# (a fuzzer's run is timed, not counted). Each prints its own summary, in turn.
native_log=$(mktemp)
nice -n 10 ctest --preset native -j2 "${select[@]}" >"$native_log" 2>&1 &
native=$!
status=0
ctest --preset windows -j"$slots" "${select[@]}" || status=1
wait $native || status=1
echo "== native tests"
cat "$native_log"
rm -f "$native_log"
[ $status -eq 0 ] && echo "All tests passed on both targets." || echo "Some tests FAILED."
exit $status
