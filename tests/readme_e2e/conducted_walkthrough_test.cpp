// The README's conducted walkthrough, word for word: on a program folder laid out as the demo (the demo's
// bench, the real TarvoQ51 on the generator simulator, the bench's meter program), the conducted window
// opened from the launcher at its first start; the calibration, the test from its table, and the
// closed-loop test on the current probe through the clamp, each with the boxes the README names.
#include "tests/conducted_e2e/benchrun.h"
#include "tests/readme_e2e/walkthrough.h"

#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::conducted::testing {
namespace {

using namespace tarvo::readme;

// One long test on one window: each part uses the tables, choices and box answers left by the part
// before it, so the parts cannot be reordered or run alone.
class ConductedWalkthrough : public CondBench {
protected:
    // Set in the constructor, which googletest runs before SetUp, so the demo's text is in place
    // when CondBench::SetUp starts.
    ConductedWalkthrough() { benchFile = testbench::demoBenchText(); }

    Walkthrough readme{QStringLiteral("conducted")};
    NamedBoxes boxes{dialogs};

    // The default files are removed after the base has set up the folder and before the test opens
    // the window. A file that is not there is no error, as the result of the removal is ignored.
    void SetUp() override {
        CondBench::SetUp();
        // the window's first start: no default files yet
        QFile::remove(path("Var/CondDefault.TSC"));
        QFile::remove(path("Var/CondDisplaySetting.cid"));
        ASSERT_TRUE(readme.found()) << "README.md has no conducted walkthrough";
    }
};

TEST_F(ConductedWalkthrough, CalibrateThenTestFromTheTableThenLevelOnTheProbe) {
    readme.says(QStringLiteral("open Conducted"));
    open();
    readme.says(QStringLiteral("BENCH Q51 (Generators) and BENCH CDN METER (Power Meters) are chosen"));
    // A reference to the program's live set, so the later double-clicks show up in it without
    // fetching it again.
    const model::InstrumentSet& set = model::instruments();
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter) << boxes.all().toStdString();
    EXPECT_EQ(set.SelGenerator->InstrName, "BENCH Q51");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "BENCH CDN METER");
    readme.says(QStringLiteral("double-click BENCH CDN on Devices"));
    doubleClickInstrument(*window, QStringLiteral("Devices"), 3, QStringLiteral("BENCH CDN"));
    ASSERT_TRUE(set.SelDevice);
    EXPECT_EQ(set.SelDevice->InstrName, "BENCH CDN");

    readme.says(QStringLiteral("on Settings type Start 10, Stop 30, Step 2"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("10"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("30"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("2"));
    // Also a live reference: the modulation chosen later is read through it, even after the second
    // calibration.
    const model::TestSettings& s = store().CondSettings;
    EXPECT_EQ(s.StartFreq, 10.0f);
    EXPECT_EQ(s.StopFreq, 30.0f);
    EXPECT_EQ(s.StepPercent, 2.0f);
    // The step must count as a percentage: 2 % from 10 MHz leads to 10.2 MHz next. The grid
    // rebuilt at the end of the test relies on it.
    EXPECT_NE(s.CondStepInPercent, 0);

    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    readme.says(QStringLiteral("(its name is tabc_10)"));
    EXPECT_EQ(window->textBox("tbMakeFile")->text(), "tabc_10");
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Calibration Finished\""));
    // Given once for both calibrations; the clamp's run further down raises the same box and finds
    // this answer.
    boxes.answer(QStringLiteral("Calibration Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    // The click only starts the run; this wait carries it on until the window is idle. On failure
    // the message lists the boxes that came up, which shows where the run got stuck.
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
    // Fails when the program raises a box the walkthrough gave no answer for, so the README has to
    // name them all.
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("Calibrations/tabc_10.FCT"));
    // An exact size, and the same one for the clamp's table below: changing the device does not
    // change the length of the file.
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525);
    readme.says(QStringLiteral("Reports/tabc_10 "));
    EXPECT_EQ(reportCount(bench->folder(), "tabc_10 *.WHL"), 1);

    // the test from the table, modulated
    dialogs.clearRecords();
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1kHz\", Depth 80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1kHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    EXPECT_EQ(s.ModIndex, 1);
    EXPECT_EQ(s.Depth, 80);
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    // Noted before the start, so the level check after the run skips the steps the calibration
    // sent to the generator.
    const std::size_t testFrom = generatorSteps().size();
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tabc_10\", would you like to change it?\": No"));
    // The question contains the table's name, so this answer does not fit the later test from
    // tabcl_10, which needs its own.
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tabc_10\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("Would you like to use this setting for the test?\": Yes"));
    boxes.answer(QStringLiteral("Would you like to use this setting for the test?"), vbYes);
    readme.says(QStringLiteral("title COND1"));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    // Stays in force for the closed-loop test, where the question comes up twice, once for each
    // sweep.
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("COND1"));
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    readme.says(QStringLiteral("Reports/COND1.txt"));
    EXPECT_FALSE(files::readTextLines(path("Reports/COND1.txt")).isEmpty());
    // every step at its table level: 10-12.5 V at the port
    const testbench::BenchModel model = bench->model();
    const std::vector<GeneratorStep> steps = generatorSteps();
    // Without at least one new step the loop below would check nothing and still pass.
    ASSERT_GT(steps.size(), testFrom);
    for (std::size_t i = testFrom; i < steps.size(); ++i) {
        // The bench model turns the generator's frequency and level into the voltage at the port.
        // The bound sits 0.01 V under 10 V to allow for rounding, and no step is left out, so a
        // single low one fails the test.
        EXPECT_GE(model.conductedVoltage(steps[i].mhz, steps[i].dbm), 9.99) << steps[i].mhz << " MHz";
    }
    saveChart("readme-conducted");

    // the clamp's table, then the closed loop on the current probe
    dialogs.clearRecords();
    readme.says(QStringLiteral("double-click BENCH CLAMP on Devices"));
    doubleClickInstrument(*window, QStringLiteral("Devices"), 3, QStringLiteral("BENCH CLAMP"));
    EXPECT_EQ(set.SelDevice->InstrName, "BENCH CLAMP");
    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\" again"));
    readme.says(QStringLiteral("(it offers tabc_10, the name it made"));
    readme.says(QStringLiteral("type the name tabcl_10 over it"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    // A name of its own keeps the clamp's table in a separate file from the tabc_10 made with the
    // CDN.
    typeInto(window->textBox("tbMakeFile"), QStringLiteral("tabcl_10"));
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Calibration Finished\""));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    EXPECT_EQ(QFileInfo(path("Calibrations/tabcl_10.FCT")).size(), 3525);
    EXPECT_EQ(s.ModIndex, 1) << "a calibration that runs to its end leaves Int AM 1kHz chosen";
    readme.says(QStringLiteral("`tarvo-bench set conducted.monitor probe`"));
    // Does from the test what the README's command does. It comes after the clamp's calibration,
    // which therefore still ran on the monitor the bench had before, and ahead of the closed loop
    // that reads the probe.
    ASSERT_TRUE(bench->set("conducted.monitor", "probe"));
    readme.says(QStringLiteral("double-click BENCHCP on Current Probes"));
    doubleClickInstrument(*window, QStringLiteral("Current Probes"), 4, QStringLiteral("BENCHCP"));
    ASSERT_TRUE(set.SelCurrentProbe);
    readme.says(QStringLiteral("on Setups choose \"Clamp + Current probe\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Clamp + Current probe")));
    readme.says(QStringLiteral("press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tabcl_10\", would you like to change it?\": No"));
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tabcl_10\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("\"Would you like to use this setting for the test?\": Yes"));
    readme.says(QStringLiteral("title COND2"));
    readme.says(QStringLiteral("\"Modulation OFF during this step.\""));
    boxes.answer(QStringLiteral("Modulation OFF during this step."));
    readme.says(QStringLiteral("3.5 dB under its table level"));
    readme.says(QStringLiteral("save the corrected table as tabcl_cp"));
    // Matched by the dialog's title rather than by a text. Saving under a new name leaves tabcl_10
    // as it was, so the two tables can be compared below.
    dialogs.whenTitle("Save FILE TABLE as").file(path("Calibrations/tabcl_cp.FCT"));
    readme.says(QStringLiteral("\"Would you like to start the second sweep"));
    // Only the opening words of the question are given, here and in the count after the run.
    boxes.answer(QStringLiteral("Would you like to start the second sweep"), vbYes);
    readme.says(QStringLiteral("(a box titled \"?\""));
    readme.says(QStringLiteral("answer \"Would you like to save this sweep?\": No once more"));
    readme.says(QStringLiteral("\"Test Finished\""));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("COND2"));
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    // One, although this is the second test: the records were cleared before the clamp's
    // calibration, so the first test's box no longer counts.
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    // the first sweep's question and the second's, each before its end
    EXPECT_EQ(boxes.shown(QStringLiteral("Would you like to save this sweep?")), 2) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Would you like to start the second sweep")), 1);
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    // the probe reached the test level's current 3.5 dB under the table: each step levelled down by it
    const model::CondTable original = readTable("tabcl_10");
    const model::CondTable corrected = readTable("tabcl_cp");
    // Rebuilds the frequencies from the typed sweep, because the comparison needs one for each
    // row: entry i belongs to Levels[i] in both tables.
    const std::vector<float> rows = model::CalGrid{10, 30, 2, true}.points();
    for (std::size_t i = 0; i < rows.size(); ++i) {
        // Filled in by the unpacking calls, which take the mark out of the same word as the level.
        // Only f2, from the corrected table, is checked.
        qint16 f1 = 0, f2 = 0;
        // The unpacked level is in tenths, hence the division: -100 and -135 become -10.0 and
        // -13.5, which are 3.5 dB apart.
        const double table = model::CondUnpackTableWord(original.Levels[i], f1, -100) / 10.0;
        const double levelled = model::CondUnpackTableWord(corrected.Levels[i], f2, -100) / 10.0;
        // Passes for a change between -3.95 and -3.05 dB, so a row the closed loop left at its
        // table level, with a difference of 0, fails.
        EXPECT_NEAR(levelled - table, -3.5, 0.45) << rows[i] << " MHz";
        EXPECT_NE(f2, 0) << rows[i] << " MHz: marked as changed";
    }
    readme.says(QStringLiteral("Reports/COND2.txt"));
    EXPECT_FALSE(files::readTextLines(path("Reports/COND2.txt")).isEmpty());
    saveChart("readme-conducted-closed-loop");
}

}  // namespace
}  // namespace tarvo::conducted::testing
