// A pause asked for during an automotive CW hold on the simulated bench, from the window's buttons.
// (The interlock opening during a sweep, a calibration and a CW hold: runcore/tests/interlock_test.cpp;
// a short first dwell: tests/runpoints_e2e.)
#include "autorunbench.h"

#include "model/tracefile.h"
#include "shell/eventlog.h"

namespace tarvo::automotive::testing {
namespace {

class PausedRun : public AutoRunBench {
protected:
    // How often the operator was told of the interlock (the query's box and RF on's).
    int told() const {
        return count(QStringLiteral("The Interlock was activated")) +
               count(QStringLiteral("The Interlock was activated."));
    }
    QString boxes() const { return texts().join(QStringLiteral(" | ")); }
    bool runUntil(std::function<bool()> done, qint64 maxMs = 3600 * 1000) {
        return forms::TimerScheduler::instance().runUntil(std::move(done), maxMs);
    }
    // Lets `ms` of clock time pass with the window's timers running (also when none is armed).
    void idleFor(qint64 ms) {
        const qint64 until = clock.nowMs() + ms;
        runUntil([this, until] { return clock.nowMs() >= until; }, ms + 1000);
        if (clock.nowMs() < until) clock.setNow(until);
        DoEventsOnce();
    }
    bool paused() { return run().phase() == RunPhase::Paused; }
    QStringList commandsSince(int from) const { return bench->simulatorCommands().mid(from); }
    // The frequencies sent from command `from` on.
    std::vector<float> frequenciesSince(int from) const {
        std::vector<float> out;
        for (const QString& c : commandsSince(from).filter(QStringLiteral("#SCFR ")))
            out.push_back(c.mid(6).chopped(1).section(QLatin1Char(' '), 0, 0).toFloat());
        return out;
    }
};

struct CwCase {
    const char* name;
    int method;     // 2 bulk current injection from the table, 3 in closed loop, 5 stripline
    bool timedRow;  // the CW row of a multi-scan run, held for its time; else held until aborted
};

// ---- a pause asked for during a CW hold -------------------------------------------------------------------

class PauseOfACwHold : public PausedRun, public ::testing::WithParamInterface<CwCase> {};

// The space bar pauses a hold (its pause button is disabled): RF off, the frequency step buttons out of
// reach (pressed, they would leave the CW point); the event log closed, the pause's Continue takes the hold
// up again at its point and level.
TEST_P(PauseOfACwHold, SpaceBarPausesAndTheHoldResumesAtItsPoint) {
    const CwCase& c = GetParam();
    if (c.method == 5) {
        calibrateStripline();
        striplineSettings();
        store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    } else {
        bciTestSetUp(c.method);
    }
    store().AutoSettings.CWOn = kTrue;
    store().AutoSettings.CWFreq = 50;
    const int holdStart = commandCount();
    startTest();
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    idleFor(10000);
    if (c.method != 5) {
        EXPECT_EQ(run().phase(), RunPhase::CwHold);  // its dwell ticks (the stripline's read the meter too)
    }
    const testbench::GeneratorState holding = *bench->generatorState();
    ASSERT_TRUE(holding.rfOn);

    EventArgs space;
    space.keyAscii = 32;
    window->fireWindowKey(Event::KeyPress, space);
    ASSERT_TRUE(runUntil([this] { return paused(); }, 30000)) << phaseName(run().phase());
    EXPECT_FALSE(rfOnAtSimulator());
    const int commandsPaused = commandCount();
    for (const char* name : {"cmdFreqSpinUp", "cmdFreqSpinDw"}) window->button(QLatin1String(name))->operatorClick();
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SCFR")).isEmpty());

    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->CloseLog();
    window->button(QStringLiteral("cmdPause"))->operatorClick();  // the pause's Continue
    idleFor(5000);
    EXPECT_FALSE(paused());
    const testbench::GeneratorState resumed = *bench->generatorState();
    EXPECT_TRUE(resumed.rfOn);
    EXPECT_NEAR(resumed.freqMhz, holding.freqMhz, 0.001);
    EXPECT_NEAR(resumed.levelDbm, holding.levelDbm, 0.051);
    // the pause button, enabled by the continue, pauses the hold as well
    ASSERT_TRUE(window->button(QStringLiteral("cmdPause"))->enabled());
    window->button(QStringLiteral("cmdPause"))->operatorClick();
    ASSERT_TRUE(runUntil([this] { return paused(); }, 30000)) << phaseName(run().phase());
    EXPECT_FALSE(rfOnAtSimulator());
    for (float f : frequenciesSince(holdStart)) EXPECT_NEAR(f, holding.freqMhz, 0.001);
    for (const GenState& g : generatorStates(holdStart)) EXPECT_NEAR(g.level, holding.levelDbm, 0.051);
    EXPECT_EQ(told(), 0);
}

INSTANTIATE_TEST_SUITE_P(Holds, PauseOfACwHold,
                         ::testing::Values(CwCase{"Bci", 2, false}, CwCase{"Stripline", 5, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::automotive::testing
