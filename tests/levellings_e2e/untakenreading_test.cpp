// A reading a levelling cannot take never raises the level, in any levelling of any run: a meter over its
// range brings the level down 40 dB (never below the generator's lowest level), and a reply with no value,
// a reading the meter's driver refused or a meter still over range at the generator's lowest level stops
// the step: a test pauses and a calibration stops, RF off, the operator told once which meter said what.
// One table over every levelling (radiated field, conducted monitor and current probe, automotive current
// and stripline field; stepped and computed; calibration and closed loop) and each such reading, run end
// to end on the simulated bench; and one over the same levellings with a meter that reads over range
// below the level the target needs.
#include "levellingbench.h"

#include "model/results.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

enum class Fault { OverRange, NoValue, Refused };

struct LevellingRow {
    const char* name;
    App app;
    Kind run;
};

const LevellingRow kLevellings[] = {
    {"RadiatedCalibration", App::Radiated, Kind::Calibration},
    {"RadiatedClosedLoop", App::Radiated, Kind::ClosedLoop},
    {"ConductedCalibration", App::Conducted, Kind::Calibration},
    {"ConductedCurrentProbe", App::Conducted, Kind::ClosedLoop},
    {"AutomotiveBciCalibration", App::Automotive, Kind::Calibration},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop},
    {"AutomotiveStriplineCalibration", App::Automotive, Kind::StriplineCalibration},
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

// Each levelling, stepped and computed.
struct LevellingCase {
    LevellingRow what;
    bool computed;
    App app;
};

std::vector<LevellingCase> levellingCases() {
    std::vector<LevellingCase> out;
    for (const LevellingRow& l : kLevellings)
        for (bool computed : {false, true}) out.push_back({l, computed, l.app});
    return out;
}

struct Case {
    LevellingRow what;
    bool computed;
    FaultRow fault;
    App app;
};

std::vector<Case> cases() {
    std::vector<Case> out;
    for (const LevellingCase& l : levellingCases())
        for (const FaultRow& f : kFaults) out.push_back({l.what, l.computed, f, l.app});
    return out;
}

std::string caseName(const ::testing::TestParamInfo<Case>& info) {
    const Case& c = info.param;
    return std::string(c.what.name) + (c.computed ? "Computed" : "Stepped") + c.fault.name;
}

// The levels the generator was sent from command `from` on, dBm.
std::vector<double> levelsFrom(const QStringList& commands, int from) {
    std::vector<double> out;
    for (int i = from; i < commands.size(); ++i)
        if (commands[i].startsWith(QLatin1String("#SCLV "))) out.push_back(vb::Val(commands[i].mid(6)));
    return out;
}

// Starts the run of a levelling, stepped or computed; false when it is not on.
bool startLevelled(LevellingBench& bench, Kind run, bool computed) {
    model::LevellingChoices choices;
    if (computed) choices.levelling = model::LevellingMethod::Computed;
    return bench.start(run, choices);
}

class UntakenReading : public OnBench<Case> {};

TEST_P(UntakenReading, NeverRaisesTheLevelAndStopsTheStepWithRfOff) {
    const Case& c = GetParam();
    ASSERT_TRUE(startLevelled(*bench, c.what.run, c.computed)) << boxes();
    const bool calibration = c.what.run != Kind::ClosedLoop;

    // a point into the sweep, its levelling under way: the next reading is at the level held now
    ASSERT_TRUE(bench->runUntil([&] {
        return atRest() || (store().PointIndex >= 2 && bench->phase() == RunPhase::Levelling);
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Levelling) << boxes();
    testbench::TestBench& b = bench->testBench();
    const double held = b.generatorState()->levelDbm;
    const int from = int(b.simulatorCommands().size());
    const int boxesBefore = int(bench->messages().size());
    ASSERT_TRUE(b.set(bench->meterProgram(c.what.run) + QLatin1Char('.') + QLatin1String(c.fault.key),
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

// A meter whose sensor reads over range below the level the target needs: at a point, no level at or
// above one it read over range at is sent again, and as nothing under that level reaches the target the
// point stops with RF off and one box naming the meter, the level it read over range from and the target
// (a calibration stops, a test pauses); never a loop. Each levelling, stepped and computed: the meter's
// range is brought under what it read at a levelled point.

// The highest of a reply's readings ("4.05 V/m"; "21.18|-4.29|-20.43" in dBm; "372.68 uW|9.0543 uW"), in
// the unit its meter's range is given in: V/m for a field, dBm for powers.
double highestReading(const QString& reply) {
    static const std::pair<const char*, double> watts[] = {{"nW", 1e-9}, {"uW", 1e-6}, {"mW", 1e-3}, {"W", 1}};
    double highest = -1e9;
    for (const QString& piece : reply.split(QLatin1Char('|'))) {
        const QString t = piece.trimmed();
        double value = vb::Val(t);
        for (const auto& [unit, factor] : watts)
            if (t.endsWith(QLatin1String(unit))) {
                value = 10 * std::log10(value * factor * 1000);
                break;
            }
        highest = std::max(highest, value);
    }
    return highest;
}

class OverRangeBelowTarget : public OnBench<LevellingCase> {};

TEST_P(OverRangeBelowTarget, NoLevelAtOrAboveItIsSentAgainAndThePointStopsOnce) {
    const LevellingCase& c = GetParam();
    ASSERT_TRUE(startLevelled(*bench, c.what.run, c.computed)) << boxes();
    const bool calibration = c.what.run != Kind::ClosedLoop;
    const bool field = c.what.app == App::Radiated || c.what.run == Kind::StriplineCalibration;

    // a levelled point: its meter read in the band
    ASSERT_TRUE(bench->runUntil([&] {
        return atRest() || (store().PointIndex >= 2 && bench->phase() == RunPhase::Dwelling);
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Dwelling) << boxes();
    testbench::TestBench& b = bench->testBench();
    const QString meter = bench->meterProgram(c.what.run);
    const double levelled = highestReading(b.meterReadings(meter).last().reply);
    // the next point's levelling under way, the meter's range ending 6 dB under what it read in the band
    const int levelledPoint = store().PointIndex;
    ASSERT_TRUE(bench->runUntil([&] {
        return atRest() || (store().PointIndex > levelledPoint && bench->phase() == RunPhase::Levelling);
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Levelling) << boxes();
    const QString range = field ? QStringLiteral("0.1, ") + QString::number(levelled / 2, 'f', 2)
                                : QStringLiteral("-70, ") + QString::number(levelled - 6, 'f', 2);
    const int boxesBefore = int(bench->messages().size());
    const int readingsBefore = int(b.meterReadings(meter).size());
    ASSERT_TRUE(b.set(meter + QStringLiteral(".range"), range));

    ASSERT_TRUE(bench->runUntil([&] { return atRest(); }, 2LL * 3600 * 1000)) << runcore::phaseName(bench->phase());
    EXPECT_EQ(bench->phase(), calibration ? RunPhase::Idle : RunPhase::Paused) << boxes();
    EXPECT_FALSE(b.generatorState()->rfOn) << "RF on at the end";

    // at each point (the readings of one frequency in a row), no level set again at or above one read over
    // range (a level held and read twice is set once)
    const QList<testbench::BenchReading> readings = b.meterReadings(meter).mid(readingsBefore);
    double lowestOver = 0;
    bool overRange = false;
    double freq = -1;
    quint64 heldSince = 0;
    for (const testbench::BenchReading& r : readings) {
        if (!r.generator.rfOn) continue;
        if (std::abs(r.generator.freqMhz - freq) > 1e-6) overRange = false;
        freq = r.generator.freqMhz;
        if (overRange && r.generator.sequence != heldSince) {
            EXPECT_LT(r.generator.levelDbm, lowestOver - 0.05)
                << "at " << freq << " MHz a level at or above " << lowestOver << " dBm, read over range, again";
        }
        if (r.reply == QLatin1String("OVER RANGE")) {
            lowestOver = overRange ? std::min(lowestOver, r.generator.levelDbm) : r.generator.levelDbm;
            overRange = true;
            heldSince = r.generator.sequence;
        }
    }
    ASSERT_TRUE(overRange) << "the meter never read over range";

    const QStringList told =
        bench->messages().mid(boxesBefore).filter(QStringLiteral("over range"), Qt::CaseInsensitive);
    ASSERT_EQ(told.size(), 1) << boxes();
    const QString box = told.first();
    EXPECT_TRUE(box.contains(QStringLiteral("reads over range from the level ") + QString::number(lowestOver, 'f', 1) +
                             QStringLiteral(" dBm on")))
        << box.toStdString();
    EXPECT_TRUE(box.contains(QStringLiteral("no level under it reaches the target "))) << box.toStdString();
    EXPECT_TRUE(box.contains(calibration ? QStringLiteral("The calibration is stopped.")
                                         : QStringLiteral("The test is paused")))
        << box.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Levellings, OverRangeBelowTarget, ::testing::ValuesIn(levellingCases()),
                         [](const ::testing::TestParamInfo<LevellingCase>& info) {
                             return std::string(info.param.what.name) + (info.param.computed ? "Computed" : "Stepped");
                         });

// A test from the level table whose meter gives a reading it cannot take (over range, no value, refused
// by the meter's driver) pauses as the interlock does: RF off, one box naming the meter and what it said,
// nothing recorded of the point; the continue measures it again and every point is recorded once.
struct TableCase {
    const char* name;
    App app;
    FaultRow fault;
};

std::vector<TableCase> tableCases() {
    std::vector<TableCase> out;
    const std::pair<const char*, App> apps[] = {
        {"Radiated", App::Radiated}, {"Conducted", App::Conducted}, {"Automotive", App::Automotive}};
    for (const auto& [name, app] : apps)
        for (const FaultRow& f : kFaults) out.push_back({name, app, f});
    return out;
}

class UntakenTableReading : public OnBench<TableCase> {};

TEST_P(UntakenTableReading, PausesWithRfOffAndTheContinueMeasuresThePointAgain) {
    const TableCase& c = GetParam();
    ASSERT_TRUE(bench->start(Kind::TableTest, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] {
        return atRest() || (store().PointIndex >= 3 && bench->phase() == RunPhase::Dwelling);
    })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Dwelling) << boxes();
    testbench::TestBench& b = bench->testBench();
    const QString meter = bench->meterProgram(Kind::TableTest) + QLatin1Char('.');
    const int boxesBefore = int(bench->messages().size());
    const std::size_t pointsBefore = model::theResults().points().size();
    ASSERT_TRUE(b.set(meter + QLatin1String(c.fault.key), QLatin1String(c.fault.value)));

    ASSERT_TRUE(bench->runUntil([&] { return atRest(); }, 4LL * 3600 * 1000));
    ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    EXPECT_FALSE(b.generatorState()->rfOn) << "RF on in the pause";
    const QStringList told = bench->messages().mid(boxesBefore);
    ASSERT_EQ(told.size(), 1) << boxes();
    EXPECT_TRUE(told.first().contains(QStringLiteral("gave a reading the test cannot take: \"") +
                                      QLatin1String(c.fault.told) + QLatin1Char('"')))
        << told.first().toStdString();
    EXPECT_EQ(model::theResults().points().size(), pointsBefore) << "a point recorded of the reading";

    // the meter mended, the continue: the point measured again, the run to its end
    ASSERT_TRUE(b.set(meter + QLatin1String("form"), QStringLiteral("normal")));
    ASSERT_TRUE(b.set(meter + QLatin1String("reading-status"), QString()));
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 4LL * 3600 * 1000)) << boxes();
    std::vector<float> freqs;
    for (const model::ResultPoint& p : model::theResults().points()) freqs.push_back(p.freq);
    for (std::size_t i = 1; i < freqs.size(); ++i)
        EXPECT_GT(freqs[i], freqs[i - 1]) << "a point recorded twice, or one missing before it";
    EXPECT_GT(freqs.size(), pointsBefore + 1);
}

INSTANTIATE_TEST_SUITE_P(TableTests, UntakenTableReading, ::testing::ValuesIn(tableCases()),
                         [](const ::testing::TestParamInfo<TableCase>& info) {
                             return std::string(info.param.name) + info.param.fault.name;
                         });

}  // namespace
}  // namespace tarvo::levellings
