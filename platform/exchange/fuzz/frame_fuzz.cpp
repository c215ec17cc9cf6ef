// Feeds arbitrary bytes to the frame decoder: it must never read out of bounds, and every frame it
// accepts must encode back to exactly the bytes it consumed.

#include "platform/exchange/frame.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::exchange;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    qsizetype offset = 0;
    while (offset < qsizetype(size)) {
        const DecodeResult result = decodeFrame(bytes + offset, qsizetype(size) - offset);
        if (result.status != DecodeResult::Complete) break;
        if (result.consumed <= 0 || result.consumed > qsizetype(size) - offset) std::abort();
        const QByteArray again = encodeFrame(result.message);
        if (again != QByteArray(bytes + offset, result.consumed)) std::abort();
        offset += result.consumed;
    }
    return 0;
}
