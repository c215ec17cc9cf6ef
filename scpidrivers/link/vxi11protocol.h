#pragma once
// What the VXI-11 client and the simulated instrument share beside the RPC definition (vxi11rpc.x,
// declared by the header rpcgen makes of it): the core channel's error codes and their meaning, and
// calls of an RPC procedure with its own XDR routines kept typed. And the client's side of ONC RPC over
// TCP, without I/O: a call made into a record, the records taken out of the bytes a connection gives,
// a reply record decoded, each bounded before anything is stored (the fuzz target's ground).

#include <QByteArray>
#include <QString>

#include <rpc/rpc.h>

#include <deque>
#include <functional>
#include <optional>

#include "scpidrivers/link/replylimit.h"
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

// ---- ONC RPC records ------------------------------------------------------------------------------

// The record marking of ONC RPC over TCP: a record in fragments, each a 4-byte header (the top bit marks
// its record's last fragment, the rest is its length) and its bytes.
constexpr quint32 LastFragment = 0x80000000u;

// The longest reply record the client takes: a reply's data (MaxReplyBytes) and room for the RPC
// reply's header, its verifier (400 bytes at most) and the results' other fields.
constexpr qsizetype MaxReplyRecordBytes = MaxReplyBytes + 1024;

// Takes a connection's bytes as they come and gives whole records. A record longer than the bound is
// refused as soon as a fragment's header says so, before its bytes come; nothing is taken after that.
class RecordStream {
public:
    explicit RecordStream(qsizetype maxRecordBytes = MaxReplyRecordBytes) : max_(maxRecordBytes) {}

    // False once the stream is refused (why()).
    bool feed(const char* bytes, qsizetype count);
    // The next whole record, once one has come.
    std::optional<QByteArray> next();
    // Part of a record has come: a fragment's header or bytes, or fragments without the last.
    bool midRecord() const { return header_.size() > 0 || inFragment_ || fragments_ > 0; }
    // Of the record under way: the bytes that came (headers included) and its fragments complete.
    qsizetype bytesCome() const { return come_; }
    int fragmentsCome() const { return fragments_; }
    bool refused() const { return !why_.isEmpty(); }
    QString why() const { return why_; }

private:
    bool takeHeader();
    void endFragment();

    qsizetype max_;
    QByteArray header_;  // a fragment header's first bytes
    bool inFragment_ = false, last_ = false;
    quint32 fragmentLeft_ = 0;
    QByteArray record_;
    int fragments_ = 0;
    qsizetype come_ = 0;
    std::deque<QByteArray> done_;
    QString why_;
};

// A generated XDR routine bound to its value, called with its own type (never through the variadic
// xdrproc_t, which would be a call through the wrong function type).
using XdrValue = std::function<bool(XDR*)>;
template <typename T>
XdrValue xdrValue(bool_t (*routine)(XDR*, T*), T* value) {
    return [routine, value](XDR* x) { return routine(x, value) != FALSE; };
}
// Arguments are only encoded: the routines take their value as not const all the same.
template <typename T>
XdrValue xdrValue(bool_t (*routine)(XDR*, T*), const T* value) {
    return xdrValue(routine, const_cast<T*>(value));
}

// A call of `procedure` with its arguments as one record, its marking header in front (AUTH_NONE).
// Empty when the arguments do not encode.
QByteArray callRecord(quint32 xid, rpcprog_t program, rpcvers_t version, rpcproc_t procedure,
                      const XdrValue& arguments);

// What a reply record is to the call `xid`.
enum class ReplyTo {
    ThisCall,   // accepted, its results decoded
    OtherCall,  // another call's (a late answer, or garbage with another xid): nothing decoded
    Rejected,   // the call was refused (program or procedure unavailable, ...): why says how
    Refused,    // not a usable reply: why says what is wrong with it
};
struct ReplyCheck {
    ReplyTo to = ReplyTo::Refused;
    QString why;
};
ReplyCheck decodeReply(const QByteArray& record, quint32 xid, const XdrValue& results);
template <typename T>
ReplyCheck decodeReply(const QByteArray& record, quint32 xid, bool_t (*results)(XDR*, T*), T* value) {
    return decodeReply(record, xid, xdrValue(results, value));
}

// ---- device_read's reply as the client reads it ---------------------------------------------------

// Its data bounded by MaxReplyBytes. The routine rpcgen makes of Device_ReadResp would allocate
// whatever length the instrument claims (up to 4 GiB) before any data; this one refuses a claim over the
// bound before anything is allocated, and says so in `refusal`.
struct ReadReply {
    int error = 0;
    int reason = 0;
    QByteArray data;
    QString refusal;
};
// Decodes only (the client never sends a ReadReply).
bool_t xdrReadReply(XDR* x, ReadReply* reply);

}  // namespace tarvo::scpi::vxi11
