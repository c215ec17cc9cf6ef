/*
 * Sorts numbers into the inclusive exchange range and words them in short English, using the range
 * test to choose the wording for a number without a text of its own.
 */
#include "platform/exchange/errors.h"

namespace tarvo::exchange {

bool isExchangeError(int number) { return number >= FirstExchangeError && number <= LastExchangeError; }

QString errorText(int number) {
    switch (number) {
        case 0: return {};
        case ErrNoServer: return QStringLiteral("No driver serves this application and topic");
        case ErrNotPerformed: return QStringLiteral("The driver did not perform the request (unknown item)");
        case ErrTimeout: return QStringLiteral("Timeout while waiting for the driver's answer");
        case ErrBadFormat: return QStringLiteral("Malformed answer from the driver");
        case ErrPeerQuit: return QStringLiteral("The driver went away");
        case ErrNoChannel: return QStringLiteral("The link is not open");
        default: break;
    }
    // Reached only by numbers without a case above: 283 gives "Exchange error 283", while 300 is
    // out of range and gives "Error 300".
    if (isExchangeError(number)) return QStringLiteral("Exchange error %1").arg(number);
    return QStringLiteral("Error %1").arg(number);
}

}  // namespace tarvo::exchange
