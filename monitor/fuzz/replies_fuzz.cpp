// The EUT monitor's channel replies: any bytes as a check program's end, exit status and output, or as
// an instrument driver's status and reading (replyproperties.h says how an input is read and what must
// hold).
#include "replyproperties.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString broken =
        tarvo::fuzzing::replyBroken(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (broken.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(broken));
    std::abort();
}
