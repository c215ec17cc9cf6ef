#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, end-to-end, the benchmarks' smoke pass, a
# bounded fuzz run, and the fault matrix's mutation check).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"

timed packages install_missing_packages
# ccache keys on paths relative to the source root, so that a clone in another folder reuses what an
# earlier build compiled
export CCACHE_BASEDIR="$root"
timed build build_project

# Bounded fuzzing of every reader of outside bytes (a separate clang build folder).
timed fuzzing "$here/fuzz.sh"

cd "$root/build"
timed tests ctest -j "$(job_count)" --output-on-failure --timeout 600 -LE mutants

# The fault matrix fails on each named mutation of the program (scripts/mutants.sh).
TARVO_MUTANTS=1 MUTANT_JOBS="$(job_count)" timed "mutation check" ctest -L mutants --output-on-failure
