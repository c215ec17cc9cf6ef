#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, end-to-end, the benchmarks' smoke pass, a
# bounded fuzz run, and the fault matrix's mutation check).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"

timed packages install_missing_packages
# a mutation a killed mutation check left in the sources is taken back before anything is built from them
bash "$here/mutants.sh" --restore
# ccache keys on paths relative to the source root, so that a clone in another folder reuses what an
# earlier build compiled
export CCACHE_BASEDIR="$root"
timed build build_project

# Bounded fuzzing of every reader of outside bytes (a separate clang build folder).
timed fuzzing "$here/fuzz.sh"

# The tests' temporary folders (every bench's program folder) on a RAM-backed filesystem when the machine
# has one with room: the program writes each file whole and flushes it to disk, and on a disk those
# flushes, not the runs, took most of the tests' time (a slow-probe case 20 s on a busy disk, 3 s here).
# What a test checks of a file is the same on either. TARVO_TESTS_ON_DISK=1 leaves TMPDIR as it is.
if [ -z "${TARVO_TESTS_ON_DISK:-}" ] && [ -w /dev/shm ] && [ "$(stat -f -c %T /dev/shm 2>/dev/null)" = tmpfs ] &&
   [ "$(df -k --output=avail /dev/shm | tail -1)" -gt $((4 * 1024 * 1024)) ]; then
  TMPDIR="$(mktemp -d /dev/shm/tarvo-tests.XXXXXX)"
  export TMPDIR
  trap 'rm -rf "$TMPDIR"' EXIT
fi

cd "$root/build"
test_jobs="$(test_job_count)"
TIMED_JOBS="$test_jobs" timed tests ctest -j "$test_jobs" --output-on-failure --timeout 600 -LE mutants

# The fault matrix fails on each named mutation of the program (scripts/mutants.sh).
TARVO_MUTANTS=1 MUTANT_JOBS="$(job_count)" timed "mutation check" ctest -L mutants --output-on-failure
