// The step arithmetic the conducted and automotive runs share, and the calibration report they
// write, as tables of worked examples.
#include "model/runsteps.h"
#include "model/calreport.h"
#include "model/levelling.h"
#include "platform/files/vbnum.h"

#include <gtest/gtest.h>

#include <QLocale>

using namespace tarvo;
using namespace tarvo::model;

namespace {

// The frequencies a 0.15-230 MHz sweep in 1 % steps sends, as the sweep steps them: the last step
// is held at the stop.
std::vector<float> sweepFrequencies(float start, float stop, bool percent, float stepPercent, float stepMHz) {
    std::vector<float> sent{start};
    float f = start;
    while (f < stop) {
        f = nextSweepFreq(f, percent, stepPercent, stepMHz);
        sent.push_back(f > stop ? stop : f);
    }
    return sent;
}

}  // namespace

// The two ways a percent step is computed agree almost always and part on these Singles; a run that
// changed its way would step to other frequencies.
TEST(model_RunSteps, APercentStepMultipliedOrAddedPartsOnTheseFrequencies) {
    struct Case {
        float f, percent, multiplied, added;
    };
    const Case cases[] = {
        {80.0f, 1.0f, 80.8f, 80.8f},
        {0.144790113f, 0.5f, 0.145514056f, 0.145514071f},
        {10.1443291f, 0.5f, 10.1950502f, 10.1950512f},
        {710.736084f, 0.5f, 714.289734f, 714.289795f},
        {6222.2168f, 0.5f, 6253.32764f, 6253.32812f},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(nextSweepFreq(c.f, true, c.percent, 0), c.multiplied) << c.f;
        EXPECT_EQ(nextSweepFreq(c.f, true, c.percent, 0, PercentStep::Added), c.added) << c.f;
        EXPECT_EQ(nextSweepFreq(c.f, false, c.percent, 0.25f, PercentStep::Added), float(double(c.f) + 0.25)) << c.f;
    }
}

TEST(model_RunSteps, APercentSweepEndsExactlyOnItsStop) {
    const std::vector<float> sent = sweepFrequencies(0.15f, 230, true, 1, 1);
    ASSERT_EQ(sent.size(), 739u);
    EXPECT_EQ(vb::Format(sent[737], "####0.000"), "229.585") << "step 738 of the sweep";
    EXPECT_EQ(sent.back(), 230.0f);
    // the calibration grid walks the same points, so the table has a row for every step
    const std::vector<float> rows = CalGrid{0.15f, 230, 1, true}.points();
    ASSERT_EQ(rows.size(), sent.size());
    for (std::size_t i = 0; i < rows.size(); ++i) EXPECT_EQ(rows[i], sent[i]) << i;
}

TEST(model_RunSteps, AStepCountPastSixteenBitsNeverWrapsToAPassingCount) {
    // 0.15-230 MHz in 0.01 % steps: some 73000 steps, far more than a table holds
    EXPECT_EQ(CountSweepSteps(0.15f, 230, 0.01f), 32767);
    EXPECT_EQ(CountSweepSteps(0.15f, 230, 1), 737);
}

TEST(model_RunSteps, CalibrationGridRows) {
    struct Case {
        const char* name;
        CalGrid grid;
        int lastIndex;
        std::size_t rows;
        float lastRow;
    };
    const Case cases[] = {
        {"stop a whole number of steps away", {10, 12, 0.5f, false}, -1, 5, 12},
        {"stop between two steps is the last row", {10, 12.2f, 0.5f, false}, -1, 6, 12.2f},
        {"start equal to stop gives one row", {80, 80, 1, true}, -1, 1, 80},
        {"interrupted after its first point", {0.15f, 230, 1, true}, 0, 1, 0.15f},
        {"interrupted after point 5", {10, 20, 1, false}, 5, 6, 15},
        {"interrupted past the stop ends at the stop", {10, 12, 1, false}, 40, 3, 12},
        {"a grid that never moves stops at point 1700", {10, 20, 0, false}, -1, 1701, 10},
    };
    for (const Case& c : cases) {
        const std::vector<float> rows = c.grid.points(c.lastIndex);
        EXPECT_EQ(rows.size(), c.rows) << c.name;
        EXPECT_FLOAT_EQ(rows.back(), c.lastRow) << c.name;
        for (float f : rows) EXPECT_LE(f, c.grid.stop) << c.name;
    }
}

TEST(model_RunSteps, BreakPointsAreReachedByThePredictedFrequency) {
    TestSettings s;
    s.BreakFreq = {80, 0, -5, 150, 0, 200};
    struct Case {
        int index;
        float freq;
        bool reached;
    };
    const Case cases[] = {{0, 79.99f, false}, {0, 80, true},   {0, 81, true},    {1, 1000, false}, {2, 1000, false},
                          {3, 150, true},     {5, 199, false}, {6, 1e9f, false}, {-1, 1e9f, false}};
    for (const Case& c : cases) EXPECT_EQ(breakPointReached(s, c.index, c.freq), c.reached) << c.index << " " << c.freq;
    // the prediction is the percent step, whatever the step mode
    EXPECT_FLOAT_EQ(predictedPercentFreq(79.5f, 1), 80.295f);
    EXPECT_EQ(breakPointTitle(0), "Break point  1");
    EXPECT_EQ(breakPointTitle(5), "Break point  6");
    s.BreakComment[0].set(QStringLiteral("Move the clamp"));
    EXPECT_EQ(breakPointComment(s, 0), "Move the clamp");
}

TEST(model_RunSteps, MultiScanRowsKeepTheSingleScanSetupInSlotEight) {
    TestSettings s;
    s.StartFreq = 0.15f;
    s.StopFreq = 230;
    s.Dwell = 1000;
    s.TestLevel = 10;
    s.ModIndex = 1;
    s.TableName.set(QStringLiteral("tabc_10"));
    s.MsRowCount = 2;
    s.MsStartFreq[1] = 80;
    s.MsStopFreq[1] = 150;
    s.MsDwell[1] = 500;
    s.MsTestLevel[1] = 3;
    s.MsModIndex[1] = 0;
    s.MsTableName[1].set(QStringLiteral("tabc_3"));
    const TestSettings before = s;

    EXPECT_EQ(scanRowModeOf(-1), ScanRowMode::Save);
    EXPECT_EQ(scanRowModeOf(100), ScanRowMode::Restore);
    EXPECT_EQ(scanRowModeOf(0), ScanRowMode::Load);
    saveSingleScan(s);
    EXPECT_EQ(s.MsStartFreq[8], 0.15f);
    EXPECT_EQ(s.MsTableName[8].trimmed(), "tabc_10");
    loadScanRow(s, 1);
    EXPECT_EQ(s.StartFreq, 80);
    EXPECT_EQ(s.Dwell, 500);
    EXPECT_EQ(s.TestLevel, 3);
    EXPECT_EQ(s.TableName.trimmed(), "tabc_3");
    loadScanRow(s, 8);  // never a row
    EXPECT_EQ(s.StartFreq, 80);
    restoreSingleScan(s);
    EXPECT_EQ(s.StartFreq, before.StartFreq);
    EXPECT_EQ(s.Dwell, before.Dwell);
    EXPECT_EQ(s.TableName, before.TableName);

    s.MsRowCount = 40;  // a file may hold any count: a run loads at most eight rows
    EXPECT_EQ(scanRowsInUse(s), 8);
    s.MsRowCount = -3;
    EXPECT_EQ(scanRowsInUse(s), 0);
}

TEST(model_RunSteps, MultiScanSpanOverTheSweepRows) {
    TestSettings s;
    s.MsRowCount = 3;
    s.MsStartFreq = {1, 0.15f, 5, 0, 0, 0, 0, 0, 0.01f};
    s.MsStopFreq = {80, 30, 900, 0, 0, 0, 0, 0, 5000};
    s.MsCWOn[2] = -1;  // a CW row has no span
    const ScanSpan span = multiScanSpan(s);
    EXPECT_TRUE(span.any);
    EXPECT_FLOAT_EQ(span.lowest, 0.15f);
    EXPECT_FLOAT_EQ(span.highest, 80);
    s.MsRowCount = 0;
    EXPECT_FALSE(multiScanSpan(s).any);
}

TEST(model_RunSteps, ManualStepsStayInsideTheirRanges) {
    struct FreqCase {
        float f;
        int dir;
        bool percent;
        float expected;
    };
    const FreqCase freqs[] = {{100, 1, true, 101},    {100, -1, true, 99},      {100, 1, false, 100.5f},
                              {229.9f, 1, true, 230}, {0.15f, -1, true, 0.15f}, {0.2f, -1, false, 0.15f}};
    for (const FreqCase& c : freqs)
        EXPECT_FLOAT_EQ(stepFrequencyByHand(c.f, c.dir, c.percent, 1, 0.5f, 0.15f, 230), c.expected) << c.f;
    struct LevelCase {
        float level;
        int dir;
        float expected;
    };
    const LevelCase levels[] = {{-10, 1, -9.9f}, {-10, -1, -10.1f}, {10, 1, 10}, {-100, -1, -100}, {9.95f, 1, 9.95f}};
    for (const LevelCase& c : levels) EXPECT_FLOAT_EQ(stepLevelByHand(c.level, c.dir, -100, 10), c.expected) << c.level;
}

TEST(model_RunSteps, TenthsHalvesToEvenAndHoldSixteenBits) {
    const std::pair<double, qint16> cases[] = {{-10.34, -103}, {0.25, 2},       {0.35, 4},
                                               {12.0, 120},    {5000.0, 32767}, {-1e9, -32768}};
    for (const auto& [v, t] : cases) EXPECT_EQ(tenthsOf(v), t) << v;
}

// ---- the calibration report -------------------------------------------------------------------------

namespace {

CondCalVector fixtureVector(float start, float stop, float step, bool percent) {
    CondCalVector v;
    v.StartFreq = start;
    v.StopFreq = stop;
    v.Step = step;
    v.StepType = percent ? 1 : 0;
    v.EnvImpedance = -1;
    v.Device.set(QStringLiteral("BENCH CDN"));
    v.Kind.set(QStringLiteral("CND"));
    for (int i = 0; i < TablePoints; ++i) {
        v.Readings[0][std::size_t(i)] = qint16(-200 + i);
        v.Readings[14][std::size_t(i)] = qint16(300 + i);
        v.Readings[15][std::size_t(i)] = qint16(100 - i);
    }
    return v;
}

const QDateTime kWhen(QDate(2026, 10, 12), QTime(9, 5, 7));

}  // namespace

TEST(model_CalReport, FileNameTakesTheDateAndTimeWithoutSeparators) {
    EXPECT_EQ(calReportFileName(QStringLiteral(" CAL.A "), QStringLiteral("12/10/2026"), QStringLiteral("09:05:07")),
              "CAL_A 12_10_2026 09_05_07.WHL");
    EXPECT_EQ(calReportFileName(QStringLiteral("tabc_10"), QStringLiteral("12-10-2026"), QStringLiteral("09:05:07")),
              "tabc_10 12-10-2026 09_05_07.WHL")
        << "other separators of the short date stay";
    EXPECT_EQ(clockTimeText(QTime(21, 5, 7)), "21:05:07");
}

// A calibration report is a table's only under that table's exact name, letter for letter, then a date and a
// time as the three calibrations write them (in the locale they were written in, or as three numbers): the
// report of the table "Cal A" is never one of the table "Cal", nor the report of "CAL" one of "cal", nor the
// report "Cal_A ..." one of "Cal-A" (a constant-field report of "Cal-A" is named so, and the record of
// calibrations says whose it is).
TEST(model_CalReport, AReportIsATablesOnlyUnderItsExactName) {
    struct Case {
        const char* file;
        const char* table;
        bool its;
    };
    const Case cases[] = {
        {"Cal 02_12_2026 10_00_00.WHL", "Cal", true},
        {"cal 2026-12-02 10_00_00.whl", "cal", true},   // its ending in either case
        {"CAL 2026-12-02 10_00_00.WHL", "cal", false},  // the table "CAL"'s, beside "cal"
        {"Cal A 02_12_2026 10_00_00.WHL", "Cal", false},
        {"Cal A 02_12_2026 10_00_00.WHL", "Cal A", true},
        {"Cal 5 02_12_2026 10_00_00.WHL", "Cal", false},
        {"Cal 3_5 dB 02_12_2026 10_00_00.WHL", "Cal 3.5 dB", true},  // its "." made "_", as the name makes it
        {"Cal_A 02_12_2026 10_00_00.WHL", "Cal-A", false},           // the table "Cal_A"'s, by its name
        {"Cal-A 02_12_2026 10_00_00.WHL", "Cal-A", true},
        {"Cal (1)+ 02_12_2026 10_00_00.WHL", "Cal (1)+", true},
        {"Cal 11+ 02_12_2026 10_00_00.WHL", "Cal (1)+", false},
        {"Cal 2 Dec 2026 10_00_00.WHL", "Cal", true},  // the locale's short date
        {"Cal Dec 2026 10_00_00.WHL", "Cal", false},
        {"Cal 02_12_2026.WHL", "Cal", false},
        {"Cal 02_12_2026 10_00_00.FAC", "Cal", false},
        {"Cal 02_12_2026 10_00_00 A.WHL", "Cal", false},
    };
    QLocale::setDefault(QLocale::c());  // "d MMM yyyy", "HH:mm:ss"
    for (const Case& c : cases)
        EXPECT_EQ(isCalReportOf(QLatin1String(c.file), QLatin1String(c.table)), c.its) << c.file << " of " << c.table;
    // the automotive's time is the locale's long time: "10:00:00 AM" in the United States
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_TRUE(isCalReportOf(QStringLiteral("Cal 12_2_26 10_00_00 AM.WHL"), QStringLiteral("Cal")));
    EXPECT_FALSE(isCalReportOf(QStringLiteral("Cal A 12_2_26 10_00_00 AM.WHL"), QStringLiteral("Cal")));
    QLocale::setDefault(QLocale::c());
}

TEST(model_CalReport, ConductedReportLinesAndColumns) {
    struct Case {
        const char* name;
        int meterKind;
        int rowWidth;
        const char* header;
    };
    const Case cases[] = {
        {"no power meter", 0, 33, "         Freq. MHz    P.Gen.(dBm)"},
        {"forward", 1, 48, "         Freq. MHz    P.Gen.(dBm)   Forward(dBm)"},
        {"forward and reverse", 2, 63, "         Freq. MHz    P.Gen.(dBm)   Forward(dBm)   Reverse(dBm)"},
    };
    for (const Case& c : cases) {
        const CondCalVector v = fixtureVector(10, 12, 0.5f, false);
        CondTable table;
        table.Levels.fill(-18884);
        const CondReportImage image = condCalibrationReport(v, table, 10, c.meterKind, false, 0, kWhen);
        const QStringList& l = image.lines;
        ASSERT_EQ(l.size(), 13 + 5) << c.name;
        EXPECT_EQ(l[0], " T a r v o  Fendra - Conducted     Date: 10-12-2026   Time: 09:05:07");
        EXPECT_EQ(l[1], "");
        EXPECT_EQ(l[2], "");
        EXPECT_EQ(l[3], "Calibration Parameters:");
        EXPECT_EQ(l[4], "\tStart Frequency: 10.000 MHz");
        EXPECT_EQ(l[5], "\tStop Frequency: 12.000 MHz");
        EXPECT_EQ(l[6], "\tStep Frequency: 0.500 MHz");
        EXPECT_EQ(l[7], "\tDevice: BENCH CDN           ") << "all 20 characters";
        EXPECT_EQ(l[8], "\tTest limit: 10 V");
        EXPECT_EQ(l[9], "");
        EXPECT_EQ(l[10], "");
        EXPECT_EQ(l[11], "Report of full frequencies:");
        EXPECT_EQ(l[12], c.header) << c.name;
        for (int r = 13; r < l.size(); ++r) EXPECT_EQ(l[r].size(), c.rowWidth) << c.name << " row " << r;
        const QString first = c.meterKind == 0   ? "           10.000          -20.0 "
                              : c.meterKind == 1 ? "           10.000          -20.0           30.0 "
                                                 : "           10.000          -20.0           30.0           10.0 ";
        EXPECT_EQ(l[13], first) << c.name;
        EXPECT_TRUE(l.last().startsWith("           12.000          -19.6 ")) << c.name;
        // the table: rows copied, the rest kept, the set-up's impedance and the vector's grid
        EXPECT_EQ(table.Levels[0], -200);
        EXPECT_EQ(table.Levels[4], -196);
        EXPECT_EQ(table.Levels[5], -18884);
        EXPECT_EQ(table.StopFreq, 12);
        EXPECT_EQ(table.EnvImpedance, -1);
        EXPECT_EQ(table.Kind.value(), "CND");
        EXPECT_EQ(table.StepType, 0);
    }
}

TEST(model_CalReport, PercentStepAndInterruptedStop) {
    const CondCalVector v = fixtureVector(0.15f, 230, 1, true);
    CondTable table;
    const CondReportImage whole = condCalibrationReport(v, table, 10, 0, false, 0, kWhen);
    EXPECT_EQ(whole.lines[6], "\tStep Frequency: 1.0 %");
    EXPECT_EQ(whole.rowFreqs.size(), 739u);
    EXPECT_EQ(whole.lines.last(), "          230.000           53.8 ");
    EXPECT_EQ(table.StopFreq, 230);

    CondTable aborted;
    const CondReportImage part = condCalibrationReport(v, aborted, 10, 2, true, 39, kWhen);
    EXPECT_EQ(part.rowFreqs.size(), 40u);
    EXPECT_EQ(part.lines.size(), 13 + 40);
    EXPECT_FLOAT_EQ(aborted.StopFreq, part.rowFreqs.back()) << "the table stops at its last point";
    EXPECT_EQ(part.lines[5], "\tStop Frequency: 230.000 MHz") << "the report states the sweep as set";
    EXPECT_EQ(aborted.Levels[39], -161);
    EXPECT_EQ(aborted.Levels[40], 0) << "points after the last row keep what they held";

    CondTable first;
    const CondReportImage one = condCalibrationReport(v, first, 10, 0, true, 0, kWhen);
    EXPECT_EQ(one.rowFreqs.size(), 1u);
    EXPECT_EQ(first.StopFreq, first.StartFreq);
}

TEST(model_CalReport, CorrectedTableReport) {
    QLocale::setDefault(QLocale::c());
    CondTable t;
    CondClearTableArray(t);
    t.StartFreq = 0.15f;
    t.StopFreq = 80;
    t.Step = 1;
    t.StepType = 1;
    t.Device.set(QStringLiteral("CLAMP"));
    t.Kind.set(QStringLiteral("CND"));
    t.Levels[0] = -105;
    t.Levels[1] = qint16(-105 ^ 16384);  // a point the first sweep changed reads as any other
    const CondReportImage image = condCorrectedTableReport(t, QStringLiteral("tabc_10"), 10, -100, kWhen);
    const QStringList& l = image.lines;
    EXPECT_EQ(l[2], "Original table name: tabc_10");
    EXPECT_EQ(l[4], "Calibration Parameters:\tStart Frequency: 0.15 MHz");
    EXPECT_EQ(l[5], "\tStop Frequency: 80 MHz");
    EXPECT_EQ(l[6], "\tStep Frequency: 1.0 %");
    EXPECT_EQ(l[12], "      Freq. MHz  Level(dBm)");
    EXPECT_EQ(l[13], "           .15       -10.5 ");
    EXPECT_TRUE(l[14].endsWith("      -10.5 "));
    EXPECT_EQ(l.last(), "         80.00      -100.0 ") << "the last row at the stop; an empty point is the minimum";
}
