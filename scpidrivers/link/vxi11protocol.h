#pragma once
// What the VXI-11 client and the simulated instrument share beside the RPC definition (vxi11rpc.x,
// declared by the header rpcgen makes of it): the core channel's error codes and their meaning, and
// calls of an RPC procedure with its own XDR routines kept typed.

#include <QString>

#include <rpc/rpc.h>

#include "scpidrivers/link/vxi11rpc.h"

namespace tarvo::scpi::vxi11 {

// The error codes of the core channel's replies.
namespace error {
constexpr int None = 0;
constexpr int Syntax = 1;
constexpr int NotAccessible = 3;
constexpr int InvalidLink = 4;
constexpr int Parameter = 5;
constexpr int NoChannel = 6;
constexpr int NotSupported = 8;
constexpr int NoResources = 9;
constexpr int Locked = 11;
constexpr int NoLock = 12;
constexpr int IoTimeout = 15;
constexpr int Io = 17;
constexpr int InvalidAddress = 21;
constexpr int Abort = 23;
constexpr int ChannelExists = 29;
}  // namespace error

// "error 11 (device locked by another link)".
QString errorText(int code);

// An XDR routine of the generated code, typed, as libtirpc takes it.
template <typename T>
xdrproc_t xdrOf(bool_t (*routine)(XDR*, T*)) {
    return reinterpret_cast<xdrproc_t>(routine);
}

// Frees what an XDR routine allocated while decoding into `value` (texts, opaque data).
template <typename T>
void freeDecoded(bool_t (*routine)(XDR*, T*), T* value) {
    xdr_free(xdrOf(routine), reinterpret_cast<char*>(value));
}

}  // namespace tarvo::scpi::vxi11
