// The amplifier saturation test at the end of a radiated calibration, on a linear and on a compressing
// bench amplifier, against the bench's own model, the progress read-out counting its points; and a 4-position constant-power calibration with its
// one-point saturation test after the first position.
#include "radbench.h"

#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchmodel.h"

namespace tarvo::radiated::e2e {
namespace {

// One row of Temp/Saturation Test.txt: frequency, Pc, Pt, Pc - Pt.
struct SaturationRow {
    double freq = 0, pc = 0, pt = 0, dif = 0;
};

// Keeps only the data lines, so the caller can match rows to sweep points by index. Only the
// frequency is checked for being a number; a level that does not parse becomes 0 and shows up as a
// failed comparison in the test.
QList<SaturationRow> saturationRows(const QStringList& lines) {
    QList<SaturationRow> rows;
    for (const QString& line : lines) {
        const QStringList cells = line.split(QLatin1Char('\t'));
        // The six cells are frequency, Pc, the " - " sign, Pt, a separator not looked at, and the
        // difference. The size is tested first because cells[2] must exist before it is read.
        if (cells.size() != 6 || cells[2] != QLatin1String(" - ")) continue;
        bool ok = false;
        const double f = cells[0].trimmed().toDouble(&ok);
        if (!ok) continue;  // the head lines
        rows << SaturationRow{f, cells[1].trimmed().toDouble(), cells[3].trimmed().toDouble(),
                              cells[5].trimmed().toDouble()};
    }
    return rows;
}

RadSetup saturationSetup() {
    RadSetup r;
    // With 5 % steps from 80 MHz the ninth point is 118.2 MHz and the next would be 124.1, so the
    // sweep closes on the stop itself and has ten points.
    r.stop = 120;
    r.stepPercent = 5;
    r.positions = 4;
    r.saturationTest = true;
    return r;
}

class SaturationLinear : public RadBench {
protected:
    QString benchText() const override { return LinearBench + QStringLiteral("[radiated]\nspread = 0\n"); }
};

class SaturationCompressing : public RadBench {
protected:
    QString benchText() const override {
        return QStringLiteral("[amplifier]\np1db = 46\npsat = 50\n[radiated]\nspread = 0\n");
    }
};

TEST_F(SaturationLinear, EveryPointPasses) {
    writeSettings(saturationSetup());
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("LINEAR"));
    QString statusAtEnd;
    dialogs.whenText(QStringLiteral("Test Finished")).answer(vbOK);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   END SATURATION TEST ")))
        << caption(QStringLiteral("lbStatus"), 1).toStdString();
    // The spelling has to match the program's box. With any other text this count of zero would
    // hold even if the box had come.
    EXPECT_EQ(count(QStringLiteral("Amplifer not suitable")), 0);
    const QStringList lines = files::readTextLines(path(QStringLiteral("Temp/Saturation Test.txt")));
    // Stops here on a short file, since the lines below index into it.
    ASSERT_GE(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("LINEAR")));
    EXPECT_TRUE(lines[0].contains(QStringLiteral(": Saturation test - ")));
    const QList<SaturationRow> rows = saturationRows(lines);
    ASSERT_EQ(rows.size(), 10);  // 80 .. 120 MHz in 5 % steps, the last at 120
    // The second level is 5.1 dB under the first, and a linear amplifier passes that step on
    // unchanged, so Pc - Pt is 5.1 at each frequency.
    for (const SaturationRow& r : rows) EXPECT_NEAR(r.dif, 5.1, 0.02) << r.freq;
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/LINEAR.FAC")), 3503);
    EXPECT_EQ(caption(QStringLiteral("cmdMakeExec")), "Start Cal");
    // the read-out counted the saturation test's own points
    EXPECT_TRUE(caption(QStringLiteral("lbProgress")).startsWith(QStringLiteral("Saturation test, point 10 of 10 ")))
        << caption(QStringLiteral("lbProgress")).toStdString();
}

// The bench model gives the expected result: for each row it works out how far the amplifier's
// output really drops over the 5.1 dB step, then checks both the written difference and which side
// of 3.1 dB it falls on.
TEST_F(SaturationCompressing, FailsExactlyWhereTheAmplifierDropsLessThanThreePointOneDecibels) {
    writeSettings(saturationSetup());
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("COMPRESS"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(
        count(QStringLiteral("Amplifer not suitable for testing.\r\nSee \\Temp\\Saturation Test.txt for detail.")), 1)
        << messages().join('|').toStdString();
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 1).startsWith(QStringLiteral("   FAILED SATURATION TEST ")));
    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/COMPRESS.FAC")), table));
    const QList<SaturationRow> rows =
        saturationRows(files::readTextLines(path(QStringLiteral("Temp/Saturation Test.txt"))));
    ASSERT_EQ(rows.size(), 10);
    const testbench::BenchModel model = bench->model();
    int failed = 0, passed = 0;
    for (int i = 0; i < rows.size(); ++i) {
        const SaturationRow& r = rows[i];
        // The table holds tenths of a dB at the test level, and 51 tenths lead back to the
        // calibration level: a word of 100 gives 15.1 dBm, and the second level is then 10.0 dBm.
        // Word i belongs to row i.
        const double level = (table.Words[std::size_t(i)] + 51) / 10.0;  // the calibration level of the point
        const double drop = model.forwardPortDbm(r.freq, level) - model.forwardPortDbm(r.freq, level - 5.1);
        EXPECT_NEAR(r.dif, drop, 0.02) << r.freq;
        // A drop of 3.096 is written as 3.10, so the file would pass a point that the model fails.
        // Such points count as neither failed nor passed.
        if (std::abs(drop - 3.1) < 0.015) continue;  // too close to tell at the file's two decimals
        EXPECT_EQ(r.dif < 3.10, drop < 3.1) << r.freq << " MHz: file " << r.dif << ", bench " << drop;
        (drop < 3.1 ? failed : passed) += 1;
    }
    // Both sides must occur, or the comparison above would have tested the limit from one side
    // only.
    EXPECT_GT(failed, 0);
    EXPECT_GT(passed, 0);
}

// ---- constant power ------------------------------------------------------------------------------

using ConstantPower = RadBench;

TEST_F(ConstantPower, FourPositionsWithTheOnePointSaturationTestAfterTheFirst) {
    RadSetup r = saturationSetup();
    r.constantField = false;
    r.stop = 100;
    writeSettings(r);
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("CPOWER"));
    // The -1 tells a second position that was never reached from a file found empty there.
    int linesAtPositionTwo = -1;
    // Reads the file in the middle of the run, when the move to position 2 is reported, because
    // only then does it show what was written after the first position alone.
    atMove = [&](int position) {
        if (position == 2)
            linesAtPositionTwo = int(files::readTextLines(path(QStringLiteral("Temp/Saturation Test.txt"))).size());
    };
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(linesAtPositionTwo, 1);  // one point, at the highest level of the first position
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0);
    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/CPOWER.FAC")), table));
    // the level that gives the test level at the weakest of the four positions
    const testbench::BenchModel model = bench->model();
    // Each frequency is 1.05 times the one before; after 97.2405 the next would be 102.1, so the
    // stop of 100 takes its place.
    const double freqs[] = {80, 84, 88.2, 92.61, 97.2405, 100};
    for (int i = 0; i < 6; ++i) {
        // The weakest position is the one that needs the highest level, hence the maximum: needs
        // of -12, -10.5, -11 and -13 dBm give -10.5. A position with no level counts as 99, which
        // wins the maximum and makes the comparison fail instead of being passed over.
        double weakest = -200;
        for (int p = 1; p <= 4; ++p)
            weakest =
                std::max(weakest, model.levelFor(testbench::Quantity::RadiatedField, 10, freqs[i], p).value_or(99));
        // No 5.1 dB is added here, as the word is compared at the test level. The tolerance is one
        // step of the table.
        EXPECT_NEAR(table.Words[std::size_t(i)] / 10.0, weakest, 0.1) << freqs[i];
    }
    const QStringList reports = QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("CPOWER *.WHL")});
    // Exactly one report must exist before first() is called on the list.
    ASSERT_EQ(reports.size(), 1);
    const QStringList report = files::readTextLines(path(QStringLiteral("Reports/") + reports.first()));
    EXPECT_TRUE(report.contains(QStringLiteral("\tCalibration method: Constant power")));
    EXPECT_TRUE(report.contains(QStringLiteral("\t  Freq.(MHz)\t   Level dBm")));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
