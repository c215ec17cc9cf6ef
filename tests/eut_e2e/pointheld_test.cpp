// What the generator holds once a point's dwell has ended, through the tests of the three applications on
// the simulated bench (the real windows, the real TarvoQ51 on the generator simulator), their tables
// stepped up at every odd point so the level rises from each even point to the next:
// - with the EUT watched, the next point's level goes out only after the next frequency: the last level
//   the generator held at each row's frequency is the row's own, and the bench's EUT, whose threshold at
//   the first frequency lies within the table's rise to the second point and which recovers only after
//   the next dwell, is failed nowhere;
// - a pause (the operator's button during a dwell, a NOGO that pauses) takes the field off before anything
//   of the next point goes out: the generator holds the point dwelt at, and the pause's row, its event log
//   and the end of a test aborted there give that point's frequency and level.
#include "driverlink/replies.h"
#include "fakeeut.h"
#include "fieldatfrequency.h"
#include "model/results.h"
#include "platform/forms/control.h"
#include "platform/forms/units.h"
#include "runcore/eutwatch.h"
#include "shell/eventlog.h"
#include "shell/pdfreport.h"
#include "store/store.h"
#include "testbench/benchmodel/benchmodel.h"
#include "testbench/benchmodel/eut.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/eutchannels.h"

#include <gtest/gtest.h>

#include <QFile>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;
using testbench::EutQuantity;

// The rise from each even point of a table to the next.
constexpr double kStepUpDb = 4;

// The generator as the simulator holds it now.
testbench::GeneratorState generatorNow(levellings::LevellingBench& b) {
    return b.testBench().generatorState().value_or(testbench::GeneratorState{});
}

// ---- the next point's level after its frequency ------------------------------------------------------------

struct WatchedCase {
    const char* name;
    App app;
    Kind kind;
    EutQuantity what;
    const char* quantity;  // the bench file's word
};

const WatchedCase kWatched[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest, EutQuantity::Field, "field"},
    {"ConductedTable", App::Conducted, Kind::TableTest, EutQuantity::Voltage, "voltage"},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest, EutQuantity::Current, "current"},
    {"ConductedClosedLoop", App::Conducted, Kind::ClosedLoop, EutQuantity::Voltage, "voltage"},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop, EutQuantity::Current, "current"},
};

void PrintTo(const WatchedCase& c, std::ostream* os) { *os << c.name; }

class NextPoint : public levellings::OnBench<WatchedCase> {};

// A curve far over anything the bench gives, but for a narrow notch at `mhz` down to `threshold`.
QString curveNotchedAt(double mhz, double threshold) {
    const double high = 1e6, w = mhz * 0.002;
    return QStringLiteral("0.1:%1, %2:%1, %3:%4, %5:%4, %6:%1, 10000:%1")
        .arg(high)
        .arg(mhz - 2 * w)
        .arg(mhz - w)
        .arg(threshold)
        .arg(mhz + w)
        .arg(mhz + 2 * w);
}

// The level the generator held when it last left `mhz` for another frequency (or holds there still): the
// last level it was sent before that, also one sent before the frequency itself.
std::optional<double> levelLeavingFrequency(const QStringList& commands, double mhz) {
    std::optional<double> level, leaving;
    bool holding = false;
    for (const QString& c : commands) {
        const std::optional<double> n = commandNumber(c);
        if (c.startsWith(QLatin1String("#SCLV"))) level = n;
        if (!c.startsWith(QLatin1String("#SCFR")) || !n) continue;
        const bool here = sameFrequencyAsSent(*n, mhz);
        if (holding && !here) leaving = level;
        holding = here;
    }
    return holding ? level : leaving;
}

TEST_P(NextPoint, WithTheEutWatchedTheNextFrequencyGoesOutBeforeItsLevel) {
    const WatchedCase& c = GetParam();
    testbench::TestBench& b = bench->testBench();
    bench->tableStepUpDb = kStepUpDb;
    ASSERT_TRUE(bench->benchOnRunClock());  // the EUT's recovery counts the run's clock
    ASSERT_TRUE(b.set(QStringLiteral("eut.quantity"), QLatin1String(c.quantity)));
    ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), curveNotchedAt(1, 1e6)));
    ASSERT_TRUE(b.set(QStringLiteral("eut.recovery-ms"), QStringLiteral("3000")));
    bench->monitoring = testsupport::checkProgramMonitoring(b);
    bench->monitoring.onNogo = model::OnNogo::Record;
    bench->monitoring.recoveryMs = 3000;
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return generatorNow(*bench).rfOn || atRest(); })) << boxes();
    ASSERT_TRUE(generatorNow(*bench).rfOn) << boxes();
    if (c.kind == Kind::TableTest) {
        // the EUT works at the first point's level, and fails 2 dB over it: within the rise to the second
        const testbench::GeneratorState first = generatorNow(*bench);
        const double threshold =
            testbench::eutExposure(b.model(), c.what, first.freqMhz, first.levelDbm + kStepUpDb / 2);
        ASSERT_TRUE(b.set(QStringLiteral("eut.susceptibility"), curveNotchedAt(first.freqMhz, threshold)));
    }
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();

    const std::vector<model::ResultPoint> rows = model::theResults().points();
    ASSERT_GE(rows.size(), 4u);
    const QStringList commands = b.simulatorCommands();
    QStringList failed, nextLevelHere;
    for (const model::ResultPoint& row : rows) {
        ASSERT_TRUE(row.eut) << row.freq << " MHz: a row without the EUT's verdict";
        if (row.eut->verdict != QLatin1String("GO")) failed << model::resultNumber(row.freq);
        // after the point was checked nothing more went out at its frequency: its level was the last
        const std::optional<double> last = levelLeavingFrequency(commands, row.freq);
        ASSERT_TRUE(last) << row.freq << " MHz";
        if (std::abs(*last - row.level) > 0.05)
            nextLevelHere << QStringLiteral("%1 MHz: %2 dBm after its %3").arg(row.freq).arg(*last).arg(row.level);
    }
    EXPECT_TRUE(failed.isEmpty()) << "the EUT failed at " << failed.join(QStringLiteral(", ")).toStdString()
                                  << " MHz, where it never got more than the level it was checked at";
    EXPECT_TRUE(nextLevelHere.isEmpty()) << nextLevelHere.size() << " of " << rows.size()
                                         << " points had the next point's level at their frequency: "
                                         << nextLevelHere.join(QStringLiteral("; ")).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tests, NextPoint, ::testing::ValuesIn(kWatched),
                         [](const ::testing::TestParamInfo<WatchedCase>& info) {
                             return std::string(info.param.name);
                         });

// ---- the point a pause holds -----------------------------------------------------------------------------------

enum class Cause { OperatorsButton, Nogo };

struct PauseCase {
    const char* name;
    App app;
    Cause cause;
};

const PauseCase kPauses[] = {
    {"RadiatedTableOperator", App::Radiated, Cause::OperatorsButton},
    {"ConductedTableOperator", App::Conducted, Cause::OperatorsButton},
    {"AutomotiveBciTableOperator", App::Automotive, Cause::OperatorsButton},
    {"RadiatedTableNogo", App::Radiated, Cause::Nogo},
    {"ConductedTableNogo", App::Conducted, Cause::Nogo},
    {"AutomotiveBciTableNogo", App::Automotive, Cause::Nogo},
};

void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

class PointHeld : public WithFakeEut<PauseCase> {
protected:
    // The test paused as the case asks; the generator as it held the point dwelt at (RF on).
    std::optional<testbench::GeneratorState> pause(Cause cause) {
        bench->tableStepUpDb = kStepUpDb;
        if (cause == Cause::Nogo) {
            eut->weak = {3};
            bench->monitoring = supplyWatched(model::OnNogo::Pause);
        }
        if (!bench->start(Kind::TableTest, {})) return std::nullopt;
        std::optional<testbench::GeneratorState> dwelt;
        if (cause == Cause::OperatorsButton) {
            // during the dwell of the fourth point
            const auto dwelling = [&] {
                return model::theResults().points().size() >= 3u && bench->phase() == RunPhase::Dwelling;
            };
            if (!bench->runUntil([&] { return dwelling() || atRest(); }) || !dwelling()) return std::nullopt;
            dwelt = generatorNow(*bench);
            bench->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
        }
        if (!bench->runUntil([&] { return atRest(); }) || bench->phase() != RunPhase::Paused) return std::nullopt;
        if (cause == Cause::Nogo) {
            // the point the EUT failed at: its threshold lies belowDb under the level held at its check
            if (eut->thresholds().size() != 1) return std::nullopt;
            const auto [freq, threshold] = *eut->thresholds().begin();
            testbench::GeneratorState held;
            held.freqMhz = freq;
            held.levelDbm = threshold + eut->belowDb;
            held.rfOn = true;
            dwelt = held;
        }
        return dwelt;
    }
    static std::optional<model::ResultEvent> event(const QString& kind) {
        for (const model::ResultEvent& e : model::theResults().events())
            if (e.kind == kind) return e;
        return std::nullopt;
    }
};

// A row's or a read-out's frequency and level against the point the generator held.
::testing::AssertionResult sameAsHeld(const char* what, std::optional<float> freq, std::optional<float> level,
                                      const testbench::GeneratorState& held) {
    if (!freq || !sameFrequencyAsSent(*freq, held.freqMhz) || !level || std::abs(*level - held.levelDbm) > 0.05)
        return ::testing::AssertionFailure()
               << what << " at " << freq.value_or(-1) << " MHz, " << level.value_or(-999) << " dBm; the generator held "
               << held.freqMhz << " MHz, " << held.levelDbm << " dBm";
    return ::testing::AssertionSuccess();
}

TEST_P(PointHeld, APauseTakesTheFieldOffAtThePointDweltAtAndGivesItsFrequencyAndLevel) {
    const std::optional<testbench::GeneratorState> dwelt = pause(GetParam().cause);
    ASSERT_TRUE(dwelt) << "not paused as asked: " << boxes();

    // nothing of the next point went out: the field off at the point dwelt at
    const testbench::GeneratorState paused = generatorNow(*bench);
    EXPECT_FALSE(paused.rfOn);
    EXPECT_TRUE(sameAsHeld("the generator in the pause", float(paused.freqMhz), float(paused.levelDbm), *dwelt));

    // the pause's row and its event log
    const std::optional<model::ResultEvent> pauseRow = event(QStringLiteral("Pause"));
    ASSERT_TRUE(pauseRow);
    EXPECT_TRUE(sameAsHeld("the Pause row", pauseRow->freq, pauseRow->level, *dwelt));
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_NE(log, nullptr);
    const shell::EventReadings shown = log->readings();
    const auto number = [](const QString& text) -> std::optional<float> {
        bool ok = false;
        const float v = text.section(QLatin1Char(' '), 0, 0).trimmed().toFloat(&ok);
        return ok ? std::optional<float>(v) : std::nullopt;
    };
    EXPECT_TRUE(sameAsHeld("the event log", number(shown.freq), number(shown.level), *dwelt))
        << shown.freq.toStdString() << ", " << shown.level.toStdString();
    // a point the run pauses at before it reads it (the conducted run) has no readings yet: none shows
    const std::vector<model::ResultPoint> rows = model::theResults().points();
    const bool read = std::any_of(rows.begin(), rows.end(), [&](const model::ResultPoint& row) {
        return sameFrequencyAsSent(row.freq, dwelt->freqMhz);
    });
    if (!read) {
        EXPECT_EQ(shown.forward, QStringLiteral("-----")) << "another point's reading";
        EXPECT_EQ(shown.reverse, QStringLiteral("-----")) << "another point's reading";
    }

    // the test aborted in the pause ends at that point
    bench->boxes().whenText(QStringLiteral("Sure you want ")).answer(vbOK);
    bench->boxes().whenText(QStringLiteral("Would you like to save this sweep?")).answer(vbNo);
    bench->form().find(QStringLiteral("cmdExec"))->fire(Event::Click);
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    const QString endLine =
        QStringLiteral("Test aborted by the operator at ") + driverlink::frequencyText(float(dwelt->freqMhz));
    EXPECT_EQ(shell::lastRun().endLine, endLine);
    EXPECT_TRUE(report().contains(endLine)) << report().right(400).toStdString();
    const std::optional<model::ResultEvent> end = event(QStringLiteral("End"));
    ASSERT_TRUE(end);
    EXPECT_TRUE(sameAsHeld("the End row", end->freq, end->level, *dwelt));
}

INSTANTIATE_TEST_SUITE_P(Tests, PointHeld, ::testing::ValuesIn(kPauses),
                         [](const ::testing::TestParamInfo<PauseCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::eut
