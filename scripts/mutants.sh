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
#   scripts/mutants.sh --restore                # takes back a mutation a killed run left in the sources
#                                               # (scripts/test.sh does so before it builds)
#   scripts/mutants.sh --check-restore          # the check of that (a ctest entry): a run killed while its
#                                               # mutation is applied, in a scratch repository
#
# The source tree is changed while a mutation is tried: the script refuses a mutation whose files have
# changes not committed, takes every patch back on any exit it sees (an error, Ctrl-C, a kill by TERM), and
# at the end rebuilds the targets it touched from the tree as it was (ccache makes that quick). A kill no
# process sees (ctest ending the check at its time-out) cannot be trapped: before it applies a mutation the
# script keeps the files it changes as they were, with the mutation's name, in the repository's git folder
# (tarvo-mutation/), and removes them once they are back; the next start (and --restore) puts back the
# files of a mutation it finds noted there and says so. Nothing else may build in or run from the build
# folder meanwhile (the ctest entry runs alone: RUN_SERIAL).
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

# The mutation applied now, noted where a kill cannot lose it: the original of every file it changes (none
# for a file it adds), its name, the list of its files (NUL-separated), in the repository's git folder.
state="$(git -C "$root" rev-parse --git-path tarvo-mutation 2>/dev/null || echo "$root/.git/tarvo-mutation")"
case "$state" in /*) ;; *) state="$root/$state" ;; esac

note_mutation() {  # patch files...: the note, whole before the mutation is applied
    local name f
    name=$(basename "$1" .patch)
    shift
    rm -rf "$state.new" && mkdir -p "$state.new/originals" || return 1
    printf '%s\n' "$name" >"$state.new/mutation"
    : >"$state.new/files"
    for f in "$@"; do
        printf '%s\0' "$f" >>"$state.new/files"
        if [ -e "$root/$f" ]; then
            mkdir -p "$state.new/originals/$(dirname "$f")" && cp -p "$root/$f" "$state.new/originals/$f" || return 1
        fi
    done
    mv "$state.new" "$state"
}

# Puts back the files of the mutation noted, as they were (written anew, so that the build compiles them
# again), and then removes the note; false when a file could not be put back (the note stays).
restore_mutation() {
    local f
    rm -rf "$state.new"
    [ -d "$state" ] || return 0
    while IFS= read -r -d '' f; do
        if [ -e "$state/originals/$f" ]; then
            cat "$state/originals/$f" >"$root/$f" || return 1
        else
            rm -f "$root/$f" || return 1
        fi
    done <"$state/files"
    rm -rf "$state"
}

# At a start: a mutation a killed run left applied is taken back first, said in one line.
restore_left_mutation() {
    [ -d "$state" ] || { rm -rf "$state.new"; return 0; }
    local name files
    name=$(cat "$state/mutation" 2>/dev/null)
    files=$(tr '\0' ' ' <"$state/files" 2>/dev/null)
    if restore_mutation; then
        echo "mutants: took back the mutation $name, which a run killed while it was tried left in ${files% }"
    else
        echo "mutants: could not take back the mutation $name left in ${files% } (its originals are in $state)"
        return 1
    fi
}

# The check of the above (--check-restore): a copy of this script in a scratch repository, its build a
# stand-in that waits, killed (KILL, which no trap sees) while its mutation is applied; the next start puts
# the file back, whether it is --restore or a run of mutations.
check_restore() {
    local scratch repo status=0 run building
    scratch="$(mktemp -d)"
    repo="$scratch/repo"
    mkdir -p "$repo/scripts/mutants" "$repo/src" "$repo/build" "$scratch/bin"
    cp "$here/mutants.sh" "$here/setup.sh" "$repo/scripts/"
    printf 'level = -20.3\n' >"$repo/src/level.txt"
    git -C "$repo" init -q && git -C "$repo" add -A &&
        git -C "$repo" -c user.name=check -c user.email=check@localhost commit -qm sources || return 1
    printf 'level = -2.03\n' >"$repo/src/level.txt"
    { printf '# tests: none\n# targets: none\n'; git -C "$repo" diff; } >"$repo/scripts/mutants/level-wrong.patch"
    git -C "$repo" checkout -q -- src/level.txt
    : >"$repo/build/build.ninja"
    printf '#!/bin/sh\necho $$ >"%s"\nexec sleep 600\n' "$scratch/building" >"$scratch/bin/cmake"
    chmod +x "$scratch/bin/cmake"
    fail() { echo "mutants --check-restore: $*"; status=1; }
    killed_while_applied() {  # runs the copy, kills it while its mutation is applied
        rm -f "$scratch/building"
        PATH="$scratch/bin:$PATH" MUTANT_BUILD_DIR="$repo/build" bash "$repo/scripts/mutants.sh" level-wrong \
            >"$scratch/run.log" 2>&1 &
        run=$!
        for _ in $(seq 600); do [ -s "$scratch/building" ] && break; sleep 0.1; done
        building=$(cat "$scratch/building" 2>/dev/null)
        kill -KILL "$run"
        [ -n "$building" ] && kill -KILL "$building"
        wait "$run" 2>/dev/null
        [ "$(cat "$repo/src/level.txt")" = "level = -2.03" ] || fail "the run was not killed with its mutation applied"
    }
    for start in --restore no-such-mutation; do
        killed_while_applied
        (cd "$repo" && MUTANT_BUILD_DIR="$repo/build" bash scripts/mutants.sh "$start") >"$scratch/start.log" 2>&1
        grep -q '^mutants: took back the mutation level-wrong, which a run killed' "$scratch/start.log" ||
            fail "$start did not say it took the mutation back: $(cat "$scratch/start.log")"
        git -C "$repo" diff --quiet || fail "$start left the mutated file: $(git -C "$repo" diff)"
        [ ! -e "$(git -C "$repo" rev-parse --absolute-git-dir)/tarvo-mutation" ] || fail "$start left its note"
    done
    rm -rf "$scratch"
    [ "$status" -ne 0 ] || echo "mutants --check-restore: a mutation a killed run left was taken back at the next start"
    return "$status"
}

if [ "${1:-}" = "--check-restore" ]; then
  check_restore
  exit
fi
if [ "${1:-}" = "--restore" ]; then
  restore_left_mutation
  exit
fi

if [ "${1:-}" = "--applies" ]; then
  stale=0
  if [ -d "$state" ]; then
    echo "mutants: the mutation $(cat "$state/mutation") is still applied to the sources, left by a killed run" \
         "(scripts/mutants.sh --restore takes it back)"
    stale=$((stale + 1))
  fi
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

# a mutation a killed run left is taken back before anything is built
restore_left_mutation || exit 1

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for patch in "$here"/mutants/*.patch; do names+=("$(basename "$patch" .patch)"); done
fi

if [ ! -f "$build/build.ninja" ]; then
  configure_build "$build" || exit 1
fi
mkdir -p "$logs"

# The patch applied now, taken back on every way out this script sees (and at the next start when it is
# killed: restore_left_mutation).
applied=""
take_back() {
  if [ -n "$applied" ]; then
    restore_mutation || echo "mutants: could not take back $applied: its files' originals are in $state"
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
  if ! note_mutation "$patch" "${files[@]}"; then
    results+=("$name: not tried, its files could not be kept in $state"); survived=$((survived + 1)); continue
  fi
  applied="$patch"
  if ! git -C "$root" apply "$patch"; then
    take_back
    results+=("$name: does not apply (refresh the patch)"); survived=$((survived + 1)); continue
  fi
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
  found=$(grep -m1 -E 'Actual: false \(|changed|waited|kept|Failure$|the target failed on' -A2 "$log" |
    grep -vE 'Failure$|^--' | head -2 | paste -sd ' ' | sed 's#failed on .*/#failed on #' | cut -c1-200)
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
