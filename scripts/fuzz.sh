#!/usr/bin/env bash
# Builds the fuzz targets (clang, address and undefined-behaviour sanitizers) in a folder of
# their own and runs each for a bounded time and number of inputs, as many at once as the
# machine has cores. Usage: scripts/fuzz.sh [NAME_FILTER]
#   FUZZ_SECONDS  time per target (default 20)      FUZZ_RUNS  inputs per target at most (default 1000000)
#   FUZZ_BUILD_DIR  the build folder (default build-fuzz)
# A crash, a hang (an input taking over 10 s) or a sanitizer report fails the run; the input that
# did it is kept in BUILD_DIR/fuzz-artifacts/ (replay: BUILD_DIR/fuzz/NAME ARTIFACT).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
filter="${1:-}"
seconds="${FUZZ_SECONDS:-20}"
runs="${FUZZ_RUNS:-1000000}"
jobs="$(job_count)"

# -g1: line tables only, enough for a sanitizer's stack trace to name file and line, at a fraction of the
# full debug information's compile and link time
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g1 -DNDEBUG" \
      -DCMAKE_CXX_COMPILER=clang++ \
      -DTARVO_BUILD_FUZZ=ON -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF "$(compiler_launcher)" >/dev/null
timed "fuzz build" cmake --build "$build" --target fuzz -j "$jobs"

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"
run_one() {  # name seed-corpus
  local name="$1" seeds="$2" corpus="$build/fuzz-corpus/$1"
  mkdir -p "$corpus"
  local dirs=("$corpus")
  [ -d "$seeds" ] && dirs+=("$seeds")
  if ASAN_OPTIONS=detect_leaks=0 "$build/fuzz/$name" -seed=1 -runs="$runs" -max_total_time="$seconds" \
       -timeout=10 -rss_limit_mb=2048 -max_len=4096 -print_final_stats=1 \
       -artifact_prefix="$build/fuzz-artifacts/$name-" "${dirs[@]}" >"$build/fuzz-logs/$name.log" 2>&1; then
    echo "fuzz $name: clean ($(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$build/fuzz-logs/$name.log" | grep -o '[0-9]*$') inputs)"
  else
    echo "fuzz $name: FAILED, log $build/fuzz-logs/$name.log"
    tail -40 "$build/fuzz-logs/$name.log"
    return 1
  fi
}
export -f run_one
export build runs seconds

failed=0
grep -v '^$' "$build/fuzz-targets.txt" | { [ -n "$filter" ] && grep -- "$filter" || cat; } |
  tr '|' ' ' | xargs -P "$jobs" -n 2 bash -c 'run_one "$0" "$1"' || failed=1
exit "$failed"
