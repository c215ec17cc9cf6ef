// The instruments' pace of a calibration ("CalibrationPace = instruments"), through the windows of the
// three applications on the simulated bench: beside the computed levelling on the confirmed settling it
// takes fewer readings and less clock time for the same points than the same choices at the prescribed
// pace (each point waits the settle time after its last confirmed setting in place of the dwell, and the
// first reading after a new frequency counts, confirmed by the next; a conducted row is recorded on the
// reading its point was accepted on), and its table agrees with the stepped levelling's within a tenth of a
// dB, also on a response with a ripple or one that creeps. Run again under the same name, a radiated calibration's first point starts
// from the level the previous calibration reached there, and from a damaged previous vector no further
// above its stepped start than one computed climb.
#include "levellingbench.h"

#include "model/calvector.h"
#include "model/computedlevel.h"
#include "platform/forms/clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <ostream>
#include <string>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;

// What one calibration took.
struct Calibrated {
    int points = 0;     // frequencies set
    int levels = 0;     // levels set
    int dips = 0;       // points whose levels went down more than 1 dB and came up again
    int readings = 0;   // readings the meter program answered
    int readTwice = 0;  // points the meter read exactly twice
    int overRead = 0;   // settings that gave a frequency a level over the highest it was read at
    qint64 clockMs = 0;
    std::vector<double> tableDb;
};

model::LevellingChoices fast(model::CalibrationPace pace) { return fastChoices(pace, kSettleMs); }

// The points (the level in force at a frequency "#SCFR" and the levels "#SCLV <dBm>*" sent before the next)
// whose levels went more than 1 dB under an earlier level of the point and came back over it by more than
// 1 dB.
int dips(const QStringList& commands) {
    int found = 0;
    std::vector<double> levels;
    const auto dipped = [&] {
        for (std::size_t j = 1; j + 1 < levels.size(); ++j) {
            const bool under = *std::max_element(levels.begin(), levels.begin() + std::ptrdiff_t(j)) > levels[j] + 1;
            const bool back = *std::max_element(levels.begin() + std::ptrdiff_t(j) + 1, levels.end()) > levels[j] + 1;
            if (under && back) return true;
        }
        return false;
    };
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR "))) {
            found += dipped() ? 1 : 0;
            levels.erase(levels.begin(), levels.end() - std::min<std::ptrdiff_t>(1, std::ssize(levels)));
        }
        if (c.startsWith(QLatin1String("#SCLV "))) levels.push_back(commandValue(c));
    }
    return found + (dipped() ? 1 : 0);
}

// The points (the runs of readings at one generator frequency) the meter read exactly twice.
int pointsReadTwice(const QList<testbench::BenchReading>& readings) {
    int found = 0;
    for (qsizetype i = 0; i < readings.size();) {
        qsizetype j = i;
        while (j < readings.size() && readings[j].generator.freqMhz == readings[i].generator.freqMhz) ++j;
        found += j - i == 2 ? 1 : 0;
        i = j;
    }
    return found;
}

struct PaceCase {
    const char* name;
    App app;
    Kind kind = Kind::Calibration;
    // the pace saves readings as well as time: the field probes' first reading after a new frequency,
    // which the levelling throws away otherwise, counts, and the conducted row is recorded on the reading
    // its point was accepted on; the automotive BCI calibration reads each point once already and gains
    // the dwell's time alone
    bool readsLess = true;
    Ripple ripple = {};  // RippledResponse: the curve rippled
};
void PrintTo(const PaceCase& c, std::ostream* os) { *os << c.name; }

class PaceBench : public ::testing::TestWithParam<PaceCase> {
protected:
    // The amplifier's compression fault (`amplifier.derate`, dB) the next calibrations' benches have.
    double derateDb = 0;
    // The highest amplifier output any level of the last calibration asked for, dBm, on its own bench,
    // and how far under the linear output it lay there (the compression, dB).
    double highestOutputDbm = -200;
    double compressionAtHighestDb = 0;

    // More of the bench file the next calibrations' benches have ("conducted.insertion-loss" ...).
    std::vector<std::pair<QString, QString>> benchValues;

    // One run of the row's kind on a fresh bench of its application.
    Calibrated calibrate(const model::LevellingChoices& choices) {
        Calibrated c;
        std::unique_ptr<LevellingBench> bench = makeBench(GetParam().app);
        bench->setUp();
        if (derateDb != 0) {
            EXPECT_TRUE(bench->testBench().set(QStringLiteral("amplifier.derate"), QString::number(derateDb)));
        }
        for (const auto& [key, value] : benchValues)
            EXPECT_TRUE(bench->testBench().set(key, value)) << key.toStdString();
        const auto boxes = [&] { return bench->messages().join(QStringLiteral(" | ")).toStdString(); };
        const qint64 from = Clock::instance().nowMs();
        EXPECT_TRUE(bench->start(GetParam().kind, choices)) << boxes();
        EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
            << "the run stalled: " << runcore::phaseName(bench->phase()) << "; " << boxes();
        c.clockMs = Clock::instance().nowMs() - from;
        EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
        EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();
        const QStringList commands = bench->testBench().simulatorCommands();
        c.points = int(std::count_if(commands.begin(), commands.end(),
                                     [](const QString& l) { return l.startsWith(QLatin1String("#SCFR ")); }));
        c.levels = int(std::count_if(commands.begin(), commands.end(),
                                     [](const QString& l) { return l.startsWith(QLatin1String("#SCLV ")); }));
        c.dips = dips(commands);
        const QList<testbench::BenchReading> readings =
            bench->testBench().meterReadings(bench->meterProgram(GetParam().kind));
        c.readings = int(readings.size());
        c.readTwice = pointsReadTwice(readings);
        const bool calibrating = GetParam().kind == Kind::Calibration || GetParam().kind == Kind::StriplineCalibration;
        const QStringList over = levelsOverWhatWasRead(commands, readings, calibrating);
        c.overRead = int(over.size());
        EXPECT_TRUE(over.isEmpty()) << "a frequency got a level over the highest it was read at: "
                                    << over.join(QStringLiteral("; ")).toStdString();
        c.tableDb = bench->calibrationTableDb(GetParam().kind);
        EXPECT_TRUE(!calibrating || !c.tableDb.empty()) << "no table: " << boxes();
        takeHighestOutput(bench->testBench().model(), commands);
        bench->tearDown();
        return c;
    }

    // The highest amplifier output of the levels the generator was sent ("#SCFR <MHz>*", "#SCLV <dBm>*"),
    // and its compression: the output 20 dB lower, where the amplifier is linear, raised by 20 dB.
    void takeHighestOutput(const testbench::BenchModel& model, const QStringList& commands) {
        highestOutputDbm = -200;
        double mhz = 0;
        for (const QString& c : commands) {
            const double value = commandValue(c);
            if (c.startsWith(QLatin1String("#SCFR "))) mhz = value;
            if (!c.startsWith(QLatin1String("#SCLV ")) || mhz <= 0) continue;
            const double out = model.amplifierOutDbm(mhz, value);
            if (out <= highestOutputDbm) continue;
            highestOutputDbm = out;
            compressionAtHighestDb = model.amplifierOutDbm(mhz, value - 20) + 20 - out;
        }
    }
};

using CalibrationPace = PaceBench;

// An amplifier that compresses near the top of the calibration's levels: its 1 dB compression point moved
// down to kCompressionMarginDb over the highest output the plain bench's stepped calibration asked of it
// (closer, the radiated calibration's top level runs out of the generator's range). The paced calibration,
// whose computed steps lean on the measured slope, still makes the stepped levelling's table.
constexpr double kCompressionMarginDb = 2.0;

TEST_P(CalibrationPace, MakesTheSteppedTableOnAnAmplifierCompressingNearTheTopLevel) {
    (void)calibrate(model::LevellingChoices{});
    std::unique_ptr<LevellingBench> plain = makeBench(GetParam().app);
    plain->setUp();
    const double p1db = plain->testBench().config().p1dbDbm;
    plain->tearDown();
    ASSERT_GT(highestOutputDbm, -200);
    derateDb = std::round((p1db - (highestOutputDbm + kCompressionMarginDb)) * 10) / 10;
    ASSERT_GT(derateDb, 0) << "the plain bench is in compression already";

    const Calibrated stepped = calibrate(model::LevellingChoices{});
    const Calibrated paced = calibrate(fast(model::CalibrationPace::Instruments));
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(paced.tableDb.empty());
    EXPECT_GE(compressionAtHighestDb, 0.2) << "the amplifier did not compress at the top level";
    EXPECT_LE(widestDifference(stepped.tableDb, paced.tableDb), 0.1 + 1e-6);
    std::printf(
        "%s on an amplifier derated %.1f dB, %.2f dB compressed at the top level: paced table within %.2f dB of the "
        "stepped one\n",
        GetParam().name, derateDb, compressionAtHighestDb, widestDifference(stepped.tableDb, paced.tableDb));
}

TEST_P(CalibrationPace, TakesFewerReadingsAndLessTimeForTheSteppedTable) {
    const Calibrated stepped = calibrate(model::LevellingChoices{});
    const Calibrated prescribed = calibrate(fast(model::CalibrationPace::Prescribed));
    const Calibrated paced = calibrate(fast(model::CalibrationPace::Instruments));
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(paced.tableDb.empty());
    ASSERT_GT(paced.points, 0);
    EXPECT_EQ(paced.points, prescribed.points) << "the same points";
    if (GetParam().readsLess) {
        EXPECT_LT(paced.readings, prescribed.readings);
    } else {
        EXPECT_LE(paced.readings, prescribed.readings);
        // on the confirmed settling a point ends under its limit the same way at either pace
        EXPECT_EQ(paced.levels, prescribed.levels);
    }
    EXPECT_LT(paced.clockMs, prescribed.clockMs);
    EXPECT_LE(widestDifference(stepped.tableDb, paced.tableDb), 0.1 + 1e-6);
    std::printf(
        "%s: stepped %d readings %lld ms, prescribed pace %d readings %lld ms, instruments' pace %d readings "
        "%lld ms, %d points, table within %.2f dB\n",
        GetParam().name, stepped.readings, static_cast<long long>(stepped.clockMs), prescribed.readings,
        static_cast<long long>(prescribed.clockMs), paced.readings, static_cast<long long>(paced.clockMs), paced.points,
        widestDifference(stepped.tableDb, paced.tableDb));
}

INSTANTIATE_TEST_SUITE_P(Calibrations, CalibrationPace,
                         ::testing::Values(PaceCase{"Radiated", App::Radiated}, PaceCase{"Conducted", App::Conducted},
                                           PaceCase{"Automotive", App::Automotive, Kind::Calibration, false},
                                           PaceCase{"Stripline", App::Automotive, Kind::StriplineCalibration}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// On a response with a ripple over frequency the paced calibration still makes the stepped table: at its
// pace a predicted first level whose stepped start should read near the band stands only where its reading
// shows the steps end there too, else the stepped start is read, rather than a point moved on a prediction a
// few tenths off (in the conducted calibration's wide band such a prediction would keep the point that far
// from the level the stepped levelling keeps). Where the ripple turns, the next point's start goes out
// before its frequency where lower and after it where higher: no frequency gets a level over the highest
// it was read at (every run of these cases is checked for that).
class RippledResponse : public PaceBench {};

TEST_P(RippledResponse, ThePacedCalibrationMakesTheSteppedTable) {
    benchValues = {{QLatin1String(GetParam().ripple.key), GetParam().ripple.curve()}};
    const Calibrated stepped = calibrate(model::LevellingChoices{});
    const Calibrated paced = calibrate(fast(model::CalibrationPace::Instruments));
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(paced.tableDb.empty());
    int apart = 0;
    for (std::size_t i = 0; i < std::min(stepped.tableDb.size(), paced.tableDb.size()); ++i)
        if (std::fabs(stepped.tableDb[i] - paced.tableDb[i]) > 0.05) ++apart;
    EXPECT_LE(widestDifference(stepped.tableDb, paced.tableDb), 0.1 + 1e-6);
    std::printf("%s rippled: paced table within %.2f dB of the stepped one, %d of %d points apart\n", GetParam().name,
                widestDifference(stepped.tableDb, paced.tableDb), apart, paced.points);
}

INSTANTIATE_TEST_SUITE_P(Calibrations, RippledResponse,
                         ::testing::Values(PaceCase{"Conducted", App::Conducted, Kind::Calibration, true,
                                                    Ripple{"conducted.insertion-loss", 10, 30, 1, 6, 0.3, 6}},
                                           PaceCase{"Stripline", App::Automotive, Kind::StriplineCalibration, true,
                                                    Ripple{"automotive.injection-loss", 1, 400, 10, 12, 0.3, 6}}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// On a response that creeps from point to point (a coupling device's loss falling 0.14 dB a point: the reading
// rises through the band for 14 points, then stays at its top) the paced calibration levels as the stepped
// one does: the stepped table, no more levels than the steps send, and no point taken down and up again to
// check its probe where the reading creeps on. It reads no more than the steps do: a point whose predicted
// level shows by its reading that the steps end there too goes out with its frequency and is recorded on
// that reading and the one that confirmed it, nine points in ten; the others read their stepped start.
class CreepingResponse : public PaceBench {};

TEST_P(CreepingResponse, ThePacedCalibrationLevelsAsTheStepsDo) {
    benchValues = {{QLatin1String(GetParam().ripple.key), GetParam().ripple.curve()}};
    const Calibrated stepped = calibrate(model::LevellingChoices{});
    const Calibrated paced = calibrate(fast(model::CalibrationPace::Instruments));
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(paced.tableDb.empty());
    EXPECT_LE(widestDifference(stepped.tableDb, paced.tableDb), 0.1 + 1e-6);
    EXPECT_LE(paced.levels, stepped.levels);
    EXPECT_EQ(paced.dips, 0) << "points taken down and up again";
    EXPECT_LE(paced.readings, stepped.readings);
    EXPECT_GE(paced.readTwice * 10, paced.points * 9) << "points read more than a level and its confirmation";
    std::printf(
        "%s creeping: stepped %d levels %d readings %lld ms, paced %d levels %d readings %lld ms (%d of %d points "
        "read twice, %d dipped), table within %.2f dB\n",
        GetParam().name, stepped.levels, stepped.readings, static_cast<long long>(stepped.clockMs), paced.levels,
        paced.readings, static_cast<long long>(paced.clockMs), paced.readTwice, paced.points, paced.dips,
        widestDifference(stepped.tableDb, paced.tableDb));
}

INSTANTIATE_TEST_SUITE_P(Calibrations, CreepingResponse,
                         ::testing::Values(PaceCase{"Conducted", App::Conducted, Kind::Calibration, true,
                                                    Ripple{"conducted.insertion-loss", 10, 30, 1, 6, 0, 1, -0.14}}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// A paced conducted row is recorded on the confirmed reading its point was accepted on only where RF stayed
// on since: the operator's Pause, taken at the end of the point's wait (RF off), between the point's
// acceptance and its row, makes the row read the meter again once the Continue has the field back on.
TEST(PacedConductedRow, PausedBetweenItsAcceptanceAndItsRowIsReadAgainWithTheFieldOn) {
    std::unique_ptr<LevellingBench> bench = makeBench(App::Conducted);
    bench->setUp();
    const auto boxes = [&] { return bench->messages().join(QStringLiteral(" | ")).toStdString(); };
    const auto readings = [&] { return bench->testBench().meterReadings(bench->meterProgram(Kind::Calibration)); };
    ASSERT_TRUE(bench->start(Kind::Calibration, fast(model::CalibrationPace::Instruments))) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return readings().size() >= 40; }, 12LL * 3600 * 1000)) << boxes();
    bench->continueRun();  // the Pause button: the calibration pauses at the end of the point's wait
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Paused || bench->phase() == RunPhase::Idle; },
                                12LL * 3600 * 1000))
        << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    ASSERT_FALSE(bench->testBench().generatorState()->rfOn) << "the pause left RF on";
    const double pausedAt = bench->testBench().generatorState()->freqMhz;
    const qsizetype from = readings().size();
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000)) << boxes();
    const QList<testbench::BenchReading> after = readings().mid(from);
    const auto rowReadings = std::count_if(after.begin(), after.end(), [&](const testbench::BenchReading& r) {
        return r.generator.freqMhz == pausedAt && r.generator.hasSignal();
    });
    EXPECT_GE(rowReadings, 1) << "the row at " << pausedAt << " MHz was recorded on a reading from before RF went off";
    EXPECT_FALSE(bench->calibrationTableDb(Kind::Calibration).empty()) << boxes();
    bench->tearDown();
}

// A test keeps its dwell and its readings whatever the pace: a closed loop at the instruments' pace takes
// the readings and the clock time it takes at the prescribed pace.
using TestPace = PaceBench;

TEST_P(TestPace, AClosedLoopKeepsItsDwell) {
    const Calibrated prescribed = calibrate(fast(model::CalibrationPace::Prescribed));
    const Calibrated paced = calibrate(fast(model::CalibrationPace::Instruments));
    ASSERT_GT(paced.points, 0);
    EXPECT_EQ(paced.points, prescribed.points);
    EXPECT_EQ(paced.readings, prescribed.readings);
    EXPECT_GE(paced.clockMs, prescribed.clockMs * 95 / 100) << "the dwell was cut short";
}

INSTANTIATE_TEST_SUITE_P(ClosedLoops, TestPace,
                         ::testing::Values(PaceCase{"Radiated", App::Radiated, Kind::ClosedLoop},
                                           PaceCase{"Conducted", App::Conducted, Kind::ClosedLoop},
                                           PaceCase{"Automotive", App::Automotive, Kind::ClosedLoop}),
                         [](const ::testing::TestParamInfo<PaceCase>& info) { return std::string(info.param.name); });

// ---- the first point from the lab's previous calibration ---------------------------------------------------

// The level settings ("#SCLV") of the first point of the run whose commands begin at `from`: from its first
// frequency to the next.
int firstPointSettings(const QStringList& commands, int from) {
    int settings = 0, frequencies = 0;
    for (int i = from; i < commands.size() && frequencies < 2; ++i) {
        if (commands[i].startsWith(QLatin1String("#SCFR "))) ++frequencies;
        if (frequencies == 1 && commands[i].startsWith(QLatin1String("#SCLV "))) ++settings;
    }
    return settings;
}

// What the radiated bench's vector file a calibration leaves becomes before the next calibration.
struct PreviousCase {
    const char* name;
    std::function<void(model::RadCalVector&)> change;
    bool predicts;  // the second calibration's first point starts from the first's
};
void PrintTo(const PreviousCase& c, std::ostream* os) { *os << c.name; }

class FromThePreviousCalibration : public ::testing::TestWithParam<PreviousCase> {
protected:
    struct Run {
        int firstPointSettings = 0;
        std::vector<double> tableDb;
    };
    // One paced calibration of the table MATRIX on `bench`, the probe at its first position.
    static Run calibrate(LevellingBench& bench) {
        Run r;
        bench.testBench().setProbePosition(1);
        const int from = int(bench.testBench().simulatorCommands().size());
        const auto boxes = [&] { return bench.messages().join(QStringLiteral(" | ")).toStdString(); };
        EXPECT_TRUE(bench.start(Kind::Calibration, fast(model::CalibrationPace::Instruments))) << boxes();
        EXPECT_TRUE(bench.runUntil([&] { return bench.phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
            << "the run stalled: " << runcore::phaseName(bench.phase()) << "; " << boxes();
        r.firstPointSettings = firstPointSettings(bench.testBench().simulatorCommands(), from);
        r.tableDb = bench.calibrationTableDb(Kind::Calibration);
        return r;
    }
};

// A paced radiated calibration run again under the same name starts its first point from the level the
// previous one reached there (aiming under the band, the first reading's correction doing the rest): fewer
// level settings than the climb from the start level, and both tables agree with the stepped levelling's.
// A vector of another grid, or of the constant power, predicts nothing.
TEST_P(FromThePreviousCalibration, TheFirstPointStartsFromThePreviousVectorOfItsGrid) {
    const Calibrated stepped = [] {
        std::unique_ptr<LevellingBench> bench = makeBench(App::Radiated);
        bench->setUp();
        Calibrated c;
        EXPECT_TRUE(bench->start(Kind::Calibration, model::LevellingChoices{}));
        EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000));
        c.tableDb = bench->calibrationTableDb(Kind::Calibration);
        bench->tearDown();
        return c;
    }();
    ASSERT_FALSE(stepped.tableDb.empty());

    std::unique_ptr<LevellingBench> bench = makeBench(App::Radiated);
    bench->setUp();
    const Run first = calibrate(*bench);
    const QString vectorPath = bench->testBench().path(QStringLiteral("Temp/tab_10.VEC"));
    model::RadCalVector vector;
    model::RadCalLevels levels;
    ASSERT_NE(model::RadLoadCalVector(vectorPath, vector, levels), 0) << "the calibration left no vector";
    if (GetParam().change) {
        GetParam().change(vector);
        ASSERT_TRUE(model::RadSaveCalVector(vectorPath, vector, levels));
    }
    const Run second = calibrate(*bench);
    bench->tearDown();

    ASSERT_FALSE(first.tableDb.empty());
    ASSERT_FALSE(second.tableDb.empty());
    if (GetParam().predicts)
        EXPECT_LT(second.firstPointSettings, first.firstPointSettings);
    else
        EXPECT_EQ(second.firstPointSettings, first.firstPointSettings);
    EXPECT_LE(widestDifference(stepped.tableDb, first.tableDb), 0.1 + 1e-6);
    EXPECT_LE(widestDifference(stepped.tableDb, second.tableDb), 0.1 + 1e-6);
    std::printf("%s: the first point took %d level settings, then %d; tables within %.2f and %.2f dB\n",
                GetParam().name, first.firstPointSettings, second.firstPointSettings,
                widestDifference(stepped.tableDb, first.tableDb), widestDifference(stepped.tableDb, second.tableDb));
}

// The levels ("#SCLV") of the first point of the run whose commands begin at `from`, dBm.
std::vector<double> firstPointLevels(const QStringList& commands, int from) {
    std::vector<double> levels;
    int frequencies = 0;
    for (int i = from; i < commands.size() && frequencies < 2; ++i) {
        if (commands[i].startsWith(QLatin1String("#SCFR "))) ++frequencies;
        if (frequencies == 1 && commands[i].startsWith(QLatin1String("#SCLV ")))
            levels.push_back(commandValue(commands[i]));
    }
    return levels;
}

// A previous vector whose level file says every level gave 0.1 V/m (a damaged file, or a calibration made
// through a faulty cable): the first point's predicted level lies no further above the stepped start than
// the largest rise one computed setting makes, and the point is levelled on from what the bench reads,
// the table within a tenth of a dB of the sound run's.
TEST(FromADamagedPreviousCalibration, TheFirstLevelStaysWithinAClimbOfTheSteppedStart) {
    std::unique_ptr<LevellingBench> bench = makeBench(App::Radiated);
    bench->setUp();
    const auto boxes = [&] { return bench->messages().join(QStringLiteral(" | ")).toStdString(); };
    const auto calibrate = [&] {
        bench->testBench().setProbePosition(1);
        EXPECT_TRUE(bench->start(Kind::Calibration, fast(model::CalibrationPace::Instruments))) << boxes();
        EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000)) << boxes();
        return bench->calibrationTableDb(Kind::Calibration);
    };
    const std::vector<double> sound = calibrate();
    const QString vectorPath = bench->testBench().path(QStringLiteral("Temp/tab_10.VEC"));
    model::RadCalVector vector;
    model::RadCalLevels levels;
    ASSERT_NE(model::RadLoadCalVector(vectorPath, vector, levels), 0) << "the calibration left no vector";
    for (auto& position : levels.Levels)
        for (qint16& field : position)
            if (field > 0) field = 1;  // 0.1 V/m
    ASSERT_TRUE(model::RadSaveCalVector(vectorPath, vector, levels));
    const int from = int(bench->testBench().simulatorCommands().size());
    const std::vector<double> damaged = calibrate();
    const std::vector<double> sent = firstPointLevels(bench->testBench().simulatorCommands(), from);
    const double steppedStart = bench->generatorMinimum() + 1;
    bench->tearDown();

    // the stepped start goes out with the run's start; the point's first level after its frequency is
    // the one predicted from the file
    ASSERT_FALSE(sent.empty());
    const double largestRise = model::profileOf(model::Levelled::RadiatedField).largestRiseDb;
    EXPECT_LE(sent[0], steppedStart + largestRise + 1e-6) << "the level predicted from the damaged file";
    ASSERT_FALSE(damaged.empty());
    EXPECT_LE(widestDifference(sound, damaged), 0.1 + 1e-6);
}

INSTANTIATE_TEST_SUITE_P(
    Radiated, FromThePreviousCalibration,
    ::testing::Values(PreviousCase{"SameGrid", {}, true},
                      PreviousCase{"AnotherStep", [](model::RadCalVector& v) { v.Step *= 2; }, false},
                      PreviousCase{"AnotherStart", [](model::RadCalVector& v) { v.StartFreq += 1; }, false},
                      PreviousCase{"ConstantPower", [](model::RadCalVector& v) { v.CalMethod = 0; }, false}),
    [](const ::testing::TestParamInfo<PreviousCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
