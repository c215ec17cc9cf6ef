// The bench's generator state file and the EUT's record beside it: any bytes either read as a state (a
// record) whose numbers all fit their fields (its text reads back to the same text) or are refused;
// nothing is converted unchecked.
#include "testbench/benchmodel/eut.h"
#include "testbench/benchmodel/generatorstate.h"

#include <cstdint>
#include <cstdlib>
#include <deque>

using namespace tarvo::testbench;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    if (const auto state = parseState(bytes)) {
        const QByteArray text = stateText(*state);
        const auto again = parseState(text);
        if (!again || stateText(*again) != text) std::abort();
    }
    const std::vector<StateChange> changes = parseStateChanges(bytes);
    if (!changes.empty()) {
        const QByteArray text = publishedText({changes.begin(), changes.end()});
        const std::vector<StateChange> again = parseStateChanges(text);
        if (publishedText({again.begin(), again.end()}) != text) std::abort();
    }
    if (const auto record = parseEutRecord(bytes)) {
        const QByteArray text = eutRecordText(*record);
        const auto again = parseEutRecord(text);
        if (!again || eutRecordText(*again) != text) std::abort();
    }
    return 0;
}
