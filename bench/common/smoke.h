#pragma once
// The smoke pass (scripts/bench-smoke.sh) runs every benchmark once: a benchmark that fixes its own
// number of iterations takes it from here.
#include <cstdlib>

namespace tarvo::benchutil {

// `n`, or 1 in the smoke pass.
inline int iterations(int n) { return std::getenv("TARVO_BENCH_SMOKE") ? 1 : n; }

}  // namespace tarvo::benchutil
