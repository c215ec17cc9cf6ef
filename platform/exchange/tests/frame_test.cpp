/*
 * Checks the frame codec on bytes in memory, without a socket or a server. Messages go through
 * encodeFrame and back through decodeFrame, and the result must equal what went in. A decode ends
 * in one of three ways, and each has its test: Complete with the number of bytes consumed,
 * NeedMore for a frame not yet whole, and Malformed with a problem text. The malformed inputs are
 * built by hand, because encodeFrame would not produce them.
 */
#include "platform/exchange/frame.h"

#include <gtest/gtest.h>

using namespace tarvo::exchange;

namespace {

Message poke(const QString& item, const QString& text, quint32 sequence = 7) {
    Message m;
    m.kind = MessageKind::Poke;
    m.sequence = sequence;
    m.first = item;
    m.second = text;
    return m;
}

// Puts any length before a payload, low byte first, whether or not it matches the payload's size;
// 13 becomes the bytes 0D 00 00 00.
QByteArray withLength(quint32 length, const QByteArray& payload) {
    QByteArray out;
    for (int i = 0; i < 4; ++i) out.append(char((length >> (8 * i)) & 0xFF));
    return out + payload;
}

}  // namespace

TEST(exchange_Frame, EveryKindAndAnyTextRoundTrips) {
    // The literal is split after \xBC because the f of "fling" would otherwise be read as another
    // hex digit. The explicit length 10 keeps the text from ending at its nul.
    const QString texts[] = {
        QString(),
        QStringLiteral("  100 MHz  "),
        QStringLiteral("line one\r\nline two\n"),
        QChar(0xFEFF) + QStringLiteral("starts with a byte-order mark"),
        QString::fromUtf8("Pr\xC3\xBC"
                          "fling \xC2\xB5V/m \xE2\x82\xAC"),
        QString::fromUtf8("nul\0inside", 10),
    };
    for (const QString& text : texts) {
        Message reply;
        reply.kind = MessageKind::ReplyError;
        // The highest sequence number shows that all four of its bytes survive.
        reply.sequence = 0xFFFFFFFFu;
        reply.error = 286;
        reply.first = text;
        Message hello;
        hello.kind = MessageKind::Hello;
        hello.first = text;
        hello.second = QStringLiteral("FORM1");
        Message request;
        request.kind = MessageKind::Request;
        request.first = text;
        Message ok;
        ok.kind = MessageKind::ReplyOk;
        ok.first = text;
        for (const Message& m : {poke(QStringLiteral("TxtFreq"), text), reply, hello, request, ok}) {
            const QByteArray bytes = encodeFrame(m);
            const DecodeResult decoded = decodeFrame(bytes);
            ASSERT_EQ(decoded.status, DecodeResult::Complete) << qPrintable(decoded.problem);
            EXPECT_EQ(decoded.consumed, bytes.size());
            EXPECT_EQ(decoded.message, m) << qPrintable(text);
        }
    }
}

TEST(exchange_Frame, EveryPrefixOfAFrameNeedsMoreAndTrailingBytesAreLeft) {
    const QByteArray one = encodeFrame(poke(QStringLiteral("TxtLevel"), QStringLiteral("-10.5")));
    // Starts with no bytes at all and stops one byte short of the whole frame.
    for (qsizetype n = 0; n < one.size(); ++n) EXPECT_EQ(decodeFrame(one.left(n)).status, DecodeResult::NeedMore) << n;
    const QByteArray two = one + encodeFrame(poke(QStringLiteral("TxtFreq"), QStringLiteral("80"), 8));
    const DecodeResult first = decodeFrame(two);
    ASSERT_EQ(first.status, DecodeResult::Complete);
    EXPECT_EQ(first.consumed, one.size());
    const DecodeResult second = decodeFrame(two.mid(first.consumed));
    ASSERT_EQ(second.status, DecodeResult::Complete);
    EXPECT_EQ(second.message.sequence, 8u);
}

TEST(exchange_Frame, MalformedFramesAreRejected) {
    const QByteArray good = encodeFrame(poke(QStringLiteral("TxtFreq"), QStringLiteral("80")));
    // Without the four length bytes the payload starts at the kind, so the cases below can swap
    // that byte alone.
    const QByteArray payload = good.mid(4);
    struct Case {
        const char* name;
        // The length before a cut or lengthened payload is adjusted to match, otherwise the
        // decoder could just ask for more or leave the extra byte. An excessive length must be
        // rejected from the prefix alone. In the text length case 9 + 4 bytes hold the kind, the
        // sequence, a text length of 65535 and only four bytes of text.
        QByteArray bytes;
    } cases[] = {
        {"length over the limit", withLength(MaxFramePayload + 1, {})},
        {"length 0xFFFFFFFF", QByteArray(4, char(0xFF))},
        {"empty payload", withLength(0, {})},
        {"unknown kind 0", withLength(payload.size(), QByteArray(1, '\0') + payload.mid(1))},
        {"unknown kind 9", withLength(payload.size(), QByteArray(1, '\x09') + payload.mid(1))},
        {"payload cut inside a text", withLength(payload.size() - 1, payload.left(payload.size() - 1))},
        {"extra byte after the fields", withLength(payload.size() + 1, payload + 'x')},
        {"text length beyond the frame",
         withLength(9 + 4, QByteArray("\x03\x01\x00\x00\x00\xFF\xFF\x00\x00", 9) + "abcd")},
        {"invalid UTF-8", withLength(13, QByteArray("\x03\x01\x00\x00\x00\x04\x00\x00\x00", 9) + "a\xC0\x80z")},
    };
    for (const Case& c : cases) {
        const DecodeResult decoded = decodeFrame(c.bytes);
        EXPECT_EQ(decoded.status, DecodeResult::Malformed) << c.name;
        EXPECT_FALSE(decoded.problem.isEmpty()) << c.name;
    }
}
