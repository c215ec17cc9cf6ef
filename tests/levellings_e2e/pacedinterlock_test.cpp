// The interlock of a calibration at the instruments' pace, through the windows of the three applications
// on the simulated bench: its question goes out with each frequency and its answer is taken once the
// settle time has passed, so its wait overlaps the settling instead of coming on top of it; it is never
// skipped (every point of the calibration asked the generator's interlock before its reading was
// used), and an interlock opened mid-calibration still stops the point where it opened, as at the
// prescribed pace: RF off, the operator told, nothing recorded there.
//
// The door opened during a levelled point of each calibration and closed loop, at either pace, the
// simulated generator cutting RF as a generator does: the point stops before any further level goes
// out and before a reading taken with the door open is used, RF off is confirmed before the box (told
// once), and nothing is recorded at the frequency the interlock was found open at.
#include "levellingbench.h"

#include "model/results.h"
#include "platform/forms/clock.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <QSet>

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;
// The prescribed wait between the interlock question and its answer of the radiated and automotive runs.
constexpr qint64 kInterlockWaitMs = 300;

model::LevellingChoices paced() {
    model::LevellingChoices c;
    c.levelling = model::LevellingMethod::Computed;
    c.settling = model::SettlingMethod::Confirmed;
    c.settleMs = kSettleMs;
    c.pace = model::CalibrationPace::Instruments;
    return c;
}

struct InterlockCase {
    const char* name;
    App app;
    Kind kind = Kind::Calibration;
    bool waitsForTheAnswer = true;  // the application's question has a prescribed wait
};

bool isFrequency(const QString& command) { return command.startsWith(QLatin1String("#SCFR ")); }
// The maker's generator asked for its user port, whose bit 3 is the interlock.
bool isInterlockQuestion(const QString& command) { return command.startsWith(QLatin1String("#?UPP")); }

class PacedInterlock : public OnBench<InterlockCase> {
protected:
    bool startPaced() { return bench->start(GetParam().kind, paced()); }
    bool runToRest() {
        return bench->runUntil([&] { return atRest(); }, 12LL * 3600 * 1000);
    }
    QStringList commands() const { return bench->testBench().simulatorCommands(); }
    int readings() const { return int(bench->testBench().meterReadings(bench->meterProgram(GetParam().kind)).size()); }
};

TEST_P(PacedInterlock, EveryPointAsksTheInterlockAndItsWaitOverlapsTheSettling) {
    const qint64 from = Clock::instance().nowMs();
    ASSERT_TRUE(startPaced()) << boxes();
    ASSERT_TRUE(runToRest()) << "the calibration stalled: " << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Idle) << boxes();
    const qint64 clockMs = Clock::instance().nowMs() - from;

    // each frequency's point asked the interlock before the next frequency went out
    const QStringList sent = commands();
    int points = 0, unasked = 0;
    bool asked = true;
    for (const QString& c : sent) {
        if (isFrequency(c)) {
            if (!asked) ++unasked;
            asked = false;
            ++points;
        } else if (isInterlockQuestion(c)) {
            asked = true;
        }
    }
    if (!asked) ++unasked;
    ASSERT_GT(points, 0);
    EXPECT_EQ(unasked, 0) << "points whose interlock was never asked, of " << points;
    // asked at every reading's check, answered without its prescribed wait: every check waited it, the
    // calibration would take that long for its readings alone
    if (GetParam().waitsForTheAnswer) {
        EXPECT_LT(clockMs, readings() * kInterlockWaitMs) << readings() << " readings";
    }
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
}

TEST_P(PacedInterlock, AnInterlockOpenedMidCalibrationStopsThePointWhereItOpened) {
    ASSERT_TRUE(startPaced()) << boxes();
    // the interlock opens with the third frequency from here
    const QStringList before = commands();
    const int sentSoFar = int(std::count_if(before.begin(), before.end(), isFrequency));
    const int opensAt = sentSoFar + 3;
    ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-at-step"), QString::number(opensAt)));
    ASSERT_TRUE(runToRest()) << boxes();

    EXPECT_EQ(bench->phase(), RunPhase::Paused) << "the calibration did not stop: " << boxes();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_FALSE(bench->messages().filter(QStringLiteral("Interlock was activated")).isEmpty()) << boxes();
    // the frequency the interlock opened with, and the points recorded: none at it or after it
    const QStringList sent = commands();
    QString openedWith;
    int n = 0;
    for (const QString& c : sent)
        if (isFrequency(c) && ++n == opensAt) openedWith = c;
    ASSERT_FALSE(openedWith.isEmpty()) << "the interlock's frequency never went out";
    const int recorded = int(model::theResults().points().size());
    EXPECT_LE(recorded, opensAt - 1) << "a point recorded with the interlock open (" << openedWith.toStdString() << ")";
}

// ---- the door opened during a levelled point, at either pace -------------------------------------------

// Where the door opens (the simulated generator takes the setting and cuts RF, as a generator does): with
// the second level of the run (the first point's climb); with a frequency whose point sends its first
// level right after it (a predicted one); with the last level of a point, the one it is recorded at (not
// the next point's lower first level, which goes out before the next frequency). The last two are found
// on a run of the case without the door: the bench gives the same run each time.
enum class Opening { InTheClimb, AtAPredictedPoint, AtAPointsLastLevel };

struct DoorCase {
    const char* name;
    App app;
    Kind kind;
    model::CalibrationPace pace;
    Opening opening;
    // The spread of the bench's readings, dB rms: with 0.2 dB some points of the radiated calibration are
    // accepted on the higher level of a pair, sent after the point's last reading (0: none).
    double noiseDb = 0;
};

bool isLevel(const QString& command) { return command.startsWith(QLatin1String("#SCLV ")); }
// A setting the simulated generator takes (each counts one in its state's sequence).
bool isSetting(const QString& command) { return command.startsWith(QLatin1String("#S")); }
int countOf(const QStringList& commands, bool (*kind)(const QString&)) {
    return int(std::count_if(commands.begin(), commands.end(), kind));
}
// The index of the n-th command of a kind, -1 when fewer went out.
int indexOfNth(const QStringList& commands, bool (*kind)(const QString&), int n) {
    for (int i = 0, seen = 0; i < commands.size(); ++i)
        if (kind(commands[i]) && ++seen == n) return i;
    return -1;
}
// The command after `i` that is no interlock question ("" at the end).
QString nextSetting(const QStringList& commands, int i) {
    while (++i < commands.size())
        if (!isInterlockQuestion(commands[i])) return commands[i];
    return {};
}


// A point of the results was recorded at `dbm` at the frequency `mhz`.
bool recordedAt(double mhz, double dbm) {
    const auto& points = model::theResults().points();
    return std::any_of(points.begin(), points.end(), [&](const model::ResultPoint& p) {
        return std::fabs(p.freq - mhz) < 1e-3 && std::fabs(p.level - dbm) < 0.05;
    });
}

// What the bench showed when the interlock box was up.
struct AtTheBox {
    QStringList commands;
    int readingsWithTheDoorOpen = 0;
    int pointsRecorded = 0;
};

class DoorOpened : public OnBench<DoorCase> {
protected:
    bool opensAtAFrequency() const { return GetParam().opening == Opening::AtAPredictedPoint; }
    bool (*openingKind() const)(const QString&) { return opensAtAFrequency() ? isFrequency : isLevel; }
    // The setting of the opening's kind the door opens with (counted from the run's first), from the
    // commands after the run's start (`from`) and the points the run recorded; a point's last level sent
    // after its last reading comes before one the point was read at.
    std::optional<int> doorSetting(const QStringList& sent, int from) const {
        bool (*kind)(const QString&) = openingKind();
        int seen = countOf(sent.mid(0, from), kind);
        if (GetParam().opening == Opening::InTheClimb) return seen + 2;
        QSet<quint64> readAt;  // the generator's settings counted when the meter read
        for (const auto& r : readings()) readAt.insert(r.generator.sequence);
        quint64 settings = countOf(sent.mid(0, from), isSetting);
        std::optional<int> found;
        double mhz = 0;
        for (int i = from; i < sent.size(); ++i) {
            if (isSetting(sent[i])) ++settings;
            if (isFrequency(sent[i])) mhz = commandValue(sent[i]);
            if (!kind(sent[i]) || ++seen < 3) continue;
            const QString next = nextSetting(sent, i);
            if (!opensAtAFrequency() && !recordedAt(mhz, commandValue(sent[i]))) continue;
            if (opensAtAFrequency() ? isLevel(next) : isFrequency(next)) {
                if (opensAtAFrequency() || !readAt.contains(settings)) return seen;
                if (!found) found = seen;
            }
        }
        return found;
    }
    // The case's run started (on a bench whose readings spread, when the case says so).
    bool start() {
        if (GetParam().noiseDb > 0 &&
            !bench->testBench().set(QStringLiteral("noise.sigma"), QString::number(GetParam().noiseDb)))
            return false;
        return bench->start(GetParam().kind, choices());
    }
    // The door's setting found on a run of the case without the door; the case then runs on a fresh bench.
    std::optional<int> doorSettingOfACleanRun() {
        EXPECT_TRUE(start()) << boxes();
        const int from = int(commands().size());
        EXPECT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000)) << boxes();
        const std::optional<int> found = doorSetting(commands(), from);
        bench->tearDown();
        bench = makeBench(GetParam().app);
        bench->setUp();
        return found;
    }
    model::LevellingChoices choices() const {
        model::LevellingChoices c = paced();
        c.pace = GetParam().pace;
        return c;
    }
    QStringList commands() const { return bench->testBench().simulatorCommands(); }
    QList<testbench::BenchReading> readings() const {
        return bench->testBench().meterReadings(bench->meterProgram(GetParam().kind));
    }
};

TEST_P(DoorOpened, StopsThePointWithRfOffBeforeTheBoxAndNoLevelOrReadingAfterIt) {
    const DoorCase& c = GetParam();
    std::optional<int> opensAt;
    if (c.opening != Opening::InTheClimb) {
        opensAt = doorSettingOfACleanRun();
        ASSERT_TRUE(opensAt.has_value()) << "no such point on this bench";
    }
    std::vector<AtTheBox> boxesShown;
    bench->boxes().whenText(QStringLiteral("Interlock was activated")).whileOpen([&] {
        AtTheBox seen{commands()};
        const auto all = readings();
        seen.readingsWithTheDoorOpen =
            int(std::count_if(all.begin(), all.end(), [](const auto& r) { return r.generator.interlock; }));
        seen.pointsRecorded = int(model::theResults().points().size());
        boxesShown.push_back(seen);
    });
    ASSERT_TRUE(start()) << boxes();
    if (!opensAt) opensAt = doorSetting(commands(), int(commands().size()));
    ASSERT_TRUE(bench->testBench().set(opensAtAFrequency() ? QStringLiteral("generator.interlock-at-step")
                                                           : QStringLiteral("generator.interlock-at-level"),
                                       QString::number(*opensAt)));
    ASSERT_TRUE(bench->runUntil([&] { return atRest(); }, 12LL * 3600 * 1000)) << boxes();

    EXPECT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    ASSERT_EQ(boxesShown.size(), 1u) << "told once: " << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("out of RANGE")).isEmpty()) << boxes();
    const AtTheBox& box = boxesShown.front();
    const int opening = indexOfNth(box.commands, openingKind(), *opensAt);
    ASSERT_GE(opening, 0) << "the door's setting never went out";
    const QStringList sinceOpening = box.commands.mid(opening + 1);
    // RF off confirmed before the box
    const QStringList rf = sinceOpening.filter(QStringLiteral("#SRFO "));
    EXPECT_TRUE(!rf.isEmpty() && rf.last() == QStringLiteral("#SRFO OFF*")) << rf.join(QLatin1Char(' ')).toStdString();
    // no level after the door opened, no reading taken with it open, nothing recorded at the frequency
    // the interlock was found open at, nor after it
    EXPECT_EQ(countOf(sinceOpening, isLevel), 0) << sinceOpening.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(box.readingsWithTheDoorOpen, 0);
    const QStringList frequencies = box.commands.filter(QStringLiteral("#SCFR "));
    ASSERT_FALSE(frequencies.isEmpty());
    const auto& points = model::theResults().points();
    EXPECT_EQ(int(points.size()), box.pointsRecorded);
    if (!points.empty()) {
        EXPECT_NE(points.back().freq, float(commandValue(frequencies.last())));
    }
    EXPECT_EQ(countOf(commands().mid(opening + 1), isLevel), 0) << "a level sent in the pause";
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
}

constexpr auto kPrescribed = model::CalibrationPace::Prescribed;
constexpr auto kInstruments = model::CalibrationPace::Instruments;

constexpr auto kClimb = Opening::InTheClimb;
constexpr auto kPredicted = Opening::AtAPredictedPoint;
constexpr auto kLastLevel = Opening::AtAPointsLastLevel;

INSTANTIATE_TEST_SUITE_P(
    Runs, DoorOpened,
    ::testing::Values(
        DoorCase{"RadiatedCalibrationPacedInTheClimb", App::Radiated, Kind::Calibration, kInstruments, kClimb},
        DoorCase{"RadiatedCalibrationPacedAtAPredictedPoint", App::Radiated, Kind::Calibration, kInstruments,
                 kPredicted},
        DoorCase{"RadiatedCalibrationPacedAtAPointsLastLevel", App::Radiated, Kind::Calibration, kInstruments,
                 kLastLevel, 0.2},
        DoorCase{"RadiatedCalibrationInTheClimb", App::Radiated, Kind::Calibration, kPrescribed, kClimb},
        DoorCase{"RadiatedClosedLoopInTheClimb", App::Radiated, Kind::ClosedLoop, kInstruments, kClimb},
        DoorCase{"ConductedCalibrationPacedInTheClimb", App::Conducted, Kind::Calibration, kInstruments, kClimb},
        DoorCase{"ConductedCalibrationInTheClimb", App::Conducted, Kind::Calibration, kPrescribed, kClimb},
        DoorCase{"ConductedClosedLoopInTheClimb", App::Conducted, Kind::ClosedLoop, kInstruments, kClimb},
        DoorCase{"AutomotiveCalibrationPacedInTheClimb", App::Automotive, Kind::Calibration, kInstruments, kClimb},
        DoorCase{"AutomotiveCalibrationPacedAtAPredictedPoint", App::Automotive, Kind::Calibration, kInstruments,
                 kPredicted},
        DoorCase{"AutomotiveCalibrationPacedAtAPointsLastLevel", App::Automotive, Kind::Calibration, kInstruments,
                 kLastLevel},
        DoorCase{"AutomotiveCalibrationInTheClimb", App::Automotive, Kind::Calibration, kPrescribed, kClimb},
        DoorCase{"AutomotiveClosedLoopInTheClimb", App::Automotive, Kind::ClosedLoop, kInstruments, kClimb},
        DoorCase{"StriplineCalibrationPacedInTheClimb", App::Automotive, Kind::StriplineCalibration, kInstruments,
                 kClimb},
        DoorCase{"StriplineCalibrationPacedAtAPointsLastLevel", App::Automotive, Kind::StriplineCalibration,
                 kInstruments, kLastLevel},
        DoorCase{"StriplineCalibrationInTheClimb", App::Automotive, Kind::StriplineCalibration, kPrescribed, kClimb}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Calibrations, PacedInterlock,
                         ::testing::Values(InterlockCase{"Radiated", App::Radiated},
                                           InterlockCase{"Conducted", App::Conducted, Kind::Calibration, false},
                                           InterlockCase{"Automotive", App::Automotive}),
                         [](const ::testing::TestParamInfo<InterlockCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvo::levellings
