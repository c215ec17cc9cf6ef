// The generator's interlock opening during a run, over the three applications and both run kinds, on
// the simulated bench through the real windows (the real TarvoQ51 on the generator simulator, the bench
// meters). A step that finds it open pauses the run with RF off, the operator told once; nothing goes
// on while it is paused; a continue while it is still open is refused (told once more) and leaves the
// run's own button to continue it; once it is shut the step taken back is played again and the sweep
// records each point once with its field. A CW hold it interrupts pauses the same way and resumes on
// its frequency and level, a timed row with its time left.
#include "runcore/tests/interlockbench.h"

#include "driverlink/driverlink.h"
#include "model/tracefile.h"
#include "platform/forms/control.h"
#include "shell/eventlog.h"
#include "store/store.h"

#include <stdexcept>

namespace tarvo::runcore::testing {
namespace {

const QString Told = QStringLiteral("The Interlock was activated");

std::unique_ptr<InterlockBench> benchOf(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedInterlockBench();
        case App::Conducted: return makeConductedInterlockBench();
        case App::Automotive: return makeAutomotiveInterlockBench();
    }
    return nullptr;
}

double commandValue(const QString& command) {
    return command.mid(6).remove(QLatin1Char('*')).section(QLatin1Char(' '), 0, 0).toDouble();
}

template <class Case>
class InterlockTable : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        b = benchOf(this->GetParam().app);
        b->setUp();
    }
    void TearDown() override {
        if (b) b->tearDown();
    }

    int told() const { return int(b->messages().filter(Told).size()); }
    std::string boxes() const { return b->messages().join(QStringLiteral(" | ")).toStdString(); }
    QStringList commands() const { return b->testBench().simulatorCommands(); }
    int commandCount() const { return int(commands().size()); }
    QStringList commandsSince(int from) const { return commands().mid(from); }
    int frequencyCommands() const { return int(commands().filter(QStringLiteral("#SCFR")).size()); }
    // The commands after the n-th frequency command.
    QStringList commandsAfterFrequency(int n) const {
        const QStringList all = commands();
        int frequencies = 0;
        for (int i = 0; i < all.size(); ++i)
            if (all[i].startsWith(QLatin1String("#SCFR ")) && ++frequencies == n) return all.mid(i + 1);
        return {};
    }
    bool rfOnAtSimulator() const {
        const auto state = b->testBench().generatorState();
        return state && state->rfOn;
    }
    // The generator's last RF command switched RF off.
    bool rfLastOff() const {
        const QStringList rf = commands().filter(QStringLiteral("#SRFO"));
        return !rf.isEmpty() && rf.last().contains(QLatin1String("OFF"));
    }
    bool paused() const { return b->phase() == RunPhase::Paused; }
    bool idle() const { return b->phase() == RunPhase::Idle; }
    // The run as the driver link asks it (on? paused?), through the window the link reports to.
    driverlink::RunHooks& linkRun() const { return driverlink::driverLink(this->GetParam().app).window().run(); }
    forms::Control& control(const QString& name) {
        forms::Control* c = b->form().find(name);
        if (!c) throw std::runtime_error("no control " + name.toStdString());
        return *c;
    }
    void idleFor(qint64 ms) { b->idleFor(ms); }
    void openInterlockAtNextFrequency() {
        ASSERT_TRUE(b->testBench().set(QStringLiteral("generator.interlock-at-step"),
                                       QString::number(frequencyCommands() + 1)));
    }
    void openInterlockNow() {
        ASSERT_TRUE(b->testBench().set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("1")));
    }
    void closeInterlock() {
        ASSERT_TRUE(b->testBench().set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
    }

    std::unique_ptr<InterlockBench> b;
};

// ---- the interlock opening during a step of a sweep ---------------------------------------------------

using InterlockDuringAStep = InterlockTable<StepCase>;

TEST_P(InterlockDuringAStep, PausesTakesTheStepBackAndPlaysItAgainOnceShut) {
    const StepCase& c = GetParam();
    const bool calibration = c.kind == RunKind::Calibration;
    const QString continueButton = calibration ? QStringLiteral("cmdMakePause") : QStringLiteral("cmdPause");
    ASSERT_TRUE(b->startSweep(c)) << boxes();
    ASSERT_TRUE(b->runUntil([] { return store().PointIndex >= 4; }, 60 * 60 * 1000)) << boxes();
    int toldSoFar = told();
    const int trip = frequencyCommands() + 1;  // the frequency command the interlock opens with
    openInterlockAtNextFrequency();
    ASSERT_TRUE(b->runUntil([this] { return paused() || idle(); }, 10 * 60 * 1000)) << boxes();
    ASSERT_TRUE(paused()) << runcore::phaseName(b->phase()) << " " << boxes();

    // paused with RF off, told once; the continue is the run's own button
    const int pausedAt = store().PointIndex;
    const int tracePoints = model::theTrace().PointCount();
    const float pausedFreq = store().CurFreq;
    EXPECT_EQ(told(), toldSoFar + 1) << boxes();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(rfLastOff());
    EXPECT_EQ(control(continueButton).caption(), QStringLiteral("Continue"));
    EXPECT_TRUE(linkRun().isRunOn());
    EXPECT_TRUE(linkRun().isPaused()) << "a frequency or level sent now would arm the next step";
    if (calibration) {
        EXPECT_EQ(shell::existingLogUi(), nullptr) << "a calibration has no event log";
    } else {
        ASSERT_NE(shell::existingLogUi(), nullptr) << "the operator notes what the equipment did";
        EXPECT_TRUE(shell::existingLogUi()->isVisible());
    }
    const QStringList sinceTrip = commandsAfterFrequency(trip);
    EXPECT_TRUE(sinceTrip.filter(QStringLiteral("#SCFR")).isEmpty()) << "the sweep moved on with the interlock open";
    EXPECT_FALSE(sinceTrip.contains(QStringLiteral("#SRFO ON*")));
    b->expectPausedByInterlock(c, sinceTrip);
    toldSoFar = told();

    // however long the operator takes: not told again, RF stays off, no point is taken
    const int commandsPaused = commandCount();
    idleFor(60000);
    EXPECT_EQ(told(), toldSoFar) << boxes();
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SCFR")).isEmpty());
    EXPECT_EQ(store().PointIndex, pausedAt);
    EXPECT_TRUE(paused());

    // a continue with the door still open (a test's from its event log, a calibration's from its
    // button): told once more, still paused with RF off
    if (calibration)
        control(continueButton).fire(Event::Click);
    else
        b->continueAtEventLog();
    idleFor(30000);
    EXPECT_EQ(told(), toldSoFar + 1) << boxes();
    EXPECT_TRUE(paused());
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(store().PointIndex, pausedAt);
    EXPECT_EQ(model::theTrace().PointCount(), tracePoints);
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    // the way on: the run's own button, enabled and reading "Continue" (the event log has gone)
    ASSERT_TRUE(control(continueButton).enabled()) << "the paused run is locked out";
    EXPECT_EQ(control(continueButton).caption(), QStringLiteral("Continue"));
    if (!calibration) {
        EXPECT_EQ(shell::existingLogUi(), nullptr);
        control(continueButton).fire(Event::Click);  // the door still open: refused again
        EXPECT_EQ(told(), toldSoFar + 2) << boxes();
        EXPECT_TRUE(paused());
        EXPECT_FALSE(rfOnAtSimulator());
    }
    toldSoFar = told();

    // the door shut: the button continues; the step taken back is played again first
    closeInterlock();
    b->answerBox(QStringLiteral("Would you like to save this sweep?"), vbNo);
    control(continueButton).fire(Event::Click);
    EXPECT_FALSE(paused()) << boxes();
    EXPECT_FALSE(linkRun().isPaused());
    EXPECT_TRUE(linkRun().isRunOn());
    if (!calibration) {
        EXPECT_EQ(control(continueButton).caption(), QStringLiteral("Pause"));
    }
    EXPECT_TRUE(rfOnAtSimulator());
    // the step taken back is played again: the run dwells (or levels) on its frequency before it moves on
    const auto measuring = [this] { return b->phase() == RunPhase::Dwelling || b->phase() == RunPhase::Levelling; };
    ASSERT_TRUE(b->runUntil([&] { return measuring() || idle() || paused(); }, 60000)) << boxes();
    EXPECT_TRUE(measuring()) << runcore::phaseName(b->phase());
    EXPECT_FLOAT_EQ(store().CurFreq, pausedFreq) << "the step taken back was not played again";
    ASSERT_TRUE(b->runUntilIdle());
    EXPECT_EQ(told(), toldSoFar) << boxes();
    EXPECT_EQ(int(b->messages().filter(b->finishedText(c)).size()), 1) << boxes();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(rfLastOff());
    b->expectSweepEnd(c);
    b->expectEachPointOnceWithItsField(c);
}

INSTANTIATE_TEST_SUITE_P(
    Runs, InterlockDuringAStep,
    ::testing::Values(StepCase{"RadiatedTableTest", App::Radiated, RunKind::Test, 1},
                      StepCase{"RadiatedClosedLoopTest", App::Radiated, RunKind::Test, 0},
                      StepCase{"RadiatedCalibration", App::Radiated, RunKind::Calibration, 0},
                      StepCase{"ConductedTableTest", App::Conducted, RunKind::Test, 0},
                      StepCase{"ConductedCalibration", App::Conducted, RunKind::Calibration, 0},
                      StepCase{"AutomotiveBciTableTest", App::Automotive, RunKind::Test, 2},
                      StepCase{"AutomotiveBciClosedLoopTest", App::Automotive, RunKind::Test, 3},
                      StepCase{"AutomotiveStriplineTest", App::Automotive, RunKind::Test, 5},
                      StepCase{"AutomotiveBciCalibration", App::Automotive, RunKind::Calibration, 4},
                      StepCase{"AutomotiveStriplineCalibration", App::Automotive, RunKind::Calibration, 6}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the interlock opening during a CW hold ------------------------------------------------------------

using InterlockDuringACwHold = InterlockTable<HoldCase>;

TEST_P(InterlockDuringACwHold, PausesTheHoldAndResumesItOnItsFrequencyAndLevelWithItsTimeLeft) {
    const HoldCase& c = GetParam();
    const HoldStart hold = b->startHold(c);
    ASSERT_FALSE(HasFatalFailure());
    idleFor(10000);
    ASSERT_FALSE(idle()) << boxes();
    const testbench::GeneratorState holding = *b->testBench().generatorState();
    ASSERT_TRUE(holding.rfOn);
    EXPECT_NEAR(holding.freqMhz, b->cwFrequency(c), b->cwFrequency(c) * 0.01);
    b->expectHolding(c, holding);
    const int toldBefore = told();

    // the door opens during the hold, which sends nothing: paused with RF off, told once
    openInterlockNow();
    ASSERT_TRUE(b->runUntil([this] { return paused() || idle(); }, 30000))
        << runcore::phaseName(b->phase()) << " " << boxes();
    const qint64 pausedAt = b->nowMs();
    ASSERT_TRUE(paused()) << boxes();
    EXPECT_EQ(told(), toldBefore + 1) << boxes();
    EXPECT_FALSE(rfOnAtSimulator());
    const int commandsPaused = commandCount();
    idleFor(60000);
    EXPECT_EQ(told(), toldBefore + 1) << boxes();
    EXPECT_TRUE(commandsSince(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    // the hold has one frequency: no frequency step buttons, the level ones as in any pause
    EXPECT_FALSE(control(QStringLiteral("cmdFreqSpinUp")).visible());
    EXPECT_FALSE(control(QStringLiteral("cmdFreqSpinDw")).visible());
    EXPECT_TRUE(control(QStringLiteral("cmdLevelSpinUp")).visible());
    b->expectHoldPaused(c, commandsPaused);

    // the door shut and the event log's entry written: the hold goes on where it was
    closeInterlock();
    b->continueAtEventLog();
    const qint64 continuedAt = b->nowMs();
    idleFor(5000);
    ASSERT_FALSE(idle()) << boxes();
    EXPECT_FALSE(paused());
    const testbench::GeneratorState resumed = *b->testBench().generatorState();
    EXPECT_TRUE(resumed.rfOn);
    EXPECT_NEAR(resumed.freqMhz, holding.freqMhz, 0.001);
    EXPECT_NEAR(resumed.levelDbm, holding.levelDbm, b->holdLevelTolerance(c));
    b->expectHoldResumed(c);
    if (c.timed) {
        ASSERT_TRUE(b->runUntilIdle());
        // the row held its time with RF on, the pause not counted
        const qint64 held = (pausedAt - hold.atMs) + (b->nowMs() - continuedAt);
        const auto [least, most] = b->timedRowHeldMs();
        EXPECT_GE(held, least);
        EXPECT_LT(held, most);
    } else {
        idleFor(60000);
        ASSERT_FALSE(idle()) << boxes();
        b->abortHold();
        ASSERT_TRUE(b->runUntilIdle());
    }
    EXPECT_EQ(told(), toldBefore + 1) << boxes();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(rfLastOff());
    for (const QString& f : commandsSince(hold.fromCommand).filter(QStringLiteral("#SCFR")))
        EXPECT_NEAR(commandValue(f), holding.freqMhz, 0.001) << "the hold left its frequency";
    b->expectHoldEnd(c, hold, holding);
}

INSTANTIATE_TEST_SUITE_P(Holds, InterlockDuringACwHold,
                         ::testing::Values(HoldCase{"RadiatedTableSingle", App::Radiated, 1, false, false},
                                           HoldCase{"RadiatedTableTimedRow", App::Radiated, 1, true, true},
                                           HoldCase{"RadiatedLevelledSingle", App::Radiated, 0, false, false},
                                           HoldCase{"RadiatedLevelledTimedRow", App::Radiated, 0, true, true},
                                           HoldCase{"ConductedSingle", App::Conducted, 0, false, false},
                                           HoldCase{"ConductedTimedRow", App::Conducted, 0, true, true},
                                           HoldCase{"AutomotiveBciSingle", App::Automotive, 2, false, false},
                                           HoldCase{"AutomotiveClosedLoopSingle", App::Automotive, 3, false, false},
                                           HoldCase{"AutomotiveStriplineSingle", App::Automotive, 5, false, false},
                                           HoldCase{"AutomotiveStriplineTimedRow", App::Automotive, 5, true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runcore::testing
