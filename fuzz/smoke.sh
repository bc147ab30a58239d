#!/usr/bin/env bash
# smoke.sh FUZZER SEED_DIR SECONDS [DICT]: a short libFuzzer run over the seed corpus.
# New inputs go to a scratch folder so the committed seeds stay as they are.
set -eu
fuzzer=$1 seeds=$2 seconds=$3 dict=${4:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
args=(-max_total_time="$seconds" -rss_limit_mb=1024 -timeout=10 -print_final_stats=1)
[ -n "$dict" ] && args+=(-dict="$dict")
"$fuzzer" "${args[@]}" "$work" "$seeds" 2>&1 | tail -15
exit "${PIPESTATUS[0]}"
