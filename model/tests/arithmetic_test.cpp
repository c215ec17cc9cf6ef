// Number texts, conversions, probe factors, limits and the levelling and
// sweep arithmetic, as tables of worked examples.
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/results.h"
#include "platform/files/vbnum.h"

#include <gtest/gtest.h>

using namespace tarvo::model;

// ---- number texts ------------------------------------------------------------

TEST(model_NumberTexts, FixDecimalChangesOnlyTheFirstComma) {
    // "1,234,5" becomes "1.234,5": a grouping comma would be taken for the decimal one, as the
    // function goes by position alone. A text with a point already, or with nothing in it, comes
    // back as it was.
    const std::pair<const char*, const char*> cases[] = {
        {"12,5", "12.5"}, {"12.5", "12.5"}, {"", ""}, {"1,2,3", "1.2,3"}, {"1,234,5", "1.234,5"}};
    for (const auto& [in, out] : cases) {
        QString text = QString::fromLatin1(in);
        // This call both returns the fixed text and changes its argument, so it has to stand
        // before the check of text below.
        EXPECT_EQ(FixDecimal(text), QLatin1String(out));
        EXPECT_EQ(text, QLatin1String(out)) << "the caller's text changes too";
    }
}

// A number as a run read it from a read-out: the unit taken off, the decimal comma fixed, then Val.
float captionParse(QString caption, const QString& unit) {
    // The caption is taken by value, so cutting it leaves the caller's text alone. An empty unit
    // removes nothing. Taking "V" off " 1.58 mV" leaves " 1.58 m", from which Val reads 1.58: the
    // prefix never scales the number.
    caption.remove(unit);
    return float(tarvo::vb::Val(fixedDecimal(caption)));
}

// asShown gives the number a read-out of that format shows, exactly as reading the read-out gave it:
// halves and near-halves in double, negatives and their zero, the widths of the read-outs' formats.
TEST(model_NumberTexts, AsShownIsTheNumberTheReadoutShows) {
    struct Case {
        double value;
        const char* format;
        float shown;
    };
    // Halves go away from zero on both sides (4.25 to 4.3, -4.25 to -4.3), and the rounding is
    // done once: -30.449999 gives -30.4, where rounding first to -30.45 would end at -30.5. 999.95
    // carries into a fourth digit. The zero expected for -0.04 compares equal to a negative zero
    // too, so its sign is not tested.
    const Case cases[] = {
        {-4.25, "##0.0", -4.3f},
        {4.25, "##0.0", 4.3f},
        {-4.35, "##0.0", -4.4f},  // the decimal half, not the double
        {12.34, "##0.0", 12.3f},
        {0.05, "0.0", 0.1f},
        {-0.04, "##0.0", 0.0f},
        {2.675, "0.00", 2.68f},
        {5.005, "0.00", 5.01f},
        {1234.56, "###0.0", 1234.6f},
        {-199, "###0.0", -199.0f},
        {77.0000001, "##0.0", 77.0f},
        {7.071067811865, "0.00", 7.07f},
        {999.95, "##0.0", 1000.0f},
        {1e-7, "0.00", 0.0f},
        {-30.449999, "##0.0", -30.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.format) + " " + std::to_string(c.value));
        // Exact equality on purpose: the result must be the very float a reader of the text would
        // get, not one close to it.
        EXPECT_EQ(asShown(c.value, QLatin1String(c.format)), c.shown);
        const QString shown = fixedDecimal(tarvo::vb::Format(c.value, QLatin1String(c.format)));
        // The long way round: format, append a unit, strip it, read the number. Here the blank
        // goes with the unit; in the next check it stays behind the digits, and must not matter.
        EXPECT_EQ(asShown(c.value, QLatin1String(c.format)), captionParse(shown + QStringLiteral(" dBm"), " dBm"));
        EXPECT_EQ(asShown(c.value, QLatin1String(c.format)), captionParse(shown + QStringLiteral(" V/m"), "V/m"));
    }
}

// The texts a read-out shows without a format: words, replies shown as they came, prefixed values.
TEST(model_NumberTexts, NumberShownReadsTheWordsOfAReadout) {
    struct Case {
        const char* text;
        const char* unit;
        float shown;
    };
    // Words and dashes count as 0, so a zero from here can mean that there was no number at all.
    // The prefixed text gives 1.58, in thousandths of its unit.
    const Case cases[] = {{"OVER RANGE", "V/m", 0},
                          {"over range", "", 0},
                          {"LOW", "", 0},
                          {"------", "", 0},
                          {"000 V/m", "V/m", 0},
                          {"-199 dBm", "dBm", -199},
                          {"12.34 V/m", "V/m", 12.34f},
                          {"3,5 V/m", "V/m", 3.5f},
                          {" 1.58 mV", "V", 1.58f},
                          {"", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(numberShown(QLatin1String(c.text), QLatin1String(c.unit)), c.shown);
        // Checked against the helper as well as the table, so the direct function and the
        // step-by-step reading cannot drift apart.
        EXPECT_EQ(numberShown(QLatin1String(c.text), QLatin1String(c.unit)),
                  captionParse(QLatin1String(c.text), QLatin1String(c.unit)));
    }
}

TEST(model_NumberTexts, ShortFormsCutNotRounded) {
    struct Case {
        float v;
        int dec;
        const char* text;
    };
    // The blank in front stands where a minus would. There is no zero before the point (" .25"),
    // no padding to the asked decimals (" 2.5" for three), and with 0 decimals the point itself
    // stays ("-1.").
    const Case cases[] = {{12.349f, 2, " 12.34"}, {0.25f, 2, " .25"}, {12.3f, 2, " 12.3"},
                          {12, 2, " 12"},         {-1.5f, 0, "-1."},  {2.5f, 3, " 2.5"}};
    for (const Case& c : cases) EXPECT_EQ(FixDecimalSeparator(c.v, qint16(c.dec)), QLatin1String(c.text)) << c.v;
}

TEST(model_NumberTexts, CurrentAndVoltageTexts) {
    struct Case {
        float v;
        const char* current;
        const char* voltage;
    };
    // The value is scaled to its prefix first and cut to two decimals after: 0.0123456 is 12.3456
    // thousandths, shown as 12.34. Both functions give the same figures and differ in the unit
    // letter.
    const Case cases[] = {
        {0.0123456f, " 12.34 mA", " 12.34 mV"},
        {0.012f, " 12 mA", " 12 mV"},
        {1e-6f, " 1 uA", " 1 uV"},
        {2.5f, " 2.5 A", " 2.5 V"},
        {3.5f, " 3.5 A", " 3.5 V"},
        {5e-9f, " 5 nA", " 5 nV"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CondFormatCurrent(c.v), QLatin1String(c.current)) << c.v;
        EXPECT_EQ(AutoFormatVoltage(c.v), QLatin1String(c.voltage)) << c.v;
    }
    // A current of -1 mA is given the nA prefix; only the ending is checked, the figure is left
    // open.
    EXPECT_TRUE(CondFormatCurrent(-0.001f).endsWith(QLatin1String(" nA")));
}

// The figure a prefixed read-out gave, in the value's own unit: the digits shown, cut as shown, and no
// float's tail ("98.97" mA, not "98.972595").
TEST(model_NumberTexts, PrefixedReadOutsAsShown) {
    struct Case {
        double value;
        double shown;      // in the value's unit
        float inMilli;     // the same in its thousandths, as a results file writes it
        const char* text;  // ... and how
    };
    // The cut falls on the prefixed figure, so the digits kept depend on the size: 0.00052349 is
    // 523.49 millionths and loses nothing, while 5.123e-9 is 5.123 billionths and keeps 5.12. The
    // text of a tiny result is written out in full, without an exponent.
    const Case cases[] = {
        {10.092314, 10.09, 10090.0f, "10090"},         {0.098972595, 0.09897, 98.97f, "98.97"},
        {0.00052349, 0.00052349, 0.52349f, "0.52349"}, {2.5, 2.5, 2500.0f, "2500"},
        {5.123e-9, 5.12e-9, 5.12e-6f, "0.00000512"},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(prefixedAsShown(c.value), c.shown) << c.value;
        // The product is formed in double and narrowed once, so that 0.09897 ends as the float
        // nearest 98.97 and prints without extra digits.
        const float milli = float(prefixedAsShown(c.value) * 1000.0);
        EXPECT_EQ(milli, c.inMilli) << c.value;
        EXPECT_EQ(resultNumber(milli), QLatin1String(c.text)) << c.value;
    }
}

TEST(model_NumberTexts, UnitFactorsAndValues) {
    EXPECT_FLOAT_EQ(UnitFactor("100mA"), 0.001f);
    EXPECT_FLOAT_EQ(UnitFactor("10uA"), 1e-6f);
    EXPECT_FLOAT_EQ(UnitFactor("5A"), 1.0f);
    EXPECT_FLOAT_EQ(UnitFactor("20A"), 1.0f);
    EXPECT_FLOAT_EQ(UnitFactor("A"), 1.0f);
    EXPECT_FLOAT_EQ(UnitFactorIn("5 nA"), 1e-9f);
    EXPECT_FLOAT_EQ(UnitFactorIn("5 pA"), 1e-12f);
    // The "m" of dBm counts as milli, so a level in dBm gets the same factor as a value in
    // thousandths.
    EXPECT_FLOAT_EQ(UnitFactorIn("12.3 dBm"), 0.001f);
    EXPECT_FLOAT_EQ(UnitFactorIn("3 A"), 1.0f);
    EXPECT_FLOAT_EQ(ParseUnitValue("0.5mA"), 0.0005f);
    EXPECT_FLOAT_EQ(ParseUnitValue("200mA"), 0.2f);
    EXPECT_FLOAT_EQ(ParseUnitValue("7A"), 7.0f);
    EXPECT_FLOAT_EQ(ParseUnitValue("10uA"), 0.00001f);
    // The prefix is the one that brings the figure to 1 or more: 0.0005 is 500 millionths, hence
    // "u" and not "m".
    EXPECT_EQ(UnitPrefixOf(0.0005f), QStringLiteral("u"));
    EXPECT_EQ(UnitPrefixOf(0.5f), QStringLiteral("m"));
    EXPECT_EQ(UnitPrefixOf(2), QString());
}

TEST(model_NumberTexts, CurrentRanges) {
    // A value that equals a range moves on to the next one, 0.002 to 0.003, so the result lies
    // above the value until the top range, 10, which 15 is held to.
    const std::pair<float, float> values[] = {{0.0015f, 0.002f}, {0.004f, 0.005f}, {0.002f, 0.003f},
                                              {0.008f, 0.01f},   {0.9f, 1.0f},     {15, 10}};
    for (const auto& [v, r] : values) EXPECT_FLOAT_EQ(RangeValueOf(v), r) << v;
    // Unlike the range value above, a value equal to a range keeps it: 0.002 is labelled "2m", and
    // only 0.0021 moves to "3m". The labels go further up as well, with 150 held to "100".
    const std::pair<float, const char*> labels[] = {{0.002f, "2m"},    {0.0021f, "3m"}, {0.00001f, "10u"},
                                                    {0.00005f, "50u"}, {150, "100"},    {0.5f, "500m"},
                                                    {1.0f, "1"}};
    for (const auto& [v, l] : labels) EXPECT_EQ(RangeLabelOf(v), QLatin1String(l)) << v;
}

TEST(model_NumberTexts, ElapsedTimes) {
    EXPECT_EQ(SecondsToHms(3661), QStringLiteral("01:01:01"));
    // Rounded to whole seconds before the split, so 59.6 carries into the minute and never shows
    // as 60 seconds.
    EXPECT_EQ(SecondsToHms(59.6f), QStringLiteral("00:01:00"));
    EXPECT_EQ(SecondsToHms(65), QStringLiteral("00:01:05"));
    // Hours neither wrap at a day nor stop at two digits.
    EXPECT_EQ(SecondsToHms(360000), QStringLiteral("100:00:00"));
}

TEST(model_NumberTexts, CurrentParsingAndNames) {
    // Results are in mA, so "3 A" is 3000. The blank before the unit is required: "3A" gives 0 and
    // not an error.
    const std::pair<const char*, float> cases[] = {{"2,5 mA", 2.5f}, {"25 mA", 25},    {"3 A", 3000},
                                                   {"3A", 0},        {"500 uA", 0.5f}, {"7 nA", 7e-6f}};
    for (const auto& [t, v] : cases) EXPECT_FLOAT_EQ(AutoParseCurrent(QLatin1String(t)), v) << t;
    // The cut is at the last point only, and a name that starts with its sole point leaves an
    // empty stem.
    EXPECT_EQ(StripExtension("a.b.txt"), QStringLiteral("a.b"));
    EXPECT_EQ(StripExtension("cal.fac"), QStringLiteral("cal"));
    EXPECT_EQ(StripExtension(".txt"), QString());
    EXPECT_EQ(StripExtension("noext"), QStringLiteral("noext"));
}

TEST(model_NumberTexts, ReadingTextsOfAStep) {
    FormatFreqLevelLine(80.1234f, -12.345f, 12.345f, NoReading, 0.5f, "dBm", "dBm", "V/m");
    // A reference to texts the formatter keeps and overwrites. The second call below shows through
    // it without fetching again; a caller who needs the old texts must copy them first.
    const auto& t = ReadingTexts();
    EXPECT_EQ(t[0], QStringLiteral("80.123 MHz"));
    EXPECT_EQ(t[1], QStringLiteral("-12.35 dBm"));
    EXPECT_EQ(t[2], QStringLiteral("12.35 dBm"));
    // A missing reading becomes bare dashes, without the unit passed for it.
    EXPECT_EQ(t[3], QStringLiteral("-----"));
    EXPECT_EQ(t[4], QStringLiteral("0.50 V/m"));
    // Singles round from their own digits: 2.675 and 1.005 are not 2.67 and 1.00.
    FormatFreqLevelLine(150.0005f, 1.005f, 2.675f, -0.125f, 0, "V", "V", "V");
    EXPECT_EQ(t[0], QStringLiteral("150.001 MHz"));
    // The units passed belong to t[2], t[3] and t[4]. The level in t[1] stays in dBm, even in this
    // call where all three units are "V".
    EXPECT_EQ(t[1], QStringLiteral("1.01 dBm"));
    EXPECT_EQ(t[2], QStringLiteral("2.68 V"));
    EXPECT_EQ(t[3], QStringLiteral("-0.13 V"));
}

// ---- conversions -------------------------------------------------------------

TEST(model_Conversions, WorkedExamples) {
    EXPECT_FLOAT_EQ(DbmToWatt(30), 1.0f);
    EXPECT_FLOAT_EQ(DbmToWatt(0), 0.001f);
    // A difference of two powers in watts, 1 - 0.001, and not the power of a 30 dB difference.
    EXPECT_FLOAT_EQ(DbmDiffWatt(30, 0), 0.999f);
    // Not the exact inverse of DbmToWatt: 30 dBm is 1 W, but 1 W comes back 0.0103 dB lower, and
    // so does 1 mW in the next line. The tolerance is tight enough that a plain ten-log conversion
    // would fail here.
    EXPECT_NEAR(RadWattToDbm(1), 29.9897, 1e-4);
    EXPECT_NEAR(RadWattToDbm(0.001), -0.0103, 1e-4);
    EXPECT_NEAR(CondWattToDbm(1), 29.9897, 1e-4);
    EXPECT_FLOAT_EQ(CondDbToCurrent(0), 1.0f / 150.0f);
    EXPECT_FLOAT_EQ(AutoDbToCurrent(20), 0.2f);
    EXPECT_FLOAT_EQ(AutoCurrentFromPower(2, 10), 1.0f);
    // The level is divided by 1.1, not multiplied by 0.9: 20 log 1.1 is 0.828 dB, whereas 0.9
    // would take off 0.915 dB.
    EXPECT_NEAR(LevelDownByPercent(-10, 10), -10.828, 1e-3);
    EXPECT_FLOAT_EQ(LevelDownByPercent(-10, 0), -10.0f);
    EXPECT_NEAR(LevelDownByPercent(0, 5), -0.4238, 1e-3);
    EXPECT_FLOAT_EQ(LevelMinus6dB(3), -3.0f);
    const double a = 3, b = 3;
    // Addresses are compared because the values are equal; this also holds the functions to
    // returning references to their arguments.
    EXPECT_EQ(&MaxOf(a, b), &b) << "equal values give the second argument";
    EXPECT_EQ(&MinOf(a, b), &b);
}

TEST(model_ProbeFactor, InterpolatesInLogFrequency) {
    ProbeTable t;
    // Table frequencies are in Hz and factors in tenths of a dB, while the lookup takes MHz and
    // returns dB. At 3.1623 MHz, half a decade up from 1 MHz, the answer lies midway, 15 dB.
    // Outside the table it is 0, with no extrapolation.
    t.Freq[0] = 1e6f;
    t.Freq[1] = 1e7f;
    t.Factor[0] = 100;
    t.Factor[1] = 200;
    const std::pair<float, float> cases[] = {{3.1623f, 15.0f}, {1, 10.0f}, {10, 20.0f}, {0.5f, 0.0f}, {20, 0.0f}};
    for (const auto& [f, db] : cases) EXPECT_FLOAT_EQ(CondProbeFactorAt(t, f), db) << f;
    // Slot 100 holds the lookup's own note, not a factor, so looking a value up changes the table.
    EXPECT_EQ(t.Factor[100], 1) << "the hint remembers the interval";
    ProbeTable notLoaded = t;
    // The interval from 150 Hz to 10 MHz would still contain 3.1623 MHz, yet the factor is 0: such
    // a first frequency marks the whole table as not loaded.
    notLoaded.Freq[0] = 150;
    EXPECT_FLOAT_EQ(AutoProbeFactorAt(notLoaded, 3.1623f), 0.0f);
}

TEST(model_Limits, BandsAndInterpolation) {
    LimitRecord r;
    // A band is start, stop, limit at start, limit at stop. Halfway through band 1, at 5.5, the
    // linear limit is 20 + 20 * 4.5 / 9 = 30.
    r.Bands[0] = {0.1f, 1, 10, 20};
    r.Bands[1] = {1, 10, 20, 40};
    r.Bands[3] = {100, 200, 1, 1};  // after the empty band 2: never used
    const std::pair<float, float> linear[] = {{1, 20},          {10, 40},   {10.5f, NoLimit},
                                              {0.05f, NoLimit}, {5.5f, 30}, {150, NoLimit}};
    for (const auto& [f, mA] : linear) EXPECT_FLOAT_EQ(LimitAt(r, f), mA) << f;
    // An edge shared by two bands belongs to the upper one. The limit itself cannot show this, as
    // both bands give 20 there.
    EXPECT_EQ(LimitBandIndex(r, 1), 1);
    // With the log scale, 3.1623 is the middle of the decade from 1 to 10, so the limit is 30; the
    // linear rule would give about 24.8.
    r.LogScale = -1;
    EXPECT_NEAR(LimitAt(r, 3.1623f), 30.0f, 1e-3);
    EXPECT_EQ(r.bandsInUse(), 2);
    EXPECT_EQ(tolerancePositionText(2), QStringLiteral("Below"));
    EXPECT_EQ(tolerancePositionText(0), QStringLiteral("Boundary"));

    LimitRecord full;
    // Every band is filled, so no empty one ends the search and it has to stop at the array's end.
    // Band 50 runs from 51 to 52.
    for (int b = 0; b < LimitBandCount; ++b) full.Bands[b] = {float(b + 1), float(b + 2), 5, 5};
    EXPECT_EQ(LimitBandIndex(full, 52), 50) << "band 50 is the last band and includes its stop";
}

// ---- levelling and sweeps ------------------------------------------------------

TEST(model_Levelling, SettlesOnSixAlternatingLevels) {
    LevelWindow w;
    float top = 0;
    // Five levels are too few however close they lie; the sixth decides. A ripple of 0.1 still
    // counts as settled.
    for (float level : {10.0f, 10.1f, 10.0f, 10.1f, 10.0f}) EXPECT_FALSE(w.Push(level, &top));
    EXPECT_TRUE(w.Push(10.1f, &top));
    EXPECT_FLOAT_EQ(top, 10.1f);
    w.Reset();
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(w.Push(-3, &top));
    EXPECT_TRUE(w.Push(-3, &top));
    // Levels are kept as whole tenths, the newest first, with halves going to the even number:
    // 102.5 becomes 102 and 107.5 becomes 108.
    const std::pair<float, qint16> stored[] = {{10.04f, 100}, {10.25f, 102}, {10.75f, 108}};
    for (const auto& [level, tenths] : stored) {
        w.Push(level, &top);
        EXPECT_EQ(w.entries()[0], tenths) << level;
    }
}

TEST(model_Sweeps, TableGridFrequency) {
    struct Case {
        qint16 stepInPercent;
        float step;
        float f;
        float grid;
    };
    const Case cases[] = {
        // 1 % steps from 80 MHz: the grid point nearest in log terms.
        {-1, 1, 80, 80},
        {-1, 1, 80.3f, 80},
        {-1, 1, 80.5f, 80.8f},
        {-1, 1, 81, 80.8f},
        {-1, 1, 1000, 1001.66f},
        {-1, 1, 1000.1f, 0},
        {-1, 1, 79.9f, 0},
        // 0.5 MHz steps from 80 MHz: the linear grid, not the percent one.
        {0, 0.5f, 80, 80},
        {0, 0.5f, 81.2f, 81},
        {0, 0.5f, 81.3f, 81.5f},
        {0, 0.5f, 999.9f, 1000},
        {0, 0.5f, 1000.1f, 0},
    };
    // The percent grid is 80 * 1.01^n, so 80.5 lies past the log midpoint of 80.4 and goes up to
    // 80.8. Its last point, n = 254, is 1001.66, above the stop: the range check applies to the
    // frequency asked for, not to the grid point returned.
    for (const Case& c : cases) {
        RadTable t;
        t.StartFreq = 80;
        t.StopFreq = 1000;
        t.Step = c.step;
        t.StepInPercent = c.stepInPercent;
        EXPECT_NEAR(RadTableFreqAt(t, c.f), c.grid, 0.01) << c.f << " step " << c.step;
    }
}

TEST(model_Sweeps, StepCountsNamesAndStartLevels) {
    // The count is rounded to the nearest whole step: 80 to 1000 takes 253.8 steps of 1 %, giving
    // 254, and 0.15 to 230 takes 737.2, giving 737.
    EXPECT_EQ(CountSweepSteps(80, 1000, 1), 254);
    EXPECT_EQ(CountSweepSteps(0.15f, 230, 1), 737);
    TestSettings s;
    s.TestLevel = 10.5f;
    // Halves go to the even number, so 10.5 and 10 share the stem tab_10 while 11.5 becomes
    // tab_12.
    EXPECT_EQ(RadTableName(".VEC", s), QStringLiteral("tab_10.VEC"));
    s.TestLevel = 11.5f;
    EXPECT_EQ(RadTableName(".VEC", s), QStringLiteral("tab_12.VEC"));
    s.TestLevel = 10;
    EXPECT_EQ(RadTableName(QString(), s), QStringLiteral("tab_10"));
    s.GenMinLevel = -100;
    s.CalMethod = -1;
    // With this method the start lies 20 dB below the level given, but no lower than 1 dB above
    // the generator's minimum: -110 would lead to -130 and is held at -99.
    EXPECT_FLOAT_EQ(RadStartLevel(s, -30), -50);
    EXPECT_FLOAT_EQ(RadStartLevel(s, -110), -99);
    s.CalMethod = 0;
    EXPECT_FLOAT_EQ(RadStartLevel(s, -30), -30);
}

TEST(model_Sweeps, InstrumentRangeAndBounds) {
    Instrument gen;
    gen.FreqLLimit = 0.009f;
    gen.FreqHLimit = 1000;
    TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 1000;
    EXPECT_TRUE(CheckInstrumentRange(gen, s));
    s.StopFreq = 1000.1f;
    EXPECT_FALSE(CheckInstrumentRange(gen, s));
    s.BreakFreq[3] = 500;
    // A break frequency lets the stop of 1000.1 pass, although this instrument ends at 1000.
    EXPECT_TRUE(CheckInstrumentRange(gen, s));
    // Cleared first, so that the multi-scan flag alone explains the next pass.
    s.BreakFreq[3] = 0;
    s.MultiScan = -1;
    EXPECT_TRUE(CheckInstrumentRange(gen, s));
    EXPECT_FALSE(OutOfRange(5.0, 5.0, 10.0));
    EXPECT_TRUE(OutOfRange(10.0001, 5.0, 10.0));
    // Comparisons with NaN are false, so a plain "below or above" test would let it through; it
    // has to count as outside.
    EXPECT_TRUE(OutOfRange(std::nan(""), 5.0, 10.0));
}

TEST(model_Sweeps, TableLevelPredicates) {
    TestSettings s;
    s.StandardMode = 1;
    EXPECT_TRUE(RadIsTableLevelRun(0, s));
    EXPECT_FALSE(RadIsTableLevelRun(2, s));
    s.StandardMode = 0;
    EXPECT_FALSE(RadIsTableLevelRun(0, s));
    EXPECT_TRUE(CondIsTableLevelRun(false, false));
    EXPECT_FALSE(CondIsTableLevelRun(false, true));
    EXPECT_TRUE(AutoIsTableLevelRun(2, false, false));
    EXPECT_FALSE(AutoIsTableLevelRun(5, false, false));
    EXPECT_FALSE(AutoIsTableLevelRun(3, false, true));
}

TEST(model_Sweeps, StableSortOfPositions) {
    // Entries are position, then value. Positions 0 and 2 share the value 3 and must keep their
    // order.
    std::vector<PositionPair> pairs = {{0, 3}, {1, 1}, {2, 3}, {3, 2}};
    std::vector<PositionPair> work;
    SortPairsByValue(pairs, work);
    const std::vector<PositionPair> expected = {{1, 1}, {3, 2}, {0, 3}, {2, 3}};
    EXPECT_EQ(pairs, expected);
    std::vector<PositionPair> many;
    // The values run through 0 to 4 again and again, giving many ties, while positions rise. A
    // stable sort therefore leaves positions rising within each value. The work buffer still holds
    // the size of the first sort.
    for (int i = 0; i < 16; ++i) many.push_back({qint16(i), qint16((i * 7) % 5)});
    SortPairsByValue(many, work);
    for (size_t i = 1; i < many.size(); ++i) {
        ASSERT_LE(many[i - 1].Value, many[i].Value);
        if (many[i - 1].Value == many[i].Value) {
            ASSERT_LT(many[i - 1].Position, many[i].Position);
        }
    }
}

TEST(model_Names, SafeFileStems) {
    for (const char* good : {"CAL.A", "tab_10", "My table"}) EXPECT_TRUE(isSafeFileStem(good)) << good;
    // Two points together are refused anywhere in the name, while the single point of "CAL.A" is
    // allowed.
    for (const char* bad : {"", "   ", "a/b", "a\\b", "..", "x..y"}) EXPECT_FALSE(isSafeFileStem(bad)) << bad;
    // Built from a QChar because a C string would end at the null character and only test the
    // empty name again.
    EXPECT_FALSE(isSafeFileStem(QString(QChar(0))));
}
