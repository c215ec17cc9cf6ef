// What a VXI-11 instrument sends back on the core channel: any bytes, taken as a connection gives them
// (in pieces) by the client's record stream, each whole record decoded as the reply to a device_read,
// a create_link and a GETPORT. Nothing is held past the bounds: a record over the bound is refused
// before its bytes are taken, a read reply's data never passes MaxReplyBytes whatever it claims, and
// every refusal says why. The records taken are the same however the bytes are split into pieces, and
// they are those the record marking makes of the bytes (the target's own reading of it): under the
// client's bound, and under a bound of 0 to 127 bytes that an input reaches (the client's, 66,560
// bytes, is beyond any input), refused at the first header that claims more than the bound.
//
// And a well-formed read reply made of the input (written here word by word, as the instrument would):
// its error and reason from bytes 0-7, a verifier of byte 8's length, fragments of 1 + byte 9 bytes
// (an empty fragment first when bit 0 of byte 10 is set), fed in pieces of 1 + byte 11 % 17 bytes, its
// data the rest. It comes out of the stream as one record, the very bytes, and decodes to its data, its
// error and its reason; to another call it is another call's.
#include <QByteArray>
#include <QList>
#include <QtEndian>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "scpidrivers/link/vxi11protocol.h"

using namespace tarvo::scpi;
using namespace tarvo::scpi::vxi11;

namespace {

constexpr quint32 Xid = 0x12345678;  // the call the client awaits (the seeds answer it)

void check(bool holds, const char* what) {
    if (holds) return;
    std::fprintf(stderr, "%s\n", what);
    std::abort();
}

void decodeEach(const QByteArray& record) {
    ReadReply read;
    const ReplyCheck r = decodeReply(record, Xid, xdrReadReply, &read);
    check(read.data.size() <= MaxReplyBytes, "a read reply holds more data than the bound");
    check(r.to == ReplyTo::ThisCall || r.to == ReplyTo::OtherCall || !r.why.isEmpty(),
          "a read reply refused without why");
    if (r.to == ReplyTo::ThisCall) check(read.refusal.isEmpty(), "a read reply taken with a refusal");

    Create_LinkResp link{};
    const ReplyCheck l = decodeReply(record, Xid, xdr_Create_LinkResp, &link);
    check(l.to == ReplyTo::ThisCall || l.to == ReplyTo::OtherCall || !l.why.isEmpty(),
          "a link reply refused without why");
    u_int port = 0;
    decodeReply(record, Xid, xdr_u_int, &port);
}

// What a stream made of the bytes: its records in order, and how it stands at the end.
struct Taken {
    QList<QByteArray> records;
    bool refused = false;
    QString why;
    bool midRecord = false;
    qsizetype bytesCome = 0;
    int fragmentsCome = 0;

    bool operator==(const Taken& o) const {
        if (records != o.records || refused != o.refused || why != o.why) return false;
        // how far a record came counts while the stream takes bytes; a refused one takes none
        return refused || (midRecord == o.midRecord && bytesCome == o.bytesCome && fragmentsCome == o.fragmentsCome);
    }
};

// The bytes fed in pieces of the sizes `pieces` gives in turn to a stream that takes records of at most
// `most` bytes, the records taken after each; the bounds checked as they come.
Taken takeInPieces(const QByteArray& bytes, const std::vector<qsizetype>& pieces,
                   qsizetype most = MaxReplyRecordBytes) {
    RecordStream stream(most);
    Taken t;
    qsizetype piece = 0;
    for (qsizetype at = 0, turn = 0; at < bytes.size(); at += piece, ++turn) {
        piece = pieces[size_t(turn) % pieces.size()];
        const bool taken = stream.feed(bytes.constData() + at, std::min(piece, bytes.size() - at));
        check(taken == !stream.refused(), "feed() and refused() disagree");
        check(!stream.refused() || !stream.why().isEmpty(), "the stream refused without why");
        while (const std::optional<QByteArray> record = stream.next()) {
            check(record->size() <= most, "a record over the bound was taken");
            t.records << *record;
        }
        check(stream.bytesCome() <= most + 4 * (stream.fragmentsCome() + 1), "more bytes held than the bound");
    }
    t.refused = stream.refused();
    t.why = stream.why();
    t.midRecord = stream.midRecord();
    t.bytesCome = stream.bytesCome();
    t.fragmentsCome = stream.fragmentsCome();
    return t;
}

quint32 wordAt(const QByteArray& bytes, qsizetype at) {
    QByteArray word = bytes.mid(at, 4);
    word.resize(4, '\0');
    return qFromBigEndian<quint32>(word.constData());
}
quint8 byteAt(const QByteArray& bytes, qsizetype at) { return at >= 0 && at < bytes.size() ? quint8(bytes[at]) : 0; }

void putWord(QByteArray& out, quint32 word) {
    char w[4];
    qToBigEndian<quint32>(word, w);
    out.append(w, 4);
}
// Opaque bytes as XDR has them: their length, the bytes, zeros to a multiple of four.
void putOpaque(QByteArray& out, const QByteArray& bytes) {
    putWord(out, quint32(bytes.size()));
    out += bytes;
    out.append((4 - bytes.size() % 4) % 4, '\0');
}

// What a stream bounded to `most` bytes a record must make of the bytes, by the record marking alone (a
// rule of the target's own, never the stream's): the records, and whether a fragment's header claims more
// than the bound for its record, whatever fragment of it that is, so that the stream is refused at once,
// before any of that fragment's bytes.
struct Marked {
    QList<QByteArray> records;
    bool refused = false;
};
Marked byMarking(const QByteArray& bytes, qsizetype most) {
    Marked m;
    QByteArray record;
    for (qsizetype at = 0; at + 4 <= bytes.size();) {
        const quint32 header = wordAt(bytes, at);
        const qsizetype length = qsizetype(header & ~LastFragment);
        at += 4;
        if (record.size() + length > most) {
            m.refused = true;
            break;
        }
        if (at + length > bytes.size()) break;  // the fragment's bytes have not all come
        record += bytes.mid(at, length);
        at += length;
        if (header & LastFragment) m.records << std::exchange(record, {});
    }
    return m;
}

// The stream takes what the marking makes of the bytes, under the client's bound and under a bound small
// enough for an input to reach (0 to 127 bytes, by the input's last byte): a fragment over the bound is
// refused at once whether it is its record's last or not, the records before it taken.
void takesWhatTheMarkingMakes(const QByteArray& bytes, const Taken& whole) {
    const Marked bounded = byMarking(bytes, MaxReplyRecordBytes);
    check(whole.records == bounded.records && whole.refused == bounded.refused,
          "the stream took other records than its marking makes");
    const qsizetype small = byteAt(bytes, bytes.size() - 1) % 128;
    const Marked marked = byMarking(bytes, small);
    for (const std::vector<qsizetype>& pieces : {std::vector<qsizetype>{std::max<qsizetype>(bytes.size(), 1)}, {1}}) {
        const Taken t = takeInPieces(bytes, pieces, small);
        check(t.refused == marked.refused,
              "a record over a small bound was not refused at its header, or one within it was");
        check(t.records == marked.records, "under a small bound the stream took other records than its marking makes");
    }
}

// An accepted device_read reply to Xid: REPLY, MSG_ACCEPTED, an AUTH_NONE verifier, SUCCESS, the results.
QByteArray readReplyRecord(quint32 error, quint32 reason, const QByteArray& verifier, const QByteArray& data) {
    QByteArray out;
    for (quint32 word : {Xid, 1u, 0u, 0u}) putWord(out, word);
    putOpaque(out, verifier);
    for (quint32 word : {0u, error, reason}) putWord(out, word);
    putOpaque(out, data);
    return out;
}

// The record in fragments of `size` bytes, the last marked, an empty one first when `emptyFirst`.
QByteArray marked(const QByteArray& record, qsizetype size, bool emptyFirst) {
    QByteArray out;
    if (emptyFirst) putWord(out, 0);
    for (qsizetype at = 0; at < record.size(); at += size) {
        const QByteArray piece = record.mid(at, size);
        putWord(out, quint32(piece.size()) | (at + size >= record.size() ? LastFragment : 0u));
        out += piece;
    }
    return out;
}

void wellFormedReadReplyDecodes(const QByteArray& input) {
    const quint32 error = wordAt(input, 0), reason = wordAt(input, 4);
    const QByteArray verifier(byteAt(input, 8), 'v');
    const QByteArray data = input.mid(12).left(MaxReplyBytes);
    const QByteArray record = readReplyRecord(error, reason, verifier, data);
    const Taken taken =
        takeInPieces(marked(record, 1 + byteAt(input, 9), byteAt(input, 10) & 1), {1 + byteAt(input, 11) % 17});
    check(!taken.refused && !taken.midRecord && taken.records.size() == 1 && taken.records[0] == record,
          "a well-formed reply did not come out of the stream as its one record");

    ReadReply read;
    check(decodeReply(taken.records[0], Xid, xdrReadReply, &read).to == ReplyTo::ThisCall,
          "a well-formed read reply is not taken");
    check(read.data == data && quint32(read.error) == error && quint32(read.reason) == reason,
          "a well-formed read reply decodes to other data, error or reason");
    check(read.refusal.isEmpty(), "a well-formed read reply refused");
    ReadReply other;
    check(decodeReply(taken.records[0], Xid + 1, xdrReadReply, &other).to == ReplyTo::OtherCall,
          "a reply to another call is taken");
    check(other.data.isEmpty(), "another call's reply decoded");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const Taken whole = takeInPieces(bytes, {std::max<qsizetype>(bytes.size(), 1)});
    for (const QByteArray& record : whole.records) decodeEach(record);
    takesWhatTheMarkingMakes(bytes, whole);
    // the connection's pieces: headers and records split anywhere, in pieces of one size or of the sizes
    // the input's first bytes give
    std::vector<qsizetype> uneven;
    for (qsizetype i = 0; i < std::min<qsizetype>(bytes.size(), 8); ++i) uneven.push_back(1 + quint8(bytes[i]) % 11);
    if (uneven.empty()) uneven.push_back(1);
    for (const std::vector<qsizetype>& pieces : {std::vector<qsizetype>{1}, {1 + qsizetype(size % 13)}, uneven})
        check(takeInPieces(bytes, pieces) == whole, "the records differ as the bytes are split otherwise");
    wellFormedReadReplyDecodes(bytes);
    return 0;
}
