// Number texts: Format, Str, Val, CInt/CLng/CSng and the padded fields.
#include "platform/files/vbnum.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>
#include <clocale>
#include <cmath>
#include <limits>

using namespace tarvo::vb;

namespace {

struct FormatCase {
    double value;
    const char* pattern;
    const char* expected;
};

const FormatCase kFormatCases[] = {
    // one decimal, no leading zero before the point
    {0.5, "###.0", ".5"},
    {-10, "###.0", "-10.0"},
    {0, "###.0", ".0"},
    {80, "##.0", "80.0"},
    {-0.5, "##.0", "-.5"},
    // at least three digits
    {60, "###000", "060"},
    {180, "###000", "180"},
    {10800, "###000", "10800"},
    // rounding: halves away from zero, taken on the 15-digit decimal value
    {3.14159, "##0.00", "3.14"},
    {12.345, "###0.00 ", "12.35 "},
    {-12.345, "###0.00", "-12.35"},
    {2.675, "0.00", "2.68"},
    {0.125, "0.00", "0.13"},
    {-0.125, "0.00", "-0.13"},
    {9.995, "##0.00", "10.00"},
    {99.96, "##0.0", "100.0"},
    {0.05, "##0.0", "0.1"},
    {0.04, "##0.0", "0.0"},
    // a value that rounds to zero shows no minus sign
    {-0.04, "##0.0", "0.0"},
    {-0.004, "###.0", ".0"},
    // literal texts after the number
    {80, "####0.000 MHz", "80.000 MHz"},
    {1000.5, "#####.0000 MHz", "1000.5000 MHz"},
    {-3.456, "##0.00 dBm", "-3.46 dBm"},
    {150, "#00 ", "150 "},
    {5, "#00 ", "05 "},
    {12.3456, "0.000", "12.346"},
    {1234.5, "0.0", "1234.5"},
    // optional decimals
    {5, "#.##", "5."},
    {5.1, "0.0#", "5.1"},
    {5.123, "0.0#", "5.12"},
    {5, "0", "5"},
    {2.5, "0", "3"},
    {-2.5, "0", "-3"},
    {0.5, ".00", ".50"},
    {12.5, ".00", "12.50"},
    // grouping, percent, named and sectioned formats
    {1234567.891, "#,##0.00", "1,234,567.89"},
    {999, "#,##0", "999"},
    {0.256, "0.0%", "25.6%"},
    {3.14159, "Fixed", "3.14"},
    {0.5, "fixed", "0.50"},
    {1234.5, "Standard", "1,234.50"},
    {-5, "0.0;(0.0)", "(5.0)"},
    {0, "0.0;(0.0);\"zero\"", "zero"},
    {1500000, "0,.0", "1500.0"},
    // escaped and quoted literals
    {7, "\\#0", "#7"},
    {7, "0\" ;x\"", "7 ;x"},
    // large and tiny values
    {1e20, "0", "100000000000000000000"},
    {1e-20, "0.000", "0.000"},
};

TEST(files_Format, PatternsGiveTheDocumentedTexts) {
    for (const FormatCase& c : kFormatCases)
        EXPECT_EQ(Format(c.value, QString::fromLatin1(c.pattern)), QString::fromLatin1(c.expected))
            << "Format(" << c.value << ", \"" << c.pattern << "\")";
}

// A "%" multiplies by 100: for the largest Doubles that product is beyond a Double, and the text
// is still the value's digits (it once read past its buffer and crashed).
TEST(files_Format, PercentOfTheLargestValuesGivesTheirDigits) {
    // 1e307 times 100 is 1e309, a "1" followed by 309 zeros. That is beyond the largest Double,
    // about 1.8e308, so the zeros can't come from a floating-point product and are spelled out
    // here.
    const QString hundredTimes1e307 = QStringLiteral("1") + QString(309, QLatin1Char('0'));
    EXPECT_EQ(Format(1e307, "Percent"), hundredTimes1e307 + QStringLiteral(".00%"));
    EXPECT_EQ(Format(-1e307, "0%"), QStringLiteral("-") + hundredTimes1e307 + QStringLiteral("%"));
    EXPECT_EQ(Format(std::numeric_limits<double>::max(), "0.0%").left(6), QStringLiteral("179769"));
    // The largest Double is about 1.797E+308, so 100 times it has 311 digits before the point.
    EXPECT_EQ(Format(std::numeric_limits<double>::max(), "0.0%").size(), 311 + 3);  // 311 digits, ".0%"
    // A pattern without placeholders has nowhere to put the digits, so just its literal "%" comes
    // out.
    EXPECT_FALSE(Format(1e307, "%").isEmpty());
    // The first comma stands between placeholders and turns grouping on; the second follows the
    // last placeholder and divides by 1000. So 1e307 becomes 1e309 for the percent and then 1e306,
    // whose 307 digits leave a single "1" before the first comma.
    EXPECT_EQ(Format(1e307, "#,##0,%").left(4), QStringLiteral("1,00"));  // 1e306 grouped
}

TEST(files_Format, SingleValuesRoundOnTheirSevenDigits) {
    // 2.675f is 2.67499995... as a Double
    EXPECT_EQ(Format(2.675f, "0.00"), "2.67");
    // At seven digits the same Single reads 2.675000, so the deciding digit is a 5 and the text
    // rounds up, unlike the 15-digit result above.
    EXPECT_EQ(FormatSingle(2.675f, "0.00"), "2.68");
    // 129.95 rounds up at its second decimal, and the carry runs through both nines into the tens:
    // 129.9 becomes 130.0.
    EXPECT_EQ(FormatSingle(-129.95f, "##0.0"), "-130.0");
    EXPECT_EQ(FormatSingle(0.1f, QString()), ".1");
}

// With no pattern the text has no "0" before the point and, unlike Str, no blank in the place of a
// plus sign.
TEST(files_Format, EmptyPatternIsTheShortestText) {
    EXPECT_EQ(Format(0.5, QString()), ".5");
    EXPECT_EQ(Format(-12, QString()), "-12");
}

struct StrCase {
    double value;
    const char* expected;
};

// Rows on both sides of the switch to "E" notation at 15 digits: 123456789012345 (exponent 14)
// stays fixed and 1e15 does not, .0001 (exponent -4) stays fixed and .000015 does not. Negative
// zero loses its sign.
const StrCase kStrCases[] = {
    {0.5, " .5"},
    {-0.5, "-.5"},
    {-0.25, "-.25"},
    {100, " 100"},
    {12, " 12"},
    {0, " 0"},
    {-0.0, " 0"},
    {0.1 + 0.2, " .3"},
    {1.0 / 3.0, " .333333333333333"},
    {2.0 / 3.0, " .666666666666667"},
    {123456789012345.0, " 123456789012345"},
    {1e15, " 1E+15"},
    {1234567890123456.0, " 1.23456789012346E+15"},
    {1e20, " 1E+20"},
    {-1e100, "-1E+100"},
    {0.0001, " .0001"},
    {0.00015, " .00015"},
    {0.000015, " 1.5E-05"},
    {0.00001, " 1E-05"},
    {-80.25, "-80.25"},
};

TEST(files_Str, DoubleTexts) {
    for (const StrCase& c : kStrCases)
        EXPECT_EQ(Str(c.value), QString::fromLatin1(c.expected)) << "Str(" << c.value << ")";
}

// The values are narrowed to float before the call. With seven digits the switch to "E" notation
// comes at exponent 7, so 1234567 stays fixed while 1e7 becomes "1E+07".
const StrCase kStrSingleCases[] = {
    {1.0 / 3.0, " .3333333"},
    {0.1, " .1"},
    {-12.3, "-12.3"},
    {1234567, " 1234567"},
    {12345678, " 1.234568E+07"},
    {1e7, " 1E+07"},
    {80.123456789, " 80.12346"},
    {0.000015, " 1.5E-05"},
};

TEST(files_Str, SingleTextsHaveSevenDigits) {
    for (const StrCase& c : kStrSingleCases)
        EXPECT_EQ(StrSingle(float(c.value)), QString::fromLatin1(c.expected)) << "StrSingle(" << c.value << ")";
    // CStr and CStrSingle differ from Str in two ways: they write the "0" before the point, and
    // they leave no blank before a positive number.
    EXPECT_EQ(CStrSingle(0.5f), "0.5");
    EXPECT_EQ(CStrSingle(-0.25f), "-0.25");
    EXPECT_EQ(CStr(-2.5), "-2.5");
}

TEST(files_Str, SingleTextOfSevenDigitsReadsBackToTheSameSingle) {
    // Picked values, compared exactly. Seven digits do not identify every Single, as some need
    // nine, so a new value here can fail without a mistake in the conversion.
    const float values[] = {0.1f, 80.12345f, -129.9f, 1000.001f, 3.4e38f, 1.5e-5f, 9999999.0f};
    for (float v : values) EXPECT_EQ(CSng(Val(StrSingle(v))), v) << StrSingle(v).toStdString();
}

struct ValCase {
    const char* text;
    double expected;
};

// Blanks, tabs and line feeds are skipped even inside a number, so "\t-1\n2.5" is -12.5, but a
// carriage return ends the reading and "\r12" is 0. An exponent letter without digits is ignored,
// and "D" works like "E".
const ValCase kValCases[] = {
    {"10", 10},
    {" 10", 10},
    {"1 0", 10},
    {"\t-1\n2.5", -12.5},
    {"1,5", 1},
    {"1.5.3", 1.5},
    {".5", 0.5},
    {"-.25", -0.25},
    {"+7", 7},
    {"1e3", 1000},
    {"1E-3", 0.001},
    {"2D2", 200},
    {"1e", 1},
    {"1e+", 1},
    {"12 MHz", 12},
    {"80.000 MHz", 80},
    {"-999", -999},
    {"abc", 0},
    {"", 0},
    {"-", 0},
    {".", 0},
    {"--5", 0},
    {"\r12", 0},
    {"&H1F", 31},
    {"&h1f", 31},
    {"&HFFFF", -1},
    {"&H10000", 65536},
    {"&HFFFFFFFF", -1},
    {"&O17", 15},
    {"&X1", 0},
    {"1.2E-03 V/m", 0.0012},
};

TEST(files_Val, LeadingNumbers) {
    for (const ValCase& c : kValCases)
        EXPECT_DOUBLE_EQ(Val(QString::fromLatin1(c.text)), c.expected) << "Val(\"" << c.text << "\")";
}

// An exponent beyond the range of a Double gives the largest Double with the text's sign, not
// infinity, and one far below the range gives zero.
TEST(files_Val, OutOfRangeExponentsStayFinite) {
    EXPECT_EQ(Val("1e400"), std::numeric_limits<double>::max());
    EXPECT_EQ(Val("-1e400"), -std::numeric_limits<double>::max());
    EXPECT_EQ(Val("1e-400"), 0.0);
}

struct IntCase {
    double value;
    int expected;
    bool overflow;
};

// The range is checked after rounding: 32767.4 rounds to 32767 and fits, while 32767.5 goes to the
// even 32768 and overflows. On the negative side -32768.5 goes to the even -32768 and still fits.
const IntCase kCIntCases[] = {
    {2.5, 2, false},      {3.5, 4, false},         {-2.5, -2, false},         {-3.5, -4, false},
    {0.5, 0, false},      {1.5, 2, false},         {2.4999, 2, false},        {2.5001, 3, false},
    {-0.4, 0, false},     {32767.4, 32767, false}, {-32768.5, -32768, false}, {32767.5, 32767, true},
    {40000, 32767, true}, {-40000, -32768, true},
};

TEST(files_CInt, HalvesToEvenAndFlagsOverflow) {
    for (const IntCase& c : kCIntCases) {
        // Starts as the opposite of the expected flag, so a CInt that left the flag untouched
        // would fail in both directions.
        bool overflow = !c.overflow;
        EXPECT_EQ(CInt(c.value, &overflow), c.expected) << "CInt(" << c.value << ")";
        EXPECT_EQ(overflow, c.overflow) << "CInt(" << c.value << ")";
    }
    bool overflow = false;
    EXPECT_EQ(CInt(std::nan(""), &overflow), 0);
    EXPECT_TRUE(overflow);
}

TEST(files_CInt, LongRange) {
    bool overflow = true;
    EXPECT_EQ(CLng(2147483647.4, &overflow), 2147483647);
    EXPECT_FALSE(overflow);
    // -1000000.5 lies halfway between -1000001 and -1000000 and goes to the even one.
    EXPECT_EQ(CLng(-1000000.5, &overflow), -1000000);
    EXPECT_EQ(CLng(3e9, &overflow), 2147483647);
    EXPECT_TRUE(overflow);
}

TEST(files_CSng, RoundsToSingleAndClampsBeyond) {
    EXPECT_EQ(CSng(0.1), 0.1f);
    bool overflow = false;
    EXPECT_EQ(CSng(1e300, &overflow), std::numeric_limits<float>::max());
    EXPECT_TRUE(overflow);
    // The overflow flag may be left out; the value is clamped just the same.
    EXPECT_EQ(CSng(-1e300), -std::numeric_limits<float>::max());
}

TEST(files_SetK, PaddedFields) {
    EXPECT_EQ(RSetK("12.35", 8), "   12.35");
    EXPECT_EQ(LSetK("12.35", 8), "12.35   ");
    // A text longer than the field keeps its left end in both functions, so RSetK does not keep
    // the right end either.
    EXPECT_EQ(RSetK("Start Freq.(MHz)", 5), "Start");
    EXPECT_EQ(LSetK("Start Freq.(MHz)", 5), "Start");
    EXPECT_EQ(RSetK("abc", 3), "abc");
    EXPECT_EQ(RSetK("abc", 0), "");
}

// The checks shared by the two locale tests, called while a comma-decimal locale is in force.
// "1,5" must still read as 1, since the comma ends the number whatever the locale says.
void expectLocaleFreeTexts() {
    EXPECT_EQ(Format(3.14159, "##0.00"), "3.14");
    EXPECT_EQ(Format(1234.5, "#,##0.0"), "1,234.5");
    EXPECT_EQ(Str(-0.25), "-.25");
    EXPECT_EQ(StrSingle(1.0f / 3.0f), " .3333333");
    EXPECT_DOUBLE_EQ(Val("1.5"), 1.5);
    EXPECT_DOUBLE_EQ(Val("1,5"), 1.0);
    EXPECT_DOUBLE_EQ(Val("2.5E2"), 250.0);
}

TEST(files_Locale, QtCommaLocaleChangesNothing) {
    // A default-constructed QLocale holds the current default, which is put back at the end so
    // that later tests in this process don't run under the German one.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    expectLocaleFreeTexts();
    QLocale::setDefault(saved);
}

// Sets a comma-decimal C locale: an installed one, else one compiled into a
// temporary folder with localedef. False when neither can be had.
bool setCommaCLocale(const QTemporaryDir& scratch) {
    const char* installed[] = {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "it_IT.UTF-8"};
    for (const char* name : installed) {
        // A failed setlocale returns null and leaves the locale as it was, so the names can be
        // tried one after the other.
        if (std::setlocale(LC_ALL, name)) return true;
    }
    QProcess localedef;
    localedef.start("localedef", {"-i", "de_DE", "-f", "UTF-8", scratch.filePath("de_DE.UTF-8")});
    // Also false when localedef could not be started or ran longer than 30 seconds.
    if (!localedef.waitForFinished(30000) || localedef.exitCode() != 0) return false;
    // LOCPATH makes the C library look for locales in the scratch folder. It is needed just for
    // the setlocale call and removed afterwards, so later look-ups use the system's folders again.
    qputenv("LOCPATH", QFile::encodeName(scratch.path()));
    const bool ok = std::setlocale(LC_ALL, "de_DE.UTF-8") != nullptr;
    qunsetenv("LOCPATH");
    return ok;
}

TEST(files_Locale, CCommaLocaleChangesNothing) {
    const char* current = std::setlocale(LC_ALL, nullptr);
    // Copied, because the text setlocale returns may be overwritten by the next setlocale call.
    const std::string saved = current ? current : "C";
    QTemporaryDir scratch;
    if (!setCommaCLocale(scratch)) GTEST_SKIP() << "no comma-decimal C locale can be set on this machine";
    // Proves that the comma is really in force; without it the checks below could pass and show
    // nothing about the locale.
    ASSERT_EQ(std::localeconv()->decimal_point[0], ',');
    expectLocaleFreeTexts();
    std::setlocale(LC_ALL, saved.c_str());
}

}  // namespace
