#include "platform/exchange/frame.h"

#include <QStringDecoder>

namespace tarvo::exchange {
namespace {

constexpr int LengthBytes = 4;

void putU32(QByteArray& out, quint32 value) {
    for (int i = 0; i < 4; ++i) out.append(char((value >> (8 * i)) & 0xFF));
}

void putText(QByteArray& out, const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    putU32(out, quint32(utf8.size()));
    out.append(utf8);
}

quint32 readU32(const char* p) {
    quint32 value = 0;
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
        if (qsizetype(length) > size_ - pos_) return fail("text longer than its frame");
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        *value = decoder.decode(QByteArrayView(data_ + pos_, qsizetype(length)));
        if (decoder.hasError()) return fail("text is not UTF-8");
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
            m.error = qint32(error);
            return true;
        }
    }
    return false;
}

bool isKnownKind(quint8 kind) { return kind >= quint8(MessageKind::Hello) && kind <= quint8(MessageKind::ReplyError); }

DecodeResult malformed(const QString& why) {
    DecodeResult result;
    result.status = DecodeResult::Malformed;
    result.problem = why;
    return result;
}

}  // namespace

QByteArray encodeFrame(const Message& m) {
    QByteArray payload;
    payload.append(char(m.kind));
    putU32(payload, m.sequence);
    switch (m.kind) {
        case MessageKind::Hello:
        case MessageKind::Poke:
            putText(payload, m.first);
            putText(payload, m.second);
            break;
        case MessageKind::Request:
        case MessageKind::ReplyOk: putText(payload, m.first); break;
        case MessageKind::ReplyError:
            putU32(payload, quint32(m.error));
            putText(payload, m.first);
            break;
    }
    QByteArray frame;
    frame.reserve(LengthBytes + payload.size());
    putU32(frame, quint32(payload.size()));
    frame.append(payload);
    return frame;
}

DecodeResult decodeFrame(const char* bytes, qsizetype size) {
    if (size < LengthBytes) return {};
    const quint32 length = readU32(bytes);
    if (length > MaxFramePayload) return malformed(QStringLiteral("frame of %1 bytes is over the limit").arg(length));
    if (size - LengthBytes < qsizetype(length)) return {};

    PayloadReader in(bytes + LengthBytes, qsizetype(length));
    Message m;
    quint8 kind = 0;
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
