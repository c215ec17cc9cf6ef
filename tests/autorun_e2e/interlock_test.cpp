// The interlock and the pauses of an automotive run on the simulated bench, from the window's buttons:
// the interlock opening during a sweep, a CW hold, a stripline test and a calibration (paused with RF
// off, told once, no point stored without a field, taken up again where it stopped once the door is
// shut), and a continue the open interlock refuses. (A short first dwell: tests/runpoints_e2e.)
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
    int frequencyCommands() const { return int(bench->simulatorCommands().filter(QStringLiteral("#SCFR")).size()); }
    // The bench's interlock opens at the next frequency command.
    void openInterlockAtNextFrequency() {
        ASSERT_TRUE(
            bench->set(QStringLiteral("generator.interlock-at-step"), QString::number(frequencyCommands() + 1)));
    }
    // The bench's interlock opens at the next command of any kind.
    void openInterlockNow() { ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), "1")); }
    void closeInterlock() { ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), "0")); }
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
    // The continue of a test, from the button that reads "Continue".
    void clickContinue() { window->button(QStringLiteral("cmdPause"))->click(); }
};

// ---- a continue refused by the open interlock -------------------------------------------------------------

struct RefusedCase {
    const char* name;
    int method;  // 2 from the table, 3 closed loop
};

class RefusedContinue : public PausedRun, public ::testing::WithParamInterface<RefusedCase> {};

TEST_P(RefusedContinue, LeavesThePauseButtonToContinueOnceTheDoorIsShut) {
    const RefusedCase& c = GetParam();
    bciTestSetUp(c.method);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    ASSERT_TRUE(runUntil([] { return model::theTrace().PointCount() >= 4; }));
    openInterlockAtNextFrequency();
    ASSERT_TRUE(runUntil([this] { return paused() || run().phase() == RunPhase::Idle; }, 10 * 60 * 1000));
    ASSERT_TRUE(paused()) << boxes().toStdString();
    EXPECT_EQ(told(), 1) << boxes().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    const int points = model::theTrace().PointCount();

    // the entry saved with the door still open: told once more, still paused, RF off
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    idleFor(30000);
    EXPECT_EQ(told(), 2) << boxes().toStdString();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(model::theTrace().PointCount(), points);

    // the event log has gone: the pause button, reading "Continue", continues the test
    EXPECT_EQ(shell::existingLogUi(), nullptr);
    ASSERT_TRUE(window->button(QStringLiteral("cmdPause"))->enabled());
    EXPECT_EQ(window->button(QStringLiteral("cmdPause"))->caption(), QStringLiteral("Continue"));
    clickContinue();  // the door still open
    EXPECT_EQ(told(), 3);
    EXPECT_TRUE(paused());
    EXPECT_FALSE(rfOnAtSimulator());
    closeInterlock();
    clickContinue();
    EXPECT_EQ(window->button(QStringLiteral("cmdPause"))->caption(), QStringLiteral("Pause"));
    EXPECT_TRUE(rfOnAtSimulator());
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished")) << boxes().toStdString();
    EXPECT_EQ(told(), 3);
    EXPECT_FALSE(rfOnAtSimulator());
    expectEveryPointWithItsField();
}

INSTANTIATE_TEST_SUITE_P(Runs, RefusedContinue,
                         ::testing::Values(RefusedCase{"TableRun", 2}, RefusedCase{"ClosedLoop", 3}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the interlock opening during a CW hold ------------------------------------------------------------

struct CwCase {
    const char* name;
    int method;     // 2 bulk current injection from the table, 3 in closed loop, 5 stripline
    bool timedRow;  // the CW row of a multi-scan run, held for its time; else held until aborted
};

class InterlockDuringACwHold : public PausedRun, public ::testing::WithParamInterface<CwCase> {};

TEST_P(InterlockDuringACwHold, PausesWithRfOffAndResumesAtTheCwPointForItsTime) {
    const CwCase& c = GetParam();
    constexpr qint16 cwSeconds = 100;
    const double levelTolerance = c.method == 3 ? 1.0 : 0.051;  // the closed loop levels on
    if (c.method == 5) {
        calibrateStripline();
        striplineSettings();
        store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    } else {
        bciTestSetUp(c.method);
    }
    model::TestSettings& s = store().AutoSettings;
    if (c.timedRow) {
        s.CWTime = cwSeconds;
        sweepThenCwRows(s);
    } else {
        s.CWOn = kTrue;
        s.CWFreq = 50;
    }
    startTest();
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    if (c.timedRow) {
        ASSERT_TRUE(runUntil([] { return isSet(store().AutoSettings.CWOn); }));
    }
    const qint64 started = clock.nowMs();
    const int holdStart = commandCount();
    idleFor(10000);
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    const testbench::GeneratorState holding = *bench->generatorState();
    ASSERT_TRUE(holding.rfOn);
    EXPECT_NEAR(holding.freqMhz, 50, 0.5);

    // the door opens during the hold: paused with RF off, told once
    openInterlockNow();
    ASSERT_TRUE(runUntil([this] { return paused() || run().phase() == RunPhase::Idle; }, 30000))
        << phaseName(run().phase()) << " " << boxes().toStdString();
    const qint64 pausedAt = clock.nowMs();
    ASSERT_TRUE(paused()) << boxes().toStdString();
    EXPECT_EQ(told(), 1) << boxes().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    const int commandsPaused = commandCount();
    idleFor(30000);
    EXPECT_EQ(told(), 1) << boxes().toStdString();
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    // the hold has one frequency: no frequency step buttons, the level ones as in any pause
    EXPECT_FALSE(window->find(QStringLiteral("cmdFreqSpinUp"))->visible());
    EXPECT_FALSE(window->find(QStringLiteral("cmdFreqSpinDw"))->visible());
    EXPECT_TRUE(window->find(QStringLiteral("cmdLevelSpinUp"))->visible());

    // the door shut and the entry saved: the hold goes on at its point and level
    closeInterlock();
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    const qint64 continuedAt = clock.nowMs();
    idleFor(5000);
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    EXPECT_FALSE(paused());
    const testbench::GeneratorState resumed = *bench->generatorState();
    EXPECT_TRUE(resumed.rfOn);
    EXPECT_NEAR(resumed.freqMhz, holding.freqMhz, 0.001);
    EXPECT_NEAR(resumed.levelDbm, holding.levelDbm, levelTolerance);
    if (c.timedRow) {
        ASSERT_TRUE(runToEnd());
        // the row held its time with RF on, the pause not counted (counted here from the end of the
        // row's start, whose sends take a second and a half)
        const qint64 held = (pausedAt - started) + (clock.nowMs() - continuedAt);
        EXPECT_GE(held, cwSeconds * 1000 - 2000);
        EXPECT_LT(held, cwSeconds * 1000 + 5000);
    } else {
        idleFor(60000);
        ASSERT_TRUE(run().isRunOn());
        dialogs.whenText(QStringLiteral("Sure you want")).answer(vbOK);
        window->button(QStringLiteral("cmdExec"))->click();  // Abort Test, OK to finish
        ASSERT_TRUE(runToEnd());
    }
    EXPECT_EQ(told(), 1) << boxes().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    for (float f : frequenciesSince(holdStart)) EXPECT_NEAR(f, holding.freqMhz, 0.001);
    for (const GenState& g : generatorStates(holdStart)) EXPECT_NEAR(g.level, holding.levelDbm, levelTolerance);
}

INSTANTIATE_TEST_SUITE_P(Holds, InterlockDuringACwHold,
                         ::testing::Values(CwCase{"BciSingle", 2, false}, CwCase{"ClosedLoopSingle", 3, false},
                                           CwCase{"StriplineSingle", 5, false}, CwCase{"StriplineTimedRow", 5, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- a pause asked for during a CW hold -------------------------------------------------------------------

class PauseOfACwHold : public PausedRun, public ::testing::WithParamInterface<CwCase> {};

// The space bar pauses a hold (its pause button is disabled): RF off, the frequency step buttons out of
// reach (pressed, they would leave the CW point); the event log's Close takes the hold up again at its
// point and level.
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

// ---- the interlock opening during a stripline test and a calibration ---------------------------------------

struct FieldCase {
    const char* name;
    int method;  // 5 the stripline test, 4 the BCI calibration, 6 the stripline calibration
};

class InterlockDuringARun : public PausedRun, public ::testing::WithParamInterface<FieldCase> {};

TEST_P(InterlockDuringARun, PausesWithRfOffAndStoresNoPointWithoutAField) {
    const FieldCase& c = GetParam();
    const bool calibration = c.method != 5;
    if (c.method == 5) {
        calibrateStripline();
        striplineSettings();
        store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
        startTest();
    } else if (c.method == 6) {
        open();
        striplineSettings();
        choose(kDualMeter, kStripProbe);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
        window->SetUpTable();
        window->button(QStringLiteral("cmdMakeExec"))->click();
    } else {
        open();
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
        window->button(QStringLiteral("cmdMakeExec"))->click();
    }
    ASSERT_EQ(store().TestMethod, c.method);
    ASSERT_TRUE(run().isRunOn()) << boxes().toStdString();
    const int before = told();
    ASSERT_TRUE(runUntil([] { return store().PointIndex >= 4; }));
    openInterlockAtNextFrequency();
    ASSERT_TRUE(runUntil([this] { return paused() || run().phase() == RunPhase::Idle; }, 10 * 60 * 1000));
    ASSERT_TRUE(paused()) << boxes().toStdString();
    const int pausedAt = store().PointIndex;
    EXPECT_EQ(told(), before + 1) << boxes().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    const int commandsPaused = commandCount();
    idleFor(60000);
    EXPECT_EQ(told(), before + 1) << boxes().toStdString();
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    EXPECT_EQ(store().PointIndex, pausedAt);
    EXPECT_TRUE(paused());

    // a continue with the door still open (a test's from its event log, a calibration's from its
    // pause button): told once more, still paused; the button that reads "Continue" goes on once it is shut
    const char* continueButton = calibration ? "cmdMakePause" : "cmdPause";
    if (calibration) {
        window->button(QLatin1String(continueButton))->click();
    } else {
        ASSERT_NE(shell::existingLogUi(), nullptr);
        shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    }
    EXPECT_EQ(told(), before + 2) << boxes().toStdString();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(store().PointIndex, pausedAt);
    closeInterlock();
    ASSERT_TRUE(window->button(QLatin1String(continueButton))->enabled());
    EXPECT_EQ(window->button(QLatin1String(continueButton))->caption(), QStringLiteral("Continue"));
    window->button(QLatin1String(continueButton))->click();
    EXPECT_TRUE(rfOnAtSimulator());
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(told(), before + 2) << boxes().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(
        texts().contains(calibration ? QStringLiteral("Calibration Finished") : QStringLiteral("Test Finished")))
        << boxes().toStdString();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const testbench::BenchModel model = bench->model();
    if (c.method == 5) {
        // every point of the test recorded with the forward power of its field, as the table was made
        model::AutoTable t;
        ASSERT_TRUE(
            model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_100.A5T"), t));
        std::vector<StripTestValue> values;
        for (const StripTestValue& v : store().StripTestValues)
            if (v.Freq != 0) values.push_back(v);
        ASSERT_EQ(values.size(), freqs.size());
        for (std::size_t i = 0; i < freqs.size(); ++i) {
            EXPECT_NEAR(values[i].Freq, freqs[i], freqs[i] * 1e-4);
            EXPECT_NEAR(values[i].FwdPower, t.ForwardDbm[i], 0.5) << freqs[i] << " MHz";
        }
        return;
    }
    // every level of the table made gives the field or the current it was made for
    model::AutoTable t;
    const QString name = c.method == 4 ? QStringLiteral("tab_FLAT100.A4T") : QStringLiteral("tab_100.A5T");
    ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), name, t))
        << boxes().toStdString();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const float level = tableLevel(t, int(i));
        if (c.method == 4) {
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

INSTANTIATE_TEST_SUITE_P(Runs, InterlockDuringARun,
                         ::testing::Values(FieldCase{"StriplineTest", 5}, FieldCase{"BciCalibration", 4},
                                           FieldCase{"StriplineCalibration", 6}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::automotive::testing
