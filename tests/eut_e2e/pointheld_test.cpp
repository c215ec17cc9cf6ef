// What the generator holds between the points of the tests of the three applications on the simulated
// bench (the real windows, the real TarvoQ51 on the generator simulator), read from its command log:
// - with the EUT watched no frequency ever gets more than its own point's level: over a table that falls
//   and one that rises from the point the EUT is weak at, after a GO, a NOGO recorded, a threshold
//   searched, a frequency skipped at the search's floor and a pause for the NOGO continued, and in the
//   closed loops that start each point under its level (the automotive one, the conducted one on its
//   current probe started 6 dB under, the radiated one on its field probe started under the level of the
//   point before), each frequency comes in at no more than its level, never at the previous point's level
//   with its own lower start after it, and is left at no more;
//   without the EUT watched each frequency comes in at its own level (the next level goes out before it);
// - a pause (the operator's button during a dwell, a NOGO that pauses) takes the field off before anything
//   of the next point goes out, the point dwelt at read and recorded first: the generator holds that
//   point, and its row, the pause's row, its event log and the end of a test aborted there give its
//   frequency and level;
// - the continue of such a pause, taken with its point read, brings RF back on only with the next point
//   (its frequency out first): the point already read never gets its field again, from a table or in a
//   closed loop, in the three applications.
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
#include "tests/levellings_e2e/levellingbench.h"

#include <gtest/gtest.h>

#include <QRegularExpression>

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

// How far each odd point of a table lies over its level as the bench lays it out (or under it).
constexpr double kStepUpDb = 4;
// How far under its table level a closed loop starts each point where the lab chooses it.
constexpr int kClosedLoopStartUnderDb = 6;

// The generator as the simulator holds it now.
testbench::GeneratorState generatorNow(levellings::LevellingBench& b) {
    return b.testBench().generatorState().value_or(testbench::GeneratorState{});
}

// ---- no frequency over its own point's level ---------------------------------------------------------------

// The table's step from the point the EUT is weak at (the fourth, an odd one) to the next: falling (each odd
// point kStepUpDb over its level) or rising (each odd point kStepUpDb under it); a closed loop starts each
// point under its level (6 dB under its table level, or under the level of the point before where it
// levels the field without a table) and levels it on the bench as it finds it.
enum class Slope { Falling, Rising, Levelled };
// What the run does at the weak point: no EUT watched; the EUT watched and working everywhere; its NOGO
// recorded; its threshold searched; the search's floor box answered Ignore; a pause for the NOGO continued.
enum class AtWeakPoint { Unwatched, Go, NogoRecorded, Search, Ignore, Continue };

struct StepCase {
    const char* name;
    App app;
    Kind kind;
    Slope slope;
    AtWeakPoint event;
};

const StepCase kSteps[] = {
    {"RadiatedTableUnwatched", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::Unwatched},
    {"ConductedTableUnwatched", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::Unwatched},
    {"AutomotiveBciTableUnwatched", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::Unwatched},
    {"RadiatedTableFallingGo", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::Go},
    {"RadiatedTableRisingGo", App::Radiated, Kind::TableTest, Slope::Rising, AtWeakPoint::Go},
    {"RadiatedTableFallingNogo", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::NogoRecorded},
    {"RadiatedTableRisingNogo", App::Radiated, Kind::TableTest, Slope::Rising, AtWeakPoint::NogoRecorded},
    {"RadiatedTableFallingSearch", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::Search},
    {"RadiatedTableRisingSearch", App::Radiated, Kind::TableTest, Slope::Rising, AtWeakPoint::Search},
    {"RadiatedTableFallingIgnore", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::Ignore},
    {"RadiatedTableRisingIgnore", App::Radiated, Kind::TableTest, Slope::Rising, AtWeakPoint::Ignore},
    {"RadiatedTableFallingContinue", App::Radiated, Kind::TableTest, Slope::Falling, AtWeakPoint::Continue},
    {"RadiatedTableRisingContinue", App::Radiated, Kind::TableTest, Slope::Rising, AtWeakPoint::Continue},
    {"ConductedTableFallingGo", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::Go},
    {"ConductedTableRisingGo", App::Conducted, Kind::TableTest, Slope::Rising, AtWeakPoint::Go},
    {"ConductedTableFallingNogo", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::NogoRecorded},
    {"ConductedTableRisingNogo", App::Conducted, Kind::TableTest, Slope::Rising, AtWeakPoint::NogoRecorded},
    {"ConductedTableFallingSearch", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::Search},
    {"ConductedTableRisingSearch", App::Conducted, Kind::TableTest, Slope::Rising, AtWeakPoint::Search},
    {"ConductedTableFallingIgnore", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::Ignore},
    {"ConductedTableRisingIgnore", App::Conducted, Kind::TableTest, Slope::Rising, AtWeakPoint::Ignore},
    {"ConductedTableFallingContinue", App::Conducted, Kind::TableTest, Slope::Falling, AtWeakPoint::Continue},
    {"ConductedTableRisingContinue", App::Conducted, Kind::TableTest, Slope::Rising, AtWeakPoint::Continue},
    {"AutomotiveBciTableFallingGo", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::Go},
    {"AutomotiveBciTableRisingGo", App::Automotive, Kind::TableTest, Slope::Rising, AtWeakPoint::Go},
    {"AutomotiveBciTableFallingNogo", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::NogoRecorded},
    {"AutomotiveBciTableRisingNogo", App::Automotive, Kind::TableTest, Slope::Rising, AtWeakPoint::NogoRecorded},
    {"AutomotiveBciTableFallingSearch", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::Search},
    {"AutomotiveBciTableRisingSearch", App::Automotive, Kind::TableTest, Slope::Rising, AtWeakPoint::Search},
    {"AutomotiveBciTableFallingIgnore", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::Ignore},
    {"AutomotiveBciTableRisingIgnore", App::Automotive, Kind::TableTest, Slope::Rising, AtWeakPoint::Ignore},
    {"AutomotiveBciTableFallingContinue", App::Automotive, Kind::TableTest, Slope::Falling, AtWeakPoint::Continue},
    {"AutomotiveBciTableRisingContinue", App::Automotive, Kind::TableTest, Slope::Rising, AtWeakPoint::Continue},
    {"ConductedCurrentProbeClosedLoopGo", App::Conducted, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Go},
    {"ConductedCurrentProbeClosedLoopNogo", App::Conducted, Kind::ClosedLoop, Slope::Levelled,
     AtWeakPoint::NogoRecorded},
    {"ConductedCurrentProbeClosedLoopSearch", App::Conducted, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Search},
    {"ConductedCurrentProbeClosedLoopIgnore", App::Conducted, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Ignore},
    {"ConductedCurrentProbeClosedLoopContinue", App::Conducted, Kind::ClosedLoop, Slope::Levelled,
     AtWeakPoint::Continue},
    {"AutomotiveBciClosedLoopGo", App::Automotive, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Go},
    {"AutomotiveBciClosedLoopNogo", App::Automotive, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::NogoRecorded},
    {"AutomotiveBciClosedLoopSearch", App::Automotive, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Search},
    {"AutomotiveBciClosedLoopIgnore", App::Automotive, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Ignore},
    {"AutomotiveBciClosedLoopContinue", App::Automotive, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Continue},
    {"RadiatedFieldClosedLoopGo", App::Radiated, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Go},
    {"RadiatedFieldClosedLoopNogo", App::Radiated, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::NogoRecorded},
    {"RadiatedFieldClosedLoopSearch", App::Radiated, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Search},
    {"RadiatedFieldClosedLoopIgnore", App::Radiated, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Ignore},
    {"RadiatedFieldClosedLoopContinue", App::Radiated, Kind::ClosedLoop, Slope::Levelled, AtWeakPoint::Continue},
};

void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class NextPoint : public WithFakeEut<StepCase> {
protected:
    // The EUT and its monitoring as the case has them at its weak point.
    void watch(AtWeakPoint event) {
        if (event == AtWeakPoint::Unwatched) return;
        if (event != AtWeakPoint::Go) eut->weak = {kWeakPoint};
        // a threshold the search finds under the point's level and over a falling table's next point
        eut->belowDb = kStepUpDb / 2 - 0.5;
        eut->deadUntilReset = event == AtWeakPoint::Ignore;
        const model::OnNogo onNogo = event == AtWeakPoint::Search || event == AtWeakPoint::Ignore
                                         ? model::OnNogo::ThresholdSearch
                                     : event == AtWeakPoint::Continue ? model::OnNogo::Pause
                                                                      : model::OnNogo::Record;
        bench->monitoring = supplyWatched(onNogo);
        bench->monitoring.recoveryMs = 0;
        bench->boxes()
            .whenText(QStringLiteral("The EUT still fails at"))
            .whileOpen([this] { eut->reset(); })
            .answer(vbIgnore)
            .times(1);
    }
    // The case's event happened at the weak point.
    ::testing::AssertionResult eventSeen(AtWeakPoint event) const {
        const auto events = [](const QString& kind) {
            const std::vector<model::ResultEvent> all = model::theResults().events();
            return std::count_if(all.begin(), all.end(), [&](const model::ResultEvent& e) { return e.kind == kind; });
        };
        const std::vector<model::ResultPoint> rows = model::theResults().points();
        const long nogo = std::count_if(rows.begin(), rows.end(), [](const model::ResultPoint& r) {
            return r.eut && r.eut->verdict == QLatin1String("NOGO");
        });
        // the thresholds found, and those left under the search's floor
        const long thresholds = std::count_if(rows.begin(), rows.end(), [](const model::ResultPoint& r) {
            return r.eut && r.eut->thresholdDbm && !r.eut->thresholdUnder;
        });
        const long underFloor = std::count_if(
            rows.begin(), rows.end(), [](const model::ResultPoint& r) { return r.eut && r.eut->thresholdUnder; });
        const int floorBoxes = int(bench->messages().filter(QStringLiteral("The EUT still fails at")).size());
        bool seen = true;
        switch (event) {
            case AtWeakPoint::Unwatched:
                seen = std::none_of(rows.begin(), rows.end(), [](const auto& r) { return r.eut; });
                break;
            case AtWeakPoint::Go: seen = nogo == 0; break;
            case AtWeakPoint::NogoRecorded: seen = nogo == 1 && thresholds == 0; break;
            case AtWeakPoint::Search: seen = nogo == 1 && thresholds == 1; break;
            case AtWeakPoint::Ignore: seen = nogo == 1 && thresholds == 0 && underFloor == 1 && floorBoxes == 1; break;
            case AtWeakPoint::Continue:
                seen = nogo == 1 && events(QStringLiteral("Pause")) == 1 && events(QStringLiteral("Continue")) == 1;
                break;
        }
        if (seen) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << nogo << " NOGO rows, " << thresholds << " thresholds, " << underFloor << " under the floor, "
               << floorBoxes << " floor boxes; boxes: " << boxes();
    }
    static constexpr int kWeakPoint = 3;
};

// A row's frequency in the failure lines.
QString mhz(float f) { return QString::number(f, 'f', 3) + QStringLiteral(" MHz"); }

TEST_P(NextPoint, NoFrequencyGetsMoreThanItsOwnPointsLevel) {
    const StepCase& c = GetParam();
    bench->tableStepUpDb = c.slope == Slope::Rising ? -kStepUpDb : kStepUpDb;
    bench->closedLoopStartUnderDb = kClosedLoopStartUnderDb;
    watch(c.event);
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
    if (c.event == AtWeakPoint::Continue) {
        ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
        bench->continueRun();
    }
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    ASSERT_TRUE(eventSeen(c.event));

    const std::vector<model::ResultPoint> rows = model::theResults().points();
    ASSERT_GE(rows.size(), std::size_t(kWeakPoint + 3));
    const QStringList commands = bench->testBench().simulatorCommands().mid(bench->commandsBeforeRun);
    QStringList over;
    for (const model::ResultPoint& row : rows) {
        const HeldThere held = heldThere(commands, row.freq);
        ASSERT_FALSE(held.arrivals.empty()) << row.freq << " MHz never held with RF on";
        const auto above = [&](double level) { return level > row.level + 0.05; };
        if (c.event == AtWeakPoint::Unwatched) {
            // the meter reads the point held, then the next point's level goes out, then its frequency: each
            // frequency comes in at its own level
            if (std::abs(held.arrivals.front().level - row.level) > 0.05)
                over << mhz(row.freq) + QStringLiteral(" came in at %1 dBm, its level %2")
                                            .arg(held.arrivals.front().level)
                                            .arg(row.level);
            continue;
        }
        // a frequency comes in at no more than its level and is left at no more (a lower next level goes out
        // before the next frequency, a higher one after it); a table's point is never over it in between
        // (a closed loop's levelling may pass over its level while it levels)
        for (const HeldThere::Arrival& arrival : held.arrivals)
            if (above(arrival.level))
                over << mhz(row.freq) +
                            QStringLiteral(" came in at %1 dBm over its %2").arg(arrival.level).arg(row.level);
        // a closed loop's point starts under its level: the frequency comes in at that start, never at the
        // previous point's level with a lower start after it
        const HeldThere::Arrival& first = held.arrivals.front();
        if (c.kind == Kind::ClosedLoop && first.nextSent && *first.nextSent < first.level - 0.05)
            over << mhz(row.freq) + QStringLiteral(" came in at %1 dBm, then its start %2 dBm")
                                        .arg(first.level)
                                        .arg(*first.nextSent);
        if (above(*held.leaving))
            over << mhz(row.freq) + QStringLiteral(" left at %1 dBm over its %2").arg(*held.leaving).arg(row.level);
        if (c.kind == Kind::TableTest && above(*held.highest))
            over << mhz(row.freq) + QStringLiteral(" held %1 dBm over its %2").arg(*held.highest).arg(row.level);
    }
    EXPECT_TRUE(over.isEmpty()) << over.size() << " of " << rows.size()
                                << " points: " << over.join(QStringLiteral("; ")).toStdString();
    // the EUT never got more than a point's own level: it failed at its weak point alone
    EXPECT_LE(eut->failedAt.size(), c.event == AtWeakPoint::Go || c.event == AtWeakPoint::Unwatched ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Tests, NextPoint, ::testing::ValuesIn(kSteps),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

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
    // the point dwelt at with RF on was read and recorded before the pause: its row, at its own level, with
    // its readings
    const std::vector<model::ResultPoint> rows = model::theResults().points();
    const auto row = std::find_if(rows.begin(), rows.end(), [&](const model::ResultPoint& r) {
        return sameFrequencyAsSent(r.freq, dwelt->freqMhz);
    });
    ASSERT_NE(row, rows.end()) << "the point dwelt at, " << dwelt->freqMhz << " MHz, has no row";
    EXPECT_TRUE(sameAsHeld("its row", row->freq, row->level, *dwelt));
    EXPECT_FALSE(row->readings.empty()) << "its row has no readings";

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

// ---- the continue of a pause taken with its point read -------------------------------------------------------

struct ContinueCase {
    const char* name;
    App app;
    Kind kind;
};

const ContinueCase kContinues[] = {
    {"RadiatedTable", App::Radiated, Kind::TableTest},
    {"ConductedTable", App::Conducted, Kind::TableTest},
    {"AutomotiveBciTable", App::Automotive, Kind::TableTest},
    {"RadiatedFieldClosedLoop", App::Radiated, Kind::ClosedLoop},
    {"ConductedCurrentProbeClosedLoop", App::Conducted, Kind::ClosedLoop},
    {"AutomotiveBciClosedLoop", App::Automotive, Kind::ClosedLoop},
};

void PrintTo(const ContinueCase& c, std::ostream* os) { *os << c.name; }

class ContinueAfterPointRead : public WithFakeEut<ContinueCase> {};

// The operator's Pause during the fourth point's dwell: the point is read and recorded, RF goes off. The
// Continue sends the next point, and RF comes on only then: at no time after the continue does the
// generator hold the point already read with RF on, and the test goes on to its end, a row a point.
TEST_P(ContinueAfterPointRead, RfComesBackOnlyWithTheNextPoint) {
    const ContinueCase& c = GetParam();
    ASSERT_TRUE(bench->start(c.kind, {})) << boxes();
    const auto dwelling = [&] {
        return model::theResults().points().size() >= 3u && bench->phase() == RunPhase::Dwelling;
    };
    ASSERT_TRUE(bench->runUntil([&] { return dwelling() || atRest(); })) << boxes();
    ASSERT_TRUE(dwelling()) << boxes();
    const testbench::GeneratorState dwelt = generatorNow(*bench);
    bench->form().find(QStringLiteral("cmdPause"))->fire(Event::Click);
    ASSERT_TRUE(bench->runUntil([&] { return atRest(); })) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Paused) << boxes();
    ASSERT_FALSE(generatorNow(*bench).rfOn);
    const qsizetype continuedAt = bench->testBench().simulatorCommands().size();
    const std::size_t rowsInPause = model::theResults().points().size();
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();

    const QStringList commands = bench->testBench().simulatorCommands().mid(continuedAt);
    const qsizetype on = commands.indexOf(QRegularExpression(QStringLiteral("#SRFO ON.*")));
    ASSERT_GE(on, 0) << "RF never on again after the continue";
    std::optional<double> freqAtOn;
    for (qsizetype i = 0; i < on; ++i)
        if (commands[i].startsWith(QLatin1String("#SCFR"))) freqAtOn = commandNumber(commands[i]);
    EXPECT_TRUE(freqAtOn && !sameFrequencyAsSent(*freqAtOn, dwelt.freqMhz))
        << "RF on again at " << freqAtOn.value_or(dwelt.freqMhz) << " MHz, the point already read (" << dwelt.freqMhz
        << " MHz): " << commands.mid(0, on + 1).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(heldThere(commands, dwelt.freqMhz).arrivals.empty())
        << dwelt.freqMhz << " MHz, the point already read, held with RF on after the continue";
    EXPECT_GT(model::theResults().points().size(), rowsInPause) << "no point after the continue";
}

INSTANTIATE_TEST_SUITE_P(Tests, ContinueAfterPointRead, ::testing::ValuesIn(kContinues),
                         [](const ::testing::TestParamInfo<ContinueCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvo::eut
