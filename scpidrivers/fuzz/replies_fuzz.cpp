// An instrument's reply line: any bytes. A reply is a finite number, the over-range mark, or refused
// with a reason; never a number out of nothing.
#include <QByteArray>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "scpidrivers/link/session.h"

using namespace tarvo::scpi;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (ReplyUnit unit : {ReplyUnit::Dbm, ReplyUnit::Watt, ReplyUnit::VoltPerMetre, ReplyUnit::Plain}) {
        const Number n = readNumberReply(bytes, unit);
        if (n.value && (!std::isfinite(*n.value) || n.overRange)) std::abort();
        if (!n.value && !n.overRange && n.why.isEmpty()) std::abort();
        if (n.value && bytes.trimmed().isEmpty()) std::abort();
    }
    if (const auto v = numberWithUnit(bytes, "MHz"); v && !std::isfinite(*v)) std::abort();
    return 0;
}
