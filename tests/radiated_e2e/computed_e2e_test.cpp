// The radiated computed levelling and carrier levelling through the window on the simulated bench: with
// "Levelling = computed" beside the settings file a calibration makes the stepped table within a tenth of
// a dB, and a closed-loop test levels every point into the same window, each with fewer levels sent; with
// "CarrierLevelling = on" a modulated closed-loop test levels with the modulation off and dwells with it
// on.
#include "radbench.h"

#include "model/levellingchoices.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "radiated/run/parts.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace tarvo::radiated::e2e {
namespace {

class Computed : public RadBench {
protected:
    // The choices the next run takes, beside the settings file the window uses.
    void choose(const model::LevellingChoices& choices) {
        const QString settings = window->run().context().settingsFilePath();
        ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(settings), choices));
    }
    static model::LevellingChoices computed() {
        model::LevellingChoices c;
        c.levelling = model::LevellingMethod::Computed;
        return c;
    }
    int levelsSent() const { return int(levelsSentDbm().size()); }
    std::vector<double> levelsSentDbm() const {
        std::vector<double> levels;
        for (const QString& c : bench->simulatorCommands().filter(QStringLiteral("#SCLV ")))
            levels.push_back(c.mid(6).section(QLatin1Char(' '), 0, 0).remove(QLatin1Char('*')).toDouble());
        return levels;
    }
    // Of the levels sent from the `from`-th on, the pairs that take a reading again from under: a level
    // 4 dB under the one before it, then that one again.
    int looksFromUnder(int from) const {
        const std::vector<double> v = levelsSentDbm();
        int looks = 0;
        for (std::size_t i = std::size_t(std::max(2, from + 1)); i < v.size(); ++i)
            if (std::fabs(v[i - 1] - (v[i - 2] - 4.0)) < 0.05 && std::fabs(v[i] - v[i - 2]) < 0.05) ++looks;
        return looks;
    }

    // A calibration into the table `name`; the levels it sent.
    int calibrate(const QString& name) {
        const int before = levelsSent();
        setText(QStringLiteral("tbMakeFile"), name);
        click(QStringLiteral("cmdMakeExec"));
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('\n').toStdString();
        return levelsSent() - before;
    }
    model::RadTable table(const QString& name) {
        model::RadTable t;
        EXPECT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/") + name + QStringLiteral(".FAC")), t));
        return t;
    }

    // A closed-loop test; the levels it sent and the points it recorded (frequency, level, field).
    struct TestRun {
        int levels = 0;
        std::vector<model::TracePoint> points;
        int looks = 0;  // readings taken again from under
    };
    TestRun test() {
        store().LastCalLevel = startLevel_;  // each run climbs from the same start level
        const int before = levelsSent();
        click(QStringLiteral("cmdExec"));
        infoDone();
        EXPECT_TRUE(runUntilIdle());
        EXPECT_EQ(messages().last(), "Test Finished");
        const model::RunTrace& trace = model::theTrace();
        return {levelsSent() - before,
                {trace.Points.begin(), trace.Points.begin() + trace.PointCount()},
                looksFromUnder(before)};
    }
    void openClosedLoop(qint16 modIndex) {
        RadSetup r;
        r.tableStandard = false;  // closed loop
        r.stop = 120;
        r.modIndex = modIndex;
        r.positions = 1;
        writeSettings(r);
        open();
        chooseBench(false);
        startLevel_ = store().LastCalLevel;
    }
    float startLevel_ = 0;
};

TEST_F(Computed, ACalibrationMakesTheSteppedTableWithFewerLevels) {
    RadSetup r;
    r.stop = 120;
    r.positions = 4;
    writeSettings(r);
    open();
    chooseBench(true);
    openCalibrationPanel();
    const int stepped = calibrate(QStringLiteral("STEPPED"));
    choose(computed());
    const int levelsComputed = calibrate(QStringLiteral("COMPUTED"));
    EXPECT_EQ(window->run().context().choices().levelling, model::LevellingMethod::Computed);
    EXPECT_LT(levelsComputed, stepped) << "stepped " << stepped << ", computed " << levelsComputed;
    std::printf("levels sent: stepped %d, computed %d\n", stepped, levelsComputed);

    const model::RadTable a = table(QStringLiteral("STEPPED")), b = table(QStringLiteral("COMPUTED"));
    const std::vector<float> freqs = model::CalGrid{80, 120, 1, true}.points();
    ASSERT_EQ(freqs.size(), 42u);
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        ASSERT_FALSE(model::tableWordEmpty(b.Words[i])) << freqs[i] << " MHz";
        EXPECT_NEAR(b.Words[i] / 10.0, a.Words[i] / 10.0, 0.1001) << freqs[i] << " MHz";
    }
}

TEST_F(Computed, AClosedLoopTestLevelsEveryPointIntoTheWindowWithFewerLevels) {
    openClosedLoop(1);
    const TestRun stepped = test();
    choose(computed());
    const TestRun fast = test();
    ASSERT_EQ(fast.points.size(), stepped.points.size());
    ASSERT_GT(fast.points.size(), 40u);
    EXPECT_LT(fast.levels, stepped.levels);
    std::printf("levels sent: stepped %d, computed %d\n", stepped.levels, fast.levels);
    for (std::size_t i = 0; i < fast.points.size(); ++i) {
        const model::TracePoint& p = fast.points[i];
        EXPECT_EQ(p.GenFreq, stepped.points[i].GenFreq);
        EXPECT_GE(p.Monitor, 10.0f) << p.GenFreq;
        EXPECT_LE(p.Monitor, 11.0f) << p.GenFreq;
        EXPECT_NEAR(bench->model().radiatedField(p.GenFreq, p.GenLevel, 1), p.Monitor, 0.011) << p.GenFreq;
        EXPECT_NEAR(p.GenLevel, stepped.points[i].GenLevel, 0.1001) << p.GenFreq;
    }
}

// With "CarrierLevelling = on" every levelling tick of a modulated closed loop reads with the modulation
// off and every dwell runs with it on (the MOD button shows what the generator was last told); without
// it the modulation stays on throughout, as the settings have it.
TEST_F(Computed, CarrierLevellingModulatesOnlyTheDwells) {
    openClosedLoop(1);
    RadRunParts& parts = window->run().parts();
    for (const bool carrier : {false, true}) {
        SCOPED_TRACE(testing::Message() << "carrier " << carrier);
        model::LevellingChoices choices = computed();
        choices.carrierLevelling = carrier;
        choose(choices);
        int ticks = 0, ticksModulated = 0, dwells = 0, dwellsModulated = 0;
        auto modulated = [this] { return window->check(QStringLiteral("cmdMod"))->value() == 1; };
        window->onTimer(QStringLiteral("TimerProbe"), [&] {
            ++ticks;
            if (modulated()) ++ticksModulated;
            parts.levelling.timerProbeTick();
        });
        window->onTimer(QStringLiteral("TimerDwell"), [&] {
            ++dwells;
            if (modulated()) ++dwellsModulated;
            parts.steps.timerDwellTick();
        });
        const TestRun run = test();
        EXPECT_EQ(window->run().context().choices().carrierLevelling, carrier);
        EXPECT_GT(run.points.size(), 40u);
        EXPECT_GE(dwells, 41);
        EXPECT_GT(ticks, dwells);
        EXPECT_EQ(ticksModulated, carrier ? 0 : ticks);
        EXPECT_EQ(dwellsModulated, dwells);
        for (const model::TracePoint& p : run.points) {
            EXPECT_GE(p.Monitor, 10.0f) << p.GenFreq;
            EXPECT_LE(p.Monitor, 11.0f) << p.GenFreq;
        }
    }
}

// With "Settling = confirmed" and a settle time, the first reading of a point comes when the settle
// time after the point's last confirmed setting has passed, not the prescribed second after its frequency,
// and only after the point's predicted level went out: the levels and the points stay those of the
// computed levelling with the prescribed waits, but for the readings taken again from 4 dB under where the
// run has not shown its probe settles yet.
TEST_F(Computed, ConfirmedSettlingReadsAPointAfterItsSettleTime) {
    openClosedLoop(1);
    RadRunParts& parts = window->run().parts();
    struct Mode {
        std::optional<int> settleMs;
        qint64 fewestMs, mostMs;  // the first tick of a point after its frequency went out
    };
    std::vector<TestRun> runs;
    for (const Mode& m : {Mode{std::nullopt, 1000, 1050}, Mode{100, 1, 100}}) {
        SCOPED_TRACE(testing::Message() << "settle " << m.settleMs.value_or(-1));
        model::LevellingChoices c = computed();
        if (m.settleMs) {
            c.settling = model::SettlingMethod::Confirmed;
            c.settleMs = m.settleMs;
        }
        choose(c);
        std::vector<qint64> firstTicks;
        qint64 stepped = -1;
        window->onTimer(QStringLiteral("TimerContinue"), [&] {
            parts.steps.timerContinueTick();
            stepped = Clock::instance().nowMs();
        });
        window->onTimer(QStringLiteral("TimerProbe"), [&] {
            if (stepped >= 0) firstTicks.push_back(Clock::instance().nowMs() - stepped);
            stepped = -1;
            parts.levelling.timerProbeTick();
        });
        runs.push_back(test());
        ASSERT_GT(firstTicks.size(), 40u);
        std::printf("first ticks %lld-%lld ms after the step\n",
                    (long long)*std::min_element(firstTicks.begin(), firstTicks.end()),
                    (long long)*std::max_element(firstTicks.begin(), firstTicks.end()));
        for (qint64 t : firstTicks) {
            EXPECT_GE(t, m.fewestMs);
            EXPECT_LE(t, m.mostMs);
        }
    }
    ASSERT_EQ(runs[1].points.size(), runs[0].points.size());
    EXPECT_EQ(runs[0].looks, 0);
    std::printf("readings taken again from under: %d\n", runs[1].looks);
    EXPECT_EQ(runs[1].levels - 2 * runs[1].looks, runs[0].levels);
    for (std::size_t i = 0; i < runs[0].points.size(); ++i)
        EXPECT_EQ(runs[1].points[i].GenLevel, runs[0].points[i].GenLevel) << runs[0].points[i].GenFreq;
}

}  // namespace
}  // namespace tarvo::radiated::e2e
