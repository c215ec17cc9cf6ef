#!/bin/sh
# Builds the frame decoder's fuzz target with clang in a folder of its own and runs it for a bounded
# number of inputs. Usage: platform/exchange/fuzz/run.sh [BUILD_DIR] [RUNS]
set -eu
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../../.." && pwd)
build_dir=${1:-$source_dir/build-fuzz}
runs=${2:-200000}
cmake -S "$source_dir" -B "$build_dir" -G Ninja -DTARVO_BUILD_FUZZ=ON -DTARVO_BUILD_BENCH=OFF \
      -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
ninja -C "$build_dir" exchange_frame_fuzz
mkdir -p "$build_dir/fuzz-corpus/exchange" "$build_dir/fuzz-artifacts"
"$build_dir/bin/exchange_frame_fuzz" -runs="$runs" -max_len=4096 -seed=1 \
    -artifact_prefix="$build_dir/fuzz-artifacts/" \
    "$build_dir/fuzz-corpus/exchange" "$here/corpus"
