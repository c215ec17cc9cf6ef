// A reading a levelling cannot take never raises the level, in any levelling of any run: a meter over its
// range brings the level down 40 dB (never below the generator's lowest level), and a reply with no value,
// a reading the meter's driver refused or a meter still over range at the generator's lowest level stops
// the step: a test pauses and a calibration stops, RF off, the operator told once which meter said what.
// One table over every levelling (radiated field, conducted monitor and current probe, automotive current
// and stripline field; stepped and computed; calibration and closed loop) and each such reading, run end
// to end on the simulated bench.
#include "levellingbench.h"

#include "platform/files/vbnum.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarvo::nonvalue {
namespace {

using runcore::RunPhase;

enum class Fault { OverRange, NoValue, Refused };

struct LevellingRow {
    const char* name;
    App app;
    Levelling levelling;
};

const LevellingRow kLevellings[] = {
    {"RadiatedCalibration", App::Radiated, Levelling::Calibration},
    {"RadiatedClosedLoop", App::Radiated, Levelling::ClosedLoop},
    {"ConductedCalibration", App::Conducted, Levelling::Calibration},
    {"ConductedCurrentProbe", App::Conducted, Levelling::ClosedLoop},
    {"AutomotiveBciCalibration", App::Automotive, Levelling::Calibration},
    {"AutomotiveBciClosedLoop", App::Automotive, Levelling::ClosedLoop},
    {"AutomotiveStriplineCalibration", App::Automotive, Levelling::StriplineCalibration},
};

struct FaultRow {
    const char* name;
    Fault fault;
    const char* key;    // the bench meter's key that brings it
    const char* value;  // and its value
    const char* told;   // what the operator's box quotes of the meter
};

const FaultRow kFaults[] = {
    {"OverRange", Fault::OverRange, "form", "over-range", "OVER RANGE"},
    {"NoValue", Fault::NoValue, "form", "garbage", "#?*@!"},
    {"Refused", Fault::Refused, "reading-status", "301", "301"},
};

struct Case {
    LevellingRow what;
    bool computed;
    FaultRow fault;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const LevellingRow& l : kLevellings)
        for (bool computed : {false, true})
            for (const FaultRow& f : kFaults) out.push_back({l, computed, f});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.what.name) + (c.computed ? "Computed" : "Stepped") + c.fault.name;
}

std::unique_ptr<LevellingBench> makeBench(App app) {
    switch (app) {
        case App::Radiated: return makeRadiatedBench();
        case App::Conducted: return makeConductedBench();
        case App::Automotive: return makeAutomotiveBench();
    }
    return nullptr;
}

// The levels the generator was sent from command `from` on, dBm.
std::vector<double> levelsFrom(const QStringList& commands, int from) {
    std::vector<double> out;
    for (int i = from; i < commands.size(); ++i)
        if (commands[i].startsWith(QLatin1String("#SCLV "))) out.push_back(vb::Val(commands[i].mid(6)));
    return out;
}

class UntakenReading : public ::testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        bench = makeBench(GetParam().what.app);
        bench->setUp();
    }
    void TearDown() override {
        if (bench) bench->tearDown();
    }
    std::string boxes() const { return bench->messages().join(QStringLiteral(" | ")).toStdString(); }
    bool atRest() const { return bench->phase() == RunPhase::Idle || bench->phase() == RunPhase::Paused; }

    std::unique_ptr<LevellingBench> bench;
};

TEST_P(UntakenReading, NeverRaisesTheLevelAndStopsTheStepWithRfOff) {
    const Case& c = GetParam();
    model::LevellingChoices choices;
    if (c.computed) choices.levelling = model::LevellingMethod::Computed;
    ASSERT_TRUE(bench->start(c.what.levelling, choices)) << boxes();
    const bool calibration = c.what.levelling != Levelling::ClosedLoop;

    // a point into the sweep, its levelling under way: the next reading is at the level held now
    ASSERT_TRUE(bench->runUntil([&] {
        return atRest() || (store().PointIndex >= 2 && bench->phase() == RunPhase::Levelling);
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Levelling) << boxes();
    testbench::TestBench& b = bench->testBench();
    const double held = b.generatorState()->levelDbm;
    const int from = int(b.simulatorCommands().size());
    const int boxesBefore = int(bench->messages().size());
    ASSERT_TRUE(b.set(bench->meterProgram(c.what.levelling) + QLatin1Char('.') + QLatin1String(c.fault.key),
                      QLatin1String(c.fault.value)));

    ASSERT_TRUE(bench->runUntil([&] { return atRest(); }, 4LL * 3600 * 1000)) << runcore::phaseName(bench->phase());
    const std::vector<double> levels = levelsFrom(b.simulatorCommands(), from);
    for (double level : levels) EXPECT_LE(level, held + 0.001) << "a level above the " << held << " dBm held";
    if (c.fault.fault == Fault::OverRange) {
        // down to the generator's lowest level, then no reading to level on
        ASSERT_FALSE(levels.empty());
        EXPECT_NEAR(levels.back(), bench->generatorMinimum(), 0.051);
    }
    EXPECT_FALSE(b.generatorState()->rfOn) << "RF on at the end";
    const QStringList told = bench->messages().mid(boxesBefore).filter(QStringLiteral("gave a reading"));
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QLatin1Char('"') + QLatin1String(c.fault.told) + QLatin1Char('"')))
        << told.first().toStdString();
    EXPECT_TRUE(told.first().contains(calibration ? QStringLiteral("the calibration cannot take")
                                                  : QStringLiteral("the test cannot take")))
        << told.first().toStdString();
    EXPECT_EQ(bench->phase(), calibration ? RunPhase::Idle : RunPhase::Paused) << boxes();
}

INSTANTIATE_TEST_SUITE_P(Levellings, UntakenReading, ::testing::ValuesIn(cases()), caseName);

}  // namespace
}  // namespace tarvo::nonvalue
