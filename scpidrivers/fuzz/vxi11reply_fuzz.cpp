// What a VXI-11 instrument sends back on the core channel: any bytes, taken as a connection gives them
// (in pieces) by the client's record stream, each whole record decoded as the reply to a device_read,
// a create_link and a GETPORT. Nothing is held past the bounds: a record over the bound is refused
// before its bytes are taken, a read reply's data never passes MaxReplyBytes whatever it claims, and
// every refusal says why.
#include <QByteArray>

#include <cstdint>
#include <cstdlib>

#include "scpidrivers/link/vxi11protocol.h"

using namespace tarvo::scpi;
using namespace tarvo::scpi::vxi11;

namespace {

constexpr quint32 Xid = 0x12345678;  // the call the client awaits (the seeds answer it)

void check(bool holds) {
    if (!holds) std::abort();
}

void decodeEach(const QByteArray& record) {
    check(record.size() <= MaxReplyRecordBytes);
    ReadReply read;
    const ReplyCheck r = decodeReply(record, Xid, xdrReadReply, &read);
    check(read.data.size() <= MaxReplyBytes);
    check(r.to == ReplyTo::ThisCall || r.to == ReplyTo::OtherCall || !r.why.isEmpty());
    if (r.to == ReplyTo::ThisCall) check(read.refusal.isEmpty());

    Create_LinkResp link{};
    const ReplyCheck l = decodeReply(record, Xid, xdr_Create_LinkResp, &link);
    check(l.to == ReplyTo::ThisCall || l.to == ReplyTo::OtherCall || !l.why.isEmpty());
    u_int port = 0;
    decodeReply(record, Xid, xdr_u_int, &port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* bytes = reinterpret_cast<const char*>(data);
    const qsizetype piece = 1 + qsizetype(size % 13);  // the connection's pieces: headers split anywhere
    RecordStream stream;
    for (qsizetype at = 0; at < qsizetype(size); at += piece) {
        const bool taken = stream.feed(bytes + at, std::min<qsizetype>(piece, qsizetype(size) - at));
        check(taken == !stream.refused());
        check(!stream.refused() || !stream.why().isEmpty());
        while (const std::optional<QByteArray> record = stream.next()) decodeEach(*record);
        check(stream.bytesCome() <= MaxReplyRecordBytes + 4 * (stream.fragmentsCome() + 1));
    }
    return 0;
}
