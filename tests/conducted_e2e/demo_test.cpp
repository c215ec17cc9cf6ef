// The conducted path a person takes on the demo bench, from the window's own boxes and buttons: the
// instruments chosen on Components, the sweep typed on Settings (10 to 30 MHz in 2 % steps), a
// calibration from the "Setup table" tab, then a test from the "Measure" tab with the table kept.
#include "tests/conducted_e2e/benchrun.h"

#include <QTest>

namespace tarvo::conducted::testing {
namespace {

class CondDemo : public CondBench {
protected:
    // The operator clicks into a box, types over its text and presses Enter.
    void type(const QString& box, const QString& text) {
        forms::Control* c = window->find(box);
        ASSERT_NE(c, nullptr) << box.toStdString();
        QWidget* widget = c->widget();
        widget->setFocus(Qt::MouseFocusReason);
        QApplication::processEvents();
        QWidget* editor = widget->focusProxy() ? widget->focusProxy() : widget;
        QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(editor, text);
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents();
    }
};

TEST_F(CondDemo, CalibrateThenTestFromTheWindow) {
    openOnBench();
    window->tabStrip("SSTConfig")->setTab(2);
    window->tabStrip("SSTSettings")->setTab(0);
    QApplication::processEvents();
    type("tbFreqStart", "10");
    type("tbFreqStop", "30");
    type("tbFreqStep", "2");
    const model::TestSettings& s = store().CondSettings;
    ASSERT_EQ(s.StartFreq, 10.0f);
    ASSERT_EQ(s.StopFreq, 30.0f);
    ASSERT_EQ(s.StepPercent, 2.0f);
    ASSERT_NE(s.CondStepInPercent, 0);

    calibrate();
    const model::CondTable table = readTable("tabc_10");
    const std::vector<float> grid = model::CalGrid{10, 30, 2, true}.points();
    EXPECT_EQ(table.StartFreq, 10.0f);
    EXPECT_EQ(table.StopFreq, 30.0f);
    EXPECT_EQ(table.Step, 2.0f);
    EXPECT_FALSE(bench->generatorState()->rfOn);

    // the test: the "Measure" tab, Start Test, keep the table, Done
    const std::size_t before = generatorSteps().size();
    window->tabStrip("SSTMain")->setTab(1);
    EXPECT_EQ(store().TestMethod, 0);
    dialogs.whenText("Selected Calibration Table is \"tabc_10\"").answer(vbNo);
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    click("cmdExec");
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Test Finished"), 1) << messages().join(" / ").toStdString();

    // every step on the table's grid at the table's level there, which gives 10-12.5 V at the port
    const std::vector<GeneratorStep> steps = generatorSteps();
    ASSERT_EQ(steps.size() - before, grid.size()) << messages().join(" / ").toStdString();
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const GeneratorStep& step = steps[before + i];
        qint16 flag = 0;
        EXPECT_NEAR(step.mhz, grid[i], 0.0015) << i;
        EXPECT_NEAR(step.dbm, model::CondUnpackTableWord(table.Levels[i], flag, -100) / 10.0, 0.05) << grid[i];
        const double volts = model.conductedVoltage(step.mhz, step.dbm);
        EXPECT_GE(volts, 9.99) << grid[i] << " MHz";
        EXPECT_LE(volts, 12.51) << grid[i] << " MHz";
    }
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
}

}  // namespace
}  // namespace tarvo::conducted::testing
