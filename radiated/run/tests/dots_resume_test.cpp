// The calibration-position dots (numbering, places, colours through a calibration), the saturation
// rule and its lines, and the differences an unfinished calibration is offered with.
#include "radtest.h"

#include "model/calvector.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/resume.h"
#include "radiated/run/saturation.h"

#include <memory>

namespace tarvo::radiated {
namespace {

using testing::RadTest;

constexpr int DotCount = 16;
// Colours are held as 0xBBGGRR, so 0x0080FF is full red with half green, an orange, and 0x80FFFF
// is a pale yellow. A set top bit marks a system colour instead of three colour bytes, and qint64
// keeps that value positive where a 32-bit int could not.
constexpr qint64 DotNeutralEnabled = 0x8000000B;
constexpr qint64 DotNeutralDisabled = 0xE0E0E0;
constexpr qint64 DotGreen = 0x00C000;
constexpr qint64 DotOrange = 0x0080FF;
constexpr qint64 DotYellow = 0x80FFFF;

qint64 dotColour(const Form& w, int i) { return w.shape(QStringLiteral("shDot"), i)->fillColor(); }

// A window holding the calibration panel's dots as the radiated window lays them out.
std::unique_ptr<Form> dotWindow() {
    auto w = std::make_unique<Form>(QStringLiteral("DotsHost"));
    ControlTable t{row::frame("frGrid").at(120, 120, 2565, 2430)};
    for (int i = 0; i < DotCount; ++i) {
        const QString cell = QStringLiteral("pctDot(%1)").arg(i);
        t.add(row::pictureBox("pctDot", i).in("frGrid").at(0, 0, 500, 500));
        t.add(row::shape("shDot", i).in(cell).at(30, 30, 400, 400).shape(3));
        t.add(row::label("lbDot", i).in(cell).at(100, 100, 300, 255));
    }
    w->build(t);
    return w;
}

// Reads the captions in index order, row by row, and skips hidden cells, so the length of the list
// also tells how many dots a layout shows.
QList<int> numbersShown(const Form& w) {
    QList<int> numbers;
    for (int i = 0; i < DotCount; ++i) {
        const auto* cell = w.find(QStringLiteral("pctDot"), i);
        if (cell && cell->visible()) numbers << w.label(QStringLiteral("lbDot"), i)->caption().toInt();
    }
    return numbers;
}

using Dots = RadTest;

TEST_F(Dots, LayoutsNumberFromTheMiddleAndCentreEachDot) {
    auto w = dotWindow();
    ASSERT_TRUE(w->buildProblems().isEmpty()) << w->buildProblems().join('\n').toStdString();
    InitGridEUT(*w, 16);
    // Read as rows of four, the numbers wind outwards from index 5, which holds 1, and end with 16
    // in the lower left corner.
    EXPECT_EQ(numbersShown(*w), QList<int>({7, 8, 9, 10, 6, 1, 2, 11, 5, 4, 3, 12, 16, 15, 14, 13}));
    for (int d = 0; d < 16; ++d) {
        const auto* cell = w->find(QStringLiteral("pctDot"), d);
        // The frame of 2565 by 2430 gives cells of about 641 by 608 in a 4 x 4 layout. A dot 500
        // wide, centred in its cell, starts at 320 - 250 = 70, so index 5 lies at 711, 662.
        EXPECT_EQ(cell->left(), 70 + 641 * (d % 4)) << d;
        EXPECT_EQ(cell->top(), 54 + 608 * (d / 4)) << d;
    }
    InitGridEUT(*w, 9);
    EXPECT_EQ(numbersShown(*w), QList<int>({7, 8, 9, 6, 1, 2, 5, 4, 3}));
    InitGridEUT(*w, 4);
    EXPECT_EQ(numbersShown(*w), QList<int>({1, 2, 4, 3}));
    EXPECT_EQ(w->find(QStringLiteral("pctDot"), 3)->left(), 1282 / 2 - 250 + 1282);
    InitGridEUT(*w, 1);  // a single position: the grid keeps its 2 x 2 layout
    EXPECT_EQ(numbersShown(*w), QList<int>({1, 2, 4, 3}));
}

TEST_F(Dots, ColoursFollowACalibrationOfSixteenPositions) {
    auto w = dotWindow();
    SetDots(*w, 0, 16);  // never laid out: nothing is painted
    EXPECT_EQ(dotColour(*w, 5), 0);
    InitGridEUT(*w, 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(dotColour(*w, i), DotNeutralEnabled);
    // SetDots counts positions from 0, the captions count from 1 and the shape index follows the
    // place in the grid: position 0 is the dot numbered 1, at index 5.
    SetDots(*w, 0, 16);                      // position 1 begins
    EXPECT_EQ(dotColour(*w, 5), DotOrange);  // dot numbered 1
    EXPECT_EQ(dotColour(*w, 6), DotYellow);  // 2
    EXPECT_EQ(dotColour(*w, 0), DotNeutralEnabled);
    SetDoneDot(*w, 0, 16);  // position 1 done
    EXPECT_EQ(dotColour(*w, 5), DotGreen);
    EXPECT_EQ(dotColour(*w, 6), DotYellow);
    SetDots(*w, 1, 16);  // position 2 begins
    EXPECT_EQ(dotColour(*w, 6), DotOrange);
    EXPECT_EQ(dotColour(*w, 10), DotYellow);          // 3
    // Dot 15 was never begun, so it can have turned green only here: finishing a position also
    // paints the one before it, but not all the earlier ones, as 13 stays neutral.
    SetDoneDot(*w, 15, 16);                           // the last: 15 and 16 green, no 17
    EXPECT_EQ(dotColour(*w, 12), DotGreen);           // 16
    EXPECT_EQ(dotColour(*w, 13), DotGreen);           // 15
    EXPECT_EQ(dotColour(*w, 15), DotNeutralEnabled);  // 13
    // The argument here is the dot's own number: 4 turns dot 4 yellow and dot 3 green, where
    // SetDots would take 4 for dot 5.
    SetLoadedDot(*w, 4, 16);                          // resumed at position 4
    EXPECT_EQ(dotColour(*w, 9), DotYellow);           // 4
    EXPECT_EQ(dotColour(*w, 10), DotGreen);           // 3
    w->find(QStringLiteral("frGrid"))->setEnabled(false);
    ResetDot(*w, 16);
    EXPECT_EQ(dotColour(*w, 5), DotNeutralDisabled);
}

// ---- saturation ----------------------------------------------------------------------------------

TEST(Saturation, ThreePointOneDecibelDropPasses) {
    // The limit is the expected 5.1 dB less 2 dB, so a drop of 3.1 dB just passes. As a float, 6.9
    // is slightly too large and leaves about 3.0999999, which a comparison with a double 3.1 would
    // reject.
    EXPECT_TRUE(saturationPointPasses(10.0f, 6.9f));
    EXPECT_FALSE(saturationPointPasses(10.0f, 6.91f));
    EXPECT_TRUE(saturationPointPasses(45.0f, 37.0f));  // only the lower bound is tested
    // These three pairs drop by 5.1, 10041 and 10000 dB, so they fail because a reading is
    // rejected, not because the drop is too small.
    EXPECT_FALSE(saturationPointPasses(0.0f, -5.1f));  // no reading
    EXPECT_FALSE(saturationPointPasses(40.0f, -10001.0f));
    EXPECT_FALSE(saturationPointPasses(-10000.0f, -20000.0f));
}

TEST(Saturation, LinesAlignTheirNumbersInTenCharacters) {
    EXPECT_EQ(saturationLine(80.0f, 45.234f, 40.13f), "     80.00\t     45.23\t - \t     40.13\t = \t      5.10");
    const QStringList head = saturationHead(QStringLiteral("CAL1"), QDateTime(QDate(2024, 1, 2), QTime(3, 4, 5)));
    ASSERT_EQ(head.size(), 3);
    EXPECT_TRUE(head[0].startsWith("CAL1: Saturation test - "));
    EXPECT_TRUE(head[0].endsWith(" - 03:04:05"));
    EXPECT_EQ(head[1], "     Freq.\t        Pc\t - \t        Pt\t = \t      Dif.");
    EXPECT_EQ(head[2], "     (MHz)\t     (dBm)\t - \t     (dBm)\t = \t      (5.1dB +/-2dB)");
}

// ---- resume --------------------------------------------------------------------------------------

model::RadCalVector savedVector() {
    model::RadCalVector v;
    v.StartFreq = 80;
    v.StopFreq = 200;
    v.Step = 1;
    v.StepInPercent = -1;
    v.Level = 10;
    v.Positions = 16;
    v.PositionsDone = 3;
    v.CalMethod = -1;
    return v;
}

// Settings that match savedVector. They keep a step for each unit where the vector has a single
// Step, so StepInPercent (-1 for percent, 0 for MHz) decides which one is compared.
model::TestSettings presentSettings() {
    model::TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 200;
    s.StepPercent = 1;
    s.StepFreq = 1;
    s.StepInPercent = -1;
    s.TestLevel = 10;
    s.Positions = 16;
    s.CalMethod = -1;
    return s;
}

TEST(Resume, SameSettingsGiveNoDifference) {
    const VectorDifferences d = unfinishedTableDifferences(savedVector(), presentSettings());
    EXPECT_FALSE(d.changed);
    EXPECT_TRUE(d.text.isEmpty());
}

TEST(Resume, EachDifferenceIsOneLineBetweenCarriageReturns) {
    model::TestSettings s = presentSettings();
    s.StartFreq = 90;
    s.TestLevel = 3;
    s.Positions = 9;
    s.CalMethod = 0;
    const VectorDifferences d = unfinishedTableDifferences(savedVector(), s);
    EXPECT_TRUE(d.changed);
    // Each text begins and ends with a carriage return, so two of them part neighbouring
    // differences. The stop frequency and the step are equal and add no line.
    EXPECT_EQ(d.text,
              "\rTable Start was 80.0000 MHz, the Present One is 90.0000 MHz\r"
              "\rTable Limit was 10.0 V/m, the Present One is 3 V/m\r"
              "\rNumber of points were  16, the Present One are  9\r"
              "\rCalibration method was Constant Field, the Present One is Constant Power\r");
}

TEST(Resume, StepIsComparedInEachOnesUnit) {
    model::TestSettings s = presentSettings();
    s.StepInPercent = 0;
    s.StepFreq = 1;  // the same number, but in MHz
    VectorDifferences d = unfinishedTableDifferences(savedVector(), s);
    EXPECT_EQ(d.text, "\rTable Step  was 1.00 %, the Present One is 1.00 MHz\r");
    takeVectorSettings(savedVector(), s);
    EXPECT_EQ(s.StepInPercent, -1);
    EXPECT_EQ(s.StepPercent, 1.0f);
    d = unfinishedTableDifferences(savedVector(), s);
    EXPECT_FALSE(d.changed);
    // A vector stepped in MHz restores the MHz step.
    model::RadCalVector mhz = savedVector();
    mhz.StepInPercent = 0;
    mhz.Step = 2.5f;
    takeVectorSettings(mhz, s);
    EXPECT_EQ(s.StepInPercent, 0);
    EXPECT_EQ(s.StepFreq, 2.5f);
    // The percent step keeps its earlier value, as only the step in the vector's own unit is taken
    // over.
    EXPECT_EQ(s.StepPercent, 1.0f);
}

}  // namespace
}  // namespace tarvo::radiated
