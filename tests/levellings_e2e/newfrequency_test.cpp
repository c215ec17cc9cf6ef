// A paced radiated calibration (computed levelling on the confirmed settling at the instruments' pace, 100 ms
// settle time; 4 positions of 80-84 MHz in 1 %, levelled into 18-18.6 V/m) through the window on the
// simulated bench, on a bench whose field per dBm steps up and down from point to point (0.3 dB, 1 dB: an
// antenna whose gain ripples over every four points, so the trend of the points before points the wrong way
// at every other point), and on one whose field creeps up 0.7 dB a point with a probe turning 3 s slow. A
// point that no earlier position measured predicts its level from the trend of the points before, which
// knows nothing of this point's step: no level goes out there before the first reading at the new frequency
// that is higher than the level the frequency came in at; and at every point a reading over the band takes
// the level down at once (the next setting at that frequency lower, no second reading at the one read over
// the band): only a step up waits for its confirmation.
#include "levellingbench.h"

#include "tests/support/rowsagree.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

constexpr int kSettleMs = 100;
// The band the levelling accepts: 10 V/m x 1.8 to 6 % of the test level over it, V/m.
constexpr double kBandTop = 18.6;

struct StepCase {
    const char* name;
    Ripple antenna;         // the antenna's gain over the calibration's grid
    int probeSettleMs = 0;  // the probe's time constant
    int quickReadings = 0;  // ... from this many readings on (0: from the first)
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

// The antenna's gain, and with it the field at a level, ripples `stepDb` up and down over every four points of
// the grid: it steps `stepDb` from each point to the next, up twice, then down twice.
Ripple rippling(double stepDb) { return Ripple{"radiated.antenna-gain", 80, 84, 1, 1.0, stepDb, 4, 0}; }

const StepCase kCases[] = {
    {"FieldSteps0p3dB", rippling(0.3)},
    {"FieldSteps1dB", rippling(1.0)},
    // the field creeping 0.7 dB a point, the probe turning 3 s slow after its first 10 readings
    {"ProbeTurning3sSlow", Ripple{"radiated.antenna-gain", 80, 84, 1, 1.0, 0, 1, 0.7}, 3000, 10},
};

bool sameMhz(double a, double b) { return qRound64(a * 1000) == qRound64(b * 1000); }

// Each new frequency the generator took with RF on ("#SCFR <MHz>*") and the level in force as it did, at its
// calibration position (a sweep that begins again is the next position).
struct Arrival {
    double mhz = 0, dbm = 0;
    int position = 1;
};
std::vector<Arrival> arrivals(const QStringList& commands) {
    std::vector<Arrival> out;
    double mhz = 0;
    std::optional<double> dbm;
    bool rfOn = false;
    int position = 1;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCLV "))) dbm = commandValue(c);
        if (c.startsWith(QLatin1String("#SRFO "))) rfOn = c.startsWith(QLatin1String("#SRFO ON"));
        if (!c.startsWith(QLatin1String("#SCFR "))) continue;
        const double next = commandValue(c);
        if (next < mhz) ++position;
        if (rfOn && dbm && !sameMhz(next, mhz)) out.push_back({next, *dbm, position});
        mhz = next;
    }
    return out;
}

// The arrivals no earlier position measured (the first position's) whose first reading with RF on was taken
// at a higher level than the frequency came in at. (A later position's point is predicted from the level
// the position before reached at that frequency.)
QStringList risesBeforeTheFirstReading(const std::vector<Arrival>& in, const QList<testbench::BenchReading>& readings) {
    QStringList found;
    qsizetype at = 0;
    for (const Arrival& a : in) {
        while (at < readings.size() &&
               !(readings[at].generator.hasSignal() && sameMhz(readings[at].generator.freqMhz, a.mhz)))
            ++at;
        if (at == readings.size()) break;
        if (a.position == 1 && readings[at].generator.levelDbm > a.dbm + 1e-6)
            found << QStringLiteral("%1 MHz came in at %2 dBm, first read at %3 dBm")
                         .arg(a.mhz, 0, 'f', 3)
                         .arg(a.dbm, 0, 'f', 1)
                         .arg(readings[at].generator.levelDbm, 0, 'f', 1);
        // the next arrival's reading comes after this one
        while (at < readings.size() && readings[at].generator.hasSignal() &&
               sameMhz(readings[at].generator.freqMhz, a.mhz))
            ++at;
    }
    return found;
}

// The readings over the band's top that did not take the level down at once: another reading followed at
// the same setting, or the next setting at that frequency was not lower.
QStringList overTheBandNotDownAtOnce(const QList<testbench::BenchReading>& readings) {
    QStringList found;
    for (qsizetype i = 0; i + 1 < readings.size(); ++i) {
        const testbench::GeneratorState& s = readings[i].generator;
        const std::optional<double> v = testsupport::replyPiece(readings[i].reply, 0, testsupport::ReplyAs::Number);
        if (!s.hasSignal() || !v || *v <= kBandTop) continue;
        const testbench::GeneratorState& next = readings[i + 1].generator;
        if (!next.hasSignal() || !sameMhz(next.freqMhz, s.freqMhz)) continue;  // the point ended there
        if (next.sequence == s.sequence || next.levelDbm >= s.levelDbm)
            found << QStringLiteral("%1 V/m at %2 MHz, %3 dBm, then read at %4 dBm")
                         .arg(*v, 0, 'f', 2)
                         .arg(s.freqMhz, 0, 'f', 3)
                         .arg(s.levelDbm, 0, 'f', 1)
                         .arg(next.levelDbm, 0, 'f', 1);
    }
    return found;
}

class PacedNewFrequency : public ::testing::TestWithParam<StepCase> {};

TEST_P(PacedNewFrequency, RisesOnlyOnAReadingThereAndComesDownAtOnceOverTheBand) {
    const StepCase& c = GetParam();
    std::unique_ptr<LevellingBench> bench = makeBench(App::Radiated);
    bench->setUp();
    ASSERT_TRUE(bench->benchOnRunClock());
    const QString probe = bench->meterProgram(Kind::Calibration);
    ASSERT_TRUE(bench->testBench().set(QLatin1String(c.antenna.key), c.antenna.curve()));
    ASSERT_TRUE(bench->testBench().set(probe + QStringLiteral(".settle-ms"), QString::number(c.probeSettleMs)));
    ASSERT_TRUE(bench->testBench().set(probe + QStringLiteral(".settle-after"), QString::number(c.quickReadings)));
    ASSERT_TRUE(bench->start(Kind::Calibration, fastChoices(model::CalibrationPace::Instruments, kSettleMs)))
        << bench->messages().join(" | ").toStdString();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
        << "the calibration did not end: " << bench->messages().join(" | ").toStdString();
    const QStringList commands = bench->testBench().simulatorCommands();
    const QList<testbench::BenchReading> readings = bench->testBench().meterReadings(probe);
    const std::vector<Arrival> in = arrivals(commands);
    ASSERT_GT(in.size(), std::size_t(10));
    const QStringList rises = risesBeforeTheFirstReading(in, readings);
    EXPECT_TRUE(rises.isEmpty()) << rises.size() << " of " << in.size()
                                 << " frequencies rose before their first reading: "
                                 << rises.join(QStringLiteral("; ")).toStdString();
    const QStringList waited = overTheBandNotDownAtOnce(readings);
    EXPECT_TRUE(waited.isEmpty()) << waited.size() << " readings over the band did not take the level down at once: "
                                  << waited.mid(0, 8).join(QStringLiteral("; ")).toStdString();
    double highest = 0;
    for (const FieldSent& f : fieldsSentWithRfOn(commands, bench->testBench().model()))
        highest = std::max(highest, f.field);
    std::printf("%s: %lld readings, %lld levels, at most %.2f V/m with RF on\n", c.name,
                static_cast<long long>(readings.size()),
                static_cast<long long>(commands.filter(QStringLiteral("#SCLV ")).size()), highest);
    bench->tearDown();
}

INSTANTIATE_TEST_SUITE_P(Calibrations, PacedNewFrequency, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StepCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::levellings
