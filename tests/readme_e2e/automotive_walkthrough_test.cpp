// The README's automotive walkthrough, word for word: on a program folder laid out as the demo (the demo's
// bench, the real TarvoQ51 on the generator simulator, the bench's meter programs), the automotive window
// opened from the launcher; the demo limit opened and applied, the table-making calibration on the jig,
// then the bulk-current-injection test from its table, each with the boxes the README names.
#include "tests/readme_e2e/automotivesteps.h"

namespace tarvo::automotive::testing {
namespace {

using namespace tarvo::readme;

class AutomotiveWalkthrough : public AutomotiveSteps {
protected:
    Walkthrough readme{QStringLiteral("automotive")};

    void SetUp() override {
        AutomotiveSteps::SetUp();
        ASSERT_TRUE(readme.found()) << "README.md has no automotive walkthrough";
    }
};

TEST_F(AutomotiveWalkthrough, CalibrateOnTheLimitThenTestFromTheTable) {
    calibrateOnTheLimit(readme);
    ASSERT_FALSE(HasFatalFailure());
    const model::InstrumentSet& set = model::instruments();
    const model::TestSettings& s = store().AutoSettings;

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
