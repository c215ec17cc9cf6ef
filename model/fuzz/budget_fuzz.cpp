// Uncertainty budgets: any bytes are read as a budget file; a budget taken holds finite figures within
// their bounds, each divisor the one its distribution prescribes, and written it reads back as it was.
#include "labfileproperties.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString broken =
        tarvo::fuzzing::budgetBroken(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (broken.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(broken));
    std::abort();
}
