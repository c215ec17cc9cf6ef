// A meter slower than the settle time of the confirmed settling, through the windows on the simulated bench:
// the bench's meter program settles with a time constant (`settle-ms`) on the test's clock, three times the
// settle time and more, in its upper range only, or from partway through the run on (`settle-after`), or it
// updates its output only every 500 ms and holds it in between (`update-ms`), on a bench whose field steps
// 0.35 dB from point to point. The computed levelling finds it slower (the results name it), records no row
// and sets no level on a reading that the next, a settle time on at the same setting, has not confirmed or
// that still shows the value from before the setting (the stepped levelling it gives a point back to, too),
// but for a reading over the band, which takes the level down at once,
// sends RF over no point's band, and makes the stepped table of a meter that settles at once; at the
// instruments' pace and at the prescribed one. A reading taken across an interlock opening is no sign of a
// slower probe.
#include "levellingbench.h"

#include "model/computedlevel.h"
#include "model/results.h"
#include "platform/files/fileio.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/benchmodel/benchmodel.h"
#include "tests/support/rowsagree.h"

#include <QScopeGuard>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;
// A table, and each level sent against the table's, agree within the generator's step.
constexpr double kStepDb = 0.1 + 1e-6;
// The radiated calibration's levelling accepts 18 V/m to 6 % of the test level (10 V/m) over it.
constexpr double kRadiatedWindowTop = 18.6;
// A row in tolerance holds a field the bench held in the band within a fifth of that step.
constexpr double kBandSlack = 1.0023;  // 0.02 dB

struct SlowCase {
    const char* name;
    App app;
    int meterSettleMs;  // the meter's time constant
    model::CalibrationPace pace;
    // the calibration's reading column, when the row shows the settled quantity as the bench gives it,
    // and the band its levelling accepts
    const char* fieldColumn = nullptr;
    double bandLow = 0, bandHigh = 0;
    // a meter slower only in its upper range: it settles with `meterSettleMs` toward a reading above this,
    // at once toward one under it
    std::optional<double> slowAbove = std::nullopt;
    // a meter that turns slow partway through: at once for this many readings, `meterSettleMs` after
    std::optional<int> quickReadings = std::nullopt;
    // a meter that updates its output only every this many ms and holds it in between (0: it follows)
    int updateMs = 0;
    // a bench whose field steps 0.35 dB up from each point of the grid to the next (its antenna's gain)
    bool fieldSteps = false;
};
void PrintTo(const SlowCase& c, std::ostream* os) { *os << c.name; }

model::LevellingChoices fast(model::CalibrationPace pace) { return fastChoices(pace, kSettleMs); }

// An antenna whose gain climbs 0.7 dB a point of the radiated calibration's grid (80-84 MHz in 1 %): the
// field steps 0.35 dB up from each point to the next at the same level.
const Ripple kSteppingAntenna{"radiated.antenna-gain", 80, 84, 1, 1.0, 0, 1, 0.7};

// The readings a meter took at one setting of the generator, one after the other.
struct ReadingsAt {
    testbench::GeneratorState state;
    int readings = 0;
    QString lastReply;  // what the last of them read
};

// One calibration on a fresh bench whose programs keep the test's clock.
struct Calibration {
    std::vector<double> tableDb;
    QStringList boxes;
    QStringList settlingEvents;  // the results' "Settling" events
    // per point (frequency, in sweep order) the highest level its readings sent
    std::vector<double> highestSentDb;
    // the rows with their readings, and the field the bench held, settled, at each (V/m), where it has one
    std::vector<std::pair<testsupport::PairedRow, std::optional<double>>> rows;
    // the meter's readings, a run for each setting of the generator they were taken at
    std::vector<ReadingsAt> readingRuns;
    // every setting that gave the field with RF on, with the field the bench gave there
    std::vector<FieldSent> sent;
    bool ended = false;
    // with `withPdf`: the lines of its report (*.WHL) and the text of that report's PDF
    QStringList reportLines;
    QString pdfText;
};

std::vector<ReadingsAt> readingRuns(const QList<testbench::BenchReading>& readings) {
    std::vector<ReadingsAt> runs;
    for (const testbench::BenchReading& r : readings) {
        if (runs.empty() || runs.back().state.sequence != r.generator.sequence) runs.push_back({r.generator, 0, {}});
        ++runs.back().readings;
        runs.back().lastReply = r.reply;
    }
    return runs;
}

// The frequency and calibration position of the n-th reading (from 1) of the runs: a sweep that begins
// again is the next position.
std::pair<double, int> whereReading(const std::vector<ReadingsAt>& runs, int n) {
    double mhz = 0;
    int position = 0;
    for (const ReadingsAt& r : runs) {
        if (!r.state.hasSignal()) continue;
        if (r.state.freqMhz < mhz || position == 0) ++position;
        mhz = r.state.freqMhz;
        if ((n -= r.readings) <= 0) break;
    }
    return {mhz, position};
}

// Two readings agree as the confirmed settling takes them: within its ConfirmDb.
bool readingsAgree(const QString& a, const QString& b) {
    const std::optional<double> x = testsupport::replyPiece(a, 0, testsupport::ReplyAs::Number);
    const std::optional<double> y = testsupport::replyPiece(b, 0, testsupport::ReplyAs::Number);
    return x && y && *x > 0 && *y > 0 && std::fabs(20 * std::log10(*x / *y)) <= model::PointLevelling::ConfirmDb + 1e-6;
}

// The reading a row was recorded on (the runs' `at`) is confirmed: the next reading, a settle time on at the
// same setting, read it too, or it is one reading at a level its point came back to, with RF on since,
// that shows the setting (it is not what the probe showed at the setting before) and agrees with the last
// of two readings taken there before.
bool rowReadingConfirmed(const std::vector<ReadingsAt>& runs, std::size_t at) {
    if (runs[at].readings >= 2) return true;
    if (at == 0 || runs[at - 1].lastReply == runs[at].lastReply) return false;
    for (std::size_t i = at; i-- > 0;) {
        const testbench::GeneratorState& s = runs[i].state;
        if (!s.hasSignal() || s.freqMhz != runs[at].state.freqMhz) return false;
        if (s.levelDbm == runs[at].state.levelDbm && runs[i].readings >= 2 &&
            readingsAgree(runs[i].lastReply, runs[at].lastReply))
            return true;
    }
    return false;
}

// Where the levelling stepped the level on the readings of one setting (the next run of readings is at
// another level of the same frequency, RF on at both) with fewer than two readings there: a level stepped
// on a reading no second one confirmed. A reading over the top of the band the levelling accepts (`bandTop`,
// in the reading's unit) takes the level down at once, unconfirmed: only a step up, or a step down on a
// reading in or under the band, waits for its second. Each such setting, described.
QStringList levelsSteppedOnOneReading(const std::vector<ReadingsAt>& runs, double bandTop) {
    QStringList found;
    for (std::size_t i = 1; i < runs.size(); ++i) {
        const testbench::GeneratorState& from = runs[i - 1].state;
        const testbench::GeneratorState& to = runs[i].state;
        if (!from.hasSignal() || !to.hasSignal() || from.freqMhz != to.freqMhz || from.levelDbm == to.levelDbm)
            continue;
        const std::optional<double> read =
            testsupport::replyPiece(runs[i - 1].lastReply, 0, testsupport::ReplyAs::Number);
        if (to.levelDbm < from.levelDbm && read && *read > bandTop) continue;  // down at once
        if (runs[i - 1].readings < 2)
            found << QStringLiteral("%1 dBm -> %2 dBm at %3 MHz").arg(from.levelDbm).arg(to.levelDbm).arg(from.freqMhz);
    }
    return found;
}

// Of the levels ("#SCLV <dBm> dBm*") sent between each frequency ("#SCFR <MHz>*") and the next, the highest
// after the first (the start or the predicted level: those after it come from the point's readings), in
// order; -999 where there is none.
std::vector<double> highestLevelsByPoint(const QStringList& commands) {
    std::vector<double> highest;
    int levels = 0;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR "))) {
            highest.push_back(-999);
            levels = 0;
        }
        if (!c.startsWith(QLatin1String("#SCLV ")) || highest.empty() || ++levels == 1) continue;
        const double dbm = commandValue(c);
        highest.back() = std::max(highest.back(), dbm);
    }
    return highest;
}

// The meter as the case has it (`slowMeter`), else one that settles at once.
Calibration calibrate(const SlowCase& c, const model::LevellingChoices& choices, bool slowMeter, bool withPdf = false) {
    const int meterSettleMs = slowMeter ? c.meterSettleMs : 0;
    Calibration out;
    std::unique_ptr<LevellingBench> bench = makeBench(c.app);
    bench->setUp();
    EXPECT_TRUE(bench->benchOnRunClock());
    const QString meter = bench->meterProgram(Kind::Calibration);
    EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".settle-ms"), QString::number(meterSettleMs)));
    if (c.slowAbove) {
        EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".settle-above"), QString::number(*c.slowAbove)));
    }
    if (c.quickReadings) {
        EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".settle-after"), QString::number(*c.quickReadings)));
    }
    if (slowMeter) {
        EXPECT_TRUE(bench->testBench().set(meter + QStringLiteral(".update-ms"), QString::number(c.updateMs)));
    }
    if (c.fieldSteps) {
        EXPECT_TRUE(bench->testBench().set(QStringLiteral("radiated.antenna-gain"), kSteppingAntenna.curve()));
    }
    testsupport::RowWatch watch(bench->testBench());
    EXPECT_TRUE(bench->start(Kind::Calibration, choices)) << bench->messages().join(" | ").toStdString();
    out.ended = bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000);
    out.tableDb = bench->calibrationTableDb(Kind::Calibration);
    for (const QString& m : bench->messages())  // the positions' prompts are the calibration's own
        if (!m.startsWith(QLatin1String("Move to position"))) out.boxes << m;
    for (const model::ResultEvent& e : model::theResults().events())
        if (e.kind == QLatin1String("Settling")) out.settlingEvents << e.text;
    out.highestSentDb = highestLevelsByPoint(bench->testBench().simulatorCommands());
    out.readingRuns = readingRuns(bench->testBench().meterReadings(meter));
    out.sent = fieldsSentWithRfOn(bench->testBench().simulatorCommands(), bench->testBench().model());
    const testsupport::RowColumn column = testsupport::pairedColumn(
        QLatin1String(c.fieldColumn ? c.fieldColumn : ""), QStringLiteral("V/m"), c.fieldColumn ? meter : QString());
    testbench::BenchConfig config = bench->testBench().config();
    for (const testsupport::PairedRow& row : watch.pairs({column})) {
        std::optional<double> settled;
        if (c.fieldColumn && row.held) {
            config.probePosition = std::max(1, row.point.position);
            settled = testbench::BenchModel(config).probeField(config.meter(meter)->bench, *row.held);
        }
        out.rows.emplace_back(row, settled);
    }
    if (withPdf) {
        const QString report = shell::lastRun().reportPath;
        out.reportLines = files::readTextLines(report);
        out.pdfText =
            pdfreadback::tool(QStringLiteral("pdftotext"), {shell::savePdfReportOf(report), "-"}).simplified();
    }
    bench->tearDown();
    return out;
}

class SlowMeter : public ::testing::TestWithParam<SlowCase> {};

TEST_P(SlowMeter, IsFoundAndNoPointIsTakenOnAReadingStillMoving) {
    const SlowCase& c = GetParam();
    // the stepped table, and the paths of the same choices, on a meter that settles at once
    const Calibration stepped = calibrate(c, model::LevellingChoices{}, false);
    const Calibration prompt = calibrate(c, fast(c.pace), false);
    const Calibration slow = calibrate(c, fast(c.pace), true, pdfreadback::havePoppler());
    ASSERT_TRUE(slow.ended) << "the calibration did not end: " << slow.boxes.join(" | ").toStdString();
    ASSERT_FALSE(stepped.tableDb.empty());
    ASSERT_FALSE(slow.tableDb.empty()) << slow.boxes.join(" | ").toStdString();

    // the boxes of a meter that settles at once: its slowness is no fault of the level
    EXPECT_EQ(slow.boxes, prompt.boxes);
    // the slowness is named
    EXPECT_FALSE(slow.settlingEvents.isEmpty()) << "the slower settling is not in the results";
    EXPECT_TRUE(prompt.settlingEvents.isEmpty()) << prompt.settlingEvents.join(" | ").toStdString();
    // the stepped table of a meter that settles at once
    EXPECT_LE(widestDifference(stepped.tableDb, slow.tableDb), kStepDb);
    // readings still rising never take a level past the one its point is recorded at; each field row holds
    // the field the bench held there, settled
    // no level stepped and no row recorded on a reading that the next, at the same setting, did not confirm
    // (a row at a level its point came back to may rest on a fresh reading of what was confirmed there)
    const QStringList oneReadingSteps =
        levelsSteppedOnOneReading(slow.readingRuns, c.fieldColumn ? kRadiatedWindowTop : HUGE_VAL);
    EXPECT_TRUE(oneReadingSteps.isEmpty())
        << "levels stepped on one reading: " << oneReadingSteps.join(", ").toStdString();
    for (const auto& [row, settled] : slow.rows) {
        const auto at = std::find_if(slow.readingRuns.begin(), slow.readingRuns.end(), [&](const ReadingsAt& r) {
            return row.held && r.state.sequence == row.held->sequence;
        });
        EXPECT_TRUE(at != slow.readingRuns.end() &&
                    rowReadingConfirmed(slow.readingRuns, std::size_t(at - slow.readingRuns.begin())))
            << "the row at " << row.point.freq << " MHz, position " << row.point.position
            << " was recorded on one reading";
    }
    ASSERT_EQ(slow.rows.size(), slow.highestSentDb.size()) << "a row for each frequency";
    int fields = 0;
    double widestRowDb = 0;  // the row furthest from the field the bench held there, settled
    for (std::size_t i = 0; i < slow.rows.size(); ++i) {
        const auto& [row, settled] = slow.rows[i];
        EXPECT_LE(slow.highestSentDb[i], row.point.level + kStepDb)
            << "at " << row.point.freq << " MHz, position " << row.point.position;
        const std::optional<float> shown = testsupport::rowValue(
            row.point, testsupport::pairedColumn(QLatin1String(c.fieldColumn ? c.fieldColumn : ""), "V/m", ""));
        if (!shown || !settled) continue;
        ++fields;
        widestRowDb = std::max(widestRowDb, std::fabs(20 * std::log10(*shown / *settled)));
        EXPECT_LE(std::fabs(20 * std::log10(*shown / *settled)), kStepDb)
            << "the row at " << row.point.freq << " MHz, position " << row.point.position << " shows " << *shown
            << " V/m where the bench held " << *settled;
        if (row.point.levelling == model::LevellingOutcome::InTolerance) {
            EXPECT_TRUE(*settled >= c.bandLow / kBandSlack && *settled <= c.bandHigh * kBandSlack)
                << "the row at " << row.point.freq << " MHz, position " << row.point.position
                << " is in tolerance where the bench held " << *settled << " V/m";
        }
    }
    EXPECT_TRUE(!c.fieldColumn || fields == int(slow.rows.size())) << "a row without its field";
    // RF never over a point's band: no setting gave the probe's position more field than the band's top (on
    // a bench whose field steps from point to point, no level and no RF on: a frequency goes out with the
    // level in force, and the second point of a sweep knows no step yet)
    double highestSent = 0;
    for (const FieldSent& f : c.fieldColumn ? slow.sent : std::vector<FieldSent>{}) {
        if (c.fieldSteps && f.command.startsWith(QLatin1String("#SCFR "))) continue;
        highestSent = std::max(highestSent, f.field);
        EXPECT_LE(f.field, c.bandHigh * kBandSlack) << f.command.toStdString() << " at " << f.mhz << " MHz, position "
                                                    << f.position << " gave " << f.field << " V/m";
    }
    // its report and the report's PDF state the settle time it ended with, lengthened; the PDF names its
    // choices as deviations from the method
    if (!slow.settlingEvents.isEmpty() && pdfreadback::havePoppler()) {
        // the settle time the last lengthening reached; at the longest the program gives, said to be too short
        const QStringList lengthenings = slow.settlingEvents.filter(QStringLiteral("-> "));
        ASSERT_FALSE(lengthenings.isEmpty()) << slow.settlingEvents.join(" | ").toStdString();
        const QString reached = lengthenings.last().section(QStringLiteral("-> "), 1);
        const bool neededMore = !slow.settlingEvents.filter(QStringLiteral("the instruments need more")).isEmpty();
        const QString settle =
            QStringLiteral("Settle time: %1 (lengthened from %2 ms: the instruments settled slower%3)")
                .arg(reached)
                .arg(kSettleMs)
                .arg(neededMore ? QStringLiteral(", and needed more than %1, the longest settle time the program gives")
                                      .arg(reached)
                                : QString());
        EXPECT_TRUE(slow.reportLines.contains(QLatin1Char('\t') + settle))
            << slow.reportLines.mid(slow.reportLines.indexOf(QStringLiteral("Levelling choices:")))
                   .join(" | ")
                   .toStdString();
        const QString deviations =
            QStringLiteral("Deviations from the method Levelling: computed; Settling: confirmed; ") + settle +
            (c.pace == model::CalibrationPace::Instruments ? QStringLiteral("; Calibration pace: instruments")
                                                           : QString());
        EXPECT_TRUE(slow.pdfText.contains(deviations)) << deviations.toStdString() << "\n"
                                                       << slow.pdfText.left(1500).toStdString();
    }
    std::printf(
        "%s: %lld events (%s), table within %.2f dB, rows within %.2f dB of the field held, at most %.2f V/m sent\n",
        c.name, static_cast<long long>(slow.settlingEvents.size()),
        qPrintable(slow.settlingEvents.join(QStringLiteral("; "))), widestDifference(stepped.tableDb, slow.tableDb),
        widestRowDb, highestSent);
    if (c.quickReadings) {
        const auto [mhz, position] = whereReading(slow.readingRuns, *c.quickReadings + 1);
        std::printf("%s: the probe turned slow at its reading %d, %.3f MHz of position %d\n", c.name,
                    *c.quickReadings + 1, mhz, position);
    }
}

// The radiated calibration levels the field of 10 V/m x 1.8 into 18-19 V/m.
INSTANTIATE_TEST_SUITE_P(
    Calibrations, SlowMeter,
    ::testing::Values(
        SlowCase{"RadiatedPaced300ms", App::Radiated, 300, model::CalibrationPace::Instruments, "Field", 18, 19},
        SlowCase{"RadiatedPaced1500ms", App::Radiated, 1500, model::CalibrationPace::Instruments, "Field", 18, 19},
        SlowCase{"RadiatedPrescribed300ms", App::Radiated, 300, model::CalibrationPace::Prescribed, "Field", 18, 19},
        // a probe that changes range at 18.5 V/m, inside the band, and is slow above it
        SlowCase{"RadiatedPacedSlowAbove18V5", App::Radiated, 800, model::CalibrationPace::Instruments, "Field", 18, 19,
                 18.5},
        SlowCase{"RadiatedPrescribedSlowAbove18V5", App::Radiated, 800, model::CalibrationPace::Prescribed, "Field", 18,
                 19, 18.5},
        // a probe that settles at once for its first 75 readings and with 800 ms after (one that slows as it
        // warms), turning slow inside position 2
        SlowCase{"RadiatedPacedTurningSlow", App::Radiated, 800, model::CalibrationPace::Instruments, "Field", 18, 19,
                 std::nullopt, 75},
        SlowCase{"RadiatedPrescribedTurningSlow", App::Radiated, 800, model::CalibrationPace::Prescribed, "Field", 18,
                 19, std::nullopt, 75},
        SlowCase{"ConductedPaced300ms", App::Conducted, 300, model::CalibrationPace::Instruments},
        // on a bench whose field steps 0.35 dB from point to point: a probe that updates its output every
        // 500 ms and holds it in between (at both paces, and settling with 300 ms as well), and one that turns
        // 3 s slow inside position 1
        SlowCase{"RadiatedPrescribedHolding500ms", App::Radiated, 0, model::CalibrationPace::Prescribed, "Field", 18,
                 19, std::nullopt, std::nullopt, 500, true},
        SlowCase{"RadiatedPacedHolding500ms", App::Radiated, 0, model::CalibrationPace::Instruments, "Field", 18, 19,
                 std::nullopt, std::nullopt, 500, true},
        SlowCase{"RadiatedPacedHoldingAndSlow", App::Radiated, 300, model::CalibrationPace::Instruments, "Field", 18,
                 19, std::nullopt, std::nullopt, 500, true},
        SlowCase{"RadiatedPacedTurning3sSlow", App::Radiated, 3000, model::CalibrationPace::Instruments, "Field", 18,
                 19, std::nullopt, 10, 0, true}),
    [](const ::testing::TestParamInfo<SlowCase>& info) { return std::string(info.param.name); });

// ---- slower than the longest settle time ------------------------------------------------------------

// A calibration whose settle time is the longest the program gives, on a probe slower still: nothing
// lengthens it, so its results, its report and its PDF never say it was lengthened ("10000 ms -> 10000 ms");
// they say the instruments needed more than the program can give.
TEST(SlowerThanTheLongestSettleTime, IsSaidToNeedMoreNotLengthened) {
    const SlowCase c{"ConductedPacedAtTheLongest", App::Conducted, 4000, model::CalibrationPace::Instruments};
    const int longest = model::LevellingChoices::MostSettleMs;
    const Calibration slow = calibrate(c, fastChoices(c.pace, longest), c.meterSettleMs, pdfreadback::havePoppler());
    ASSERT_TRUE(slow.ended) << "the calibration did not end: " << slow.boxes.join(" | ").toStdString();
    ASSERT_FALSE(slow.settlingEvents.isEmpty()) << "the probe was never found slower";
    for (const QString& e : slow.settlingEvents) EXPECT_EQ(e, model::settlingBeyondLongestText(longest));
    if (!pdfreadback::havePoppler()) return;
    const QString settle = QStringLiteral(
                               "Settle time: %1 ms (the instruments needed more: %1 ms is the longest settle time the "
                               "program gives)")
                               .arg(longest);
    EXPECT_TRUE(slow.reportLines.contains(QLatin1Char('\t') + settle))
        << slow.reportLines.mid(slow.reportLines.indexOf(QStringLiteral("Levelling choices:")))
               .join(" | ")
               .toStdString();
    EXPECT_TRUE(slow.pdfText.contains(settle)) << slow.pdfText.left(1500).toStdString();
    EXPECT_FALSE(slow.pdfText.contains(QStringLiteral("lengthened"))) << slow.pdfText.left(1500).toStdString();
}

// ---- a reading across an interlock opening ------------------------------------------------------------

// The door opens right after the interlock question asked before a point's second reading was answered
// shut (the simulated generator cuts RF as it opens), so that reading meets no field. With a meter that
// settles at once the run stops for the interlock (told once) and lengthens nothing; the door shut and the
// run continued, the point is read again and the calibration makes the stepped table.
struct DoorCase {
    const char* name;
    App app;
    model::CalibrationPace pace;
};
void PrintTo(const DoorCase& c, std::ostream* os) { *os << c.name; }

class ReadingAcrossAnInterlockOpening : public ::testing::TestWithParam<DoorCase> {
protected:
    static QList<testbench::BenchReading> readings(LevellingBench& b) {
        return b.testBench().meterReadings(b.meterProgram(Kind::Calibration));
    }
    // A calibration of the case on a fresh bench, to its end: its table, and its readings.
    std::pair<std::vector<double>, QList<testbench::BenchReading>> cleanRun(const model::LevellingChoices& choices) {
        std::unique_ptr<LevellingBench> b = makeBench(GetParam().app);
        b->setUp();
        EXPECT_TRUE(b->start(Kind::Calibration, choices));
        EXPECT_TRUE(b->runUntil([&] { return b->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000));
        std::pair<std::vector<double>, QList<testbench::BenchReading>> out{b->calibrationTableDb(Kind::Calibration),
                                                                           readings(*b)};
        b->tearDown();
        return out;
    }
};

// A setting of the generator (its sequence number) at which the levelling read at least twice, each with a
// value, a third of the way through the readings or later; none where there is none.
std::optional<quint64> settingReadTwice(const QList<testbench::BenchReading>& readings) {
    const auto valued = [](const testbench::BenchReading& r) {
        const std::optional<double> v = testsupport::replyPiece(r.reply, 0, testsupport::ReplyAs::Number);
        return v && *v != 0;
    };
    for (qsizetype i = std::max<qsizetype>(1, readings.size() / 3); i + 1 < readings.size(); ++i) {
        const quint64 at = readings[i].generator.sequence;
        if (readings[i - 1].generator.sequence != at && readings[i + 1].generator.sequence == at &&
            valued(readings[i]) && valued(readings[i + 1]))
            return at;
    }
    return std::nullopt;
}

TEST_P(ReadingAcrossAnInterlockOpening, IsNoEvidenceOfSlowerSettling) {
    const model::LevellingChoices choices = fast(GetParam().pace);
    const std::vector<double> stepped = cleanRun(model::LevellingChoices{}).first;
    // the setting whose second reading the door is opened before, found on a clean run (the bench gives the
    // same run each time)
    const std::optional<quint64> setting = settingReadTwice(cleanRun(choices).second);
    ASSERT_TRUE(setting.has_value()) << "no setting read twice";

    std::unique_ptr<LevellingBench> bench = makeBench(GetParam().app);
    bench->setUp();
    const auto down = qScopeGuard([&] { bench->tearDown(); });
    const auto boxes = [&] { return bench->messages().join(QStringLiteral(" | ")).toStdString(); };
    const auto atRest = [&] { return bench->phase() == RunPhase::Idle || bench->phase() == RunPhase::Paused; };
    const auto readAtSetting = [&] {
        const QList<testbench::BenchReading> r = readings(*bench);
        return !r.isEmpty() && r.back().generator.sequence == *setting;
    };
    ASSERT_TRUE(bench->start(Kind::Calibration, choices)) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return readAtSetting() || atRest(); }, 12LL * 3600 * 1000));
    ASSERT_TRUE(readAtSetting()) << "the run did not come to the setting";
    const qsizetype first = readings(*bench).size();
    const QStringList sent = bench->testBench().simulatorCommands();
    const auto questions =
        std::count_if(sent.begin(), sent.end(), [](const QString& c) { return c.startsWith(QLatin1String("#?UPP")); });
    ASSERT_TRUE(
        bench->testBench().set(QStringLiteral("generator.interlock-after-query"), QString::number(questions + 1)));
    ASSERT_TRUE(bench->runUntil(atRest, 12LL * 3600 * 1000)) << boxes();
    ASSERT_EQ(bench->phase(), RunPhase::Paused) << "the run did not stop for the interlock: " << boxes();
    const QList<testbench::BenchReading> taken = readings(*bench);
    ASSERT_GT(taken.size(), first);
    EXPECT_TRUE(taken[first].generator.interlock) << "the second reading met the door shut: the case shows nothing";

    ASSERT_TRUE(bench->testBench().set(QStringLiteral("generator.interlock-after-query"), QStringLiteral("0")));
    bench->continueRun();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000)) << boxes();

    QStringList slower;
    for (const model::ResultEvent& e : model::theResults().events())
        if (e.kind == model::kSettlingEvent) slower << e.text;
    EXPECT_TRUE(slower.isEmpty()) << slower.join(" | ").toStdString();
    EXPECT_EQ(bench->messages().filter(QStringLiteral("Interlock was activated")).size(), 1) << boxes();
    EXPECT_LE(widestDifference(stepped, bench->calibrationTableDb(Kind::Calibration)), kStepDb);
}

INSTANTIATE_TEST_SUITE_P(
    Calibrations, ReadingAcrossAnInterlockOpening,
    ::testing::Values(DoorCase{"RadiatedPaced", App::Radiated, model::CalibrationPace::Instruments},
                      DoorCase{"RadiatedPrescribed", App::Radiated, model::CalibrationPace::Prescribed},
                      DoorCase{"ConductedPaced", App::Conducted, model::CalibrationPace::Instruments},
                      DoorCase{"AutomotivePaced", App::Automotive, model::CalibrationPace::Instruments}),
    [](const ::testing::TestParamInfo<DoorCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
