// The bench's generator state file: any bytes either read as a state whose numbers all fit their
// fields (its text reads back to the same text) or are refused; nothing is converted unchecked.
#include "testbench/benchmodel/generatorstate.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::testbench;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto state = parseState(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (!state) return 0;
    const QByteArray text = stateText(*state);
    const auto again = parseState(text);
    if (!again || stateText(*again) != text) std::abort();
    return 0;
}
