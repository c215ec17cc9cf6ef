/*
 * Turns numbers into VB-style texts and texts back into numbers, independent of the Qt and C
 * locales. Output first becomes a Decimal, a string of 7 or 15 significant digits, and rounding
 * and layout then work on those digits and not on the binary value. Format cuts its pattern into
 * sections, parses the chosen one into tokens and fills the rounded digits into them; Str and CStr
 * share one shortest text and differ in sign place and leading zero. Val reads through a scanner
 * that skips blanks. The functions keep no state between calls.
 */
#include "platform/files/vbnum.h"

#include <QList>

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace tarvo::vb {

namespace {

// ---- decimal digits of a number -------------------------------------------

// value = 0.<digits> x 10^pointPos, digits without leading or trailing zeros.
// A zero value has no digits.
struct Decimal {
    bool negative = false;
    std::string digits;
    // Counted from the front of the digits: 12.5 is "125" with 2, and 0.05 is "5" with -1.
    int pointPos = 0;

    bool isZero() const { return digits.empty(); }
};

// The value rounded to `significant` digits (the C library rounds exactly;
// ties cannot occur for binary values that are not exact decimals).
template <typename Real>
Decimal toDecimal(Real value, int significant) {
    Decimal d;
    if (!std::isfinite(value)) return d;  // callers handle these first; never read "inf" as digits
    d.negative = std::signbit(value);
    char buffer[64];
    // Scientific form has one digit before the point, so a precision of significant - 1 gives the
    // wanted count. 12.345 at 15 digits becomes "1.23450000000000e+01", then digits "12345" and
    // pointPos 2. std::to_chars writes a "." in any locale.
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, std::fabs(value), std::chars_format::scientific, significant - 1);
    const std::string text(buffer, result.ptr);
    const std::size_t e = text.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (text[i] != '.') digits += text[i];
    }
    const int exponent = std::stoi(text.substr(e + 1));
    while (!digits.empty() && digits.back() == '0') digits.pop_back();
    d.digits = digits;
    // The exponent belongs to the form d.ddd, while Decimal puts the point before the first digit,
    // hence the 1 added.
    d.pointPos = digits.empty() ? 0 : exponent + 1;
    // Without this, -0.0 would print as "-0".
    if (d.isZero()) d.negative = false;
    return d;
}

QString nonFiniteText(double value) {
    // NaN has to be tested first: comparing it with 0 is false, so it would get the text of
    // positive infinity.
    if (std::isnan(value)) return QStringLiteral("-1.#IND");
    return value < 0 ? QStringLiteral("-1.#INF") : QStringLiteral("1.#INF");
}

// VB's shortest text: fixed digits while the exponent lies from -4 to
// significant - 1, else "d.dddE+xx".
QString shortestText(const Decimal& d, int significant) {
    if (d.isZero()) return QStringLiteral("0");
    std::string out;
    // With 15 digits, 1e14 has exponent 14 and is written out, 1e15 becomes "1E+15"; .0001 has
    // exponent -4 and is written out, .00001 becomes "1E-05".
    const int exponent = d.pointPos - 1;
    if (exponent >= significant || exponent < -4) {
        out += d.digits[0];
        if (d.digits.size() > 1) out += '.' + d.digits.substr(1);
        out += exponent < 0 ? "E-" : "E+";
        std::string e = std::to_string(std::abs(exponent));
        // The exponent has at least two digits, as in "1E+07"; a longer one such as "1E+100" stays
        // as it is.
        if (e.size() < 2) e.insert(0, 1, '0');
        out += e;
    } else if (d.pointPos <= 0) {
        // 0.00015 has digits "15" and pointPos -3, so three zeros follow the point: ".00015".
        out = '.' + std::string(std::size_t(-d.pointPos), '0') + d.digits;
    } else if (std::size_t(d.pointPos) >= d.digits.size()) {
        out = d.digits + std::string(std::size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        out = d.digits.substr(0, std::size_t(d.pointPos)) + '.' + d.digits.substr(std::size_t(d.pointPos));
    }
    if (d.negative) out.insert(0, 1, '-');
    return QString::fromStdString(out);
}

// ---- Format ---------------------------------------------------------------

// Integer and fraction digits of |value| rounded half away from zero to
// `decimals` places. The integer part has no leading zeros ("" for zero).
struct FixedDigits {
    std::string integer;
    std::string fraction;
    // Tells whether nothing but zeros is left after rounding, which decides if a minus sign is
    // shown.
    bool isZero() const {
        return integer.find_first_not_of('0') == std::string::npos &&
               fraction.find_first_not_of('0') == std::string::npos;
    }
};

FixedDigits roundToPlaces(const Decimal& d, int decimals) {
    std::string integer;
    std::string fraction;
    if (d.pointPos <= 0) {
        fraction = std::string(std::size_t(-d.pointPos), '0') + d.digits;
    } else if (std::size_t(d.pointPos) >= d.digits.size()) {
        integer = d.digits + std::string(std::size_t(d.pointPos) - d.digits.size(), '0');
    } else {
        integer = d.digits.substr(0, std::size_t(d.pointPos));
        fraction = d.digits.substr(std::size_t(d.pointPos));
    }
    // Pads the fraction so that the digit after the last kept place exists; it alone decides the
    // rounding.
    if (fraction.size() < std::size_t(decimals) + 1) fraction.append(std::size_t(decimals) + 1 - fraction.size(), '0');
    const bool roundUp = fraction[std::size_t(decimals)] >= '5';
    // Integer and fraction are joined so that a carry can cross the point. 9.995 to two places
    // keeps "999", which turns into "000", gets a "1" in front and is split again into "10" and
    // "00".
    std::string kept = integer + fraction.substr(0, std::size_t(decimals));
    if (roundUp) {
        int i = int(kept.size()) - 1;
        while (i >= 0 && kept[std::size_t(i)] == '9') kept[std::size_t(i--)] = '0';
        // i is -1 when the kept digits were all nines or when there were none, as for 0.5 to zero
        // places; both need a new leading "1".
        if (i >= 0)
            ++kept[std::size_t(i)];
        else
            kept.insert(0, 1, '1');
    }
    FixedDigits out;
    out.integer = kept.substr(0, kept.size() - std::size_t(decimals));
    out.fraction = kept.substr(kept.size() - std::size_t(decimals));
    const std::size_t firstDigit = out.integer.find_first_not_of('0');
    out.integer = firstDigit == std::string::npos ? std::string() : out.integer.substr(firstDigit);
    return out;
}

enum class TokenKind { Zero, Hash, Point, Literal };

struct Token {
    TokenKind kind;
    QString text;  // literal text
};

// What parseSection learns from one section of a pattern. "##0.0#" gives integerPlaces 3,
// minIntegerDigits 1, decimals 2 and minDecimals 1. Commas that group or scale leave no token;
// they show just in grouping and thousandsScale.
struct Section {
    QList<Token> tokens;
    int integerPlaces = 0;     // placeholders before the point
    int minIntegerDigits = 0;  // placeholders from the first "0" to the point
    int decimals = 0;          // placeholders after the point
    // Placeholders from the point to the last "0"; trailing zeros beyond this count are dropped.
    int minDecimals = 0;
    bool hasPoint = false;
    bool grouping = false;
    int thousandsScale = 0;  // "," just before the point or the end of the digits
    bool percent = false;
};

bool isPlaceholder(QChar c) { return c == QLatin1Char('#') || c == QLatin1Char('0'); }

// Splits a pattern into its sections at ";" outside quotes and escapes.
QStringList splitSections(const QString& pattern) {
    QStringList sections;
    QString current;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        // Quotes and backslashes stay in the section's text, because parseSection has to see them
        // again to recognise the literals.
        if (c == QLatin1Char('"')) quoted = !quoted;
        if (!quoted && c == QLatin1Char('\\') && i + 1 < pattern.size()) {
            current += c;
            current += pattern.at(++i);
            continue;
        }
        if (!quoted && c == QLatin1Char(';')) {
            sections.append(current);
            current.clear();
            continue;
        }
        current += c;
    }
    // Appended even when empty, so the list has at least one entry and formatWithDigits can take
    // the first without a check.
    sections.append(current);
    return sections;
}

void addLiteral(Section& s, const QString& text) {
    if (!s.tokens.isEmpty() && s.tokens.last().kind == TokenKind::Literal)
        s.tokens.last().text += text;
    else
        s.tokens.append({TokenKind::Literal, text});
}

Section parseSection(const QString& pattern) {
    Section s;
    int pendingCommas = 0;      // commas seen since the last integer placeholder
    int firstIntegerZero = -1;  // index of the first "0" before the point
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar c = pattern.at(i);
        if (c == QLatin1Char('"')) {
            const qsizetype end = pattern.indexOf(QLatin1Char('"'), i + 1);
            // A quote that is not closed makes the rest of the section literal.
            const qsizetype stop = end < 0 ? pattern.size() : end;
            addLiteral(s, pattern.mid(i + 1, stop - i - 1));
            i = stop;
        } else if (c == QLatin1Char('\\')) {
            if (i + 1 < pattern.size()) addLiteral(s, QString(pattern.at(++i)));
        } else if (isPlaceholder(c)) {
            const bool zero = c == QLatin1Char('0');
            s.tokens.append({zero ? TokenKind::Zero : TokenKind::Hash, QString()});
            if (s.hasPoint) {
                ++s.decimals;
                // Overwritten at each "0", so the last one after the point counts: "0.#0" needs
                // two decimals.
                if (zero) s.minDecimals = s.decimals;
            } else {
                // A comma groups when placeholders stand on both sides of it. In "#,##0" the
                // second "#" finds one pending comma and one place before it, so grouping is on.
                if (pendingCommas > 0 && s.integerPlaces > 0) s.grouping = true;
                pendingCommas = 0;
                if (zero && firstIntegerZero < 0) firstIntegerZero = s.integerPlaces;
                ++s.integerPlaces;
            }
        } else if (c == QLatin1Char('.') && !s.hasPoint) {
            s.hasPoint = true;
            // Commas still pending at the point had no placeholder after them, so they scale:
            // "0,.0" shows 1500000 as "1500.0".
            s.thousandsScale = s.integerPlaces > 0 ? pendingCommas : 0;
            pendingCommas = 0;
            s.tokens.append({TokenKind::Point, QString()});
        } else if (c == QLatin1Char(',') && !s.hasPoint) {
            ++pendingCommas;
        } else {
            // The sign is printed as a literal and also sets the factor of 100. A quoted or
            // escaped "%" is handled further up and stays plain text.
            if (c == QLatin1Char('%')) s.percent = true;
            addLiteral(s, QString(c));
        }
    }
    if (!s.hasPoint && s.integerPlaces > 0) s.thousandsScale = pendingCommas;
    // "###000" has its first "0" at index 3 of 6 places, so at least three digits are shown and 60
    // becomes "060".
    if (firstIntegerZero >= 0) s.minIntegerDigits = s.integerPlaces - firstIntegerZero;
    return s;
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const int n = int(digits.size());
    for (int i = 0; i < n; ++i) {
        // A comma goes in where the number of digits still to come is a multiple of three:
        // "1234567" gets one before the "2" and one before the "5".
        if (i > 0 && (n - i) % 3 == 0) out += ',';
        out += digits[std::size_t(i)];
    }
    return out;
}

// The digits of |value| times 100 for a "%", divided by 1000 for each thousands comma. A product
// beyond the largest Double (a "%" of a value above about 1.8e306) is scaled in the decimal digits
// instead, so it still formats to its digits.
Decimal scaledDigits(double value, const Section& s, int significant) {
    double scaled = std::fabs(value);
    if (s.percent) scaled *= 100.0;
    for (int i = 0; i < s.thousandsScale; ++i) scaled /= 1000.0;
    if (std::isfinite(scaled)) return toDecimal(scaled, significant);
    Decimal d = toDecimal(std::fabs(value), significant);
    // Moving the point scales by powers of ten without overflow: 1e307 has pointPos 308, and a "%"
    // makes it 310, for 310 digits before the point.
    if (!d.isZero()) d.pointPos += (s.percent ? 2 : 0) - 3 * s.thousandsScale;
    return d;
}

QString formatSection(double value, const Section& s, bool withSign, int significant) {
    // Scaling comes before rounding, so the places count on the number as shown: 0.256 with "0.0%"
    // is rounded as 25.6.
    const FixedDigits fixed = roundToPlaces(scaledDigits(value, s, significant), s.decimals);

    std::string integer = fixed.integer;
    if (int(integer.size()) < s.minIntegerDigits)
        integer.insert(0, std::size_t(s.minIntegerDigits) - integer.size(), '0');
    std::string fraction = fixed.fraction;
    while (int(fraction.size()) > s.minDecimals && fraction.back() == '0') fraction.pop_back();

    // Digits beyond the integer placeholders all go to the first one; with
    // grouping the whole integer part goes there.
    const std::string integerText = s.grouping ? groupThousands(integer) : integer;
    // For 1234.5 and "0.0" there are 4 digits and 1 place, so extra is 3: the placeholder prints
    // "123" and then "4". A negative value marks unused leading places: 5 with "#00" has digits
    // "05" and extra -1, so the "#" prints nothing.
    const int extra = s.grouping ? 0 : int(integer.size()) - s.integerPlaces;
    QString out;
    int integerIndex = 0;
    int fractionIndex = 0;
    bool pointSeen = false;
    for (const Token& t : s.tokens) {
        if (t.kind == TokenKind::Literal) {
            out += t.text;
        } else if (t.kind == TokenKind::Point) {
            // A pattern such as ".00" has no place for the integer digits, so they go in front of
            // the point: 12.5 becomes "12.50".
            if (s.integerPlaces == 0) out += QString::fromStdString(integerText);
            out += QLatin1Char('.');
            pointSeen = true;
        } else if (pointSeen) {
            // Placeholders beyond the trimmed fraction print nothing, but the point stays: 5 with
            // "#.##" gives "5.".
            if (fractionIndex < int(fraction.size())) out += QLatin1Char(fraction[std::size_t(fractionIndex)]);
            ++fractionIndex;
        } else if (s.grouping) {
            if (integerIndex++ == 0) out += QString::fromStdString(integerText);
        } else {
            if (integerIndex == 0 && extra > 0) out += QString::fromStdString(integer.substr(0, std::size_t(extra)));
            const int digit = integerIndex++ + extra;
            if (digit >= 0 && digit < int(integer.size())) out += QLatin1Char(integer[std::size_t(digit)]);
        }
    }
    // The rounded digits decide, so -0.04 with "##0.0" shows "0.0". The sign goes before the whole
    // text, ahead of literals that precede the number.
    if (withSign && value < 0 && !fixed.isZero()) out.prepend(QLatin1Char('-'));
    return out;
}

struct NamedFormat {
    const char* name;
    const char* pattern;
};

// The pattern goes through formatWithDigits again, so it must not itself be one of these names, or
// the call would not end.
constexpr NamedFormat kNamedFormats[] = {
    {"Fixed", "0.00"},
    {"Standard", "#,##0.00"},
    {"Percent", "0.00%"},
};

// ---- Val ------------------------------------------------------------------

// Reads characters of a text, skipping the blanks, tabs and line feeds that
// Val ignores between the characters of a number.
class NumberScanner {
public:
    explicit NumberScanner(const QString& text) : text_(text) { skip(); }

    // At the end this is the null character, which is neither a digit nor a sign, point or letter,
    // so the reading loops stop there without a check of their own.
    QChar peek() const { return pos_ < text_.size() ? text_.at(pos_) : QChar(); }
    QChar upperPeek() const { return peek().toUpper(); }
    // Skipping right after the step keeps pos_ on a character that counts or at the end, so "1 0"
    // is seen as "10".
    void next() {
        ++pos_;
        skip();
    }
    bool take(QChar c) {
        if (peek() != c) return false;
        next();
        return true;
    }
    bool isDigit() const {
        const QChar c = peek();
        return c >= QLatin1Char('0') && c <= QLatin1Char('9');
    }
    qsizetype position() const { return pos_; }
    void rewind(qsizetype pos) { pos_ = pos; }

private:
    void skip() {
        while (pos_ < text_.size()) {
            const QChar c = text_.at(pos_);
            if (c != QLatin1Char(' ') && c != QLatin1Char('\t') && c != QLatin1Char('\n')) break;
            ++pos_;
        }
    }

    // A reference, not a copy: the text must outlive the scanner.
    const QString& text_;
    qsizetype pos_ = 0;
};

int digitValue(QChar c, int base) {
    int v = -1;
    const char16_t u = c.toUpper().unicode();
    if (u >= '0' && u <= '9')
        v = u - '0';
    else if (u >= 'A' && u <= 'F')
        v = u - 'A' + 10;
    // Rejects digits too large for the base, so an "8" ends an octal number.
    return v < base ? v : -1;
}

// "&H..." and "&O...": up to 4 hex digits read as an Integer, up to 8 as a
// Long (so "&HFFFF" is -1).
double radixValue(NumberScanner& s, int base) {
    quint64 value = 0;
    int digits = 0;
    for (int d = digitValue(s.peek(), base); d >= 0; d = digitValue(s.peek(), base)) {
        // The limit leaves room for four more bits, so neither base can overflow the 64 bits.
        // Digits after that are passed over without changing the value.
        if (value <= (std::numeric_limits<quint64>::max() >> 4)) value = value * quint64(base) + quint64(d);
        ++digits;
        s.next();
    }
    if (digits == 0) return 0;
    // The size of the value picks the type, not the number of digits written: "&H0000FFFF" is -1
    // just as "&HFFFF" is, while "&H10000" stays 65536.
    if (value <= 0xFFFF) return double(qint16(quint16(value)));
    if (value <= 0xFFFFFFFFu) return double(qint32(quint32(value)));
    return double(value);
}

double decimalValue(NumberScanner& s) {
    std::string number;
    bool negative = false;
    if (s.peek() == QLatin1Char('-') || s.peek() == QLatin1Char('+')) {
        // The sign is kept apart from the digits because std::from_chars does not accept a leading
        // "+".
        negative = s.peek() == QLatin1Char('-');
        s.next();
    }
    int mantissaDigits = 0;
    while (s.isDigit()) {
        number += char(s.peek().unicode());
        ++mantissaDigits;
        s.next();
    }
    if (s.peek() == QLatin1Char('.')) {
        number += '.';
        s.next();
        while (s.isDigit()) {
            number += char(s.peek().unicode());
            ++mantissaDigits;
            s.next();
        }
    }
    // Covers the empty text, a lone sign or point, and "--5", where the second sign is no digit.
    if (mantissaDigits == 0) return 0;
    const QChar e = s.upperPeek();
    if (e == QLatin1Char('E') || e == QLatin1Char('D')) {
        // Remembers the place of the letter: in "1e+" no digit follows, so the exponent is
        // dropped, the scanner goes back and the value is 1.
        const qsizetype mark = s.position();
        std::string exponent = "e";
        s.next();
        if (s.peek() == QLatin1Char('-') || s.peek() == QLatin1Char('+')) {
            exponent += char(s.peek().unicode());
            s.next();
        }
        bool anyDigit = false;
        while (s.isDigit()) {
            exponent += char(s.peek().unicode());
            anyDigit = true;
            s.next();
        }
        if (anyDigit)
            number += exponent;
        else
            s.rewind(mark);
    }
    double value = 0;
    // number holds just digits, a point and an "e" exponent, whatever blanks or "D" the text had.
    // std::from_chars ignores the locale, so the "." is read as the decimal point everywhere.
    const auto result = std::from_chars(number.data(), number.data() + number.size(), value);
    if (result.ec == std::errc::result_out_of_range) {
        // Beyond a Double: the largest one; below the smallest: zero.
        const std::size_t ePos = number.find('e');
        const bool tiny = ePos != std::string::npos && number[ePos + 1] == '-';
        value = tiny ? 0.0 : std::numeric_limits<double>::max();
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

double roundHalfEven(double value) {
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5) return floor + 1;
    if (diff < 0.5) return floor;
    // Exactly halfway: the even neighbour wins. -2.5 has floor -3, which is odd, and gives -2;
    // -3.5 has floor -4 and stays there.
    return std::fmod(floor, 2.0) == 0 ? floor : floor + 1;
}

template <typename Int>
Int roundToInteger(double value, bool* overflow) {
    // Both limits must be exact as a Double for the comparison below. That holds for the 16-bit
    // and 32-bit types used here, but would not for the maximum of a 64-bit one.
    constexpr double lo = double(std::numeric_limits<Int>::min());
    constexpr double hi = double(std::numeric_limits<Int>::max());
    if (overflow) *overflow = false;
    // NaN would pass both range comparisons, and converting it to an integer is undefined.
    if (std::isnan(value)) {
        if (overflow) *overflow = true;
        return 0;
    }
    // Rounded before the range check, as rounding can leave the range: 32767.5 becomes 32768 and
    // is clamped as a qint16. Infinity stays infinite here and is clamped as well.
    const double r = roundHalfEven(value);
    if (r < lo || r > hi) {
        if (overflow) *overflow = true;
        return r < lo ? std::numeric_limits<Int>::min() : std::numeric_limits<Int>::max();
    }
    return Int(r);
}

// Declared ahead because formatWithDigits needs it for an empty pattern, while its body follows in
// the second unnamed namespace.
QString shortText(double value, int significant);

QString formatWithDigits(double value, const QString& pattern, int significant) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    if (pattern.isEmpty() || pattern.compare(QLatin1String("General Number"), Qt::CaseInsensitive) == 0)
        return shortText(value, significant < 15 ? 7 : 15);
    for (const NamedFormat& named : kNamedFormats) {
        if (pattern.compare(QLatin1String(named.name), Qt::CaseInsensitive) == 0)
            return formatWithDigits(value, QString::fromLatin1(named.pattern), significant);
    }
    const QStringList sections = splitSections(pattern);
    // A second section brings its own marks for negatives, so no minus is added: -5 with
    // "0.0;(0.0)" is "(5.0)". If that section is empty, the first one is used with a minus.
    if (value < 0 && sections.size() >= 2 && !sections.at(1).isEmpty())
        return formatSection(value, parseSection(sections.at(1)), false, significant);
    // Tests the value before rounding: 0.04 with "0.0;(0.0);\"zero\"" still uses the first section
    // and shows "0.0".
    if (value == 0 && sections.size() >= 3 && !sections.at(2).isEmpty())
        return formatSection(value, parseSection(sections.at(2)), false, significant);
    return formatSection(value, parseSection(sections.at(0)), true, significant);
}

}  // namespace

QString Format(double value, const QString& pattern) { return formatWithDigits(value, pattern, 15); }

// The float widens to a Double with its binary error, 2.675f to 2.67499995..., and the seven
// digits remove that error before the rounding.
QString FormatSingle(float value, const QString& pattern) { return formatWithDigits(value, pattern, 7); }

namespace {

// VB's short text of a number: no "0" before the point (".5", "-.25").
QString shortText(double value, int significant) {
    if (!std::isfinite(value)) return nonFiniteText(value);
    return shortestText(toDecimal(value, significant), significant);
}

// CStr writes the "0" before the point that Str leaves out.
QString withLeadingZero(QString text) {
    if (text.startsWith(QLatin1Char('.')))
        text.prepend(QLatin1Char('0'));
    else if (text.startsWith(QLatin1String("-.")))
        text.insert(1, QLatin1Char('0'));
    return text;
}

// Str keeps the first column for the sign, with a blank for zero and positive numbers.
QString withSignPlace(const QString& text) {
    return text.startsWith(QLatin1Char('-')) ? text : QLatin1Char(' ') + text;
}

}  // namespace

QString CStr(double value) { return withLeadingZero(shortText(value, 15)); }

QString CStrSingle(float value) { return withLeadingZero(shortText(value, 7)); }

QString Str(double value) { return withSignPlace(shortText(value, 15)); }

QString StrSingle(float value) { return withSignPlace(shortText(value, 7)); }

double Val(const QString& text) {
    NumberScanner s(text);
    // take also skips blanks after the "&", so "& H1F" reads as 31. A letter other than H or O
    // after it gives 0.
    if (s.take(QLatin1Char('&'))) {
        const QChar radix = s.upperPeek();
        if (radix == QLatin1Char('H')) {
            s.next();
            return radixValue(s, 16);
        }
        if (radix == QLatin1Char('O')) {
            s.next();
            return radixValue(s, 8);
        }
        return 0;
    }
    return decimalValue(s);
}

qint16 CInt(double value, bool* overflow) { return roundToInteger<qint16>(value, overflow); }

qint32 CLng(double value, bool* overflow) { return roundToInteger<qint32>(value, overflow); }

float CSng(double value, bool* overflow) {
    if (overflow) *overflow = false;
    const float f = float(value);
    // Clamps a finite Double that is too large for a Single. A value that was already infinite or
    // NaN is returned as such, with the flag left false.
    if (std::isinf(f) && std::isfinite(value)) {
        if (overflow) *overflow = true;
        return value < 0 ? -std::numeric_limits<float>::max() : std::numeric_limits<float>::max();
    }
    return f;
}

QString LSetK(const QString& text, int k) {
    if (k <= 0) return QString();
    // A longer text is cut to its first k characters, so the field has exactly k characters either
    // way.
    return text.size() >= k ? text.left(k) : text + QString(k - text.size(), QLatin1Char(' '));
}

QString RSetK(const QString& text, int k) {
    if (k <= 0) return QString();
    return text.size() >= k ? text.left(k) : QString(k - text.size(), QLatin1Char(' ')) + text;
}

}  // namespace tarvo::vb
