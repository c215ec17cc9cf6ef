// The bench's faults met by an automotive run, and the ways a run ends early: a meter that dies, a
// generator that stops answering, a field probe answering garbage, the interlock, the operator's abort
// of a calibration, a report that cannot be written, and the window or the program closed mid-run.
#include "autorunbench.h"

#include "model/levellingchoices.h"
#include "model/testsettings.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "shell/eventlog.h"
#include "shell/progresswindow.h"
#include "testbench/fixture/smallfolder.h"

namespace tarvo::automotive::testing {
namespace {

class FaultRun : public AutoRunBench {
protected:
    // A bulk-current-injection test from the flat table with the dual meter, started and running.
    void startBciTest() {
        writeBciTable();
        open();
        bciSettings(2);
        store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
        choose(kDualMeter);
        startTest();
        ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    }

    // Runs the chain until `steps` frequencies have been dwelt at.
    void runSteps(int steps) {
        ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
            [steps] { return model::theTrace().PointCount() >= steps; }, 3600 * 1000));
    }

    // What every early end leaves: the run over, RF off, the window unlocked and offering START.
    void expectEndedCleanly() {
        EXPECT_EQ(run().phase(), RunPhase::Idle);
        EXPECT_FALSE(run().isRunOn());
        EXPECT_EQ(window->button(QStringLiteral("cmdExec"))->caption(), QStringLiteral("Start Test"));
        EXPECT_TRUE(isSet(store().ControlsEnabled));
        EXPECT_TRUE(window->textBox(QStringLiteral("tbFreqStart"))->enabled());
        EXPECT_FALSE(window->timer(QStringLiteral("TimerDwell"))->enabled());
        EXPECT_FALSE(window->timer(QStringLiteral("TimerProbe"))->enabled());
        EXPECT_FALSE(window->timer(QStringLiteral("TimerContinue"))->enabled());
        EXPECT_FALSE(isSet(store().MeasureActive));
    }

    // A bulk-current-injection calibration with the BCI meter, started and running.
    void startBciCalibration() {
        open();
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
        window->button(QStringLiteral("cmdMakeExec"))->click();
        ASSERT_TRUE(run().isRunOn());
    }

    // The "_Aborted" table of the first `points` points, and its one report.
    void expectAbortedTableOf(int points) {
        model::AutoTable t;
        ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")),
                                             QStringLiteral("tab_FLAT100_Aborted.A4T"), t))
            << texts().join(" | ").toStdString();
        const std::vector<float> freqs = sweepFreqs(1, 400, 10);
        EXPECT_FLOAT_EQ(t.StopFreq, freqs[std::size_t(points - 1)]);
        const QStringList reports = reportFiles();
        ASSERT_EQ(reports.size(), 1);
        EXPECT_TRUE(reports[0].startsWith(QStringLiteral("tab_FLAT100_Aborted ")));
        // the report's own lines, how it ended with what it did not calibrate, then the levelling choices the
        // calibration ran with
        const QStringList lines = files::readTextLines(bench->path(QStringLiteral("Reports/") + reports[0]));
        EXPECT_EQ(lines.size(), 13 + points + 2 + model::levellingReportLines({}, true).size());
        EXPECT_TRUE(lines.value(13 + points).startsWith(QStringLiteral("Calibration aborted by the operator at ")))
            << lines.join("\n").toStdString();
        EXPECT_TRUE(lines.value(13 + points + 1).startsWith(QStringLiteral("Not calibrated: ")))
            << lines.join("\n").toStdString();
    }

    int commErrorMessages() const {
        int n = 0;
        for (const QString& t : texts())
            if (t.startsWith(QStringLiteral("Instruments comunication error is occurred."))) ++n;
        return n;
    }
};

TEST_F(FaultRun, PowerMeterDyingMidSweepEndsTheRunWithOneMessageRfOffAndExit) {
    startBciTest();
    runSteps(5);
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoM42DUAL.die-after"), QStringLiteral("2")));
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(commErrorMessages(), 1) << texts().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_FALSE(generatorDriverServes());
    expectEndedCleanly();
    EXPECT_LT(model::theTrace().PointCount(), 64);
    EXPECT_FALSE(texts().contains(QStringLiteral("Test Finished")));
}

TEST_F(FaultRun, GeneratorFallingSilentEndsTheRunWithOneMessageAndExit) {
    driverlink::services().linkTimeoutMs = 20000;
    startBciTest();
    runSteps(5);
    ASSERT_TRUE(bench->set(QStringLiteral("generator.silent"), QStringLiteral("yes")));
    EXPECT_TRUE(runToEnd());
    // the silent generator takes no command, not even RF off: the one message says so
    EXPECT_EQ(commErrorMessages(), 1) << texts().join(" | ").toStdString();
    EXPECT_FALSE(generatorDriverServes());
    EXPECT_TRUE(meterToldExit(QStringLiteral("TarvoM42DUAL")));
    expectEndedCleanly();
}

// The generator falls silent as the operator aborts: the abort's RF off ends the run with the one
// message, and the FINISH question of a run already over is not asked.
TEST_F(FaultRun, GeneratorFallingSilentAtTheAbortEndsTheRunWithoutTheFinishQuestion) {
    driverlink::services().linkTimeoutMs = 20000;
    startBciTest();
    runSteps(3);
    ASSERT_TRUE(bench->set(QStringLiteral("generator.silent"), QStringLiteral("yes")));
    window->button(QStringLiteral("cmdExec"))->click();  // "Abort"
    EXPECT_EQ(commErrorMessages(), 1) << texts().join(" | ").toStdString();
    EXPECT_EQ(count(QStringLiteral("Sure you want \r   to FINISH?")), 0) << texts().join(" | ").toStdString();
    EXPECT_FALSE(isSet(store().AbortRequest));
    expectEndedCleanly();
}

// A field probe whose reply holds no field stops the stripline calibration as a meter fault does: RF off
// first, one box naming the probe and its reply, no table.
TEST_F(FaultRun, FieldProbeAnsweringGarbageStopsTheCalibrationNamingTheProbe) {
    open();
    window->option(QStringLiteral("optStripLineAuto"))->operatorClick();
    model::TestSettings& s = store().AutoSettings;
    s.StartFreq = 1;
    s.StopFreq = 400;
    s.StepPercent = 10;
    s.StepInPercent = 1;
    s.TestLevel = 100;
    s.Toller = 10;
    s.GenMinLevel = -107;
    s.GenMaxLevel = 10;
    choose(kDualMeter, kStripProbe);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->SetUpTable();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 3; }, 3600 * 1000));
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoK81Strip.form"), QStringLiteral("garbage")));
    dialogs.clearRecords();
    EXPECT_TRUE(runToEnd());
    ASSERT_EQ(texts().size(), 1) << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts().first().startsWith(
        QStringLiteral("The meter \"BENCH STRIPLINE PROBE\" gave a reading the calibration cannot take: \"#?*@!\"")))
        << texts().first().toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(meterToldExit(QStringLiteral("TarvoK81Strip")));
    EXPECT_FALSE(generatorDriverServes());
    expectEndedCleanly();
    EXPECT_FALSE(QFileInfo::exists(bench->path(QStringLiteral("Calibrations/tab_100.A5T"))));
}

// Garbage from the meter in a test from the table pauses the run as the interlock does: RF off, told once
// by the meter's name and its reply, nothing stored of the point; the continue measures it again and
// every point is stored once with the readings the meter gave.
TEST_F(FaultRun, MeterGarbageInATableTestPausesAndTheContinueMeasuresThePointAgain) {
    startBciTest();
    runSteps(5);
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoM42DUAL.form"), QStringLiteral("garbage")));
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [this] { return run().phase() == RunPhase::Paused || run().phase() == RunPhase::Idle; }, 3600 * 1000));
    ASSERT_EQ(run().phase(), RunPhase::Paused) << texts().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    const QStringList told = texts().filter(QStringLiteral("gave a reading the test cannot take"));
    ASSERT_EQ(told.size(), 1) << texts().join(" | ").toStdString();
    EXPECT_TRUE(told.first().contains(QStringLiteral("\"BENCH DUAL METER\""))) << told.first().toStdString();
    const int stored = model::theTrace().PointCount();
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoM42DUAL.form"), QStringLiteral("normal")));
    shell::existingLogUi()->CloseLog();
    window->button(QStringLiteral("cmdPause"))->click();  // the continue
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().filter(QStringLiteral("gave a reading the test cannot take")).size(), 1);
    EXPECT_EQ(model::theTrace().PointCount(), 64);
    const testbench::BenchModel model = bench->model();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    for (int i = 0; i < model::theTrace().PointCount(); ++i) {
        const model::TracePoint& p = model::theTrace().Points[std::size_t(i)];
        EXPECT_NEAR(p.GenFreq, freqs[std::size_t(i)], 1e-3) << i;
        // the forward coupler's port plus its 40 dB
        EXPECT_NEAR(p.Forward, model.forwardPortDbm(p.GenFreq, p.GenLevel) + 40, 0.1)
            << i << ": not what the meter read";
    }
    EXPECT_GE(stored, 5);
}

TEST_F(FaultRun, InterlockPausesTheRunWithRfOff) {
    startBciTest();
    ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("6")));
    ASSERT_TRUE(
        forms::TimerScheduler::instance().runUntil([this] { return run().phase() == RunPhase::Paused; }, 3600 * 1000));
    EXPECT_TRUE(texts().contains(QStringLiteral("The Interlock was activated.")) ||
                texts().contains(QStringLiteral("The Interlock was activated")))
        << texts().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(window->button(QStringLiteral("cmdPause"))->caption(), QStringLiteral("Continue"));
    EXPECT_TRUE(window->find(QStringLiteral("cmdFreqSpinUp"))->visible());
    EXPECT_FALSE(window->timer(QStringLiteral("TimerDwell"))->enabled());
    EXPECT_FALSE(window->timer(QStringLiteral("TimerContinue"))->enabled());
    // a continue with the interlock still open tells it and stays paused
    dialogs.clearRecords();
    window->button(QStringLiteral("cmdMakePause"))->click();
    EXPECT_EQ(run().phase(), RunPhase::Paused);
    EXPECT_FALSE(rfOnAtSimulator());
}

// The space bar asks for a pause; it is taken at the end of the dwell, after the next level went out.
// Levels stepped by hand in the pause give way to the table level at the continue.
TEST_F(FaultRun, SpaceBarPausesAtTheEndOfTheDwellAndTheContinueSendsTheTableLevelAgain) {
    startBciTest();
    // the fourth step's dwell (three points recorded)
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [this] { return model::theTrace().PointCount() >= 3 && run().phase() == RunPhase::Dwelling; }, 3600 * 1000));
    EventArgs space;
    space.keyAscii = 32;
    window->fireWindowKey(Event::KeyPress, space);
    ASSERT_NE(shell::openWaitingUi(), nullptr);
    EXPECT_EQ(shell::openWaitingUi()->labelText(), QStringLiteral("Pause is incoming....."));
    EXPECT_TRUE(isSet(store().PauseRequest));
    ASSERT_TRUE(
        forms::TimerScheduler::instance().runUntil([this] { return run().phase() == RunPhase::Paused; }, 3600 * 1000));
    EXPECT_EQ(shell::openWaitingUi(), nullptr);
    EXPECT_EQ(model::theTrace().PointCount(), 4);

    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t));
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    // the fourth step's dwell ended: the fifth point's level went out, the generator still at the fourth frequency
    auto state = bench->generatorState();
    ASSERT_TRUE(state);
    EXPECT_NEAR(state->freqMhz, freqs[3], 1e-3);
    EXPECT_NEAR(state->levelDbm, tableLevel(t, 4), 0.051);
    EXPECT_FALSE(state->rfOn);
    EXPECT_TRUE(window->label(QStringLiteral("lbStatus"), 0)
                    ->caption()
                    .startsWith(QStringLiteral("   S T O P P E D    (pause) ")));
    EXPECT_TRUE(window->find(QStringLiteral("cmdLevelSpinUp"))->visible());
    EXPECT_FALSE(window->button(QStringLiteral("cmdMeasures"))->enabled());
    EXPECT_TRUE(window->check(QStringLiteral("cmdRF"))->enabled());
    ASSERT_NE(shell::existingLogUi(), nullptr);  // the event log of the pause

    window->button(QStringLiteral("cmdLevelSpinUp"))->click();
    window->button(QStringLiteral("cmdLevelSpinUp"))->click();
    EXPECT_NEAR(bench->generatorState()->levelDbm, tableLevel(t, 4) + 0.2, 0.051);

    // the event log closed, the run's Continue continues it
    shell::existingLogUi()->CloseLog();
    EXPECT_EQ(run().phase(), RunPhase::Paused);
    window->button(QStringLiteral("cmdPause"))->click();
    EXPECT_EQ(window->button(QStringLiteral("cmdPause"))->caption(), QStringLiteral("Pause"));
    state = bench->generatorState();
    EXPECT_NEAR(state->freqMhz, freqs[4], 1e-3);
    EXPECT_NEAR(state->levelDbm, tableLevel(t, 4), 0.051);
    EXPECT_TRUE(state->rfOn);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(model::theTrace().PointCount(), 64);
    for (int i = 3; i < 64; ++i)
        EXPECT_NEAR(model::theTrace().Points[std::size_t(i)].GenLevel, tableLevel(t, i), 0.01) << i;
}

// A pause taken while a closed-loop step is levelled: the levelling tick that falls due while RF is
// being switched off levels nothing (with RF off it would read no current and raise the level by 10 dB,
// which the continue would then switch on).
TEST_F(FaultRun, PauseWhileAClosedLoopStepIsLevelledSendsNoLevel) {
    writeBciTable();
    ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
    open();
    bciSettings(3);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kTerMeter, {}, true);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    // a fine levelling step: its next tick is due within the time RF off takes
    auto* probe = window->timer(QStringLiteral("TimerProbe"));
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [&] {
            return model::theTrace().PointCount() >= 3 && probe->enabled() && probe->interval() == 300 &&
                   forms::TimerScheduler::instance().nextDueMs() - clock.nowMs() <= 300;
        },
        3600 * 1000));
    const double levelBefore = bench->generatorState()->levelDbm;
    const int pauseAt = commandCount();
    window->button(QStringLiteral("cmdMakePause"))->click();
    ASSERT_EQ(run().phase(), RunPhase::Paused);
    EXPECT_FALSE(rfOnAtSimulator());
    for (const QString& c : bench->simulatorCommands().mid(pauseAt))
        EXPECT_FALSE(c.startsWith(QLatin1String("#SCLV"))) << c.toStdString();
    window->button(QStringLiteral("cmdMakePause"))->click();  // continue
    EXPECT_TRUE(rfOnAtSimulator());
    EXPECT_LE(bench->generatorState()->levelDbm, levelBefore + 0.051);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
}

// A CW test holds the table point of its CW frequency: its level (method 2) or, levelled in closed loop
// (method 3), its current limit and its forward-power limit; also after an abort the operator cancels,
// whose pause and continue must bring back that point, not the sweep's start.
class CwHold : public FaultRun, public ::testing::WithParamInterface<int> {};

TEST_P(CwHold, HoldsTheCwPointThroughACancelledAbort) {
    const int method = GetParam();
    writeBciTable();
    if (method == 3) {
        ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
    }
    open();
    bciSettings(method);
    model::TestSettings& s = store().AutoSettings;
    s.TableName.set(QStringLiteral("tab_FLAT100"));
    s.CWOn = kTrue;
    s.CWFreq = 50;
    method == 3 ? choose(kTerMeter, {}, true) : choose(kDualMeter);
    const int testStart = commandCount();
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    forms::TimerScheduler::instance().runUntil([] { return false; }, 10000);
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbCancel);
    window->button(QStringLiteral("cmdExec"))->click();  // "Abort Test", then Cancel
    forms::TimerScheduler::instance().runUntil([] { return false; }, 20000);

    EXPECT_TRUE(run().isRunOn());
    EXPECT_NE(run().phase(), RunPhase::Paused);
    EXPECT_FALSE(texts().contains(QStringLiteral("The Interlock was activated.")));
    EXPECT_TRUE(rfOnAtSimulator());
    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t));
    const int k = model::AutoTableIndexOf(t, 50);
    const float limitDbm = t.ForwardDbm[std::size_t(k)] + 6.0206f;  // factor 4 of the point's forward power
    const testbench::BenchModel model = bench->model();
    const std::vector<GenState> held = generatorStates(testStart);
    ASSERT_FALSE(held.empty());
    for (const GenState& g : held) {
        EXPECT_NEAR(g.freq, 50, 0.5) << "the generator left the CW frequency";
        if (method == 2) {
            EXPECT_NEAR(g.level, tableLevel(t, k), 0.051) << "another point's level at the CW frequency";
        }
        EXPECT_LE(model.forwardPortDbm(g.freq, g.level) + 40, limitDbm + 0.05) << g.level << " dBm";
    }
    if (method != 3) return;
    int records = 0;
    for (const BciTestValue& r : store().BciTestValues) {
        if (r.RefFreq == 0) continue;
        ++records;
        EXPECT_NEAR(r.RefFreq, 50, 0.5);
        EXPECT_NEAR(r.CwPowerLimit, limitDbm, 0.02);
    }
    EXPECT_GE(records, 1);
}

INSTANTIATE_TEST_SUITE_P(Methods, CwHold, ::testing::Values(2, 3), [](const ::testing::TestParamInfo<int>& info) {
    return info.param == 2 ? std::string("FromTheTable") : std::string("ClosedLoop");
});

// Aborting a calibration: a table of the points so far, asked for ("Make a table anyway?" answered OK) and
// the lab's table from then on; none when no point was stored.
class AbortedCalibration : public FaultRun, public ::testing::WithParamInterface<int> {};

TEST_P(AbortedCalibration, MakesATableOfThePointsSoFarAndNoneWithoutAPoint) {
    const int points = GetParam();
    startBciCalibration();
    if (points > 0) {
        ASSERT_TRUE(
            forms::TimerScheduler::instance().runUntil([points] { return store().PointIndex >= points; }, 3600 * 1000));
    }
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbOK);
    dialogs.whenText(QStringLiteral("Make a table anyway?")).answer(vbOK);
    window->button(QStringLiteral("cmdMakeExec"))->click();  // "Abort Cal"
    expectEndedCleanly();
    EXPECT_FALSE(rfOnAtSimulator());
    const QString aborted = bench->path(QStringLiteral("Calibrations/tab_FLAT100_Aborted.A4T"));
    if (points == 0) {
        EXPECT_FALSE(QFileInfo::exists(aborted));
        EXPECT_TRUE(reportFiles().isEmpty());
        return;
    }
    ASSERT_TRUE(QFileInfo::exists(aborted));
    expectAbortedTableOf(points);
    EXPECT_EQ(store().AutoSettings.TableName.trimmed(), QStringLiteral("tab_FLAT100_Aborted"));
}

// The abort asked while a calibration is paused leaves it paused, RF off, while the question is open and
// after a Cancel.
TEST_F(FaultRun, AbortAskedInAPauseKeepsThePauseWithRfOff) {
    open();
    bciSettings();
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 3; }, 3600 * 1000));
    window->button(QStringLiteral("cmdMakePause"))->click();
    ASSERT_EQ(run().phase(), RunPhase::Paused);
    bool rfWhileAsked = true;
    RunPhase phaseWhileAsked = RunPhase::Idle;
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbCancel).whileOpen([&] {
        // a real box lets the timers run while it is open
        forms::TimerScheduler::instance().runUntil([] { return false; }, 3000);
        rfWhileAsked = rfOnAtSimulator();
        phaseWhileAsked = run().phase();
    });
    const int pointsBefore = store().PointIndex;
    window->button(QStringLiteral("cmdMakeExec"))->click();  // "Abort Cal", then Cancel
    EXPECT_FALSE(rfWhileAsked);
    EXPECT_EQ(phaseWhileAsked, RunPhase::Paused);
    EXPECT_EQ(run().phase(), RunPhase::Paused);
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(store().PointIndex, pointsBefore);
    EXPECT_EQ(window->button(QStringLiteral("cmdPause"))->caption(), QStringLiteral("Continue"));
    // the operator's continue goes on with the calibration
    window->button(QStringLiteral("cmdMakePause"))->click();
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(texts().contains(QStringLiteral("Calibration Finished")));
}

INSTANTIATE_TEST_SUITE_P(Points, AbortedCalibration, ::testing::Values(6, 0),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? std::string("BeforeTheFirstPoint")
                                                    : "After" + std::to_string(info.param) + "Points";
                         });

TEST_F(FaultRun, ReportThatCannotBeWrittenStillLeavesTheTableSaved) {
    open();
    bciSettings();
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 3; }, 3600 * 1000));
    // while the calibration runs, "Reports" becomes a file: no report can be made there
    QDir(bench->path(QStringLiteral("Reports"))).removeRecursively();
    QFile blocker(bench->path(QStringLiteral("Reports")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(QFileInfo(bench->path(QStringLiteral("Calibrations/tab_FLAT100.A4T"))).isFile());
    bool told = false;
    for (const QString& t : texts())
        if (t.contains(QStringLiteral(".WHL")) && t.contains(QStringLiteral("could not be written"))) told = true;
    EXPECT_TRUE(told) << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts().contains(QStringLiteral("Calibration Finished")));
    expectEndedCleanly();
}

// A meter answering garbage in a calibration: the levelling takes no level from it (it never climbs to
// the generator's limit on it); the calibration stops with one box naming the meter and the reading it
// gave, RF off while it waits.
TEST_F(FaultRun, MeterGarbageInACalibrationStopsItNamingTheMeter) {
    startBciCalibration();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 3; }, 3600 * 1000));
    const int levelsBefore = int(bench->simulatorCommands().filter(QStringLiteral("#SCLV")).size());
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoM42TER.form"), QStringLiteral("garbage")));
    bool rfAtTheBox = true;
    dialogs.whenText(QStringLiteral("gave a reading")).whileOpen([&] { rfAtTheBox = rfOnAtSimulator(); });
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().filter(QStringLiteral("gave a reading")),
              QStringList{QStringLiteral("The meter \"BENCH BCI METER\" gave a reading the calibration cannot take: "
                                         "\"#?*@!\"\r\nThe calibration is stopped.")});
    EXPECT_TRUE(texts().filter(QStringLiteral("Power limit reached")).isEmpty()) << texts().join(" | ").toStdString();
    EXPECT_LE(bench->simulatorCommands().filter(QStringLiteral("#SCLV")).size(), levelsBefore + 1);
    EXPECT_FALSE(rfAtTheBox);
    expectEndedCleanly();
}

// A calibration whose table could not be written leaves no table in use: the settings name none, in the
// window and at the next start of the program, so the next test asks for its table instead of replaying
// the table named before or an older file of the same name (which stays byte for byte) without a word.
struct UnwrittenTable {
    const char* name;
    testbench::SmallFolder::Kind calibrations;
    bool olderTable;  // an older table of the same name is there, and the operator chose to overwrite it
};

class TableNotWritten : public FaultRun, public ::testing::WithParamInterface<UnwrittenTable> {};

TEST_P(TableNotWritten, LeavesNoTableInUseForTheNextTest) {
    const UnwrittenTable& c = GetParam();
    const QString table = QStringLiteral("Calibrations/tab_FLAT100.A4T");
    if (c.olderTable) writeBciTable();
    const QByteArray older = fileBytes(table);
    open();
    bciSettings();
    choose(kTerMeter);
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbYes);
    {
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
        window->button(QStringLiteral("cmdMakeExec"))->click();
        ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 3; }, 3600 * 1000));
        // the folder turns read-only, or fills up, while the calibration runs
        QString whyNot;
        auto small = testbench::SmallFolder::over(bench->path(QStringLiteral("Calibrations")), c.calibrations, &whyNot);
        if (!small) GTEST_SKIP() << whyNot.toStdString();
        EXPECT_TRUE(runToEnd());
    }
    EXPECT_EQ(texts().filter(QStringLiteral("could not be written")).size(), 1) << texts().join(" | ").toStdString();
    EXPECT_EQ(fileBytes(table), older) << "the older table stays as it was";
    EXPECT_EQ(store().AutoSettings.TableName.trimmed(), "None");
    EXPECT_EQ(window->frame(QStringLiteral("frTable"), 1)->caption().trimmed(), "None");
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Automotive,
                                      files::programPath(model::defaultSettingsFile(model::App::Automotive)), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.TableName.trimmed(), "None") << "the next start of the program names no table either";

    // the next test asks for its table
    dialogs.clearRecords();
    const int commandsBefore = int(bench->simulatorCommands().size());
    window->button(QStringLiteral("cmdExec"))->click();
    EXPECT_EQ(count(QStringLiteral("No Calibration Table selected, please select it before to continue.")), 1)
        << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts().filter(QStringLiteral("Selected Calibration Table is")).isEmpty());
    EXPECT_TRUE(bench->simulatorCommands().mid(commandsBefore).filter(QStringLiteral("#SRFO ON")).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Calibrations, TableNotWritten,
                         ::testing::Values(UnwrittenTable{"ReadOnly", testbench::SmallFolder::Kind::ReadOnly, false},
                                           UnwrittenTable{"FullOverAnOlderTable", testbench::SmallFolder::Kind::Full,
                                                          true}),
                         [](const ::testing::TestParamInfo<UnwrittenTable>& i) { return std::string(i.param.name); });

// Closing the window, or the program, while a run is on ends the run with RF off before the drivers
// are told "EXIT".
class ClosingMidRun : public FaultRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingMidRun, SwitchesRfOffFirst) {
    const bool program = GetParam();  // the launcher closed, else the automotive window
    startBciTest();
    runSteps(4);
    ASSERT_TRUE(rfOnAtSimulator());
    const int commandsBefore = int(bench->simulatorCommands().size());
    dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
    dialogs.whenText(QStringLiteral("Would you like to exit")).answer(vbYes);
    if (program)
        launcher->close();
    else
        window->ExitWindow();
    QApplication::processEvents();
    EXPECT_FALSE(rfOnAtSimulator());
    const QStringList after = bench->simulatorCommands().mid(commandsBefore);
    EXPECT_TRUE(after.contains(QStringLiteral("#SRFO OFF*"))) << after.join(" ").toStdString();
    EXPECT_FALSE(generatorDriverServes());
    EXPECT_TRUE(meterToldExit(QStringLiteral("TarvoM42DUAL")));
    EXPECT_EQ(commErrorMessages(), 0);
    if (!program) {
        EXPECT_EQ(launcher->childWindow(QStringLiteral("VurizorMainUi")), nullptr);
    }
}

INSTANTIATE_TEST_SUITE_P(Close, ClosingMidRun, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("TheProgram") : std::string("TheWindow");
});

// Closing the window, or the program, mid-way through a calibration keeps what Abort Cal keeps: RF off
// first, then the "_Aborted" table of the points stored so far and its report.
class ClosingMidCalibration : public FaultRun, public ::testing::WithParamInterface<bool> {};

TEST_P(ClosingMidCalibration, KeepsTheAbortedTableAndItsReport) {
    const bool program = GetParam();
    startBciCalibration();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().PointIndex >= 6; }, 3600 * 1000));
    ASSERT_TRUE(rfOnAtSimulator());
    dialogs.whenText(QStringLiteral("want to EXIT")).answer(vbOK);
    dialogs.whenText(QStringLiteral("Would you like to exit")).answer(vbYes);
    if (program)
        launcher->close();
    else
        window->ExitWindow();
    QApplication::processEvents();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_FALSE(generatorDriverServes());
    expectAbortedTableOf(6);
    EXPECT_EQ(commErrorMessages(), 0);
}

INSTANTIATE_TEST_SUITE_P(Close, ClosingMidCalibration, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("TheProgram") : std::string("TheWindow");
                         });

}  // namespace
}  // namespace tarvo::automotive::testing
