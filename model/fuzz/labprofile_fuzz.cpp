// The laboratory profile (Laboratory.txt): any bytes are read as the profile; a profile taken has a
// plain report prefix, a finite change limit within the lab's bounds, its signatories named, and
// written it reads back as it was.
#include "labfileproperties.h"

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString broken =
        tarvo::fuzzing::labProfileBroken(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    if (broken.isEmpty()) return 0;
    std::fprintf(stderr, "%s\n", qPrintable(broken));
    std::abort();
}
