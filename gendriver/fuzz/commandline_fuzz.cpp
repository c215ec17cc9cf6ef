// The driver's command line: any text, as the arguments the test program (or anybody) passes.
#include "gendriver/commandline.h"

#include <cstdint>
#include <cstdlib>

using namespace tarvo::gendriver;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    const StartOptions o = parseSwitches(switchText(text.split(QLatin1Char('\n'))));
    if (o.scanAddressPrefix.isEmpty() || o.scanAddressPrefix.at(0) != '#') std::abort();
    if (o.bus == BusKind::Usb && !o.busAccepted) std::abort();
    // The same text read in Latin-1, where every byte is one character.
    (void)parseSwitches(QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size)));
    return 0;
}
