#pragma once
// The most bytes of one reply a driver stores, over every transport: a reply line (raw TCP, USBTMC, a
// serial line) and the data of a VXI-11 read alike. A reply that would be longer is refused, never held.

namespace tarvo::scpi {

constexpr int MaxReplyBytes = 64 * 1024;

}  // namespace tarvo::scpi
