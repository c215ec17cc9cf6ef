// Level tables from calibration positions: the grid of the vector, the uniformity check of both
// methods with their worked tables, the filling of unmeasured positions, and the texts of the reports.
#include <gtest/gtest.h>

#include "model/calvector.h"
#include "radiated/run/calreports.h"
#include "radiated/run/tablemaking.h"

#include <QDateTime>
#include <string>

namespace tarvo::radiated {
namespace {

inline void PrintTo(const QString& s, std::ostream* os) { *os << '"' << s.toStdString() << '"'; }

model::RadCalVector vectorOf(int positions, bool constantField, float start = 80, float stop = 81.6f) {
    model::RadCalVector v;
    v.StartFreq = start;
    v.StopFreq = stop;
    v.Step = 1;
    v.StepInPercent = -1;
    v.Level = 10;
    v.Positions = qint16(positions);
    v.CalMethod = constantField ? -1 : 0;
    v.Kind.set(QStringLiteral("RAD"));
    return v;
}

// Every point of the grid gets the same readings per position (tenths).
void setReadings(model::RadCalVector& v, const std::vector<qint16>& perPosition) {
    for (std::size_t p = 0; p < perPosition.size(); ++p) v.Readings[p].fill(perPosition[p]);
}

qint16 finalLevel(const TablePoint& p) { return qint16(p.level - CalToTestLevelTenths); }

// ---- the grid ------------------------------------------------------------------------------------

TEST(CalibrationGrid, EndsWithThePointAtStop) {
    model::RadCalVector v = vectorOf(16, true, 80, 200);
    std::vector<float> g = calibrationGrid(v);
    ASSERT_EQ(g.size(), 94u);
    EXPECT_EQ(g.front(), 80.0f);
    EXPECT_EQ(g.back(), 200.0f);
    // A MHz grid whose last step lands on the stop frequency: no second point at stop.
    v = vectorOf(16, true, 80, 90);
    v.StepInPercent = 0;
    g = calibrationGrid(v);
    ASSERT_EQ(g.size(), 11u);
    EXPECT_EQ(g.back(), 90.0f);
    EXPECT_NE(g[9], 90.0f);
}

TEST(CalibrationGrid, NeverWalksBeyondTheVectorsPoints) {
    model::RadCalVector v = vectorOf(16, true, 1, 1000);
    v.StepInPercent = 0;
    v.Step = 0.1f;
    EXPECT_EQ(calibrationGrid(v).size(), std::size_t(model::TablePoints));
}

// ---- constant field strength ---------------------------------------------------------------------

struct FieldCase {
    const char* name;
    int positions;
    std::vector<qint16> levels;  // generator level per position, tenths of dBm
    qint16 table;                // final level, tenths
    bool failed;
    int attempts;
    int reference;  // 1-based
};

class ConstantFieldTest : public ::testing::TestWithParam<FieldCase> {};

TEST_P(ConstantFieldTest, TableLevelAndUniformity) {
    const FieldCase& c = GetParam();
    model::RadCalVector v = vectorOf(c.positions, true);
    setReadings(v, c.levels);
    const TableCheck check = checkConstantField(v, c.positions);
    ASSERT_EQ(check.points.size(), 3u);
    for (const TablePoint& p : check.points) {
        EXPECT_EQ(finalLevel(p), c.table);
        EXPECT_EQ(p.failed, c.failed);
        EXPECT_EQ(int(p.attempts.size()), c.attempts);
        EXPECT_EQ(p.reference + 1, c.reference);
    }
    EXPECT_EQ(check.anyFailed(), c.failed);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, ConstantFieldTest,
    ::testing::Values(
        // All within 6 dB: the four highest set aside, the fifth-highest less 5.1 dB: -17.1.
        FieldCase{"SixteenWithin6dB",
                  16,
                  {-100, -105, -110, -115, -120, -125, -130, -135, -140, -145, -150, -155, -160, -165, -170, -175},
                  -171,
                  false,
                  1,
                  5},
        // Eleven positions far below: every attempt fails; the fifth takes the highest: -16.6.
        FieldCase{"SixteenNeverUniform",
                  16,
                  {-115, -116, -117, -118, -119, -190, -190, -190, -190, -190, -190, -190, -190, -190, -190, -190},
                  -166,
                  true,
                  5,
                  1},
        // One position 6.1 dB below the fifth-highest: the reference moves up once, the low one is set
        // aside, the point passes at the fourth-highest.
        FieldCase{"SixteenOneLowPosition",
                  16,
                  {-100, -101, -102, -103, -104, -105, -106, -107, -108, -109, -110, -111, -112, -113, -114, -165},
                  -154,
                  false,
                  2,
                  4},
        // Nine positions: two set aside, at most three attempts.
        FieldCase{"NineWithin6dB", 9, {-100, -101, -102, -103, -104, -105, -106, -107, -108}, -153, false, 1, 3},
        // Four positions: nothing set aside; one position 6.1 dB below the highest fails the point.
        FieldCase{"FourOneLow", 4, {-100, -120, -130, -161}, -151, true, 1, 1},
        // Equal levels: the lowest position wins each search.
        FieldCase{"SixteenEqual", 16, std::vector<qint16>(16, -100), -151, false, 1, 5}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstantField, ExtremePositionSkipsTheSlotsItConsults) {
    model::RadCalVector v = vectorOf(9, true);
    setReadings(v, {-100, -90, -95, -80, -99, -110, -120, -100, -101});
    std::array<qint16, 4> none{-1, -1, -1, -1};
    EXPECT_EQ(ExtremePosition(v, 0, true, 9, none), 3);
    EXPECT_EQ(ExtremePosition(v, 0, false, 9, none), 6);
    std::array<qint16, 4> aside{3, 1, 2, -1};  // with 9 positions only the first two slots count
    EXPECT_EQ(ExtremePosition(v, 0, true, 9, aside), 2);
    EXPECT_EQ(ExtremePosition(v, 0, true, 4, aside), 3);  // 4 positions: no slot counts
    EXPECT_EQ(ExtremePosition(v, 0, true, 9, {0, 1, -1, -1}), 3);
}

// ---- constant power ------------------------------------------------------------------------------

struct PowerCase {
    const char* name;
    int positions;
    std::vector<qint16> fields;  // tenths of V/m
    qint16 firstLevel;           // tenths of dBm applied at the point
    qint16 table;                // final level, tenths
    bool failed;
    int reference;  // 1-based
};

class ConstantPowerTest : public ::testing::TestWithParam<PowerCase> {};

TEST_P(ConstantPowerTest, ScalesTheAppliedLevelByTheReferenceField) {
    const PowerCase& c = GetParam();
    model::RadCalVector v = vectorOf(c.positions, false);
    setReadings(v, c.fields);
    v.GenLevels.fill(c.firstLevel);
    const TableCheck check = checkConstantPower(v, c.positions);
    ASSERT_FALSE(check.points.empty());
    const TablePoint& p = check.points.front();
    EXPECT_EQ(finalLevel(p), c.table);
    EXPECT_EQ(p.failed, c.failed);
    EXPECT_EQ(p.reference + 1, c.reference);
}

INSTANTIATE_TEST_SUITE_P(
    Worked, ConstantPowerTest,
    ::testing::Values(
        // -10 dBm gave 15 V/m at the weakest position: 18 V/m wants 1.6 dB more, the test level 5.1 less.
        PowerCase{"FourPositions", 4, {160, 150, 170, 180}, -100, -135, false, 2},
        // Four weak positions: the reference moves up past them and sets them aside (4 of 16 may be).
        PowerCase{"SixteenFourWeakSetAside",
                  16,
                  {50, 51, 52, 53, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150, 150},
                  -100,
                  -135,
                  false,
                  5},
        // Five far above the rest at every reference: the attempts run out, the point fails.
        PowerCase{"SixteenFiveOutside",
                  16,
                  {100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 100, 400, 400, 400, 400, 400},
                  -100,
                  -100,
                  true,
                  5},
        // No field at the reference: the applied level stays, the point fails.
        PowerCase{"NoField", 4, {0, 150, 150, 150}, -100, -151, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ConstantPower, ScanStopsAtTheFieldThatOverflows) {
    model::RadCalVector v = vectorOf(4, false);
    setReadings(v, {100, 100, 300, 400});
    const TableCheck check = checkConstantPower(v, 4);
    ASSERT_EQ(check.points.front().attempts.size(), 1u);
    EXPECT_EQ(check.points.front().attempts.front().positions, "3");  // the first outside; 4 not looked at
}

// ---- what both methods report of themselves ------------------------------------------------------

// Each method names itself, keeps the position count, sets aside 4 of 16, 2 of 9 and none of other
// counts, and reports one point per grid frequency, in grid order.
TEST(TableCheckHead, MethodPositionsDiscardsAndOnePointPerGridFrequency) {
    struct Case {
        bool constantField;
        int positions;
        int discards;
    };
    const Case cases[] = {{true, 16, 4},  {true, 9, 2},  {true, 4, 0},  {true, 1, 0},
                          {false, 16, 4}, {false, 9, 2}, {false, 4, 0}, {false, 1, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.constantField ? "field " : "power ") << c.positions);
        model::RadCalVector v = vectorOf(c.positions, c.constantField, 80, 90);
        setReadings(v, std::vector<qint16>(std::size_t(c.positions), 100));
        const TableCheck check =
            c.constantField ? checkConstantField(v, c.positions) : checkConstantPower(v, c.positions);
        EXPECT_EQ(check.constantField, c.constantField);
        EXPECT_EQ(check.positions, c.positions);
        EXPECT_EQ(check.discards, c.discards);
        const std::vector<float> grid = calibrationGrid(v);
        ASSERT_EQ(check.points.size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_EQ(check.points[i].freq, grid[i]);
    }
}

// ---- filling the positions not measured ----------------------------------------------------------

TEST(Filling, FourPositionsFillRowsFourToFifteenInTurn) {
    model::RadCalVector v = vectorOf(4, true);
    model::RadCalLevels l;
    for (int p = 0; p < 16; ++p) {
        v.Readings[std::size_t(p)].fill(qint16(p < 4 ? p : 99));
        l.Levels[std::size_t(p)].fill(qint16(p < 4 ? 10 * p : 99));
    }
    QList<int> rows;
    fillUnmeasuredPositions(v, l, 4, 4, [&](int row) { rows << row; });
    EXPECT_EQ(rows.first(), 4);
    EXPECT_EQ(rows.last(), 15);
    for (int row = 4; row < 16; ++row) {
        EXPECT_EQ(v.Readings[std::size_t(row)][0], (row - 4) % 4) << row;
        EXPECT_EQ(l.Levels[std::size_t(row)][1700], 10 * ((row - 4) % 4)) << row;
    }
}

TEST(Filling, AbortDuringPositionOneFillsEveryRowFromThePartRow) {
    model::RadCalVector v = vectorOf(16, true);
    model::RadCalLevels l;
    v.Readings[0][0] = -123;
    v.Readings[5][0] = 77;
    fillUnmeasuredPositions(v, l, 0, 1);
    for (int row = 0; row < 16; ++row) EXPECT_EQ(v.Readings[std::size_t(row)][0], -123);
}

TEST(Filling, SixteenFinishedPositionsCopyNothing) {
    model::RadCalVector v = vectorOf(16, true);
    model::RadCalLevels l;
    for (int p = 0; p < 16; ++p) v.Readings[std::size_t(p)].fill(qint16(p));
    int rows = 0;
    fillUnmeasuredPositions(v, l, 16, 16, [&](int) { ++rows; });
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(v.Readings[15][0], 15);
}

// ---- report texts --------------------------------------------------------------------------------

model::TestSettings reportSettings(int positions) {
    model::TestSettings s;
    s.StartFreq = 80;
    s.StopFreq = 81.6f;
    s.StepPercent = 1;
    s.StepInPercent = -1;
    s.TestLevel = 10;
    s.Toller = 1;
    s.Dwell = 1500;
    s.Positions = qint16(positions);
    s.CalMethod = -1;
    s.StandardName.set(QStringLiteral("IEC 61000-4-3"));
    return s;
}

const QDateTime When(QDate(2024, 3, 7), QTime(14, 5, 9));

TEST(Reports, HeaderParametersAndMarkedRows) {
    model::RadCalVector v = vectorOf(16, true);
    setReadings(v, {-100, -105, -110, -115, -120, -125, -130, -135, -140, -145, -150, -155, -160, -165, -170, -175});
    const TableCheck check = checkConstantField(v, 16);
    const model::TestSettings s = reportSettings(16);
    const QStringList head = reportHeader(check, s, When, 2);
    ASSERT_EQ(head.size(), 8);
    EXPECT_EQ(head[0], " T a r v o  Fendra - Radiated     Date: 03-07-2024   Time: 14:05:09");
    EXPECT_EQ(head[2],
              "\r\nCalibration Parameters:\r\n"
              "\tNorma: IEC 61000-4-3       \t - 16 Points <= 25% Fault\r\n"
              "\tCalibration method: Constant field strength\r\n"
              "\tStart Frequency: 80 MHz\r\n"
              "\tStop Frequency: 81.6 MHz\r\n"
              "\tStep Frequency: 1 %\r\n"
              "\tTest Field limit: 10 V/m\r\n"
              "\tCalibration Field limit: 18 V/m\r\n"
              "\tField Tollerance: 1 V/m\r\n"
              "\tDwell Time: 1.5 s\r\n\r\n");
    EXPECT_TRUE(head[6].startsWith("    Freq. MHz   Point 1"));
    EXPECT_TRUE(head[6].endsWith("  Point 16  (dBm)"));
    // The reference is the fifth-highest (position 5); positions 1-4 are set aside.
    const QString row = positionsRow(check, v, 0, true);
    EXPECT_EQ(row.left(13), "      80.000 ");
    EXPECT_EQ(row.mid(13, 10), "   -10.0 #");
    EXPECT_EQ(row.mid(13 + 4 * 10, 10), "   -12.0 *");
    EXPECT_EQ(row.mid(13 + 5 * 10, 10), "    -12.5 ");
    EXPECT_FALSE(positionsRow(check, v, 0, false).contains('*'));
}

TEST(Reports, NinePositionsHeadsAndTableLogTitle) {
    model::RadCalVector v = vectorOf(9, true);
    const TableCheck check = checkConstantField(v, 9);
    const QStringList head = reportHeader(check, reportSettings(9), When, 3);
    EXPECT_TRUE(head[0].startsWith(" T a r v o  Fendra - Radiated      Date:"));
    EXPECT_EQ(head[4], " Report of frequencies with more than 2 point discarded:");
    EXPECT_TRUE(head[6].endsWith("   Point 9  (dBm)"));
    EXPECT_FALSE(head[6].contains("Point 10"));
    EXPECT_TRUE(fieldsReportHeads(check, 2).contains(" Report of full frequencies and positions(fields value):"));
}

TEST(Reports, FourPositionsNeverMarkASetAsidePosition) {
    model::RadCalVector v = vectorOf(4, true);
    setReadings(v, {-100, -101, -102, -103});
    const TableCheck check = checkConstantField(v, 4);
    model::TestSettings s = reportSettings(4);
    s.StandardName.set(QString());
    EXPECT_TRUE(
        WriteCalParams(s).contains("\tNorma: " + QString(20, ' ') + "\t - Indipendent window method (4 Points)\r\n"));
    const QString row = positionsRow(check, v, 0, true);
    EXPECT_FALSE(row.contains('#'));
    EXPECT_EQ(row.count('*'), 1);
}

TEST(Reports, WholeReportAndTableLogOfAFailedPoint) {
    model::RadCalVector v = vectorOf(4, true);
    setReadings(v, {-100, -120, -130, -161});
    model::RadCalLevels l;
    for (auto& row : l.Levels) row.fill(181);
    const TableCheck check = checkConstantField(v, 4);
    std::vector<qint16> levels;
    for (const TablePoint& p : check.points) levels.push_back(finalLevel(p));
    const ReportTexts r = calibrationReports(check, v, l, reportSettings(4), levels, When);
    // The table log: its header and one row per failed point, then the fields of the failed points.
    EXPECT_EQ(r.tableLog.count(positionsRow(check, v, 1, false)), 1);
    EXPECT_TRUE(r.tableLog.contains(" Report of frequencies with point discarded:"));
    EXPECT_TRUE(r.report.contains(" Report of full frequencies and positions(fields value):"));
    EXPECT_TRUE(r.report.contains("      80.800     18.10     18.10     18.10     18.10 "));
    EXPECT_EQ(r.report.last(), "\t     81.600 \t    - 15.10 ");  // the sign leads the pattern's blank
    EXPECT_TRUE(r.report.contains("\t    Freq.MHz\t   Level dBm"));
}

TEST(Reports, CalibrationReportNameHasNoSeparators) {
    QLocale::setDefault(QLocale::c());
    const QString name = calibrationReportName(QStringLiteral(" CAL-A.1 "), true, When);
    EXPECT_TRUE(name.startsWith("CAL_A_1 "));
    EXPECT_TRUE(name.endsWith(" 14_05_09.WHL"));
    EXPECT_FALSE(name.contains('/'));
    EXPECT_FALSE(name.contains(':'));
    EXPECT_TRUE(calibrationReportName(QStringLiteral("CAL-A"), false, When).startsWith("CAL-A "));
}

}  // namespace
}  // namespace tarvo::radiated
