#!/usr/bin/env bash
# fuzz/run.sh MINUTES [TARGET...]: a long run of each fuzz target (all by default), one
# after another, MINUTES each. Inputs that reach new code are merged into the target's
# committed corpus (fuzz/corpus/NAME), only those that add coverage; an input that makes
# a target fail is kept in build/native/fuzz/findings/TARGET/ and the run ends non-zero.
#   KV_FUZZ_JOBS=N   N processes of each target at once (default 1)
# Builds the targets first in build/native (cmake --preset native).
set -u
cd "$(dirname "$0")/.."
minutes=${1:-}
if ! [[ "$minutes" =~ ^[0-9]+$ ]] || [ "$minutes" -lt 1 ]; then
  echo "usage: fuzz/run.sh MINUTES [TARGET...]" >&2
  exit 2
fi
shift
jobs=${KV_FUZZ_JOBS:-1}
build=build/native
list=$build/fuzz/targets.txt

cmake --preset native >/dev/null || exit 1
mapfile -t all < <(cut -d' ' -f1 "$list")
targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=("${all[@]}")
cmake --build $build --target "${targets[@]}" || exit 1

status=0
for t in "${targets[@]}"; do
  read -r _ corpus dict < <(grep "^$t " "$list") || { echo "no fuzz target $t" >&2; exit 2; }
  findings=$build/fuzz/findings/$t
  fresh=$(mktemp -d)
  mkdir -p "$findings"
  args=(-max_total_time=$((minutes * 60)) -rss_limit_mb=2048 -timeout=10 -print_final_stats=1
        -artifact_prefix="$findings/")
  [ -n "$dict" ] && args+=(-dict="$dict")
  [ "$jobs" -gt 1 ] && args+=(-fork="$jobs" -ignore_crashes=1)
  echo "== $t: $minutes min"
  # The committed corpus is read, never written: new inputs go to a scratch folder first.
  "$build/fuzz/$t" "${args[@]}" "$fresh" "$corpus" >"$findings/log.txt" 2>&1
  rc=$?
  grep -E '^(#[0-9]+ +DONE|stat::number_of_executed_units|stat::peak_rss_mb)|ERROR|SUMMARY' "$findings/log.txt" | tail -6
  if [ $rc -ne 0 ] || ls "$findings" | grep -qE '^(crash|leak|timeout|oom)-'; then
    echo "$t FAILED: see $findings/ (log.txt and the inputs kept there)"
    status=1
  fi
  before=$(ls "$corpus" | wc -l)
  "$build/fuzz/$t" -merge=1 ${dict:+-dict="$dict"} "$corpus" "$fresh" >"$findings/merge.txt" 2>&1
  echo "$t: corpus $before -> $(ls "$corpus" | wc -l) inputs, $(du -sk "$corpus" | cut -f1) KB"
  rm -rf "$fresh"
done
exit $status
