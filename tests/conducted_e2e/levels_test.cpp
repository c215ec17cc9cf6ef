// The levels a conducted test sends on the simulated bench, through the window: a CW test stands on
// its table point's level, and a multi-scan test runs each row at its own table's levels or is refused
// with the reason its table does not fit.
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

class CondLevels : public CondBench {
protected:
    CondLevels() {
        start = 10;
        stop = 30;
    }

    bool cwOn = false;
    float cwFreq = 0;
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.CWOn = cwOn ? kTrue : kFalse;
        s.CWFreq = cwFreq;
        s.ModIndex = 1;
        s.Depth = 80;
    }

    // A table whose every point has its own level (base + 0.1 dB per point), so a level names its point.
    model::CondTable writeRampTable(const QString& name, float base, float from, float to, float step = 1,
                                    bool percent = true) {
        writeTable(name, base, from, to, step);
        model::CondTable t = readTable(name);
        t.StepType = percent ? 1 : 0;
        const std::size_t points = percent ? model::CalGrid{from, to, step, true}.points().size()
                                           : std::size_t(std::lround((to - from) / step)) + 1;
        for (std::size_t i = 0; i < points; ++i) t.Levels[i] = model::encodeTableWord(base + 0.1f * float(i));
        EXPECT_TRUE(model::CondSaveTableFile(path("Calibrations/" + name + ".FCT"), t));
        return t;
    }
    static float levelAt(const model::CondTable& t, int k) {
        qint16 flag = 0;
        return float(model::CondUnpackTableWord(t.Levels[std::size_t(k)], flag, -100)) / 10.0f;
    }
    static float pointFreq(const model::CondTable& t, int k) {
        return static_cast<float>(double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, k));
    }
    void abortRun() {
        dialogs.whenText("to FINISH?").answer(vbOK);
        click("cmdExec");
    }
};

// ---- CW ----------------------------------------------------------------------------------------------------

// A CW test from the table stands on the table point of its CW frequency at that point's level: the
// level the calibration found for the test level there, with the modulation the sweep uses, the same
// level a sweep step on that point sends. Only a closed-loop first sweep starts 6 dB under the table,
// as its sweep does.
struct CwCase {
    const char* name;
    int method;
    float belowTable;  // dB under the table level
};

class CondCw : public CondLevels, public ::testing::WithParamInterface<CwCase> {};

TEST_P(CondCw, StandsOnTheCwPointAtItsLevel) {
    const CwCase& c = GetParam();
    cwOn = true;
    cwFreq = 20;
    tableName = QStringLiteral("ramp");
    const model::CondTable table = writeRampTable("ramp", -30, 10, 30);
    openOnBench();
    if (c.method == 1) choose(4, "BENCHCP");
    startTest(c.method);
    ASSERT_EQ(phase(), RunPhase::Cw) << messages().join(" / ").toStdString();
    EXPECT_EQ(caption("lbStatus", 0), "CW MODE");
    // the generator stands still: nothing more is sent however long the CW test lasts
    const int sent = int(bench->simulatorCommands().size());
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(int(bench->simulatorCommands().size()), sent);

    const int k = model::CondTableIndexOf(table, 20);
    const std::vector<GeneratorStep> steps = generatorSteps();
    ASSERT_EQ(steps.size(), 1u) << "one frequency: the CW point";
    EXPECT_NEAR(steps.back().mhz, pointFreq(table, k), 0.001);
    EXPECT_NEAR(steps.back().dbm, levelAt(table, k) - c.belowTable, 0.05);
    EXPECT_NEAR(bench->generatorState()->levelDbm, levelAt(table, k) - c.belowTable, 0.05);
    EXPECT_TRUE(bench->generatorState()->rfOn);

    abortRun();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
}

INSTANTIATE_TEST_SUITE_P(Bench, CondCw,
                         ::testing::Values(CwCase{"FromTheTable", 0, 0}, CwCase{"ClosedLoopFirstSweep", 1, 6}),
                         [](const ::testing::TestParamInfo<CwCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
