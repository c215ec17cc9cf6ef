// Number texts: any text is read as a number (the item and file texts of drivers and users), and
// any value is formatted with any pattern.
#include "platform/files/vbnum.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>

using namespace tarvo::vb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    const double read = Val(text);
    (void)CInt(read);
    (void)CLng(read);
    (void)CSng(read);
    (void)Str(read);
    (void)CStrSingle(float(read));
    if (size < 8) return 0;
    double value;
    std::memcpy(&value, data, sizeof value);
    const QString pattern = text.mid(8, 64);
    if (Format(value, pattern).size() > 4096) std::abort();
    (void)FormatSingle(float(value), pattern);
    return 0;
}
