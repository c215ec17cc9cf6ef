// The CPU-time bound's own check (scripts/fuzz.sh runs it before the targets): an input that begins with
// "spin" never ends, and the bound (cmake/fuzzcpulimit.cpp) must end it as a hang.
#include <cstddef>
#include <cstdint>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static volatile unsigned long turns = 0;
    if (size >= 4 && std::memcmp(data, "spin", 4) == 0)
        for (;;) turns = turns + 1;
    return 0;
}
