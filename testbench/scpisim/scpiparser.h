#pragma once
// The program messages of an IEEE 488.2 / SCPI-1999 instrument, read as strictly as such an instrument
// reads them: units split at ";" (not inside quoted strings), the header path of compound messages (after
// "A:B x" a header without a leading ":" continues at "A:"; a leading ":" goes back to the root; a common
// command "*XXX" leaves the path as it is), mnemonics of at most 12 characters with their numeric
// suffixes, the query mark, parameters split at "," (quoted strings kept whole). Numeric parameters are
// read as decimal numbers (NR1, NR2, NR3) with a suffix unit and its multiplier ("80 MHZ", "1 MS"), or
// MINimum, MAXimum, DEFault. Errors carry their standard number and text.

#include <QByteArray>
#include <QList>

#include <initializer_list>
#include <optional>
#include <variant>

namespace tarvo::scpisim {

struct ScpiError {
    int code = 0;
    const char* text = "";
};

// The standard errors the instrument queues.
namespace scpierror {
inline constexpr ScpiError InvalidCharacter{-101, "Invalid character"};
inline constexpr ScpiError Syntax{-102, "Syntax error"};
inline constexpr ScpiError DataType{-104, "Data type error"};
inline constexpr ScpiError ParameterNotAllowed{-108, "Parameter not allowed"};
inline constexpr ScpiError MissingParameter{-109, "Missing parameter"};
inline constexpr ScpiError HeaderSeparator{-111, "Header separator error"};
inline constexpr ScpiError MnemonicTooLong{-112, "Program mnemonic too long"};
inline constexpr ScpiError UndefinedHeader{-113, "Undefined header"};
inline constexpr ScpiError HeaderSuffix{-114, "Header suffix out of range"};
inline constexpr ScpiError InvalidCharacterInNumber{-121, "Invalid character in number"};
inline constexpr ScpiError ExponentTooLarge{-123, "Exponent too large"};
inline constexpr ScpiError InvalidSuffix{-131, "Invalid suffix"};
inline constexpr ScpiError SuffixTooLong{-134, "Suffix too long"};
inline constexpr ScpiError SuffixNotAllowed{-138, "Suffix not allowed"};
inline constexpr ScpiError InvalidStringData{-151, "Invalid string data"};
inline constexpr ScpiError SettingsConflict{-221, "Settings conflict"};
inline constexpr ScpiError DataOutOfRange{-222, "Data out of range"};
inline constexpr ScpiError IllegalParameterValue{-224, "Illegal parameter value"};
inline constexpr ScpiError DeviceSpecific{-300, "Device-specific error"};
inline constexpr ScpiError QueueOverflow{-350, "Queue overflow"};
}  // namespace scpierror

// One node of a header: its mnemonic (upper case, without the suffix) and its numeric suffix.
struct HeaderNode {
    QByteArray mnemonic;
    std::optional<int> suffix;
};
using HeaderPath = QList<HeaderNode>;

// One program message unit, its header resolved to the whole path from the root.
struct ProgramUnit {
    HeaderPath header;  // a common command is one node ("*IDN")
    bool common = false;
    bool query = false;
    QList<QByteArray> parameters;  // each without the blanks around it; strings with their quotes
};

// The units of a program message (one line without its terminator): split at the ";" outside quoted
// strings. A message of blanks only has none.
QList<QByteArray> splitUnits(const QByteArray& message);

// One unit's header and parameters. `path` is the current header path, which a unit without a leading ":"
// continues and which is left at the unit's header without its last node (a common command leaves it).
std::variant<ProgramUnit, ScpiError> parseUnit(const QByteArray& unit, HeaderPath& path);

// What a numeric parameter takes: its unit ("" none; "HZ", "S", "DBM", "PCT"), whether that unit takes the
// multipliers (K, M, MA, G, U, N ...; "MHZ" is megahertz), and the values MINimum, MAXimum and DEFault stand for.
struct NumericRule {
    QByteArray unit;
    bool multipliers = false;
    double min = 0, max = 0, def = 0;
};
// A numeric parameter in the rule's unit; a value outside min..max is the caller's to refuse.
std::variant<double, ScpiError> numericValue(const QByteArray& parameter, const NumericRule& rule);
// A Boolean parameter: ON, OFF or a number (not 0 after rounding: ON).
std::variant<bool, ScpiError> booleanValue(const QByteArray& parameter);
// A character parameter: the index of the choice it names, each choice written as a pattern node
// ("INTernal": "INT" or "INTERNAL").
std::variant<int, ScpiError> choiceValue(const QByteArray& parameter, std::initializer_list<const char*> choices);

// Whether `mnemonic` (upper case) is the short or the long form of a pattern node such as "FREQuency".
bool mnemonicMatches(const QByteArray& mnemonic, const QByteArray& patternNode);

}  // namespace tarvo::scpisim
