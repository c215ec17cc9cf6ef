#pragma once
// Error numbers of the driver exchange. A driver exchange call returns 0 on success or one of these.

#include <QString>

namespace tarvo::exchange {

constexpr int ErrNoServer = 282;      // nobody serves that application and topic
constexpr int ErrNotPerformed = 285;  // unknown item, or the driver refused the message
constexpr int ErrTimeout = 286;       // no answer within the link's time-out
constexpr int ErrBadFormat = 290;     // malformed reply
constexpr int ErrPeerQuit = 291;      // the driver went away
constexpr int ErrNoChannel = 293;     // the link is not open

constexpr int FirstExchangeError = 281;
constexpr int LastExchangeError = 299;

// True for the numbers 281..299.
bool isExchangeError(int number);

// A short English text for an exchange error number ("" for 0).
QString errorText(int number);

}  // namespace tarvo::exchange
