#include "scpidrivers/link/vxi11protocol.h"

namespace tarvo::scpi::vxi11 {

namespace {

struct Meaning {
    int code;
    const char* text;
};
const Meaning Meanings[] = {
    {error::None, "no error"},
    {error::Syntax, "syntax error"},
    {error::NotAccessible, "device not accessible"},
    {error::InvalidLink, "invalid link identifier"},
    {error::Parameter, "parameter error"},
    {error::NoChannel, "channel not established"},
    {error::NotSupported, "operation not supported"},
    {error::NoResources, "out of resources"},
    {error::Locked, "device locked by another link"},
    {error::NoLock, "no lock held by this link"},
    {error::IoTimeout, "I/O timeout"},
    {error::Io, "I/O error"},
    {error::InvalidAddress, "invalid address"},
    {error::Abort, "abort"},
    {error::ChannelExists, "channel already established"},
};

}  // namespace

QString errorText(int code) {
    for (const Meaning& m : Meanings)
        if (m.code == code) return QStringLiteral("error %1 (%2)").arg(code).arg(QLatin1String(m.text));
    return QStringLiteral("error %1").arg(code);
}

}  // namespace tarvo::scpi::vxi11
