#!/usr/bin/env bash
# Builds the fuzz targets (clang, address and undefined-behaviour sanitizers) in a folder of their own and
# runs them, as many at once as the machine has cores. Two ways:
#
#   scripts/fuzz.sh [NAME_FILTER]
#     The bounded run CI makes: every target tries the number of inputs scripts/fuzz-inputs.txt gives it,
#     from seed FUZZ_SEED (default 1), starting from its seed corpus alone (a fresh corpus folder every
#     time), so that every machine and every run tries the same inputs and reaches the same verdict, the
#     same coverage and the same corpus. A target that has run FUZZ_GUARD_SECONDS (default 900) of CPU time
#     in all before it has tried its inputs fails: the guard counts the target's work, never the clock on
#     the wall, so a loaded machine (its targets slower on the wall, no more work) gives the verdict of a
#     quiet one, and it never decides how many inputs run.
#
#   scripts/fuzz.sh --explore [NAME_FILTER]
#     A longer exploring run: every target for FUZZ_SECONDS (default 120) from FUZZ_SEED (default: the
#     time), with a corpus kept between explorations in BUILD_DIR/explore-corpus/NAME.
#
#   scripts/fuzz.sh --check-lines
#     The script's own check (a ctest entry): the lines of the targets file reach each target whole, its
#     seeds folder's path with its blanks, quotes and non-ASCII letters, and the filter picks by name.
#
#   scripts/fuzz.sh --check-guard
#     The bounded run's own check of its verdicts (a ctest entry; skipped without clang's libFuzzer): stand-in
#     targets (cmake/fuzzruncheck.cpp) run as the bounded run runs a target. One whose inputs take longer on
#     the wall than its guard allows in CPU time, using next to none, tries all its inputs and is clean; one
#     that works past the guard fails, saying so; a crash and a hang fail as they do.
#
#   FUZZ_BUILD_DIR  the build folder (default build-fuzz)
# Every target runs in a folder of its own under /tmp/tarvo-fuzz (its working, program and temporary
# folder), made fresh for it and removed after: in the bounded run the same path on every machine.
# A crash, a hang, a broken property or a sanitizer report fails the run; the input that did it is kept in
# BUILD_DIR/fuzz-artifacts/ (replay: BUILD_DIR/fuzz/NAME ARTIFACT). Put it into the target's seed corpus and
# the test build replays it for good (the tests fuzzreplay_NAME). An input is bounded by the work it does:
# one that runs FUZZ_CPU_SECONDS (default 30) of CPU time is a hang (cmake/fuzzcpulimit.cpp), whatever the
# machine's load; one that waits FUZZ_STUCK_SECONDS (default 300) on the wall is stuck (libFuzzer's
# -timeout). Each target's log ends with the most CPU time one of its inputs took.
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/.." && pwd)"
source "$here/setup.sh"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
case "$build" in /*) ;; *) build="$PWD/$build" ;; esac  # the targets run in a folder of their own
mode=bounded
if [ "${1:-}" = "--explore" ]; then
  mode=explore
  shift
fi
filter="${1:-}"
inputs_table="$here/fuzz-inputs.txt"
guard="${FUZZ_GUARD_SECONDS:-900}"
cpu_bound="${FUZZ_CPU_SECONDS:-30}"
stuck="${FUZZ_STUCK_SECONDS:-300}"
seconds="${FUZZ_SECONDS:-120}"
if [ "$mode" = bounded ]; then seed="${FUZZ_SEED:-1}"; else seed="${FUZZ_SEED:-$(date +%s)}"; fi
jobs="$(job_count)"

# The seed inputs in the order of their paths (a folder lists its files in an order of its own), as a
# file libFuzzer reads (-seed_inputs=@FILE).
seed_list() {  # seeds-folder list-file
  if [ -d "$1" ]; then
    find "$1" -type f -print0 | LC_ALL=C sort -z | tr '\0' ',' | sed 's/,$//' >"$2"
  else
    : >"$2"
  fi
}

# The targets file holds a line NAME|SEEDS-FOLDER a target. Each target goes to run_one as two arguments,
# passed on as NUL-ended records: a folder's path may hold blanks, quotes or any letter, and is never
# split or read as shell words. The filter picks targets by their names, never by their folders' paths.
target_records() {  # targets-file filter
  local line name
  while IFS= read -r line || [ -n "$line" ]; do
    [ -n "$line" ] || continue
    name="${line%%|*}"
    if [ -n "$2" ] && ! printf '%s\n' "$name" | grep -q -- "$2"; then continue; fi
    printf '%s\0%s\0' "$name" "${line#*|}"
  done <"$1"
}
run_targets() {  # targets-file filter: every target it picks through run_one, $jobs at once
  if [ -z "$(target_records "$1" "$2" | head -c1 | tr -d '\0')" ]; then
    echo "fuzz: no target's name matches '$2'" >&2
    return 1
  fi
  target_records "$1" "$2" |
    xargs -0 -r -n 2 -P "$jobs" bash -c 'no_randomisation=($no_randomisation_words); run_one "$0" "$1"'
}

# The check of the above: targets whose seeds folders lie in a folder named with a blank, both quotes and
# a non-ASCII letter, each handed over by a stand-in for run_one that lists its seeds as the run would.
check_target_lines() {
  local scratch folder got want status=0
  scratch="$(mktemp -d)"
  folder="$scratch/it's a \"tést\" folder"
  mkdir -p "$folder/seeds one" "$folder/seeds two"
  printf 'a' >"$folder/seeds one/seed a"
  printf 'b' >"$folder/seeds one/seed'b"
  printf 'c' >"$folder/seeds two/seed c"
  printf '%s\n' "one_fuzz|$folder/seeds one" "two_fuzz|$folder/seeds two" "" "three_fuzz|$folder/none" \
    >"$scratch/targets.txt"
  run_one() {  # name seeds-folder: what the run would give the target
    local list; list="$(mktemp)"
    seed_list "$2" "$list"
    echo "$1 <${2#"$check_folder"/}> $(tr ',' '\n' <"$list" | sed "s|^$check_folder/||" | paste -sd '+')"
    rm -f "$list"
  }
  export -f run_one seed_list
  export check_folder="$folder" no_randomisation_words=""
  expect() {  # filter wanted-lines...
    local filter="$1"; shift
    got="$(run_targets "$scratch/targets.txt" "$filter" 2>&1 | LC_ALL=C sort)" || true
    want="$(printf '%s\n' "$@")"
    if [ "$got" != "$want" ]; then
      printf 'fuzz --check-lines: filter "%s" gave\n%s\ninstead of\n%s\n' "$filter" "$got" "$want"
      status=1
    fi
  }
  expect "" "one_fuzz <seeds one> seeds one/seed a+seeds one/seed'b" "three_fuzz <none> " "two_fuzz <seeds two> seeds two/seed c"
  expect "two" "two_fuzz <seeds two> seeds two/seed c"
  expect "seeds" "fuzz: no target's name matches 'seeds'"
  rm -rf "$scratch"
  [ "$status" -ne 0 ] || echo "fuzz --check-lines: every target line reached its target whole"
  return "$status"
}
# What may make one target's path differ between runs of the same inputs, held still: Qt's hash seed, the
# time zone and locale, the folders a target sees (below), and the addresses (no layout randomisation,
# where the machine lets a process ask for it).
export QT_HASH_SEED=0 TZ=UTC LC_ALL=C
no_randomisation=()
if setarch "$(uname -m)" -R true 2>/dev/null; then no_randomisation=(setarch "$(uname -m)" -R); fi

# The folder a target runs in: its working folder, its program folder (program/, the folder the target
# takes from TARVO_FUZZ_FOLDER) and its temporary folder (tmp/). In the bounded run it is the same path on
# every machine, $places/NAME, never one under the checkout: a path's length and depth steer a target
# (a loop over its characters or its folders runs once more for each, and the fuzzer keeps an input that
# makes a loop run a new number of times), so a checkout 10 folders deep tried other inputs than one 3
# deep. Two runs on one machine take a target's folder in turn (a lock beside it, NAME.lock, held while
# the target runs); it is made fresh for the target and removed after. The exploring run, bound to no
# inputs, takes a fresh folder of a name of its own and waits for no one.
places=/tmp/tarvo-fuzz

inputs_of() {  # name: the inputs the bounded run gives it
  awk -v name="$1" '$1 !~ /^#/ && $1 == name { print $2 }' "$inputs_table"
}

final_stats() {  # log corpus-folder: "N inputs, cov C, ft F, corpus K (digest D)"
  local log="$1" runs cov ft corp digest
  runs=$(grep -m1 -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' || true)
  cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  ft=$(grep -o 'ft: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  corp=$(grep -o 'corp: [0-9]*' "$log" | tail -1 | grep -o '[0-9]*' || true)
  # the corpus's files are named by their content: the digest of their names tells two corpora apart
  digest=$(find "$2" -type f -printf '%f\n' | LC_ALL=C sort | sha1sum | cut -c1-12)
  echo "${runs:-0} inputs, cov ${cov:-0}, ft ${ft:-0}, corpus ${corp:-0} (digest $digest)"
}

# The inputs a target had tried when it was stopped: the last count libFuzzer's lines gave ("#46200 ...").
inputs_tried() {  # log
  grep -o '^#[0-9]*' "$1" | tail -1 | tr -d '#' || true
}

# take_place NAME: waits for the lock on the target's folder (held on the caller's lock_fd until the shell
# that runs the target ends) and makes the folder fresh; says why when it cannot. Another run's target
# holds it no longer than its own guards let it run (its CPU time, an input's wait), however slow the
# machine is, so the wait has no time limit of its own: a limit on the wall would fail a target for the
# machine's load.
take_place() {
  local name="$1" lock="$places/$1.lock"
  if [ -L "$lock" ] || { [ ! -e "$lock" ] && ! (umask 0 && : >>"$lock"); } || ! exec {lock_fd}<"$lock"; then
    echo "fuzz $name: FAILED, cannot open the lock $lock of its folder"
    return 1
  fi
  if ! flock -n "$lock_fd"; then
    echo "fuzz $name: waiting for another run, which holds its folder $places/$name" >&2
    flock "$lock_fd"
  fi
  if ! rm -rf "$places/$name" || ! mkdir "$places/$name"; then
    echo "fuzz $name: FAILED, cannot make its folder $places/$name fresh (left by another user's run?)"
    return 1
  fi
}

# The CPU time a target took, in whole seconds, from what `times` wrote after it (its second line: the
# children's user and system time, "0m52.140s 0m2.310s"). Rounded, it leaves a kill by the guard half a
# second: the kernel ends a target on the clock ticks it sampled, `times` reports the scheduler's exact
# time, and beside 48 busy loops on 8 cores a 2 s limit ended loops `times` measured at 1.963-2.018 s.
cpu_seconds_in() {  # file
  sed -n 2p "$1" 2>/dev/null |
    awk '{ s = 0; for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); s += t[1] * 60 + t[2] } print int(s + 0.5) }'
}

run_one() {  # name seed-corpus
  local name="$1" seeds="$2" log="$build/fuzz-logs/$1.log" corpus list limits runs place lock_fd= ran=0
  local guarded=() used="$build/fuzz-logs/$1.cpu"
  if [ "$mode" = bounded ]; then
    runs="$(inputs_of "$name")"
    if [ -z "$runs" ]; then
      echo "fuzz $name: FAILED, no count of inputs for it in scripts/fuzz-inputs.txt"
      return 1
    fi
    place="$places/$name"
    take_place "$name" || return 1
  else
    place="$(mktemp -d "$places/explore-$name.XXXXXX")"
  fi
  list="$build/fuzz-logs/$name.seeds"
  seed_list "$seeds" "$list"
  local common=(-seed="$seed" -timeout="$stuck" -rss_limit_mb=2048 -max_len=4096 -reload=0 -print_final_stats=1
                -artifact_prefix="$build/fuzz-artifacts/$name-")
  [ -s "$list" ] && common+=(-seed_inputs=@"$list")
  if [ "$mode" = bounded ]; then
    corpus="$build/fuzz-corpus/$name"
    rm -rf "$corpus"
    # -use_cmp=0: the values the code compared (the table libFuzzer mutates from) hold addresses, and an
    # address moves with the length of a path or an argument, with the machine and its load; a run that
    # mutates from them takes another path on another machine. The exploring run keeps them.
    limits=(-runs="$runs" -use_cmp=0)
    # the guard: the target's CPU time in all (the kernel ends it there), no time on the wall
    guarded=(ulimit -t "$guard")
  else
    corpus="$build/explore-corpus/$name"
    limits=(-runs=-1 -max_total_time="$seconds")
    guarded=(true)
  fi
  mkdir -p "$corpus"
  rm -f "$used"
  mkdir "$place/program" "$place/tmp" &&
    (cd "$place" && "${guarded[@]}" &&
       { TARVO_FUZZ_FOLDER="$place/program" TMPDIR="$place/tmp" ASAN_OPTIONS=detect_leaks=0 \
           TARVO_FUZZ_CPU_SECONDS="$cpu_bound" \
           "${no_randomisation[@]}" "$build/fuzz/$name" "${common[@]}" "${limits[@]}" "$corpus" >"$log" 2>&1
         status=$?; times >"$used"; exit "$status"; }) 2>>"$log" ||
    ran=$?
  rm -rf "$place"
  if [ "$ran" -eq 0 ]; then
    local stats; stats="$(final_stats "$log" "$corpus")"
    if [ "$mode" = bounded ] && [ "${stats%% *}" -lt "$runs" ]; then
      echo "fuzz $name: FAILED, it ended after $stats of $runs inputs; log $log"
      return 1
    fi
    echo "fuzz $name: clean (seed $seed: $stats)"
  elif [ "$mode" = bounded ] && [ "$ran" -eq 137 ] && [ "$(cpu_seconds_in "$used")" -ge "$guard" ]; then
    echo "fuzz $name: FAILED, its inputs took more work than its guard allows: $guard s of CPU time" \
         "(FUZZ_GUARD_SECONDS) after $(inputs_tried "$log") of $runs inputs; log $log"
    return 1
  elif grep -q '^==tarvo-fuzz== HANG' "$log"; then
    echo "fuzz $name: FAILED, a hang: an input ran $cpu_bound s of CPU time (seed $seed), log $log"
    tail -40 "$log"
    return 1
  elif grep -q 'ERROR: libFuzzer: timeout' "$log"; then
    echo "fuzz $name: FAILED, stuck: an input waited $stuck s without ending (seed $seed), log $log"
    tail -40 "$log"
    return 1
  else
    echo "fuzz $name: FAILED (seed $seed), log $log"
    tail -40 "$log"
    return 1
  fi
}

# run_targets runs each target in a shell of its own (xargs): what run_one needs goes with it.
export_run_one() {
  export -f run_one seed_list inputs_of final_stats inputs_tried take_place cpu_seconds_in
  export build mode seed guard seconds inputs_table places cpu_bound stuck
  export no_randomisation_words="${no_randomisation[*]}"
}

# The bounded run's check of its own verdicts (--check-guard): stand-in targets, built as the fuzz build
# links a target, run by run_one as any target, each line then held against the verdict it must give.
# Their guard is 2 s of CPU time and their inputs' bound 1 s: the waiting target's inputs take some 4 s on
# the wall and next to no CPU time (a loaded machine's target), the working one's would take 8 s of CPU.
check_guard() {
  local scratch standin got status=0 name
  scratch="$(mktemp -d)"
  standin="$scratch/fuzz/fuzzruncheck"
  mkdir -p "$scratch/fuzz" "$scratch/fuzz-artifacts" "$scratch/fuzz-logs" "$scratch/places" \
           "$scratch/seeds/crashes" "$scratch/seeds/hangs"
  if ! command -v clang++ >/dev/null ||
     ! clang++ -O1 -c "$root/cmake/fuzzcpulimit.cpp" -o "$scratch/cpulimit.o" 2>"$scratch/build.log" ||
     ! clang++ -O1 -fsanitize=fuzzer "$root/cmake/fuzzruncheck.cpp" "$scratch/cpulimit.o" \
         -Wl,--wrap=LLVMFuzzerTestOneInput -o "$standin" 2>>"$scratch/build.log"; then
    echo "fuzz --check-guard: skipped, clang++ with libFuzzer did not build the stand-in targets:"
    cat "$scratch/build.log"
    rm -rf "$scratch"
    return 77
  fi
  for name in waits works crashes hangs; do ln -s fuzzruncheck "$scratch/fuzz/check_${name}_fuzz"; done
  printf 'crash' >"$scratch/seeds/crashes/crash"
  printf 'spin' >"$scratch/seeds/hangs/spin"
  printf '%s\n' "check_waits_fuzz|" "check_works_fuzz|" "check_crashes_fuzz|$scratch/seeds/crashes" \
    "check_hangs_fuzz|$scratch/seeds/hangs" >"$scratch/targets.txt"
  printf '%s\n' "check_waits_fuzz 400" "check_works_fuzz 400" "check_crashes_fuzz 100" \
    "check_hangs_fuzz 100" >"$scratch/inputs.txt"
  build="$scratch" mode=bounded seed=1 guard=2 cpu_bound=1 stuck=300 seconds=0 places="$scratch/places" \
    inputs_table="$scratch/inputs.txt"
  export_run_one
  got="$(run_targets "$scratch/targets.txt" "" 2>&1)" || true
  expect() {  # target pattern what
    # read from a string, not a pipe: under pipefail a grep -q that found its line and left early failed the
    # printf still writing the rest (SIGPIPE), and so the check, the more often the busier the machine
    if ! grep -q "^fuzz $1: $2" <<<"$got"; then
      printf 'fuzz --check-guard: %s did not %s; the run said\n%s\n' "$1" "$3" "$got"
      status=1
    fi
  }
  expect check_waits_fuzz "clean (seed 1: 400 inputs" "try all its inputs, slow on the wall, and come out clean"
  expect check_works_fuzz "FAILED, its inputs took more work than its guard allows: 2 s of CPU time" \
    "fail at its guard"
  expect check_crashes_fuzz "FAILED (seed 1)" "fail on its crash"
  expect check_hangs_fuzz "FAILED, a hang" "fail on its hang"
  rm -rf "$scratch"
  [ "$status" -ne 0 ] || echo "fuzz --check-guard: every stand-in target gave the verdict its work gives"
  return "$status"
}
case "$filter" in
  --check-lines) check_target_lines; exit ;;
  --check-guard) check_guard; exit ;;
esac

if [ ! -e "$places" ]; then (umask 0 && mkdir -p -m 1777 "$places") 2>/dev/null || true; fi
if [ -L "$places" ] || [ ! -d "$places" ] || [ ! -w "$places" ]; then
  echo "fuzz: $places is not a folder this user may write in (a link, a file, or another user's); remove it" >&2
  exit 1
fi

# -g1: line tables only, enough for a sanitizer's stack trace to name file and line, at a fraction of the
# full debug information's compile and link time
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -g1 -DNDEBUG" \
      -DCMAKE_CXX_COMPILER=clang++ \
      -DTARVO_BUILD_FUZZ=ON -DTARVO_BUILD_TESTS=OFF -DTARVO_BUILD_BENCH=OFF "$(compiler_launcher)" >/dev/null
timed "fuzz build" cmake --build "$build" --target fuzz -j "$jobs"

mkdir -p "$build/fuzz-artifacts" "$build/fuzz-logs"

# The CPU-time bound's own check: an input that never ends must end as a hang within the bound (1 s here).
check_cpu_bound() {
  local input log="$build/fuzz-logs/cpu-bound-check.log"
  input="$(mktemp)"
  printf 'spin' >"$input"
  TARVO_FUZZ_CPU_SECONDS=1 ASAN_OPTIONS=detect_leaks=0 timeout 60 "$build/fuzz/fuzz_cpulimit_check" "$input" \
    >"$log" 2>&1 || true
  rm -f "$input"
  if ! grep -q '^==tarvo-fuzz== HANG' "$log"; then
    echo "fuzz: FAILED, an input that never ends was not ended by the CPU-time bound; log $log"
    return 1
  fi
}
check_cpu_bound

export_run_one
failed=0
run_targets "$build/fuzz-targets.txt" "$filter" || failed=1
exit "$failed"
