#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the demo bench need (only the missing ones)
# and configures + builds the project into build/.
set -euo pipefail

PACKAGES=(
  cmake ninja-build g++ pkg-config ccache
  qt6-base-dev qt6-serialport-dev libgl-dev
  libftdi1-dev
  libtirpc-dev rpcsvc-proto
  libgtest-dev libgmock-dev libbenchmark-dev
  clang libclang-rt-14-dev clang-format
  xvfb xauth fonts-dejavu-core fonts-liberation2
  poppler-utils
)

root_dir() { cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd; }

install_missing_packages() {
  local missing=()
  for p in "${PACKAGES[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "Installing Debian packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Parallel jobs for builds and test runs: the machine's cores (as this process may use them), but
# no more than its memory holds at about 1.5 GiB per compiler.
job_count() {
  local cores mem_kib by_memory
  cores=$(nproc)
  mem_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  by_memory=$(( mem_kib / (1536 * 1024) ))
  [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$cores" ] && cores=$by_memory
  echo "$cores"
}

# Parallel test programs: twice the cores, but no more than memory holds at about 512 MiB a test. A test
# spends most of its time waiting (on the bench's driver and simulator processes, on the paced timers of the
# program it runs): at one test a core, a quiet 8-core machine kept about two of its cores busy. A test takes
# some 30-60 MB with its bench's processes.
test_job_count() {
  local cores mem_kib by_memory jobs
  cores=$(nproc)
  jobs=$(( 2 * cores ))
  mem_kib=$(awk '/^MemAvailable:/ {print $2}' /proc/meminfo 2>/dev/null || echo 0)
  by_memory=$(( mem_kib / (512 * 1024) ))
  [ "$by_memory" -ge 1 ] && [ "$by_memory" -lt "$jobs" ] && jobs=$by_memory
  echo "$jobs"
}

# ccache when it is there (local builds and rebuilds get fast; a cold cache costs nothing much).
compiler_launcher() {
  if command -v ccache >/dev/null; then echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; else echo "-DCMAKE_CXX_COMPILER_LAUNCHER="; fi
}

# How build/ is configured: optimised as the program ships (-O2), without debug information, which made the
# folder 13 GB and its compiling and linking markedly slower, and which no test reads. To debug, configure a
# folder of your own with -DCMAKE_BUILD_TYPE=RelWithDebInfo.
configure_build() {  # folder
  cmake -S "$(root_dir)" -B "$1" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" \
        "$(compiler_launcher)" >/dev/null
}

# Runs a command and, when it succeeds, says how long it took: "== build: 412 s (2 jobs)", a line a CI
# log can be read by (a failing command stops the script as it would without this).
# TIMED_JOBS, when set, is the phase's own number of jobs (else the builds' job_count).
timed() {  # phase command...
  local phase="$1" start=$SECONDS
  shift
  "$@"
  echo "== $phase: $((SECONDS - start)) s (${TIMED_JOBS:-$(job_count)} jobs)" >&2
}

build_project() {
  local root; root=$(root_dir)
  configure_build "$root/build"
  cmake --build "$root/build" -j "$(job_count)"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
  install_missing_packages
  build_project
fi
