#!/usr/bin/env bash
# The real Kelvarin.scr starts under Wine on the test display and ends with exit code 0.
# /a (password change: Wine has no password provider, so it ends at once), because a
# run without arguments opens the settings and /s the saver, and both wait for the user.
set -u
cd "$KV_BINARY_DIR"
timeout 60 "$KV_WINE_RUN" ./Kelvarin.scr /a </dev/null
rc=$?
echo "Kelvarin.scr exit code: $rc"
[ "$rc" -eq 0 ]
