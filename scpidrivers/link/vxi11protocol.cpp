/*
 * Turns VXI-11 calls into ONC RPC records and the bytes of the replies back into checked results,
 * without doing any input or output of its own. callRecord encodes a call; the reply's bytes go
 * through RecordStream::feed, which joins fragments into records that next() hands out in order of
 * arrival. decodeReply then matches a record to its call by the xid and decodes it with the XDR
 * routine it is given, for device_read xdrReadReply. Fragment and data lengths read from the wire
 * are held against a bound before memory is taken for them.
 */
#include "scpidrivers/link/vxi11protocol.h"

#include <QtEndian>

#include <algorithm>
#include <utility>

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

// ---- ONC RPC records ------------------------------------------------------------------------------

bool RecordStream::feed(const char* bytes, qsizetype count) {
    // Input may be cut anywhere, even inside the 4 header bytes: header_ and fragmentLeft_ carry
    // the state to the next call. One call can also finish several records.
    while (count > 0 && !refused()) {
        qsizetype take = 0;
        if (!inFragment_) {
            take = std::min<qsizetype>(4 - header_.size(), count);
            header_.append(bytes, take);
            if (header_.size() == 4 && !takeHeader()) return false;
        } else {
            take = std::min<qsizetype>(qsizetype(fragmentLeft_), count);
            record_.append(bytes, take);
            fragmentLeft_ -= quint32(take);
        }
        bytes += take;
        count -= take;
        come_ += take;
        // Tested after header bytes too, since an empty fragment is complete as soon as its header
        // is.
        if (inFragment_ && fragmentLeft_ == 0) endFragment();
    }
    return !refused();
}

// A fragment's header is complete: its length is checked against the bound before its bytes come.
bool RecordStream::takeHeader() {
    const quint32 header = qFromBigEndian<quint32>(header_.constData());
    header_.clear();
    // The top bit marks the record's last fragment and the other 31 give its length: 80 00 00 1C
    // is a last fragment of 28 bytes.
    last_ = (header & LastFragment) != 0;
    fragmentLeft_ = header & ~LastFragment;
    // The bound is for the whole record: with max_ at 100 and 60 bytes joined, a fragment of 50 is
    // refused although it would fit alone.
    if (record_.size() + qsizetype(fragmentLeft_) > max_) {
        why_ = QStringLiteral("a reply record of more than %1 bytes (a fragment of %2 bytes)")
                   .arg(max_)
                   .arg(fragmentLeft_);
        return false;
    }
    inFragment_ = true;
    return true;
}

void RecordStream::endFragment() {
    inFragment_ = false;
    ++fragments_;
    if (!last_) return;
    // The exchange leaves record_ empty for the next record; a fragment that is not the last
    // returns above and keeps its bytes there.
    done_.push_back(std::exchange(record_, {}));
    fragments_ = 0;
    come_ = 0;
}

std::optional<QByteArray> RecordStream::next() {
    if (done_.empty()) return std::nullopt;
    QByteArray record = std::move(done_.front());
    done_.pop_front();
    return record;
}

namespace {

// What libtirpc calls where it takes an XDR routine: the bound routine, called with its own type.
bool_t runBound(XDR* x, const XdrValue* bound) { return (*bound)(x) ? TRUE : FALSE; }

// The results of an accepted reply, and whether its header got as far as them (SUCCESS).
struct Results {
    const XdrValue* routine;
    bool reached = false;
};
// Runs only when the reply header says the call succeeded, so reached tells decodeReply whether a
// failure lies in the results or before them.
bool_t decodeResults(XDR* x, Results* results) {
    results->reached = true;
    return (*results->routine)(x) ? TRUE : FALSE;
}

}  // namespace

QByteArray callRecord(quint32 xid, rpcprog_t program, rpcvers_t version, rpcproc_t procedure,
                      const XdrValue& arguments) {
    rpc_msg call{};
    call.rm_xid = xid;
    call.rm_direction = CALL;
    call.rm_call.cb_rpcvers = RPC_MSG_VERSION;
    call.rm_call.cb_prog = program;
    call.rm_call.cb_vers = version;
    call.rm_call.cb_proc = procedure;
    call.rm_call.cb_cred = _null_auth;
    call.rm_call.cb_verf = _null_auth;
    // With empty credentials the call header takes 40 bytes, so 64 leaves space over. For 16 bytes
    // of arguments room is 80, length comes out as 56, and 60 bytes are returned with the record
    // header.
    const u_int room = 64 + u_int(xdr_sizeof(xdrOf(runBound), const_cast<XdrValue*>(&arguments)));
    QByteArray bytes(4 + qsizetype(room), '\0');
    XDR x;
    xdrmem_create(&x, bytes.data() + 4, room, XDR_ENCODE);
    if (!xdr_callmsg(&x, &call) || !arguments(&x)) return {};
    const u_int length = xdr_getpos(&x);
    qToBigEndian<quint32>(LastFragment | length, bytes.data());
    bytes.truncate(4 + qsizetype(length));
    return bytes;
}

// The reply's enums are never read here: a malformed reply may leave any number in them.
ReplyCheck decodeReply(const QByteArray& record, quint32 xid, const XdrValue& results) {
    if (record.size() < 4) return {ReplyTo::Refused, QStringLiteral("a reply record of %1 bytes").arg(record.size())};
    // Compared before decoding, so a late reply to an earlier call is passed over whatever else it
    // holds.
    if (qFromBigEndian<quint32>(record.constData()) != xid) return {ReplyTo::OtherCall, {}};
    char verifier[MAX_AUTH_BYTES];
    Results wanted{&results};
    rpc_msg reply{};
    reply.acpted_rply.ar_verf.oa_base = verifier;  // decoded into this, never allocated
    reply.acpted_rply.ar_results.where = reinterpret_cast<caddr_t>(&wanted);
    reply.acpted_rply.ar_results.proc = xdrOf(decodeResults);
    XDR x;
    xdrmem_create(&x, const_cast<char*>(record.constData()), u_int(record.size()), XDR_DECODE);  // only read
    const bool decoded = xdr_replymsg(&x, &reply);
    if (decoded && wanted.reached) return {ReplyTo::ThisCall, {}};
    if (wanted.reached) return {ReplyTo::Refused, QStringLiteral("its results do not decode")};
    if (!decoded) return {ReplyTo::Refused, QStringLiteral("not an RPC reply")};
    rpc_err error{};
    _seterr_reply(&reply, &error);  // the call refused, accepted or denied
    return {ReplyTo::Rejected, QString::fromLocal8Bit(clnt_sperrno(error.re_status))};
}

// ---- device_read's reply as the client reads it ---------------------------------------------------

bool_t xdrReadReply(XDR* x, ReadReply* reply) {
    if (x->x_op != XDR_DECODE) return FALSE;
    u_int length = 0;
    if (!xdr_int(x, &reply->error) || !xdr_int(x, &reply->reason) || !xdr_u_int(x, &length)) return FALSE;
    // Checked before the resize, so an oversized length allocates nothing. The FALSE makes
    // decodeReply answer Refused with a general text, while refusal keeps the exact reason.
    if (length > u_int(MaxReplyBytes)) {
        reply->refusal = QStringLiteral("the reply claims %1 bytes of data, more than the %2 a reply may hold")
                             .arg(length)
                             .arg(MaxReplyBytes);
        return FALSE;
    }
    reply->data.resize(qsizetype(length));
    // XDR pads opaque data to a multiple of 4, so 5 data bytes take up 8 in the record; data still
    // holds 5.
    return xdr_opaque(x, reply->data.data(), length);
}

}  // namespace tarvo::scpi::vxi11
