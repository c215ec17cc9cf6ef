// The automotive bench behind the interlock table: 1-400 MHz at 10 % (bulk current injection from the
// flat table tab_FLAT100 or in closed loop, the stripline test from the table it calibrates first, the
// BCI and stripline calibrations); CW holds at 50 MHz (single CW tests held until aborted, or the
// timed CW row of a multi-scan stripline test, 100 s).
#include "runcore/tests/interlockbench.h"
#include "tests/autorun_e2e/autorunbench.h"

#include "model/tracefile.h"
#include "shell/eventlog.h"

#include <cmath>

namespace tarvo::automotive::testing {
namespace {

using runcore::testing::HoldCase;
using runcore::testing::HoldStart;
using runcore::testing::InterlockSeam;
using runcore::testing::StepCase;

class AutoInterlock : public InterlockSeam<AutoRunBench> {
public:
    bool startSweep(const StepCase& c) override {
        switch (c.method) {
            case 2:
            case 3: bciTestSetUp(c.method); break;
            case 5: striplineTestSetUp(); break;
            case 6:
                open();
                striplineSettings();
                choose(kDualMeter, kStripProbe);
                window->option(QStringLiteral("optTable"), 1)->operatorClick();
                window->SetUpTable();
                break;
            default:
                open();
                bciSettings();
                choose(kTerMeter);
                window->option(QStringLiteral("optTable"), 1)->operatorClick();
        }
        if (c.kind == runcore::testing::RunKind::Calibration)
            window->button(QStringLiteral("cmdMakeExec"))->click();
        else
            startTest();
        EXPECT_EQ(store().TestMethod, c.method);
        return run().isRunOn();
    }

    void expectSweepEnd(const StepCase& c) override {
        if (c.kind != runcore::testing::RunKind::Test) return;
        EXPECT_EQ(texts().last(), QStringLiteral("Test Finished")) << texts().join(" | ").toStdString();
    }

    void expectEachPointOnceWithItsField(const StepCase& c) override {
        const std::vector<float> freqs = sweepFreqs(1, 400, 10);
        switch (c.method) {
            case 2:
            case 3: expectEveryPointWithItsField(); return;
            case 5: expectStriplineValuesOfTheTable(freqs); return;
            default: expectTableGivesItsQuantity(c.method, freqs);
        }
    }

    HoldStart startHold(const HoldCase& c) override {
        if (c.method == 5)
            striplineTestSetUp();
        else
            bciTestSetUp(c.method);
        model::TestSettings& s = store().AutoSettings;
        if (c.timed) {
            s.CWTime = 100;
            sweepThenCwRows(s);
        } else {
            s.CWOn = kTrue;
            s.CWFreq = 50;
        }
        startTest();
        EXPECT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        if (c.timed) {
            EXPECT_TRUE(runUntil([] { return isSet(store().AutoSettings.CWOn); }, 3600 * 1000));
        }
        return {commandCount(), clock.nowMs()};
    }
    double cwFrequency(const HoldCase&) const override { return 50; }
    // a closed loop levels on, and after the continue levels the held point again: its first reading steps
    // the level down (-11.1 dBm at a hold levelled at -9.9 to -9.6) before it climbs back
    double holdLevelTolerance(const HoldCase& c) const override { return c.method == 3 ? 1.6 : 0.051; }
    // counted from the end of the row's start, whose sends take a second and a half
    std::pair<qint64, qint64> timedRowHeldMs() const override { return {100 * 1000 - 2000, 100 * 1000 + 5000}; }
    // the hold kept its level (a closed loop levels on) from its start to its end
    void expectHoldEnd(const HoldCase& c, const HoldStart& start, const testbench::GeneratorState& holding) override {
        for (const GenState& g : generatorStates(start.fromCommand))
            EXPECT_NEAR(g.level, holding.levelDbm, holdLevelTolerance(c));
    }

    void continueAtEventLog() override {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
        window->button(QStringLiteral("cmdPause"))->click();
    }
    void abortHold() override {
        dialogs.whenText(QStringLiteral("Sure you want")).answer(vbOK);
        window->button(QStringLiteral("cmdExec"))->click();  // Abort Test, OK to finish
    }

private:
    // The stripline test from the table tab_100 its calibration has just made.
    void striplineTestSetUp() {
        calibrateStripline();
        striplineSettings();
        store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    }

    // Every point of the stripline test recorded with the forward power of its field, as the table was made.
    void expectStriplineValuesOfTheTable(const std::vector<float>& freqs) {
        model::AutoTable t;
        ASSERT_TRUE(
            model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_100.A5T"), t));
        const std::vector<StripTestValue> values = recordedStripValues();
        ASSERT_EQ(values.size(), freqs.size());
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            EXPECT_NEAR(values[i].Freq, freqs[i], freqs[i] * 1e-4);
            EXPECT_NEAR(values[i].FwdPower, t.ForwardDbm[i], 0.5) << freqs[i] << " MHz";
        }
    }
    // Every level of the table a calibration made gives the current (4) or the field (6) it was made for.
    void expectTableGivesItsQuantity(int method, const std::vector<float>& freqs) {
        model::AutoTable t;
        const QString name = method == 4 ? QStringLiteral("tab_FLAT100.A4T") : QStringLiteral("tab_100.A5T");
        ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), name, t))
            << texts().join(" | ").toStdString();
        const testbench::BenchModel model = bench->model();
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            const float level = tableLevel(t, int(i));
            if (method == 4) {
                const double ma = model.bciCurrent(freqs[i], level) * 1000;
                EXPECT_GE(ma, 90.0 - 0.5) << freqs[i] << " MHz at " << level << " dBm";
                EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz at " << level << " dBm";
            } else {
                const auto need = model.levelFor(testbench::Quantity::StriplineField, 100, freqs[i]);
                ASSERT_TRUE(need.has_value());
                EXPECT_GE(level, *need - 0.15) << freqs[i] << " MHz";
                EXPECT_LE(level, *need + 1.0) << freqs[i] << " MHz";
            }
        }
    }
};

}  // namespace
}  // namespace tarvo::automotive::testing

namespace tarvo::runcore::testing {

std::unique_ptr<InterlockBench> makeAutomotiveInterlockBench() {
    return std::make_unique<tarvo::automotive::testing::AutoInterlock>();
}

}  // namespace tarvo::runcore::testing
