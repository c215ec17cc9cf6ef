#!/usr/bin/env bash
# The tests test themselves: each named mutation of the program (scripts/mutants/NAME.patch, a small patch
# of the program's sources, each a fault the tests promise to catch) is applied to the source tree, the
# targets that see it are rebuilt incrementally in the main build folder (only what the patch changed is
# compiled again), the tests that can see it run in parallel, and the patch is taken back. The tests must
# fail on every mutation; one they pass has survived: they miss that fault.
#
# Each patch names, in its first lines (which `git apply` passes over), what sees it:
#   # tests: REGEX        the ctest entries that can see the mutation (ctest -R)
#   # targets: T ...      the build targets those entries run (their programs follow as dependencies)
#
#   scripts/mutants.sh                          # every mutation
#   scripts/mutants.sh no-temporary-file ...    # the mutations named
#   scripts/mutants.sh --applies                # each mutation still applies to the working tree and names
#                                               # its tests and targets (a quick check the ordinary tests
#                                               # run: a change to the program can leave a patch behind)
#   scripts/mutants.sh --ctest                  # as the ctest entry (label "mutants"): every mutation
#                                               # when TARVO_MUTANTS=1 is set (scripts/test.sh sets it),
#                                               # else skipped (exit status 77)
#
# The source tree is changed while a mutation is tried: the script refuses a mutation whose files have
# changes not committed, takes every patch back on any exit (an error, Ctrl-C, a kill by TERM), and at the
# end rebuilds the targets it touched from the tree as it was (ccache makes that quick). Nothing else may
# build in or run from the build folder meanwhile (the ctest entry runs alone: RUN_SERIAL).
#   MUTANT_BUILD_DIR   the build folder (default build/; configured and built by scripts/test.sh before)
#   MUTANT_JOBS        parallel jobs of the build and of the tests (default: the machine's cores)
# Prints each mutation's result and time and the first tests that caught it; exit status: the number of
# mutations that survived or could not be tried.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"
set +e  # (setup.sh sets -e) a failing test or build is an answer here, not the end of the run
build="${MUTANT_BUILD_DIR:-$root/build}"
jobs="${MUTANT_JOBS:-$(job_count)}"
logs="$build/mutants"

header() {  # patch field: the value of its "# field:" line
    sed -n "s/^# $2: *//p" "$1" | head -1
}
patched_files() {  # the files a patch changes
    sed -n 's#^+++ b/##p' "$1"
}

if [ "${1:-}" = "--applies" ]; then
  stale=0
  for patch in "$here"/mutants/*.patch; do
    name=$(basename "$patch" .patch)
    if ! git -C "$root" apply --check "$patch" 2>/dev/null; then
      echo "mutants: $name does not apply to the sources (refresh the patch)"
      stale=$((stale + 1))
    elif [ -z "$(header "$patch" tests)" ] || [ -z "$(header "$patch" targets)" ]; then
      echo "mutants: $name does not name its tests and targets (# tests: / # targets: lines)"
      stale=$((stale + 1))
    fi
  done
  exit "$stale"
fi

if [ "${1:-}" = "--ctest" ]; then
  shift
  if [ "${TARVO_MUTANTS:-}" != "1" ]; then
    echo "mutants: skipped; TARVO_MUTANTS=1 runs every mutation"
    exit 77
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "mutants: skipped; the fault matrix's disk rows (which catch some mutations) need root"
    exit 77
  fi
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for patch in "$here"/mutants/*.patch; do names+=("$(basename "$patch" .patch)"); done
fi

if [ ! -f "$build/build.ninja" ]; then
  configure_build "$build" || exit 1
fi
mkdir -p "$logs"

# The patch applied now, taken back on every way out.
applied=""
take_back() {
  if [ -n "$applied" ]; then
    git -C "$root" apply -R "$applied" || echo "mutants: could not take back $applied: restore its files with git"
    applied=""
  fi
}
trap 'take_back' EXIT
trap 'take_back; exit 130' INT
trap 'take_back; exit 143' TERM

touched_targets=()
started=$(date +%s)
survived=0
results=()
for name in "${names[@]}"; do
  patch="$here/mutants/$name.patch"
  t0=$(date +%s)
  if [ ! -f "$patch" ]; then
    results+=("$name: no such mutation"); survived=$((survived + 1)); continue
  fi
  tests=$(header "$patch" tests)
  read -r -a targets <<<"$(header "$patch" targets)"
  if [ -z "$tests" ] || [ ${#targets[@]} -eq 0 ]; then
    results+=("$name: names no tests or targets"); survived=$((survived + 1)); continue
  fi
  mapfile -t files < <(patched_files "$patch")
  if ! git -C "$root" diff --quiet HEAD -- "${files[@]}"; then
    results+=("$name: not tried, ${files[*]} has changes not committed"); survived=$((survived + 1)); continue
  fi
  if ! git -C "$root" apply "$patch"; then
    results+=("$name: does not apply (refresh the patch)"); survived=$((survived + 1)); continue
  fi
  applied="$patch"
  touched_targets+=("${targets[@]}")
  log="$logs/$name.log"
  if ! cmake --build "$build" -j "$jobs" --target "${targets[@]}" >"$log" 2>&1; then
    take_back
    results+=("$name: the mutant does not build (see $log)"); survived=$((survived + 1)); continue
  fi
  ctest --test-dir "$build" -j "$jobs" --timeout 600 --stop-on-failure --output-on-failure -R "$tests" >>"$log" 2>&1
  status=$?
  take_back
  seconds=$(($(date +%s) - t0))
  # the tests that failed, and the first thing one of them found
  caught_by=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$log" |
    sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //; s/ \.+.*//; s#^.*/##' | head -3 | paste -sd ' ')
  found=$(grep -m1 -E 'Actual: false \(|changed|waited|kept|Failure$' -A2 "$log" | grep -vE 'Failure$|^--' |
    head -2 | paste -sd ' ' | cut -c1-200)
  if [ "$status" -ne 0 ] && [ -n "$caught_by" ]; then
    results+=("$name: caught in ${seconds} s by $caught_by: $found")
  elif [ "$status" -ne 0 ]; then
    results+=("$name: the tests did not run (see $log)"); survived=$((survived + 1))
  else
    results+=("$name: SURVIVED (its tests passed, ${seconds} s)"); survived=$((survived + 1))
  fi
done

# the build folder as the tree is again
if [ ${#touched_targets[@]} -gt 0 ]; then
  mapfile -t unique < <(printf '%s\n' "${touched_targets[@]}" | sort -u)
  cmake --build "$build" -j "$jobs" --target "${unique[@]}" >"$logs/rebuild.log" 2>&1 ||
    echo "mutants: the build folder could not be rebuilt from the tree (see $logs/rebuild.log)"
fi

echo "Mutations of $(git -C "$root" rev-parse --short HEAD), $(($(date +%s) - started)) s in all, $jobs jobs:"
for r in "${results[@]}"; do echo "  $r"; done
exit "$survived"
