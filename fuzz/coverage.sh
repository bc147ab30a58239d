#!/usr/bin/env bash
# fuzz/coverage.sh: each reader's line coverage by its fuzz target's committed corpus.
# Builds the fuzz targets with clang's source-based coverage in build/coverage, runs each
# once over its corpus (no fuzzing), and prints per reader the share of its lines run,
# then the numbers of the lines never run. llvm-profdata and llvm-cov from Debian's llvm.
set -u
cd "$(dirname "$0")/.."
build=build/coverage
profdata=$(command -v llvm-profdata || command -v llvm-profdata-14)
llvmcov=$(command -v llvm-cov || command -v llvm-cov-14)
if [ -z "$profdata" ] || [ -z "$llvmcov" ]; then
  echo "coverage.sh needs llvm-profdata and llvm-cov (Debian's llvm)" >&2
  exit 1
fi

# Each reader of outside input and the target that reads its corpus through it.
readers=(
  "figures/StickReader.cpp fuzz_stick_reader"
  "figures/Unzip.cpp fuzz_unzip"
  "figures/Package.cpp fuzz_figure_package"
  "figures/BmpFile.cpp fuzz_bmp"
  "audio/WavFile.cpp fuzz_wav_reader"
)

cmake -S . -B $build -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_C_COMPILER=clang \
  -DCMAKE_CXX_COMPILER=clang++ -DKV_FUZZ_COVERAGE=ON >/dev/null || exit 1
mapfile -t targets < <(printf '%s\n' "${readers[@]}" | cut -d' ' -f2 | sort -u)
cmake --build $build --target "${targets[@]}" >/dev/null || exit 1

profiles=$build/fuzz/profiles
rm -rf "$profiles"
mkdir -p "$profiles"
for t in "${targets[@]}"; do
  read -r _ corpus _ < <(grep "^$t " $build/fuzz/targets.txt)
  LLVM_PROFILE_FILE="$profiles/$t.profraw" "$build/fuzz/$t" -runs=0 -rss_limit_mb=2048 "$corpus" \
    >"$profiles/$t.log" 2>&1 || { echo "$t failed on its corpus: $profiles/$t.log" >&2; exit 1; }
  "$profdata" merge -sparse "$profiles/$t.profraw" -o "$profiles/$t.profdata" || exit 1
done

printf "%-26s %-26s %8s %s\n" reader "target (inputs)" lines "lines not run"
for r in "${readers[@]}"; do
  read -r file t <<<"$r"
  corpus=$(grep "^$t " $build/fuzz/targets.txt | cut -d' ' -f2)
  # lcov's DA:line,count records of this one file (SF:path): the lines that hold code.
  "$llvmcov" export -format=lcov -instr-profile="$profiles/$t.profdata" "$build/fuzz/$t" |
    awk -F'[:,]' -v file="$file" -v t="$t ($(ls "$corpus" | wc -l))" '
      /^SF:/ { mine = substr($0, length($0) - length(file)) == "/" file }
      mine && /^DA:/ { total++; if ($3 == 0) missed[++m] = $2; else hit++ }
      END {
        # Runs of consecutive unrun lines as a-b.
        out = ""
        for (i = 1; i <= m; i++) {
          s = missed[i]
          while (i < m && missed[i + 1] == missed[i] + 1) i++
          out = out (out == "" ? "" : ",") (s == missed[i] ? s : s "-" missed[i])
        }
        printf "%-26s %-26s %7.1f%% %s\n", file, t, total ? 100 * hit / total : 0, out
      }'
done
