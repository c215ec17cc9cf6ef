// The conducted closed loop on the current probe (10-12 MHz in 1 % steps, 10 V: the probe's current limit
// 66.7 mA, the start mode "N") and the automotive one on the monitoring probe (1-40 MHz in 10 % steps, the
// flat 100 mA limit), each from a table the bench's numbers give and watching the simulated bench's own EUT
// through its check program, on a bench whose EUT loop takes 6 or 12 dB more current per dBm than the jig
// the table was calibrated on from a frequency on (a low-impedance EUT, a cable resonance: what the current
// limit is there for). The EUT fails over a curve just over the limit and works again only 6 s of the run's
// clock after what reached it fell under it. Each new frequency comes in where its own level cannot be
// passed and climbs into the window from under: no current the run read on its way was over the limit (the
// window is open from the start, so the climb never overshoots to open it), at no frequency did the
// generator hold, with RF on, a level over the level the point was levelled at (its row's) by more than the
// window's width, no point is NOGO, and the signed PDF states the EUT meets its criterion. With the stepped
// levelling and with the computed one.
#include "driverlink/replies.h"
#include "model/conversions.h"
#include "model/levellingchoices.h"
#include "model/results.h"
#include "store/store.h"
#include "testbench/benchmodel/benchfile.h"
#include "testbench/fixture/testbench.h"
#include "tests/eut_e2e/eutpassed.h"
#include "tests/eut_e2e/fieldatfrequency.h"
#include "tests/levellings_e2e/levellingbench.h"
#include "tests/support/eutchannels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <set>
#include <string>

namespace tarvo::eut {
namespace {

using levellings::Kind;
using model::App;
using runcore::RunPhase;

constexpr int kRecoveryMs = 6000;
constexpr double kCurveOverLimit = 1.04;  // the EUT's curve over the current limit (0.34 dB)

struct CurrentCase {
    const char* name;
    App app;
    double riseDb;  // the EUT's loop takes this much more current per dBm than the jig, from the rise on
    model::LevellingMethod levelling = model::LevellingMethod::Stepped;
};

const CurrentCase kCases[] = {
    {"ConductedRise6", App::Conducted, 6},
    {"ConductedRise12", App::Conducted, 12},
    {"AutomotiveRise6", App::Automotive, 6},
    {"AutomotiveRise12", App::Automotive, 12},
    {"ConductedRise12Computed", App::Conducted, 12, model::LevellingMethod::Computed},
    {"AutomotiveRise12Computed", App::Automotive, 12, model::LevellingMethod::Computed},
};

// A bench curve ("MHz:value, ...").
QString curveText(const std::vector<std::pair<double, double>>& points) {
    QStringList text;
    for (const auto& [mhz, value] : points) text << QStringLiteral("%1:%2").arg(mhz, 0, 'f', 3).arg(value, 0, 'f', 4);
    return text.join(QStringLiteral(", "));
}

// `base` as it is up to `from` MHz and `addDb` over it from `to` MHz on (no sweep point between the two).
QString steppedCurve(const testbench::FreqTable& base, double from, double to, double addDb) {
    std::vector<std::pair<double, double>> points;
    for (const auto& p : base.points)
        if (p.first < from) points.push_back(p);
    points.emplace_back(from, base.at(from));
    points.emplace_back(to, base.at(to) + addDb);
    for (const auto& [mhz, value] : base.points)
        if (mhz > to) points.emplace_back(mhz, value + addDb);
    return curveText(points);
}

// The application's closed loop on the bench: where its EUT's loop rises, its current limit and the window's
// width, and the bench's EUT loop and EUT.
struct LoopBench {
    double riseFromMhz, riseToMhz;  // between two points of the sweep
    float stopMhz;                  // the sweep's stop: a dozen points and more after the rise
    double limitMa;
    double windowDb;  // the window the loop accepts once a reading passed the limit, dB under the limit
    std::vector<std::pair<QString, QString>> settings;
};

LoopBench loopBench(const CurrentCase& c, const testbench::BenchConfig& config) {
    LoopBench b;
    if (c.app == App::Conducted) {
        // a clamp through a 25 ohm auxiliary equipment: 150 ohm round the loop takes the current the table's
        // 10 V gives the probe's 150 ohm system; before the rise 1 dB less (each point stops at its table
        // level), from the rise riseDb more (each point stops at the current limit, under its table level)
        constexpr double kSourceOhm = 25;
        const double before = 150 * std::pow(10.0, 1 / 20.0) - kSourceOhm;
        const double after = 150 / std::pow(10.0, c.riseDb / 20) - kSourceOhm;
        b = {10.52, 10.6, 12, 10.0 / 150 * 1000, 20 * std::log10(1 / 0.95), {}};
        b.settings = {
            {QStringLiteral("conducted.source-impedance"), QString::number(kSourceOhm)},
            {QStringLiteral("conducted.eut-impedance"),
             curveText({{10, before}, {b.riseFromMhz, before}, {b.riseToMhz, after}, {30, after}})},
            // the probe as its factor file has it: the run reads the current the EUT takes
            {QStringLiteral("conducted.current-probe"), curveText(testbench::parseBench({})->condProbe.points)},
            {QStringLiteral("eut.quantity"), QStringLiteral("loop-current")},
        };
    } else {
        // the harness takes riseDb more current per dBm than the jig did from the rise on: less injection loss
        b = {11.0, 11.8, 40, 100, 20 * std::log10(1 / 0.9), {}};
        b.settings = {
            {QStringLiteral("automotive.injection-loss"),
             steppedCurve(config.injectionLoss, b.riseFromMhz, b.riseToMhz, -c.riseDb)},
            {QStringLiteral("eut.quantity"), QStringLiteral("current")},
        };
    }
    const QString curve = QString::number(b.limitMa * kCurveOverLimit, 'f', 2);
    b.settings.insert(b.settings.end(),
                      {{QStringLiteral("eut.susceptibility"), QStringLiteral("1:%1, 1000:%1").arg(curve)},
                       {QStringLiteral("eut.recovery-ms"), QString::number(kRecoveryMs)},
                       {QStringLiteral("eut.latch-up"), QStringLiteral("no")}});
    return b;
}

// Each frequency the generator was sent, once.
std::vector<double> frequenciesSent(const QStringList& commands) {
    std::vector<double> sent;
    for (const QString& c : commands) {
        const std::optional<double> f = c.startsWith(QLatin1String("#SCFR")) ? commandNumber(c) : std::nullopt;
        if (f && std::none_of(sent.begin(), sent.end(), [&](double s) { return sameFrequencyAsSent(s, *f); }))
            sent.push_back(*f);
    }
    return sent;
}

// How far over its limit (dB) the highest current the run read stood, of every reading of the closed loop's
// monitor with RF on, each taken as the run takes it: the probe's power through the probe's factor file,
// against the conducted test level (the probe reading x 150 ohm) or the automotive limit at the frequency
// (x 50 ohm).
double highestReadingOverLimitDb(App app, const QList<testbench::BenchReading>& readings) {
    GlobalStore& g = store();
    const double attenuation = g.PmAttFactor > 0 ? double(g.PmAttFactor) : 1.0;
    const bool conducted = app == App::Conducted;
    double highest = -99;
    for (const testbench::BenchReading& r : readings) {
        if (!r.generator.hasSignal()) continue;
        const float mhz = float(r.generator.freqMhz);
        double watts = 0;
        if (conducted) {
            watts = driverlink::parsePowerText(driverlink::splitCondReply(r.reply, g.CalMeterKind).monitor).watts;
        } else if (const driverlink::AutoChannels ch = driverlink::splitAutoReply(r.reply); ch.hasMonitor) {
            watts = model::DbmToWatt(float(ch.monitorDbm));
        }
        if (!(watts > 0)) continue;
        const double ohms = conducted ? 150 : 50;
        const double reading = ohms * std::sqrt(50.0 * watts * attenuation) /
                               std::pow(10.0, model::CondProbeFactorAt(g.ProbeData, mhz) / 20.0);
        const double limit =
            conducted ? double(g.CondSettings.TestLevel) : model::LimitAt(g.LimitData, mhz) / 1000.0 * ohms;
        highest = std::max(highest, 20 * std::log10(reading / limit));
    }
    return highest;
}

class WatchedClosedLoopCurrent : public levellings::OnBench<CurrentCase> {};

TEST_P(WatchedClosedLoopCurrent, NoFrequencyOverItsOwnLevelAndASlowEutPassesAtEveryPoint) {
    const CurrentCase& c = GetParam();
    testbench::TestBench& b = bench->testBench();
    ASSERT_TRUE(bench->benchOnRunClock());
    const LoopBench loop = loopBench(c, b.config());
    bench->closedLoopBench = loop.settings;
    bench->closedLoopTableFromBench = true;
    bench->closedLoopStopMhz = loop.stopMhz;
    bench->monitoring.channels = {testsupport::checkProgramChannel(b)};
    bench->monitoring.onNogo = model::OnNogo::Record;
    bench->monitoring.recoveryMs = kRecoveryMs;
    model::LevellingChoices choices;
    choices.levelling = c.levelling;
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, choices)) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; })) << boxes();
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << boxes();

    const std::vector<model::ResultPoint> rows = model::theResults().points();
    const auto afterRise =
        std::count_if(rows.begin(), rows.end(), [&](const model::ResultPoint& r) { return r.freq > loop.riseToMhz; });
    ASSERT_GE(afterRise, 10) << boxes();
    // at every frequency, what the generator held there with RF on against the level its point was levelled at
    const QStringList commands = commandsFrom(b.simulatorCommands(), bench->commandsBeforeRun);
    QStringList over, rowless;
    for (const double mhz : frequenciesSent(commands)) {
        const HeldThere held = heldThere(commands, mhz);
        if (!held.highest) continue;
        const auto row = std::find_if(rows.begin(), rows.end(),
                                      [&](const model::ResultPoint& r) { return sameFrequencyAsSent(mhz, r.freq); });
        if (row == rows.end()) {
            rowless << QString::number(mhz, 'f', 3);
            continue;
        }
        if (*held.highest > row->level + loop.windowDb + 1e-3)
            over << QStringLiteral("%1 MHz: %2 dBm held, levelled at %3 dBm")
                        .arg(mhz, 0, 'f', 3)
                        .arg(*held.highest, 0, 'f', 1)
                        .arg(row->level, 0, 'f', 1);
    }
    // every current the run read, on the way to each point too, at or under the limit (its last digit aside),
    // the highest in the window (the points after the rise levelled on the current)
    const double highest = highestReadingOverLimitDb(c.app, b.meterReadings(bench->meterProgram(Kind::ClosedLoop)));
    EXPECT_LE(highest, 0.001) << "a current read over the limit";
    EXPECT_GE(highest, -loop.windowDb) << "no current read in the window";
    EXPECT_TRUE(rowless.isEmpty()) << "held with RF on and no row: " << rowless.join(", ").toStdString();
    EXPECT_TRUE(over.isEmpty()) << over.size() << " frequencies over their own level: "
                                << over.mid(0, 6).join(QStringLiteral("; ")).toStdString();
    // the EUT works at every point's own level: no point is NOGO
    EXPECT_TRUE(everyRowGo(rows));
    // the signed PDF: a pass
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    EXPECT_TRUE(lastRunPdfPasses()) << boxes();
}

INSTANTIATE_TEST_SUITE_P(Tests, WatchedClosedLoopCurrent, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<CurrentCase>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarvo::eut
