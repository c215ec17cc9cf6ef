#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit, end-to-end, and a bounded fuzz run).
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"

install_missing_packages
build_project

# Bounded fuzzing of every reader of outside bytes (a separate clang build folder).
"$here/fuzz.sh"

cd "$root/build"
ctest -j "$(job_count)" --output-on-failure --timeout 600
