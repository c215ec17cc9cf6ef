/*
 * Breaks a program message into units, resolves each unit's header to a list of nodes and converts
 * parameter texts to numbers, truth values or choice indexes, knowing nothing of which commands
 * exist. splitUnits comes first; parseUnit then takes the units in order, because the HeaderPath
 * the caller passes in carries the position from one unit to the next. The value functions run
 * later, when the caller knows the command and so the rule. A failure comes back as the ScpiError
 * side of the variant, and queuing it is left to the caller.
 */
#include "testbench/scpisim/scpiparser.h"

#include <cmath>

namespace tarvo::scpisim {

namespace {

constexpr int MaxMnemonic = 12;
constexpr int MaxSuffix = 12;
constexpr int MaxExponent = 32000;

// The cast keeps bytes from 0x80 up out of the blanks where char is signed; they would compare as
// negative otherwise. Control characters, NUL among them, count as blanks, the newline does not.
bool isBlank(char c) { return c != '\n' && static_cast<unsigned char>(c) <= 0x20; }
bool isLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isQuote(char c) { return c == '"' || c == '\''; }

QByteArray trimmedBlanks(const QByteArray& text) {
    qsizetype from = 0, to = text.size();
    while (from < to && isBlank(text[from])) ++from;
    while (to > from && isBlank(text[to - 1])) --to;
    return text.mid(from, to - from);
}

// Splits at `separator` outside quoted strings (a doubled quote inside a string is one quote character).
QList<QByteArray> splitOutsideStrings(const QByteArray& text, char separator) {
    // There is at least one piece, and empty ones are kept, so "1,,2" gives an empty middle piece
    // that parseUnit can refuse. After an unclosed quote the rest stays in one piece.
    QList<QByteArray> pieces;
    QByteArray piece;
    char quote = 0;
    for (const char c : text) {
        if (quote) {
            if (c == quote) quote = 0;  // a doubled quote closes and opens again
        } else if (isQuote(c)) {
            quote = c;
        } else if (c == separator) {
            pieces << piece;
            piece.clear();
            continue;
        }
        piece += c;
    }
    pieces << piece;
    return pieces;
}

// A quoted string parameter: the quote, its characters (a doubled quote for one), the same quote.
bool isWholeString(const QByteArray& p) {
    if (p.size() < 2 || !isQuote(p[0])) return false;
    const char quote = p[0];
    for (qsizetype i = 1; i < p.size(); ++i) {
        if (p[i] != quote) continue;
        if (i == p.size() - 1) return true;
        // A quote before the end must be the first of a pair: in 'a''b' the pair is skipped, in
        // 'a'b the second quote meets b and the string is refused.
        if (p[i + 1] != quote) return false;
        ++i;
    }
    return false;
}

// One node of a header as sent ("UNIT2", "FREQ"); the mnemonic upper-cased, its suffix apart.
std::variant<HeaderNode, ScpiError> parseNode(const QByteArray& text) {
    if (text.isEmpty()) return scpierror::Syntax;
    if (!isLetter(text[0])) return isDigit(text[0]) ? scpierror::Syntax : scpierror::InvalidCharacter;
    for (const char c : text) {
        if (c == ',' || c == '"' || c == '\'') return scpierror::HeaderSeparator;
        if (!isLetter(c) && !isDigit(c) && c != '_') return scpierror::InvalidCharacter;
    }
    // Only trailing digits are the suffix: UNIT2 gives UNIT and 2, while A1B keeps its digit and
    // has no suffix. The first character is a letter by now, so the mnemonic cannot end up empty.
    qsizetype end = text.size();
    while (end > 0 && isDigit(text[end - 1])) --end;
    HeaderNode node{text.left(end).toUpper(), std::nullopt};
    if (node.mnemonic.size() > MaxMnemonic) return scpierror::MnemonicTooLong;
    if (end < text.size()) {
        // Nine digits at most keep toInt within an int (999999999 fits).
        if (text.size() - end > 9) return scpierror::HeaderSuffix;
        node.suffix = text.mid(end).toInt();
    }
    return node;
}

struct Multiplier {
    const char* prefix;
    double factor;
};
// Longer prefixes first: "MA" (mega) before "M" (milli), "EX" before "E".
const Multiplier Multipliers[] = {{"EX", 1e18}, {"PE", 1e15}, {"MA", 1e6}, {"T", 1e12},  {"G", 1e9},   {"K", 1e3},
                                  {"M", 1e-3},  {"U", 1e-6},  {"N", 1e-9}, {"P", 1e-12}, {"F", 1e-15}, {"A", 1e-18}};

// The factor of a suffix in the rule's unit ("KHZ" -> 1e3); an error for a suffix the rule does not take.
std::variant<double, ScpiError> suffixFactor(const QByteArray& suffixText, const NumericRule& rule) {
    for (const char c : suffixText)
        if (!isLetter(c) && c != '/' && c != '.') return scpierror::InvalidCharacterInNumber;
    if (suffixText.size() > MaxSuffix) return scpierror::SuffixTooLong;
    if (rule.unit.isEmpty()) return scpierror::SuffixNotAllowed;
    const QByteArray suffix = suffixText.toUpper();
    if (suffix == rule.unit) return 1.0;
    if (!rule.multipliers) return scpierror::InvalidSuffix;
    if (rule.unit == "HZ" && suffix == "MHZ") return 1e6;  // the standard's exception: megahertz
    // MS against S leaves S after M and gives 1e-3; MAHZ against HZ leaves HZ after MA and gives
    // 1e6. A remainder that is not exactly the unit moves on to the next row.
    for (const Multiplier& m : Multipliers) {
        const QByteArray prefix(m.prefix);
        if (suffix.startsWith(prefix) && suffix.mid(prefix.size()) == rule.unit) return m.factor;
    }
    return scpierror::InvalidSuffix;
}

// The length of the digits from `i`.
qsizetype digitsFrom(const QByteArray& p, qsizetype i) {
    qsizetype n = 0;
    while (i + n < p.size() && isDigit(p[i + n])) ++n;
    return n;
}

}  // namespace

QList<QByteArray> splitUnits(const QByteArray& message) {
    if (trimmedBlanks(message).isEmpty()) return {};
    return splitOutsideStrings(message, ';');
}

// path is written only after every node has parsed, so a refused header leaves it as it was; an
// error in the parameters comes later, when it has already moved.
std::variant<ProgramUnit, ScpiError> parseUnit(const QByteArray& unitText, HeaderPath& path) {
    const QByteArray unit = trimmedBlanks(unitText);
    if (unit.isEmpty()) return scpierror::Syntax;
    qsizetype end = 0;
    while (end < unit.size() && !isBlank(unit[end])) ++end;
    QByteArray header = unit.left(end);
    const QByteArray rest = trimmedBlanks(unit.mid(end));

    ProgramUnit u;
    // The mark must touch the header, since the header ends at the first blank; it is cut off
    // before the nodes are checked, as parseNode would refuse it.
    u.query = header.endsWith('?');
    if (u.query) header.chop(1);
    if (header.contains('?')) return scpierror::Syntax;
    if (header.startsWith('*')) {
        u.common = true;
        const QByteArray name = header.mid(1);
        if (name.isEmpty()) return scpierror::Syntax;
        for (const char c : name)
            if (!isLetter(c)) return c == ',' || isQuote(c) ? scpierror::HeaderSeparator : scpierror::InvalidCharacter;
        if (name.size() > MaxMnemonic) return scpierror::MnemonicTooLong;
        u.header = {HeaderNode{'*' + name.toUpper(), std::nullopt}};
    } else {
        const bool fromRoot = header.startsWith(':');
        // After "SOUR:FREQ 1MHZ" the path is SOUR, so "POW 0" becomes SOUR:POW and ":OUTP ON"
        // becomes OUTP alone.
        HeaderPath nodes = fromRoot ? HeaderPath{} : path;
        for (const QByteArray& text : header.mid(fromRoot ? 1 : 0).split(':')) {
            const auto node = parseNode(text);
            if (const ScpiError* e = std::get_if<ScpiError>(&node)) return *e;
            nodes << std::get<HeaderNode>(node);
        }
        u.header = nodes;
        path = nodes.mid(0, nodes.size() - 1);
    }

    if (rest.isEmpty()) return u;
    for (const QByteArray& piece : splitOutsideStrings(rest, ',')) {
        const QByteArray p = trimmedBlanks(piece);
        if (p.isEmpty()) return scpierror::Syntax;
        if (isQuote(p[0]) ? !isWholeString(p) : (p.contains('"') || p.contains('\'')))
            return isQuote(p[0]) ? scpierror::InvalidStringData : scpierror::Syntax;
        u.parameters << p;
    }
    return u;
}

std::variant<double, ScpiError> numericValue(const QByteArray& parameter, const NumericRule& rule) {
    const QByteArray p = trimmedBlanks(parameter);
    if (p.isEmpty()) return scpierror::MissingParameter;
    if (isLetter(p[0])) {
        const QByteArray word = p.toUpper();
        if (word == "MIN" || word == "MINIMUM") return rule.min;
        if (word == "MAX" || word == "MAXIMUM") return rule.max;
        if (word == "DEF" || word == "DEFAULT") return rule.def;
        return scpierror::DataType;
    }
    // [sign] digits [. digits] [blanks] [E [blanks] [sign] digits] [blanks] [suffix]
    qsizetype i = 0;
    if (p[i] == '+' || p[i] == '-') ++i;
    // digits counts both sides of the point, so "5." and ".5" are numbers and "." is not.
    qsizetype digits = digitsFrom(p, i);
    i += digits;
    if (i < p.size() && p[i] == '.') {
        const qsizetype fraction = digitsFrom(p, i + 1);
        digits += fraction;
        i += 1 + fraction;
    }
    if (digits == 0) return isQuote(p[0]) || p[0] == '#' ? scpierror::DataType : scpierror::InvalidCharacterInNumber;
    const qsizetype mantissaEnd = i;
    // j looks past the blanks while i stays at the mantissa's end; without an exponent the suffix
    // is then taken from i.
    qsizetype j = i;
    while (j < p.size() && isBlank(p[j])) ++j;
    QByteArray exponent = "0";
    if (j < p.size() && (p[j] == 'E' || p[j] == 'e')) {
        qsizetype k = j + 1;
        while (k < p.size() && isBlank(p[k])) ++k;
        const bool sign = k < p.size() && (p[k] == '+' || p[k] == '-');
        const qsizetype expDigits = digitsFrom(p, k + (sign ? 1 : 0));
        if (expDigits > 0) {
            const QByteArray e = p.mid(k, (sign ? 1 : 0) + expDigits);
            // The digit count is tested first, so toInt sees at most six digits and cannot
            // overflow.
            if (expDigits > 6 || std::abs(e.toInt()) > MaxExponent) return scpierror::ExponentTooLarge;
            exponent = e;
            i = k + (sign ? 1 : 0) + expDigits;
        } else if (sign || k >= p.size() || isDigit(p[k])) {
            return scpierror::InvalidCharacterInNumber;  // "1E", "1E+"
        }
        // else: "E..." begins a suffix ("5 EXHZ")
    }
    bool ok = false;
    // The number is put together again without its inner blanks, so "1.5 E 3" converts as "1.5E3"
    // and "80 MHZ" as "80E0".
    const double value = (p.left(mantissaEnd) + 'E' + exponent).toDouble(&ok);
    // An overflow such as 1E400 passes on as infinity, for the caller's range check to refuse; no
    // bounds are checked here.
    if (!ok && !std::isinf(value)) return scpierror::InvalidCharacterInNumber;
    const QByteArray suffix = trimmedBlanks(p.mid(i));
    if (suffix.isEmpty()) return value;
    if (!isLetter(suffix[0])) return scpierror::InvalidCharacterInNumber;
    const auto factor = suffixFactor(suffix, rule);
    if (const ScpiError* e = std::get_if<ScpiError>(&factor)) return *e;
    return value * std::get<double>(factor);
}

std::variant<bool, ScpiError> booleanValue(const QByteArray& parameter) {
    const QByteArray p = trimmedBlanks(parameter).toUpper();
    if (p == "ON") return true;
    if (p == "OFF") return false;
    // Other words stop here, so MIN, MAX and DEF are not taken for a Boolean; an empty text goes
    // on and becomes a missing parameter.
    if (!p.isEmpty() && isLetter(p[0])) return scpierror::IllegalParameterValue;
    const auto v = numericValue(p, NumericRule{});
    if (const ScpiError* e = std::get_if<ScpiError>(&v)) return *e;
    // 0.4 rounds to 0 and is off; 0.5 and -1 are on.
    return std::lround(std::get<double>(v)) != 0;
}

std::variant<int, ScpiError> choiceValue(const QByteArray& parameter, std::initializer_list<const char*> choices) {
    const QByteArray p = trimmedBlanks(parameter).toUpper();
    if (p.isEmpty() || !isLetter(p[0])) return scpierror::DataType;
    int index = 0;
    for (const char* choice : choices) {
        if (mnemonicMatches(p, choice)) return index;
        ++index;
    }
    return scpierror::IllegalParameterValue;
}

bool mnemonicMatches(const QByteArray& mnemonic, const QByteArray& patternNode) {
    // FREQuency gives FREQ and FREQUENCY; FREQU is neither and does not match.
    QByteArray shortForm;
    for (const char c : patternNode)
        if (!(c >= 'a' && c <= 'z')) shortForm += c;
    return mnemonic == shortForm || mnemonic == patternNode.toUpper();
}

}  // namespace tarvo::scpisim
