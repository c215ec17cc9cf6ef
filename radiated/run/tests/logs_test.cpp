// The table-making logs written with the "/LOG" switch (Temp/CFTableLog.txt, Temp/CPTableLog.txt):
// their opening lines, one head row and one row per attempt of each point, the level rows of the
// constant-power method; nothing without the switch.
#include "radtest.h"

#include <QFile>
#include <QRegularExpression>

#include "model/textfiles.h"
#include "platform/files/fileio.h"
#include "radiated/run/calreports.h"
#include "radiated/run/tablemaking.h"

namespace tarvo::radiated {
namespace {

using testing::RadTest;

// Start and stop are the same frequency, so the grid has one point, index 0, and a log holds the
// rows of that point alone.
model::RadCalVector grid(int positions, bool constantField) {
    model::RadCalVector v;
    v.StartFreq = 80;
    v.StopFreq = 80;
    v.Step = 1;
    v.StepInPercent = -1;
    v.Level = 10;
    v.Positions = qint16(positions);
    v.CalMethod = constantField ? -1 : 0;
    return v;
}

class TableLogs : public RadTest {
protected:
    void TearDown() override {
        // The switch is shared by all tests, so it goes off here even when a fatal assertion ends
        // a test early; left on, it would make NothingWithoutTheSwitch write its log.
        model::DebugLogOn = false;
        RadTest::TearDown();
    }
    QStringList log(const char* file) { return files::readTextLines(path(QLatin1String(file))); }
};

TEST_F(TableLogs, ConstantFieldRowsPerAttemptWithTheirPositionsCutTo18Characters) {
    model::DebugLogOn = true;
    model::RadCalVector v = grid(16, true);
    // eleven positions far below: five attempts, the lists grow beyond 18 characters
    const qint16 levels[16] = {-115, -116, -117, -118, -119, -190, -190, -190,
                               -190, -190, -190, -190, -190, -190, -190, -190};
    for (int p = 0; p < 16; ++p) v.Readings[std::size_t(p)].fill(levels[p]);
    // Positions 1 to 4 are set aside first, which makes position 5 at -11.9 dBm the reference. The
    // positions at -19.0 dBm lie 7.1 dB below it, more than the 6 dB allowed. Four more attempts
    // move the reference up to position 1, and its -11.5 dBm still leaves them 7.5 dB below.
    const TableCheck check = checkConstantField(v, 16);
    logTableStart(true);
    logTablePoint(check, v, 0);
    const QStringList lines = log("Temp/CFTableLog.txt");
    ASSERT_GE(lines.size(), 3 + 1 + 5 + 2);
    EXPECT_EQ(lines[0], "Make table Constant Field strength");
    // The expression has to match the whole line, hence the closing .* in it; without a match the
    // index is -1, which the assertion stops before it is used.
    const int head = int(lines.indexOf(QRegularExpression(QStringLiteral("^Attempt .*$"))));
    ASSERT_GE(head, 0);
    EXPECT_EQ(lines[head],
              "Attempt           \tFrequency         \tReference Point   \tPoints not OK     \tPASSED/FAILED     ");
    const QStringList first = lines[head + 1].split('\t');
    ASSERT_EQ(first.size(), 5);
    EXPECT_EQ(first[0], QString(17, ' ') + "1");
    EXPECT_EQ(first[1], QString(12, ' ') + "80.000");
    EXPECT_EQ(first[2], QString(17, ' ') + "5");
    EXPECT_EQ(first[3], "    1, 2, 3, 4, 16");
    EXPECT_EQ(first[4], "FAILED");
    EXPECT_EQ(lines[head + 5].split('\t')[3].size(), 18);  // "1, 2, 3, 9, 16 ..." cut to 18
    EXPECT_EQ(lines[head + 6], QString(113, '-'));
}

TEST_F(TableLogs, ConstantPowerRowsHoldTheLevelCalculation) {
    model::DebugLogOn = true;
    model::RadCalVector v = grid(4, false);
    const qint16 fields[4] = {160, 150, 170, 180};
    for (int p = 0; p < 4; ++p) v.Readings[std::size_t(p)].fill(fields[p]);
    v.GenLevels.fill(-100);
    // With 4 positions none may be set aside. The lowest field, 15.0 V/m, is the reference, and
    // its window up to 30.0 V/m holds the others. The wanted field is 1.8 x 10 = 18 V/m, so the
    // level is -10 + 20 log10(18 / 15) = -10 + 1.6 = -8.4 dBm.
    const TableCheck check = checkConstantPower(v, 4);
    logTableStart(false);
    logTablePoint(check, v, 0);
    const QStringList lines = log("Temp/CPTableLog.txt");
    EXPECT_EQ(lines.value(0), "Make table Costant Power");
    EXPECT_TRUE(lines.contains("Table levels calculation formula:    Table Lev. = Gen.Lev. + 20log(Ec/Et)"));
    const int levelHead = int(lines.indexOf(QRegularExpression(QStringLiteral("^Table lev\\.\\(dbm\\).*$"))));
    ASSERT_GE(levelHead, 0);
    const QStringList values = lines[levelHead + 1].split('\t');
    ASSERT_EQ(values.size(), 5);
    EXPECT_EQ(values[0].trimmed(), "-8.4");  // 1.8 x the test level, before the 5.1 dB
    EXPECT_EQ(values[1].trimmed(), "-10");
    EXPECT_EQ(values[2].trimmed(), "1.6");
    EXPECT_EQ(values[3].trimmed(), "18");
    EXPECT_EQ(values[4].trimmed(), "15");
    EXPECT_EQ(lines[levelHead + 2], QString(133, '-'));
}

TEST_F(TableLogs, NothingWithoutTheSwitch) {
    model::RadCalVector v = grid(4, true);
    const TableCheck check = checkConstantField(v, 4);
    // The opening lines alone would create the file, so both calls have to heed the switch.
    logTableStart(true);
    logTablePoint(check, v, 0);
    EXPECT_FALSE(QFile::exists(path("Temp/CFTableLog.txt")));
}

}  // namespace
}  // namespace tarvo::radiated
