/*
 * Converts text to and from Windows-1252 bytes, one character at a time. Both directions share one
 * table for 0x80 to 0x9F, so they stay each other's inverse; elsewhere byte and character number
 * are equal.
 */
#include "platform/files/textcodec.h"

#include <array>

namespace tarvo::files {

namespace {

// Characters of bytes 0x80..0x9F. The bytes the code page leaves undefined map
// to the control character of the same number.
constexpr std::array<char16_t, 32> kHighControlRange = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 98
};

}  // namespace

QChar charFromCp1252(unsigned char byte) {
    if (byte >= 0x80 && byte <= 0x9F) return QChar(kHighControlRange[byte - 0x80]);
    return QChar(char16_t(byte));
}

char charToCp1252(QChar c) {
    const char16_t u = c.unicode();
    // U+0080 to U+009F are left to the table, where just the five undefined bytes match
    // themselves; U+0080 itself becomes "?".
    if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return char(u);
    for (int i = 0; i < int(kHighControlRange.size()); ++i) {
        if (kHighControlRange[i] == u) return char(0x80 + i);
    }
    return '?';
}

QString toUpperCp1252(const QString& text) {
    QString out = text;
    for (QChar& c : out) {
        const QChar upper = c.toUpper();
        // Here "?" means "not in the code page". "ÿ" does change, as its upper case "Ÿ" is byte
        // 0x9F.
        if (upper != c && charToCp1252(upper) != '?') c = upper;
    }
    return out;
}

QByteArray toCp1252(const QString& text) {
    QByteArray out;
    out.reserve(text.size());
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        // A character outside the basic plane is one "?" (not two).
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) ++i;
        // For a surrogate pair, c is still the high half, which is not in the table and gives the
        // single "?".
        out.append(charToCp1252(c));
    }
    return out;
}

QString fromCp1252(const QByteArray& bytes) {
    QString out;
    out.reserve(bytes.size());
    for (char b : bytes) out.append(charFromCp1252(static_cast<unsigned char>(b)));
    return out;
}

}  // namespace tarvo::files
