// Windows-1252 texts and packed little-endian records.
#include "platform/files/record.h"
#include "platform/files/textcodec.h"

#include <gtest/gtest.h>

using namespace tarvo::files;

namespace {

// The zero byte is among the 256, so both conversions have to go by length and not stop at a NUL.
// The size check proves that each byte gives exactly one UTF-16 unit.
TEST(files_Codec, EveryByteSurvivesARoundTrip) {
    QByteArray all;
    for (int b = 0; b < 256; ++b) all.append(char(b));
    const QString text = fromCp1252(all);
    ASSERT_EQ(text.size(), 256);
    EXPECT_EQ(toCp1252(text), all);
}

TEST(files_Codec, CodePageCharacters) {
    struct Case {
        unsigned char byte;
        char16_t character;
    };
    const Case cases[] = {
        {0x41, u'A'},
        {0x80, u'\u20AC'},
        {0x8A, u'\u0160'},
        {0x92, u'\u2019'},
        {0x96, u'\u2013'},
        {0x9F, u'\u0178'},
        {0xA0, u'\u00A0'},
        {0xB5, u'\u00B5'},
        {0xE8, u'\u00E8'},
        {0xFF, u'\u00FF'},
        // bytes the code page leaves undefined
        {0x81, u'\u0081'},
        {0x8D, u'\u008D'},
        {0x8F, u'\u008F'},
        {0x90, u'\u0090'},
        {0x9D, u'\u009D'},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(charFromCp1252(c.byte).unicode(), c.character) << int(c.byte);
        // Both sides are compared as unsigned: where char is signed, byte 0x80 would come back as
        // -128 and never equal 128.
        EXPECT_EQ(static_cast<unsigned char>(charToCp1252(QChar(c.character))), c.byte) << int(c.byte);
    }
}

// Every character of the code page upper-cased is one character the code page holds, so a name
// upper-cased survives the file; the upper case of each letter is taken where the code page has it.
TEST(files_Codec, UpperCaseStaysWithinTheCodePage) {
    for (int b = 0; b < 256; ++b) {
        const QString c = fromCp1252(QByteArray(1, char(b)));
        const QString upper = toUpperCp1252(c);
        ASSERT_EQ(upper.size(), 1) << b;
        // A character the code page lacks is written as "?", so an upper case outside it would
        // come back changed and fail here.
        EXPECT_EQ(fromCp1252(toCp1252(upper)), upper) << b;
    }
    // The micro sign stays because its Unicode upper case is the Greek capital mu, which the code
    // page lacks, and the sharp s stays because its full upper case is the two letters SS. The y
    // with diaeresis does change: 0xFF becomes 0x9F.
    EXPECT_EQ(toUpperCp1252(QString::fromUtf8("\u00B5W-Sensor \u00E9\u00DF\u00FF\u0161\u0153 q51")),
              QString::fromUtf8("\u00B5W-SENSOR \u00C9\u00DF\u0178\u0160\u0152 Q51"));
}

TEST(files_Codec, CharactersOutsideTheCodePageBecomeQuestionMarks) {
    // C1 controls that Windows-1252 maps elsewhere, Greek, CJK, and an emoji
    // (one character made of two UTF-16 units gives one "?").
    const QString text = QString::fromUtf8("a\u0080\u03A9\u6C34\U0001F600b");
    EXPECT_EQ(toCp1252(text), QByteArray("a????b"));
    // The literal is split before C because a hex escape takes every hex digit that follows, so
    // \xB0C would be read as one number.
    EXPECT_EQ(toCp1252(QString::fromUtf8("\u20AC 5 \u00B0C")), QByteArray("\x80 5 \xB0"
                                                                          "C"));
}

// Each offset is the sum of the widths before it, 2+4+1+4+8+5 = 24, with no alignment gaps: the
// float starts at 7 and the double at 11.
TEST(files_Record, FieldsArePackedLittleEndian) {
    RecordWriter w(24);
    w.putI16(0, -2);
    w.putI32(2, 0x01020304);
    w.putU8(6, 0xAB);
    w.putF32(7, 1.0f);
    w.putF64(11, -2.0);
    w.putText(19, 5, "ab");
    const QByteArray expected = QByteArray::fromHex(
        "feff"
        "04030201"
        "ab"
        "0000803f"
        "00000000000000c0"
        "6162202020");
    EXPECT_EQ(w.bytes(), expected);

    RecordReader r(w.bytes());
    EXPECT_EQ(r.i16(0), -2);
    EXPECT_EQ(r.i32(2), 0x01020304);
    EXPECT_EQ(r.u8(6), 0xAB);
    EXPECT_EQ(r.f32(7), 1.0f);
    EXPECT_EQ(r.f64(11), -2.0);
    // The padding spaces come back with the text; the reader does not trim.
    EXPECT_EQ(r.text(19, 5), "ab   ");
}

// Width counts code page bytes: the four characters kept take 4 bytes here, though 6 in UTF-8. An
// empty text still overwrites its field with spaces, and the x bytes from offset 7 on stay.
TEST(files_Record, TextsAreCutOrPaddedToTheirWidth) {
    RecordWriter w(10);
    w.putBytes(0, QByteArray(10, 'x'));
    w.putText(0, 4, QString::fromUtf8("G\u00E9n\u00E9rateur"));
    w.putText(4, 3, "");
    EXPECT_EQ(w.bytes(), QByteArray("G\xE9n\xE9   xxx"));
}

TEST(files_Record, WritesNeverGoPastTheRecordEnd) {
    RecordWriter w(4);
    // Only the bytes that fit are written: two of the four FF bytes land at 2 and 3, then the
    // text's first letter replaces the one at 3.
    w.putI32(2, -1);
    w.putText(3, 10, "abcdef");
    w.putI16(-1, 7);
    EXPECT_EQ(w.size(), 4);
    // The explicit length is needed because the bytes begin with zeros, where a plain literal
    // would end.
    EXPECT_EQ(w.bytes(), QByteArray("\0\0\xFF"
                                    "a",
                                    4));
}

TEST(files_Record, ReadsOutsideTheBytesGiveZero) {
    RecordReader r(QByteArray("\x01\x02\x03", 3));
    EXPECT_TRUE(r.has(0, 3));
    EXPECT_FALSE(r.has(1, 3));
    EXPECT_FALSE(r.has(-1, 1));
    // A number that does not fit whole reads as 0, not as the 0x030201 its three bytes would make.
    EXPECT_EQ(r.i32(0), 0);
    EXPECT_EQ(r.i16(1), 0x0302);
    EXPECT_EQ(r.u8(5), 0);
    // Byte 2 exists and holds 3, yet the whole run comes back as zeros: a read reaching past the
    // end returns none of the real bytes.
    EXPECT_EQ(r.bytes(2, 3), QByteArray(3, '\0'));
}

TEST(files_Record, WriterStartsFromExistingBytes) {
    RecordWriter w(QByteArray("abcdef"), 4);
    EXPECT_EQ(w.bytes(), QByteArray("abcd"));
    // Missing bytes are filled with zeros here, whereas putText fills with spaces.
    RecordWriter padded(QByteArray("ab"), 4);
    EXPECT_EQ(padded.bytes(), QByteArray("ab\0\0", 4));
}

TEST(files_FixedText, NeverSetHoldsZeroBytes) {
    FixedText t(6);
    EXPECT_EQ(t.raw(), QByteArray(6, '\0'));
    EXPECT_EQ(t.value(), QString(6, QChar(0)));
    EXPECT_EQ(t.trimmed(), "");
}

TEST(files_FixedText, SetPadsCutsAndTrims) {
    FixedText t(6);
    // Seven characters for six places: the leading space counts, so the last 0 is lost.
    t.set(" SMB100");
    EXPECT_EQ(t.raw(), QByteArray(" SMB10"));
    t.set(QString::fromUtf8("\u00B5W"));
    EXPECT_EQ(t.raw(), QByteArray("\xB5W    "));
    EXPECT_EQ(t.value(), QString::fromUtf8("\u00B5W    "));
    EXPECT_EQ(t.trimmed(), QString::fromUtf8("\u00B5W"));

    // Eight bytes are cut to the width of six, and trimming strips zeros as well as spaces from
    // both ends.
    t.setRaw(QByteArray("\0 ab\0\0\0\0", 8));
    EXPECT_EQ(t.width(), 6);
    EXPECT_EQ(t.trimmed(), "ab");
    t.setRaw("xy");
    EXPECT_EQ(t.raw(), QByteArray("xy\0\0\0\0", 6));
}

}  // namespace
