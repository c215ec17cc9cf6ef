#pragma once
// Framing of exchange messages. On the wire a frame is a u32 little-endian payload length followed by
// the payload: a kind byte, a u32 sequence number, then the kind's fields. Texts travel as u32 length +
// UTF-8 bytes, so any text (blanks, line ends, NULs) passes unchanged. The decoder is a pure function.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

namespace tarvo::exchange {

enum class MessageKind : quint8 {
    Hello = 1,       // application, topic: "is this served?"
    Poke = 2,        // item, text
    Request = 3,     // item
    ReplyOk = 4,     // text (the requested text; empty for hello and poke)
    ReplyError = 5,  // error number, text
};

struct Message {
    MessageKind kind = MessageKind::ReplyOk;
    quint32 sequence = 0;
    QString first;     // Hello: application; Poke/Request: item; replies: text
    QString second;    // Hello: topic; Poke: text
    qint32 error = 0;  // ReplyError only

    bool operator==(const Message&) const = default;
};

// Largest payload a frame may carry; a longer length field marks the frame malformed.
constexpr quint32 MaxFramePayload = 1u << 20;

QByteArray encodeFrame(const Message& message);

// The text of UTF-8 bytes, character for character: an initial byte-order mark (EF BB BF) stays a
// character of the text (QString::fromUtf8 would drop it).
QString textFromUtf8(QByteArrayView utf8);

struct DecodeResult {
    enum Status { NeedMore, Complete, Malformed };
    Status status = NeedMore;
    Message message;         // valid when Complete
    qsizetype consumed = 0;  // bytes of the frame when Complete
    QString problem;         // why, when Malformed
};

// Decodes the first frame at the start of `bytes`.
DecodeResult decodeFrame(const char* bytes, qsizetype size);
inline DecodeResult decodeFrame(const QByteArray& bytes) { return decodeFrame(bytes.constData(), bytes.size()); }

}  // namespace tarvo::exchange
