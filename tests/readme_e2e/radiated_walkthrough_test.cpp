// The README's radiated walkthrough, word for word: on a program folder laid out as the demo (the demo's
// bench, the real TarvoQ51 on the generator simulator, the bench's meter programs), the radiated window
// opened from the launcher; the calibration over four positions, the test from its table, and the
// closed-loop test from the demo's 801-3-84 settings file, each with the boxes the README names.
#include "tests/radiated_e2e/radbench.h"
#include "tests/readme_e2e/walkthrough.h"

#include "model/results.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"

#include <QSet>

namespace tarvo::radiated::e2e {
namespace {

using namespace tarvo::readme;

class RadiatedWalkthrough : public RadBench {
protected:
    // The base asks for the bench through this, so the simulated instruments are those of the demo
    // the README speaks of.
    QString benchText() const override { return testbench::demoBenchText(); }

    Walkthrough readme{QStringLiteral("radiated")};
    // Built on the base's dialogs, so clearing their records also starts the counts of shown boxes
    // afresh between the three runs.
    NamedBoxes boxes{dialogs};

    void SetUp() override {
        RadBench::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no radiated walkthrough";
    }
};

TEST_F(RadiatedWalkthrough, CalibrateFourPositionsThenTestFromTheTable) {
    readme.says(QStringLiteral("open Radiated"));
    open();
    readme.says(QStringLiteral("on Setups choose \"4 Points - 100%\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("4 Points - 100%")));
    readme.says(
        QStringLiteral("BENCH Q51 (Generators), BENCH FIELD PROBE (Field Meters) and BENCH COUPLER PAIR "
                       "(Power Meters) are chosen at the first start"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Components")));
    const model::InstrumentSet& set = model::instruments();
    // The test has chosen no instrument itself; the three pointers must be set before their names
    // are read.
    ASSERT_TRUE(set.SelGenerator && set.SelFieldMeter && set.SelPowerMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, "BENCH Q51");
    EXPECT_EQ(set.SelFieldMeter->InstrName, "BENCH FIELD PROBE");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "BENCH COUPLER PAIR");

    readme.says(QStringLiteral("on Settings type Start 80, Stop 200, Step 5, Dwelltime 100"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("80"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("200"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
    typeBeside(*window, QStringLiteral("Dwelltime"), QStringLiteral("100"));
    // A reference, not a copy: the same s is read after the typing, the calibration and the
    // opening of the settings file, and shows the store as it is each time.
    const model::TestSettings& s = store().RadSettings;
    EXPECT_EQ(s.StartFreq, 80);
    EXPECT_EQ(s.StopFreq, 200);
    EXPECT_TRUE(s.StepInPercent);
    EXPECT_EQ(s.StepPercent, 5);
    EXPECT_EQ(s.Dwell, 100);

    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    readme.says(QStringLiteral("type the table name CAL4"));
    typeInto(window->textBox(QStringLiteral("tbMakeFile")), QStringLiteral("CAL4"));
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Be aware set limit will be multiplied by 1.8 during calibration.\""));
    boxes.answer(QStringLiteral("Be aware set limit will be multiplied by 1.8 during calibration."));
    readme.says(QStringLiteral("\"Move to position"));
    // One answer serves all four boxes of the calibration; the count of moves after the run shows
    // that each position was asked for.
    boxes.answer(QStringLiteral("Move to position"));  // the fixture moves the probe while it is open
    readme.says(QStringLiteral("\"Test Finished\""));
    // Neither a size nor the -1 that stands for a file not there: if the callback were never run,
    // the check after the calibration would fail instead of passing by chance.
    qint64 tableWhileFinished = -2;
    boxes.answer(QStringLiteral("Test Finished")).whileOpen([&] {
        tableWhileFinished = sizeOf(QStringLiteral("Calibrations/CAL4.FAC"));
    });
    // Read before Start Cal, since the calibration runs unmodulated and has to put this value
    // back; it is compared before the test chooses a modulation of its own.
    const qint16 modulationFound = s.ModIndex;
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(moves.size(), 4) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_EQ(tableWhileFinished, -1) << "the table is written once the box is answered";
    readme.says(QStringLiteral("Calibrations/CAL4.FAC"));
    // The exact size and not just the file's presence, so that a row too few or a change in the
    // table's layout is noticed.
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/CAL4.FAC")), 3503);
    readme.says(QStringLiteral("Reports/CAL4 "));
    EXPECT_EQ(reportCount(bench->folder(), QStringLiteral("CAL4 *.WHL")), 1);
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();

    // the test from the table, modulated
    dialogs.clearRecords();
    // This has to come before the choice of "Int AM 1kHz" below, which would hide a modulation the
    // calibration had not given back.
    EXPECT_EQ(s.ModIndex, modulationFound) << "the calibration, made unmodulated, gives back the modulation it found";
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1kHz\", Depth 80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1kHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    EXPECT_EQ(s.ModIndex, 1);
    EXPECT_EQ(s.Depth, 80);
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"No Calibration Table selected, please select it before to continue.\""));
    boxes.answer(QStringLiteral("No Calibration Table selected"));
    readme.says(QStringLiteral("choose CAL4.FAC"));
    // Queued before the press: Start Test first says that no table is selected, then asks for the
    // file, and takes this one.
    dialogs.queueFile(path(QStringLiteral("Calibrations/CAL4.FAC")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    readme.says(QStringLiteral("title RAD1"));
    informationDone(boxes, QStringLiteral("RAD1"));
    readme.says(QStringLiteral("\"Test Finished\""));
    QSet<QString> forwardShown, reverseShown;  // the read-outs' units while the test ran
    boxes.answer(QStringLiteral("Test Finished"));
    // The condition is evaluated again and again while the test runs, and so serves as a sampler
    // too: it notes the units on each pass and ends the wait only when idle() holds.
    ASSERT_TRUE(runUntil([&] {
        for (auto [readout, units] : {std::pair{"lbFwdMeas", &forwardShown}, std::pair{"lbRevMeas", &reverseShown}}) {
            const QString shown = window->label(QLatin1String(readout))->caption();
            // The unit is what follows the last space, "V/m" from "10.2 V/m"; a caption without a
            // space has no unit to note and is passed over.
            if (shown.contains(QLatin1Char(' '))) *units << shown.section(QLatin1Char(' '), -1);
        }
        return idle();
    })) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_TRUE(rfLastOff());
    readme.says(QStringLiteral("Reports/RAD1.txt"));
    const QStringList report = files::readTextLines(path(QStringLiteral("Reports/RAD1.txt")));
    EXPECT_EQ(report.filter(QStringLiteral("Calibration Table name: CAL4")).size(), 1)
        << report.join('\n').toStdString();
    readme.says(
        QStringLiteral("the Forward read-out and the results' Forward column show the field the forward power gives "
                       "at the antenna's distance, in V/m (the reverse stays in dBm), until \"Measures Power/field\" "
                       "is set back to dBm"));
    EXPECT_TRUE(window->option(QStringLiteral("optdBm"), 1)->value()) << "V/m after the calibration";
    // Equality with a set of one fails if another unit showed at any pass, and also if no reading
    // was seen at all.
    EXPECT_EQ(forwardShown, QSet<QString>{QStringLiteral("V/m")});
    EXPECT_EQ(reverseShown, QSet<QString>{QStringLiteral("dBm")});
    const std::vector<model::ReadingColumn> columns = model::theResults().readingColumns();
    EXPECT_NE(std::find(columns.begin(), columns.end(), model::ReadingColumn{"Forward", "V/m"}), columns.end());
    EXPECT_NE(std::find(columns.begin(), columns.end(), model::ReadingColumn{"Reverse", "dBm"}), columns.end());
    int points = 0;
    for (const model::TracePoint& p : model::theTrace().Points) points += p.isBreak() ? 0 : 1;
    // 80 x 1.05^18 is 192.5 MHz and the next step would be 202.2, past the stop, so 19 stepped
    // points and the stop make 20. Breaks in the trace are not points.
    EXPECT_EQ(points, 20);  // 80 MHz x 1.05^0..18, then 200
    screenshot(QStringLiteral("readme-radiated.png"));

    // the closed-loop test of the demo's settings file: no table, the field levelled on the probe
    dialogs.clearRecords();
    readme.says(QStringLiteral("File > Open setting, choose 801-3-84.TST"));
    dialogs.queueFile(path(QStringLiteral("Var/801-3-84.TST")));
    ASSERT_TRUE(chooseMenu(*window, QStringLiteral("File"), QStringLiteral("Open setting")));
    // The opened file has taken the place of the settings typed above, and s shows it without
    // being fetched again.
    EXPECT_EQ(s.StandardMode, 0) << boxes.all().toStdString();
    EXPECT_EQ(s.ModIndex, 1);
    readme.says(QStringLiteral("put the probe back at position 1 (`tarvo-bench set radiated.probe-position 1`)"));
    // The calibration has moved the probe through its positions. The closed loop levels on what
    // the probe reads, so it has to stand at position 1 before the run starts.
    ASSERT_TRUE(bench->set(QStringLiteral("radiated.probe-position"), QStringLiteral("1")));
    readme.says(QStringLiteral("press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    readme.says(QStringLiteral("title RAD2"));
    informationDone(boxes, QStringLiteral("RAD2"));
    readme.says(QStringLiteral("\"Test Finished\""));
    // No new answer is set up for "Test Finished": the one given for the test from the table still
    // serves.
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_TRUE(rfLastOff());
    readme.says(QStringLiteral("Reports/RAD2.txt"));
    const QStringList closedLoop = files::readTextLines(path(QStringLiteral("Reports/RAD2.txt")));
    EXPECT_FALSE(closedLoop.isEmpty());
    // The table chosen for the test before must not be carried over into the report of a run that
    // uses none.
    EXPECT_EQ(closedLoop.filter(QStringLiteral("Calibration Table name: CAL4")).size(), 0);
    // every frequency levelled to 10-11 V/m (the tolerance of 1 V/m; a level whose 0.1 dB steps alternate
    // around the edge settles on the higher), as the bench's model gives it
    const testbench::BenchModel model = bench->model();
    int levelled = 0;
    for (const model::TracePoint& p : model::theTrace().Points) {
        if (p.isBreak()) continue;
        ++levelled;
        const double field = model.radiatedField(p.GenFreq, p.GenLevel, 1);
        // The model works the field out from the frequency and generator level of each point, so
        // the levelling is judged apart from the readings the program itself took.
        EXPECT_GE(field, 9.95) << p.GenFreq << " MHz";
        EXPECT_LE(field, 11.15) << p.GenFreq << " MHz";
    }
    // The loop would pass on an empty trace, so the number of points is checked as well.
    EXPECT_EQ(levelled, 20);
    screenshot(QStringLiteral("readme-radiated-closed-loop.png"));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
