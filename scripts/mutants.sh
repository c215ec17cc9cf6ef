#!/usr/bin/env bash
# The fault matrix tests itself: each named mutation of the program (scripts/mutants/NAME.patch, a small
# patch of the program's sources, each a fault the matrix promises to catch) is applied to a scratch
# copy of the committed tree, built there, and the matrix (tests/faultmatrix_e2e) must fail on it. A
# mutation the matrix passes has survived: the matrix misses that fault.
#
#   scripts/mutants.sh                          # every mutation
#   scripts/mutants.sh no-temporary-file ...    # the mutations named
#   scripts/mutants.sh --remove                 # removes the scratch copy and its build
#   scripts/mutants.sh --applies                # each mutation still applies to the working tree
#                                               # (a quick check the ordinary tests run: a change to
#                                               # the program can leave a patch behind)
#   scripts/mutants.sh --ctest                  # as the ctest entry (label "mutants"): every mutation
#                                               # when TARVO_MUTANTS=1 is set (scripts/test.sh sets it),
#                                               # else skipped (exit status 77)
#
# The scratch copy is a git worktree of HEAD in build/mutants/src, built in build/mutants/src/build
# (incrementally from one mutation to the next, only what the matrix runs) with ccache and
# CCACHE_BASEDIR at the source root, so that it reuses what the main build compiled. Each mutation's
# matrix runs with ctest --stop-on-failure: a caught mutation ends at its first failing row.
# MUTANT_JOBS (default 3) sets the parallel jobs of the build and of the matrix. Prints each
# mutation's result and time, and the first rows that caught it; exit status: the number of mutations
# that survived or could not be tried.
set -uo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
scratch="$root/build/mutants/src"
jobs="${MUTANT_JOBS:-3}"
matrix_target=faultmatrix_e2e_test
matrix_rows='^Cells/FaultMatrix\.'

if [ "${1:-}" = "--remove" ]; then
  git -C "$root" worktree remove --force "$scratch" 2>/dev/null || rm -rf "$scratch"
  git -C "$root" worktree prune
  exit 0
fi

if [ "${1:-}" = "--applies" ]; then
  stale=0
  for patch in "$here"/mutants/*.patch; do
    if ! git -C "$root" apply --check "$patch" 2>/dev/null; then
      echo "mutants: $(basename "$patch" .patch) does not apply to the sources (refresh the patch)"
      stale=$((stale + 1))
    fi
  done
  exit "$stale"
fi

if [ "${1:-}" = "--ctest" ]; then
  shift
  if [ "${TARVO_MUTANTS:-}" != "1" ]; then
    echo "mutants: skipped; TARVO_MUTANTS=1 runs every mutation (about 12 minutes)"
    exit 77
  fi
  if [ "$(id -u)" -ne 0 ]; then
    echo "mutants: skipped; the matrix's disk rows (which catch some mutations) need root"
    exit 77
  fi
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for patch in "$here"/mutants/*.patch; do
    names+=("$(basename "$patch" .patch)")
  done
fi

export CCACHE_BASEDIR="$root"
launcher=""
command -v ccache >/dev/null && launcher="-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"

# The scratch copy at the committed HEAD, nothing of an earlier mutation left in it.
fresh_copy() {
  if [ ! -e "$scratch/.git" ]; then
    mkdir -p "$(dirname "$scratch")"
    git -C "$root" worktree add --detach --force "$scratch" HEAD >/dev/null || return 1
  fi
  git -C "$scratch" checkout -q --detach "$(git -C "$root" rev-parse HEAD)" &&
    git -C "$scratch" reset -q --hard && git -C "$scratch" clean -q -fd -e build
}

build_matrix() {
  if [ ! -f "$scratch/build/build.ninja" ]; then
    cmake -S "$scratch" -B "$scratch/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $launcher >/dev/null || return 1
  fi
  cmake --build "$scratch/build" -j "$jobs" --target "$matrix_target" >"$scratch/build/mutant-build.log" 2>&1
}

started=$(date +%s)
survived=0
results=()
for name in "${names[@]}"; do
  patch="$here/mutants/$name.patch"
  t0=$(date +%s)
  if [ ! -f "$patch" ]; then
    results+=("$name: no such mutation")
    survived=$((survived + 1))
    continue
  fi
  if ! fresh_copy || ! git -C "$scratch" apply "$patch"; then
    results+=("$name: does not apply to HEAD (refresh the patch)")
    survived=$((survived + 1))
    continue
  fi
  if ! build_matrix; then
    results+=("$name: the mutant does not build (see build/mutants/src/build/mutant-build.log)")
    survived=$((survived + 1))
    continue
  fi
  log="$root/build/mutants/$name.log"
  (cd "$scratch/build" && ctest -j "$jobs" --timeout 600 --stop-on-failure --output-on-failure -R "$matrix_rows" \
    >"$log" 2>&1)
  status=$?
  seconds=$(($(date +%s) - t0))
  # the rows that failed (the matrix's prefix left out), and the first thing one of them found
  caught_by=$(grep -E '^ *[0-9]+/[0-9]+ Test +#[0-9]+: .*\*\*\*(Failed|Timeout|Exception)' "$log" |
    sed -E 's/^ *[0-9]+\/[0-9]+ Test +#[0-9]+: //; s/ \.+.*//; s#^.*/##' | head -3 | paste -sd ' ')
  found=$(grep -m1 -E 'Actual: false \(|changed|waited|kept|Failure$' -A2 "$log" | grep -vE 'Failure$|^--' |
    head -2 | paste -sd ' ' | cut -c1-200)
  if [ "$status" -ne 0 ]; then
    results+=("$name: caught in ${seconds} s by $caught_by: $found")
  else
    results+=("$name: SURVIVED (the matrix passed, ${seconds} s)")
    survived=$((survived + 1))
  fi
done
fresh_copy >/dev/null 2>&1

echo "Mutations of $(git -C "$root" rev-parse --short HEAD), $(($(date +%s) - started)) s in all:"
for r in "${results[@]}"; do echo "  $r"; done
exit "$survived"
