// The README's automotive walkthrough, word for word: on a program folder laid out as the demo (the demo's
// bench, the real TarvoQ51 on the generator simulator, the bench's meter programs), the automotive window
// opened from the launcher; the demo limit opened and applied, the table-making calibration on the jig,
// then the bulk-current-injection test from its table, each with the boxes the README names.
#include "tests/autorun_e2e/autorunbench.h"
#include "tests/readme_e2e/walkthrough.h"

#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"
#include "platform/files/fileio.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::readme;

class AutomotiveWalkthrough : public AutoRunBench {
protected:
    QString benchText() const override { return testbench::demoBenchText(); }

    Walkthrough readme{QStringLiteral("automotive")};
    NamedBoxes boxes{dialogs};

    void TearDown() override {
        automotiveDialogs().limitEditor = {};
        AutoRunBench::TearDown();
    }
    void SetUp() override {
        AutoRunBench::SetUp();
        // the limit editor the program's File > Limits opens
        automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
        ASSERT_TRUE(readme.found()) << "README.md has no automotive walkthrough";
    }
    bool idle() { return run().phase() == RunPhase::Idle; }
};

TEST_F(AutomotiveWalkthrough, CalibrateOnTheLimitThenTestFromTheTable) {
    readme.says(QStringLiteral("open Automotive"));
    open();
    // the operator works in the window: it is the active one
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
    readme.says(QStringLiteral("on Setups choose \"ISO 11452 - 4\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("ISO 11452 - 4")));
    readme.says(
        QStringLiteral("BENCH Q51 (Generators) and BENCH BCI METER (Power Meters) are chosen at the first start"));
    const model::InstrumentSet& set = model::instruments();
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, kGenerator);
    EXPECT_EQ(set.SelPowerMeter->InstrName, kTerMeter);
    readme.says(QStringLiteral("double-click BENCH BCI PROBE on Devices"));
    doubleClickInstrument(*window, QStringLiteral("Devices"), 3, kBciDevice);
    ASSERT_TRUE(set.SelDevice);
    EXPECT_EQ(set.SelDevice->InstrName, kBciDevice);

    readme.says(QStringLiteral("File > Limits > Open opens the limit editor and, at once, its own open dialog"));
    readme.says(QStringLiteral("choose BENCH100.lts"));
    dialogs.queueFile(bench->path(QStringLiteral("Limits/BENCH100.lts")));
    ASSERT_TRUE(chooseMenu(*window, QStringLiteral("Limits"), QStringLiteral("Open")));
    setup::SetLimitsUI* editor = setup::limitEditor();
    ASSERT_NE(editor, nullptr) << boxes.all().toStdString();
    readme.says(QStringLiteral("\"Below\""));
    EXPECT_TRUE(editor->option(QStringLiteral("optToler"), 1)->value()) << "the tolerance lies below the limit";
    readme.says(QStringLiteral("press Apply"));
    readme.says(QStringLiteral("\"Do you want to save limit?\": No"));
    boxes.answer(QStringLiteral("Do you want to save limit?"), vbNo);
    ASSERT_TRUE(clickButton(*editor, QStringLiteral("Apply")));
    EXPECT_EQ(store().LimitData.LimitName.trimmed(), "BENCH100");

    readme.says(QStringLiteral("on Settings type Start 1, Stop 180, Step 5"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("1"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("180"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
    const model::TestSettings& s = store().AutoSettings;
    EXPECT_EQ(s.StartFreq, 1);
    EXPECT_EQ(s.StopFreq, 180);
    EXPECT_EQ(s.StepPercent, 5);

    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    readme.says(QStringLiteral("(its name is tab_BENCH100)"));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), "tab_BENCH100");
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    readme.says(QStringLiteral("\"Calibration Finished\""));
    boxes.answer(QStringLiteral("Calibration Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("Calibrations/tab_BENCH100.A4T"));
    EXPECT_TRUE(QFileInfo::exists(bench->path(QStringLiteral("Calibrations/tab_BENCH100.A4T"))));
    readme.says(QStringLiteral("Reports/tab_BENCH100 "));
    EXPECT_EQ(reportCount(bench->folder(), QStringLiteral("tab_BENCH100 *.WHL")), 1);

    // the test from the table, modulated, forward and reverse on the dual meter
    dialogs.clearRecords();
    const int testFrom = commandCount();
    readme.says(QStringLiteral("double-click BENCH DUAL METER on Power Meters"));
    doubleClickInstrument(*window, QStringLiteral("Power Meters"), 1, kDualMeter);
    ASSERT_TRUE(set.SelPowerMeter);
    EXPECT_EQ(set.SelPowerMeter->InstrName, kDualMeter);
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1KHz\", Depth 80"));
    QApplication::setActiveWindow(window->window());  // back in the window after the limit editor
    QApplication::processEvents();
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1KHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    EXPECT_EQ(s.ModIndex, 1);
    EXPECT_EQ(s.Depth, 80);
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tab_BENCH100\", would you like to change it?\": No"));
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tab_BENCH100\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("title BCI1"));
    readme.says(QStringLiteral("at its end answer \"Would you like to save this sweep?\": No again"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("BCI1"));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Would you like to save this sweep?")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    readme.says(QStringLiteral("Reports/BCI1.txt"));
    EXPECT_FALSE(files::readTextLines(bench->path(QStringLiteral("Reports/BCI1.txt"))).isEmpty());
    // every step of the test at its table level: the harness current near the limit's 100 mA
    const testbench::BenchModel model = bench->model();
    for (const GenState& g : generatorStates(testFrom)) {
        if (g.level > -100 && g.freq >= 1 && g.freq <= 180) {
            EXPECT_GE(model.bciCurrent(g.freq, g.level), 0.089) << g.freq << " MHz";
        }
    }
    saveChart(QStringLiteral("readme-automotive"));
}

}  // namespace
}  // namespace tarvo::automotive::testing
