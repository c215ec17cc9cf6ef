/*
 * Turns messages into length-prefixed frames and back, keeping no state between calls. Encoding
 * computes the exact payload size first, then writes the fields in order; decoding checks the
 * length, waits for the whole frame, then reads the fields in that same order. The order is
 * written down twice, in encodeFrame and in readFields, so both must change together.
 */
#include "platform/exchange/frame.h"

#include <QStringDecoder>

#include <cstring>
#include <utility>

namespace tarvo::exchange {
namespace {

constexpr int LengthBytes = 4;

// Writes a frame into a buffer sized for it beforehand: a message costs one allocation.
class FrameWriter {
public:
    // `size` must equal the sum of the writes that follow: the buffer starts uninitialized and at_
    // advances unchecked. frame_ is declared before at_ because at_ points into it.
    explicit FrameWriter(qsizetype size) : frame_(size, Qt::Uninitialized), at_(frame_.data()) {}
    void u8(quint8 value) { *at_++ = char(value); }
    void u32(quint32 value) {
        for (int i = 0; i < 4; ++i) *at_++ = char((value >> (8 * i)) & 0xFF);
    }
    void text(const QByteArray& utf8) {
        u32(quint32(utf8.size()));
        if (!utf8.isEmpty()) memcpy(at_, utf8.constData(), size_t(utf8.size()));
        at_ += utf8.size();
    }
    QByteArray take() { return std::move(frame_); }

private:
    QByteArray frame_;
    char* at_;
};

quint32 readU32(const char* p) {
    quint32 value = 0;
    // Going through quint8 keeps a byte of 0x80 or more from sign-extending where char is signed.
    // Bytes 00 01 00 00 give 256.
    for (int i = 0; i < 4; ++i) value |= quint32(quint8(p[i])) << (8 * i);
    return value;
}

// Reads the fields of one payload; every read is bounds-checked.
class PayloadReader {
public:
    PayloadReader(const char* data, qsizetype size) : data_(data), size_(size) {}

    bool u8(quint8* value) {
        if (size_ - pos_ < 1) return fail("truncated field");
        *value = quint8(data_[pos_++]);
        return true;
    }
    bool u32(quint32* value) {
        if (size_ - pos_ < 4) return fail("truncated field");
        *value = readU32(data_ + pos_);
        pos_ += 4;
        return true;
    }
    bool text(QString* value) {
        quint32 length = 0;
        if (!u32(&length)) return false;
        // Tested before the view is made: with 6 bytes left, a length of 7 is refused and nothing
        // past the payload is read.
        if (qsizetype(length) > size_ - pos_) return fail("text longer than its frame");
        const QByteArrayView utf8(data_ + pos_, qsizetype(length));
        // Checked before converting, since the decoder would put replacement characters in place
        // of bad bytes and the text would no longer encode back to the same bytes.
        if (!utf8.isValidUtf8()) return fail("text is not UTF-8");
        *value = textFromUtf8(utf8);
        pos_ += qsizetype(length);
        return true;
    }
    bool atEnd() { return pos_ == size_ || fail("bytes after the last field"); }
    const QString& problem() const { return problem_; }

private:
    bool fail(const char* why) {
        problem_ = QString::fromLatin1(why);
        return false;
    }
    const char* data_;
    qsizetype size_;
    qsizetype pos_ = 0;
    QString problem_;
};

bool readFields(PayloadReader& in, Message& m) {
    switch (m.kind) {
        case MessageKind::Hello:
        case MessageKind::Poke: return in.text(&m.first) && in.text(&m.second);
        case MessageKind::Request:
        case MessageKind::ReplyOk: return in.text(&m.first);
        case MessageKind::ReplyError: {
            quint32 error = 0;
            if (!in.u32(&error) || !in.text(&m.first)) return false;
            // The number travels as its 32-bit pattern, so -1 is sent as FF FF FF FF and becomes
            // -1 again here.
            m.error = qint32(error);
            return true;
        }
    }
    return false;
}

// Relies on the kinds being numbered without gaps from Hello to ReplyError; a new kind past either
// end needs this range widened.
bool isKnownKind(quint8 kind) { return kind >= quint8(MessageKind::Hello) && kind <= quint8(MessageKind::ReplyError); }

DecodeResult malformed(const QString& why) {
    DecodeResult result;
    result.status = DecodeResult::Malformed;
    result.problem = why;
    return result;
}

}  // namespace

QString textFromUtf8(QByteArrayView utf8) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInitialBom);
    return decoder(utf8);
}

QByteArray encodeFrame(const Message& m) {
    const bool twoTexts = m.kind == MessageKind::Hello || m.kind == MessageKind::Poke;
    const bool withError = m.kind == MessageKind::ReplyError;
    const bool oneText = m.kind == MessageKind::Request || m.kind == MessageKind::ReplyOk || withError;
    const QByteArray first = twoTexts || oneText ? m.first.toUtf8() : QByteArray();
    const QByteArray second = twoTexts ? m.second.toUtf8() : QByteArray();
    // Kind and sequence take 5 bytes, and each text 4 more than its UTF-8 length. A Poke of "ab"
    // and "c" has 5 + 6 + 5 = 16, so its frame is 20 bytes.
    const qsizetype payload =
        1 + 4 + (withError ? 4 : 0) + (twoTexts || oneText ? 4 + first.size() : 0) + (twoTexts ? 4 + second.size() : 0);
    FrameWriter out(LengthBytes + payload);
    out.u32(quint32(payload));
    out.u8(quint8(m.kind));
    out.u32(m.sequence);
    if (withError) out.u32(quint32(m.error));
    if (twoTexts || oneText) out.text(first);
    if (twoTexts) out.text(second);
    return out.take();
}

DecodeResult decodeFrame(const char* bytes, qsizetype size) {
    if (size < LengthBytes) return {};
    const quint32 length = readU32(bytes);
    // Refused as soon as the length is readable, ahead of the completeness test, so a caller never
    // gathers bytes for a frame that cannot be accepted.
    if (length > MaxFramePayload) return malformed(QStringLiteral("frame of %1 bytes is over the limit").arg(length));
    if (size - LengthBytes < qsizetype(length)) return {};

    PayloadReader in(bytes + LengthBytes, qsizetype(length));
    Message m;
    quint8 kind = 0;
    // A zero length passes both tests above and fails here as a truncated field.
    if (!in.u8(&kind)) return malformed(in.problem());
    if (!isKnownKind(kind)) return malformed(QStringLiteral("unknown message kind %1").arg(kind));
    m.kind = MessageKind(kind);
    if (!in.u32(&m.sequence) || !readFields(in, m) || !in.atEnd()) return malformed(in.problem());

    DecodeResult result;
    result.status = DecodeResult::Complete;
    result.message = m;
    result.consumed = LengthBytes + qsizetype(length);
    return result;
}

}  // namespace tarvo::exchange
