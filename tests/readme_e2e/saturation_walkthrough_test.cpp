// The README's walkthrough of the amplifier saturation test, word for word: a four-position radiated
// calibration on the demo bench with "Saturation test" ticked, which passes everywhere; then the bench's
// amplifier derated and the calibration made again, which fails at the frequencies where the forward
// power falls by less than 3.1 dB, each figure of Temp/Saturation Test.txt held against the README.
#include "tests/readme_e2e/radiatedsteps.h"

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

// One figures line of Temp/Saturation Test.txt: frequency, Pc, Pt, Dif.
struct SaturationLine {
    double mhz = 0, pc = 0, pt = 0, dif = 0;
    // Exact comparison of doubles works here because both sides are parsed from the same text; the
    // test uses it to see that the first block is unchanged after the second calibration.
    bool operator==(const SaturationLine&) const = default;
};

// The figures lines of the block the calibration of `table` wrote.
QList<SaturationLine> saturationBlock(const QStringList& lines, const QString& table) {
    QList<SaturationLine> out;
    bool inside = false;
    for (const QString& line : lines) {
        // Each heading line switches the collecting on or off. The name before the first colon
        // must match in full, so asking for SAT4 does not pick up the lines of SAT4B.
        if (line.contains(QLatin1String(": Saturation test - "))) inside = line.section(':', 0, 0).trimmed() == table;
        const QStringList cells = line.split('\t');
        // A figures line has six tab-separated cells, of which 0, 1, 3 and 5 are kept.
        if (!inside || cells.size() != 6) continue;
        bool ok = false;
        const double mhz = cells[0].trimmed().toDouble(&ok);
        // A line of six cells whose first is not a number, such as a row of column titles, is
        // passed over.
        if (ok)
            out << SaturationLine{mhz, cells[1].trimmed().toDouble(), cells[3].trimmed().toDouble(),
                                  cells[5].trimmed().toDouble()};
    }
    return out;
}

class SaturationWalkthrough : public RadiatedSteps {
protected:
    Walkthrough readme{QStringLiteral("saturation")};

    void SetUp() override {
        RadiatedSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no saturation walkthrough";
    }
    // "type the table name ... and press "Start Cal"", the boxes answered as the radiated walkthrough does.
    void calibrate(const QString& table) {
        // The test calibrates twice and expects exactly one "Test Finished" each time, so the
        // records of the earlier run are cleared first.
        dialogs.clearRecords();
        typeInto(window->textBox(QStringLiteral("tbMakeFile")), table);
        boxes.answer(QStringLiteral("Be aware set limit will be multiplied by 1.8 during calibration."));
        boxes.answer(QStringLiteral("Move to position"));  // the fixture moves the probe while it is open
        // Neither starting value is the one expected below, so the checks also fail if the box
        // never opens and the callback never runs.
        qint64 tableWhileFinished = -2;
        int blockLinesWhileFinished = -1;
        // The callback runs while the box is open, within runUntilIdle, and notes what is on disk
        // at that moment: no table yet and no figures line for it.
        boxes.answer(QStringLiteral("Test Finished")).whileOpen([&] {
            tableWhileFinished = sizeOf(QStringLiteral("Calibrations/") + table + QStringLiteral(".FAC"));
            blockLinesWhileFinished = int(block(table).size());
        });
        moves.clear();
        ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
        ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
        // One probe move for each of the four positions; the list was emptied just before the
        // start, so moves of an earlier calibration do not count.
        EXPECT_EQ(moves.size(), 4) << boxes.all().toStdString();
        EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
        // The same size is required after the passing and the failing calibration, which shows
        // that a failed saturation test does not keep the table from being written.
        EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/") + table + QStringLiteral(".FAC")), 3503);
        EXPECT_EQ(tableWhileFinished, -1) << "the table is written after the saturation test";
        EXPECT_EQ(blockLinesWhileFinished, 0) << "the saturation test runs once \"Test Finished\" is answered";
    }
    QString status() const { return caption(QStringLiteral("lbStatus"), 1).simplified(); }
    // The file is read anew at each call, so this serves both while a box is open and after the
    // run.
    QList<SaturationLine> block(const QString& table) const {
        return saturationBlock(files::readTextLines(path(QStringLiteral("Temp/Saturation Test.txt"))), table);
    }
};

TEST_F(SaturationWalkthrough, PassesOnTheDemoAndFailsWhereTheDeratedAmplifierCompresses) {
    readme.says(QStringLiteral("open Radiated from the toolbar"));
    open();
    readme.says(QStringLiteral("on Setups choose \"4 Points - 100%\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("4 Points - 100%")));
    readme.says(QStringLiteral("on Settings type Start 80, Stop 120, Step 5, Dwelltime 100"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    // From 80 MHz in steps of 5 percent the eighth step gives about 118.2 MHz; the next would pass
    // 120, so the stop frequency itself closes the list.
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("80"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("120"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
    typeBeside(*window, QStringLiteral("Dwelltime"), QStringLiteral("100"));
    readme.says(QStringLiteral("BENCH COUPLER PAIR (Power Meters, chosen at the first start)"));
    // The pointer is asserted first because the next line dereferences it.
    ASSERT_TRUE(model::instruments().SelPowerMeter);
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, "BENCH COUPLER PAIR");

    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\", tick \"Saturation test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    ASSERT_TRUE(tick(*window, QStringLiteral("Saturation test"), true));
    readme.says(QStringLiteral("type the table name SAT4 and press \"Start Cal\""));
    readme.says(QStringLiteral("\"Be aware set limit will be multiplied by 1.8 during calibration.\""));
    readme.says(QStringLiteral("\"Move to position N\""));
    readme.says(QStringLiteral("after the fourth position answer \"Test Finished\""));
    calibrate(QStringLiteral("SAT4"));
    // A failed ASSERT in calibrate leaves only that method, so the test has to stop itself here
    // before it reads the results.
    ASSERT_FALSE(HasFatalFailure());
    readme.says(QStringLiteral("`Calibrations/SAT4.FAC`. On the demo every frequency passes"));
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("the status line reads \"END SATURATION TEST\""));
    EXPECT_EQ(status(), "END SATURATION TEST");
    readme.says(QStringLiteral("`Temp/Saturation Test.txt` holds, under the table's name, one line per frequency"));
    const QList<SaturationLine> passing = block(QStringLiteral("SAT4"));
    ASSERT_EQ(passing.size(), 10);  // 80 MHz x 1.05^0..8, then 120
    readme.says(QStringLiteral("\"Dif.\", here 4.2 to 4.7 dB"));
    for (const SaturationLine& l : passing) {
        // The difference is the first power less the second. The margin lets the last written
        // decimal be off by one: 40.12 and 35.61 give 4.51, and 4.50 or 4.52 would pass as well.
        EXPECT_NEAR(l.dif, l.pc - l.pt, 0.011) << l.mhz << " MHz";
        // The limits are the README's 4.2 and 4.7 dB, each widened by half a unit of its last
        // digit.
        EXPECT_GE(l.dif, 4.15) << l.mhz << " MHz";
        EXPECT_LE(l.dif, 4.75) << l.mhz << " MHz";
    }

    readme.says(QStringLiteral("an amplifier near compression: `tarvo-bench set amplifier.derate 2`"));
    // The derating is changed between the two calibrations with the window left open, so the
    // second one runs with the same settings and only the amplifier differs.
    ASSERT_TRUE(bench->set(QStringLiteral("amplifier.derate"), QStringLiteral("2")));
    readme.says(QStringLiteral("type the table name SAT4B and press \"Start Cal\" again, answering as before"));
    readme.says(QStringLiteral("At 80, 84 and 88.2 MHz the forward power now falls by less than 3.1 dB"));
    readme.says(QStringLiteral("once \"Test Finished\" is answered the box \"Amplifer not suitable for testing.\""));
    bool finishedFirst = false;
    // The answer is set up before calibrate because the box comes up during that call. The
    // callback records whether "Test Finished" had already been shown once when this box opened;
    // the flag stays false if the box never appears.
    boxes.answer(QStringLiteral("Amplifer not suitable for testing.")).whileOpen([&] {
        finishedFirst = boxes.shown(QStringLiteral("Test Finished")) == 1;
    });
    calibrate(QStringLiteral("SAT4B"));
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Amplifer not suitable for testing.")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(finishedFirst);
    EXPECT_TRUE(boxes.all().contains(QStringLiteral("See \\Temp\\Saturation Test.txt for detail.")));
    readme.says(QStringLiteral("where this calibration's lines follow the first one's"));
    // The second calibration must add to the file and leave the first table's lines as they were.
    EXPECT_EQ(block(QStringLiteral("SAT4")), passing);
    const QList<SaturationLine> derated = block(QStringLiteral("SAT4B"));
    // All ten frequencies are listed again, so the test goes on past those that fail.
    ASSERT_EQ(derated.size(), 10);
    QList<double> failed;
    // The limit is strict: a fall of exactly 3.1 dB does not count as failed.
    for (const SaturationLine& l : derated)
        if (l.dif < 3.1) failed << l.mhz;
    // Exactly the first three frequencies may fail, in this order; a failure at 92.61 MHz or above
    // would lengthen the list and break the match.
    EXPECT_EQ(failed, (QList<double>{80, 84, 88.2}));
    readme.says(QStringLiteral("the status line reads \"FAILED SATURATION TEST\""));
    EXPECT_EQ(status(), "FAILED SATURATION TEST");
    readme.says(QStringLiteral("The table `Calibrations/SAT4B.FAC` is written all the same"));
    // The generator's RF must be off at the end although the saturation test failed.
    EXPECT_FALSE(rfOnAtSimulator());
    // Only the README's words are looked up here; the command is not run, and the bench stays
    // derated to the end of the test.
    readme.says(QStringLiteral("`tarvo-bench set amplifier.derate 0` puts the amplifier back"));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
