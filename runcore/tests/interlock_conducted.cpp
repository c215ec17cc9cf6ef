// The conducted bench behind the interlock table: a method-0 test from the flat table tabc_10 or the
// operator's calibration, both 10-30 MHz; CW holds at 20 MHz on that table: the single CW test, held until the
// operator aborts it, or the CW row of a multi-scan test (its range unset), held its CW time of 100 s.
#include "runcore/tests/interlockbench.h"
#include "tests/conducted_e2e/benchrun.h"

#include "shell/eventlog.h"

#include <optional>

namespace tarvo::conducted::testing {
namespace {

using runcore::testing::HoldCase;
using runcore::testing::HoldStart;
using runcore::testing::InterlockSeam;
using runcore::testing::RunKind;
using runcore::testing::StepCase;

class CondInterlock : public InterlockSeam<CondBench> {
public:
    CondInterlock() {
        start = 10;
        stop = 30;
    }

    bool startSweep(const StepCase& c) override {
        dialogs.whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Calibration Finished")).answer(vbOK);
        startOnBench(c.kind == RunKind::Calibration);
        return !idle();
    }

    // No level goes out while the interlock is open; the paused run's manual controls are the operator's.
    void expectPausedByInterlock(const StepCase&, const QStringList& sinceTrip) override {
        EXPECT_TRUE(sinceTrip.contains(QStringLiteral("#SRFO OFF*"))) << "the program switched RF off";
        EXPECT_TRUE(sinceTrip.filter(QStringLiteral("#SCLV")).isEmpty()) << "a level went out with the interlock open";
        EXPECT_EQ(caption("cmdRF"), "RF OFF");
        EXPECT_TRUE(caption("lbStatus", 0).contains("S T O P P E D")) << caption("lbStatus", 0).toStdString();
        EXPECT_TRUE(window->find("cmdRF")->enabled());
        EXPECT_TRUE(window->find("cmdFreqSpinDw")->visible());
        // however long the operator takes, he is not told again and nothing goes to the bench
        const int told = int(messages().filter(QStringLiteral("The Interlock was activated")).size());
        const int commands = int(bench->simulatorCommands().size());
        runUntil([] { return false; }, 600000);
        EXPECT_EQ(int(messages().filter(QStringLiteral("The Interlock was activated")).size()), told);
        EXPECT_EQ(int(bench->simulatorCommands().size()), commands);
        EXPECT_EQ(phase(), RunPhase::Paused);
    }

    void expectSweepEnd(const StepCase&) override {
        EXPECT_NEAR(bench->generatorState()->freqMhz, 30, 0.001) << "the sweep reached its stop";
        EXPECT_EQ(caption("cmdExec"), "Start Test");
        EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
    }

    void expectEachPointOnceWithItsField(const StepCase& c) override {
        const std::vector<float> grid = model::CalGrid{10, 30, 1, true}.points();
        if (c.kind == RunKind::Calibration) {
            // every point of the table made gives the test level at the port
            const model::CondTable table = readTable("tabc_10");
            const testbench::BenchModel model = bench->model();
            for (std::size_t i = 0; i < grid.size(); ++i) {
                qint16 flag = 0;
                const double dbm = model::CondUnpackTableWord(table.Levels[i], flag, -100) / 10.0;
                const double volts = model.conductedVoltage(grid[i], dbm);
                EXPECT_GE(volts, 9.99) << grid[i] << " MHz at " << dbm << " dBm";
                EXPECT_LE(volts, 12.51) << grid[i] << " MHz at " << dbm << " dBm";
            }
            return;
        }
        // every frequency of the sweep once, each measured with the field on at its table level
        std::vector<model::TracePoint> points;
        for (const model::TracePoint& p : model::theTrace().Points)
            if (!p.isBreak()) points.push_back(p);
        ASSERT_EQ(points.size(), grid.size());
        for (std::size_t i = 0; i < grid.size(); ++i) {
            EXPECT_NEAR(points[i].GenFreq, grid[i], 0.0015) << i;
            EXPECT_NEAR(points[i].GenLevel, -22, 0.05) << grid[i];
            EXPECT_GT(points[i].Forward, 20) << grid[i] << " MHz recorded without a field";
        }
    }

    HoldStart startHold(const HoldCase& c) override {
        hold_ = c;
        startOnBench(false);
        EXPECT_EQ(phase(), RunPhase::CwHold) << messages().join(" / ").toStdString();
        return {0, clock.nowMs()};
    }
    double cwFrequency(const HoldCase&) const override { return 20; }
    double holdLevelTolerance(const HoldCase&) const override { return 0.001; }
    std::pair<qint64, qint64> timedRowHeldMs() const override { return {100 * 1000 - 1000, 100 * 1000 + 2000}; }
    void expectHolding(const HoldCase&, const testbench::GeneratorState& holding) override {
        EXPECT_NEAR(holding.levelDbm, -22, 0.05) << "the level of the table's CW point";
    }
    // a frequency step asked all the same moves nothing
    void expectHoldPaused(const HoldCase&, int fromCommand) override {
        click("cmdFreqSpinDw");
        EXPECT_TRUE(bench->simulatorCommands().mid(fromCommand).filter("#SCFR").isEmpty());
    }
    void expectHoldResumed(const HoldCase&) override { EXPECT_EQ(phase(), RunPhase::CwHold); }

    void continueAtEventLog() override {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        shell::existingLogUi()->CloseLog();
        click("cmdPause");
    }
    void abortHold() override {
        dialogs.whenText("to FINISH?").answer(vbOK);
        click("cmdExec");
        EXPECT_TRUE(idle());
    }

protected:
    // The CW set-up of the hold: the single CW test, or one CW row on the table of the test.
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        if (!hold_) return;
        if (!hold_->multiScanRow) {
            s.CWOn = kTrue;
            s.CWFreq = 20;
            return;
        }
        s.MultiScan = kTrue;
        s.MsRowCount = 1;
        s.CWTime = 100;
        s.MsCWOn[0] = kTrue;
        s.MsCWFreq[0] = 20;
        s.MsStartFreq[0] = -1;
        s.MsStopFreq[0] = -1;
        s.MsStepFreq[0] = 1;
        s.MsStepPercent[0] = 1;
        s.MsDwell[0] = s.Dwell;
        s.MsTestLevel[0] = s.TestLevel;
        s.MsModIndex[0] = 0;
        s.MsDepth[0] = 80;
        s.MsTableName[0].set(QStringLiteral("tabc_10"));
    }

private:
    std::optional<HoldCase> hold_;
};

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::runcore::testing {

std::unique_ptr<InterlockBench> makeConductedInterlockBench() {
    return std::make_unique<tarvo::conducted::testing::CondInterlock>();
}

}  // namespace tarvo::runcore::testing
