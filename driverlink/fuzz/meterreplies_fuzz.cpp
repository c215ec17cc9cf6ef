// Meter replies as the driver link reads them: any text for every reading rule.
#include "driverlink/replies.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>

using namespace tarvo::driverlink;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Latin-1 makes one character of each byte, so no input is rejected and zero bytes stay in the
    // text.
    const QString reply = QString::fromLatin1(reinterpret_cast<const char*>(data), qsizetype(size));
    (void)leadingNumber(reply);
    (void)commandStatusFails(reply);
    (void)deviceAnswered(reply);
    (void)meterStatusGood(reply);
    const PowerText power = parsePowerText(reply);
    // NaN watts is the one result checked here; the other calls discard theirs and only have to
    // return.
    if (std::isnan(power.watts)) std::abort();
    (void)replyPieces(reply);
    for (int kind = -1; kind <= 3; ++kind) (void)splitCondReply(reply, kind);
    (void)splitAutoReply(reply);
    for (bool radiated : {true, false}) (void)parseFieldReply(reply, radiated);
    return 0;
}
