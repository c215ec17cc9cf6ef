#!/usr/bin/env bash
# The smoke pass of one benchmark program (ctest label "benchsmoke"): it runs once with the fewest
# iterations (TARVO_BENCH_SMOKE=1, a minimal measuring time) and fails on a crash or an abort, on a
# benchmark that reports an error (a run that paused or did not reach its end), and on any process it
# started that is still running after it ended (those are ended here).
#
#   scripts/bench-smoke.sh build/bin/bench_autorun
set -uo pipefail

bench="$1"
shift
marker="tarvo-bench-smoke-$$-$RANDOM"
output=$(mktemp)
trap 'rm -f "$output"' EXIT

# Every process the benchmark starts inherits this variable; those still running afterwards are found by it.
left_behind() {
  grep -lxzs "TARVO_BENCH_SMOKE_ID=$marker" /proc/[0-9]*/environ | sed -E 's#^/proc/([0-9]+)/environ$#\1#' | grep -vx "$$"
}

TARVO_BENCH_SMOKE=1 TARVO_BENCH_SMOKE_ID="$marker" QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}" \
  "$bench" --benchmark_min_time=0.000001 "$@" >"$output" 2>&1
status=$?
cat "$output"

failed=0
if [ "$status" -ne 0 ]; then
  if [ "$status" -gt 128 ]; then
    echo "bench-smoke: $(basename "$bench") died of signal $((status - 128))"
  else
    echo "bench-smoke: $(basename "$bench") ended with status $status"
  fi
  failed=1
fi
if grep -q "ERROR OCCURRED" "$output"; then
  echo "bench-smoke: a benchmark of $(basename "$bench") reported an error"
  failed=1
fi
sleep 0.5 # a program told to end has a moment to go
left=$(left_behind)
if [ -n "$left" ]; then
  echo "bench-smoke: $(basename "$bench") left processes running:"
  for pid in $left; do
    echo "  $pid $(tr '\0' ' ' <"/proc/$pid/cmdline" 2>/dev/null)"
    kill -KILL "$pid" 2>/dev/null
  done
  failed=1
fi
exit "$failed"
