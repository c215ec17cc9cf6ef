// Driver start lines for every row of the start-line rules.
#include <gtest/gtest.h>

#include "driverlink/startline.h"
#include "printers.h"

#include <cctype>
#include <string>

using namespace tarvo::driverlink;

namespace {

// leftJustified fills on the right and does not cut, so a name of exactly 20 characters, such as
// M42ABCDEFGHIJKLMNOPQ, comes back with no blank after it. The table below relies on both
// outcomes.
QString pad(const QString& s, int width) { return s.leftJustified(width, QLatin1Char(' ')); }
// Expected where the rules give no start line at all. It differs from an empty string, because the
// comparison is between optionals.
const std::optional<QString> none = std::nullopt;

// One row: the input, the exact text expected, and words that serve both as the failure message
// and as the source of the test's name. In the input the first number after the bus type comes out
// as COM=, the second as IEEE=, and the last field as /sn=.
struct Case {
    const char* what;
    StartLineInput in;
    std::optional<QString> switches;
};

// The macros build the suite's name from the word they are given, so TEST_P and the instantiation
// must both use the alias below, not this class name.
class StartLines : public ::testing::TestWithParam<Case> {};
using driverlink_StartLines = StartLines;

// Every blank counts here: the texts are compared whole, so one blank too many before COM= or at
// the end fails the row.
TEST_P(driverlink_StartLines, GiveTheRuleTablesLine) {
    const Case& c = GetParam();
    EXPECT_EQ(startSwitches(c.in), c.switches) << c.what;
}

// "radiated padded M42" -> "RadiatedPaddedM42": a test name made of the case's words.
std::string caseName(const char* what) {
    // A parameter name may hold only letters, digits and underscores and must be unique in its
    // suite. Two rows whose words differ only in punctuation or in the case of a word's first
    // letter would therefore clash.
    std::string name;
    bool wordStart = true;
    for (const char* c = what; *c; ++c) {
        // isalnum and toupper are undefined for negative values, which a plain char outside ASCII
        // can have.
        const unsigned char u = static_cast<unsigned char>(*c);
        if (std::isalnum(u)) {
            // toupper leaves digits as they are, so a word may start with one.
            name += wordStart ? char(std::toupper(u)) : char(u);
            wordStart = false;
        } else if (u != '\'') {
            // Any run of other characters starts a single new word, while an apostrophe is dropped
            // inside its word: "maker's word, padded" becomes "MakersWordPadded".
            wordStart = true;
        }
    }
    return name;
}

const QString f12 = QString(12, QLatin1Char(' '));  // filler of an 8-letter name in a 20-character field
// What is left of a 20-character field after the three letters of M42.
const QString f17 = QString(17, QLatin1Char(' '));

// Blanks left over from a padded name stay in front of the switches: TarvoQ51 in 20 characters
// gives 12, then comes the blank of " /BUS=". A bus type padded to five keeps its blanks before
// the semicolon. Some rows fix the order of matching: Hx75K81 matches K81 first and so gets no
// /Service. Others fix spacing that looks irregular but is expected as written, such as
// "IEEE=7COM=4" for K79.
INSTANTIATE_TEST_SUITE_P(
    Rules, driverlink_StartLines,
    ::testing::Values(
        Case{"generator with the maker's word, padded field",
             {StartRule::Generator, pad("TarvoQ51", 20), "USB  ", 3, 0, {}},
             f12 + " /BUS=USB  ; COM=3 IEEE=0 /service "},
        Case{"generator of another maker",
             {StartRule::Generator, pad("HP8648CX", 20), "GPIB ", 0, 19, {}},
             f12 + " /BUS=GPIB ; IEEE=19 /service "},
        Case{"driver names stored upper-cased still match",
             {StartRule::Generator, "TARVOQ53", "RS232", 2, 0, {}},
             " /BUS=RS232; COM=2 IEEE=0 /service "},
        Case{"radiated generator from an instrument",
             {StartRule::RadGenerator, "TarvoQ51", "USB", 3, 0, {}},
             " /BUS=USB; COM=3 IEEE=0 "},
        Case{"radiated generator from the padded field",
             {StartRule::RadGenerator, pad("TarvoQ51", 20), "USB  ", 3, 0, {}},
             f12 + " /BUS=USB  ; COM=3 IEEE=0 "},
        Case{"conducted M41 on a COM port",
             {StartRule::CondPowerMeter, "TarvoM41", "RS232", 2, 0, {}},
             " /BUS=RS232; COM=2 "},
        Case{"conducted M42, padded field: no blank before /sn=",
             {StartRule::CondPowerMeter, pad("M42", 20), "USB  ", 0, 0, "111|222"},
             f17 + " /BUS=USB  ;/sn=111|222 "},
        Case{"conducted M42 from the file name",
             {StartRule::CondPowerMeter, "M42", "USB", 0, 0, "111|222"},
             " /BUS=USB; /sn=111|222 "},
        Case{"conducted M42 filling all 20 characters",
             {StartRule::CondPowerMeter, "M42ABCDEFGHIJKLMNOPQ", "USB  ", 0, 0, "9"},
             " /BUS=USB  ; /sn=9 "},
        Case{"conducted RSNRPZ92", {StartRule::CondPowerMeter, "RSNRPZ92", "USB", 0, 0, "5"}, " /BUS=USB; /sn=5 "},
        Case{"conducted gate word without a row", {StartRule::CondPowerMeter, "TarvoPM", "USB", 0, 0, {}}, none},
        Case{"conducted power meter of another maker", {StartRule::CondPowerMeter, "HP437B", "GPIB", 0, 13, {}}, none},
        Case{"automotive power meter of another maker",
             {StartRule::AutoPowerMeter, pad("HP437B", 20), "GPIB ", 0, 13, {}},
             QString(14, QLatin1Char(' ')) + " /BUS=GPIB ; IEEE=13 "},
        Case{"automotive M42", {StartRule::AutoPowerMeter, "M42", "USB", 0, 0, "1|2|3"}, " /BUS=USB; /sn=1|2|3 "},
        Case{"automotive gate word without a row", {StartRule::AutoPowerMeter, "TarvoPM", "USB", 0, 0, {}}, none},
        Case{"field meter rows are tried in order (K81 before Hx75)",
             {StartRule::AutoFieldMeter, "Hx75K81", "RS232", 4, 0, {}},
             " /BUS=RS232; COM=4 "},
        Case{"K79: no blank before COM=",
             {StartRule::AutoFieldMeter, "TarvoK79", "GPIB", 4, 7, {}},
             " /BUS=GPIB; IEEE=7COM=4 "},
        Case{"Lzb takes the Lz row with address 0",
             {StartRule::AutoFieldMeter, "LzbProbe", "RS232", 4, 9, {}},
             " /BUS=RS232; IEEE=0 COM=4 "},
        Case{"Hx75 with /Service",
             {StartRule::AutoFieldMeter, "Hx75", "RS232", 4, 0, {}},
             " /BUS=RS232; COM=4 /Service "},
        Case{"automotive field meter gate without a row",
             {StartRule::AutoFieldMeter, "TarvoFM", "RS232", 4, 0, {}},
             none},
        Case{"automotive field meter of another maker",
             {StartRule::AutoFieldMeter, "ETS", "GPIB", 0, 5, {}},
             " /BUS=GPIB; IEEE=5 /Service "},
        Case{"radiated: Lzc alone is another maker",
             {StartRule::RadMeter, "LzcProbe", "GPIB", 4, 8, {}},
             " /BUS=GPIB; IEEE=8 "},
        Case{"radiated: Lzb passes the gate and takes Lz",
             {StartRule::RadMeter, "Lzb", "RS232", 4, 8, {}},
             " /BUS=RS232; IEEE=0 COM=4 "},
        Case{"radiated K81 before M42", {StartRule::RadMeter, "K81M42", "RS232", 1, 0, "7"}, " /BUS=RS232; COM=1 "},
        Case{"radiated Hx75 ends with one blank",
             {StartRule::RadMeter, "Hx75", "RS232", 6, 0, {}},
             " /BUS=RS232; COM=6 "},
        Case{"radiated gate word without a row", {StartRule::RadMeter, "TarvoX", "RS232", 6, 0, {}}, none},
        Case{"radiated padded M42",
             {StartRule::RadMeter, pad("M42", 20), "USB  ", 0, 0, "1|2"},
             f17 + " /BUS=USB  ;/sn=1|2 "},
        Case{"second power meter K79 writes IEEE= without a blank",
             {StartRule::RadPowerMeter2, "TarvoK79", "GPIB", 3, 2, {}},
             " /BUS=GPIB;IEEE=2COM=3 "},
        Case{"instrument M42", {StartRule::RadMeterInstrument, "M42", "USB", 0, 0, "1|2"}, " /BUS=USB; /sn=1|2 "},
        Case{"instrument M42 whose path ends in a blank: no closing blank",
             {StartRule::RadMeterInstrument, "M42 ", "USB", 0, 0, "1|2"},
             "  /BUS=USB; /sn=1|2"}),
    [](const ::testing::TestParamInfo<Case>& info) { return caseName(info.param.what); });

// The switch text stays one list element in spite of its inner blanks, and so does a path with a
// blank in it.
TEST(driverlink_StartArguments, SwitchTextIsOneArgumentAndOwnArgumentsFollowTheMark) {
    EXPECT_EQ(startArguments(" /BUS=USB  ; COM=3 IEEE=0 /service ", {"/LOG", "/home/lab/a b.TST"}),
              (QStringList{" /BUS=USB  ; COM=3 IEEE=0 /service ", "--", "/LOG", "/home/lab/a b.TST"}));
    // The mark is there even when no arguments of the program's own follow it.
    EXPECT_EQ(startArguments(" /BUS=USB; ", {}), (QStringList{" /BUS=USB; ", "--"}));
}

// The number goes straight after "COM=" or "IEEE=", so a blank or a decimal part would change the
// switch text. A minus sign is kept.
TEST(driverlink_StartArguments, NumbersHaveNoLeadingBlankAndNoDecimalsWhenWhole) {
    EXPECT_EQ(startNumber(0), "0");
    EXPECT_EQ(startNumber(19), "19");
    EXPECT_EQ(startNumber(-3), "-3");
}

}  // namespace
