#!/usr/bin/env bash
# The real Kelvarin.scr starts under Wine on the test display and ends with exit code 0.
set -u
cd "$KV_BINARY_DIR"
timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr </dev/null
rc=$?
echo "Kelvarin.scr exit code: $rc"
[ "$rc" -eq 0 ]
