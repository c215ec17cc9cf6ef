// A closed-loop test on the confirmed settling, at any settle time the levelling choices take, records a
// point only where RF was on at a level the generator held while its meter read it, its levelled reading
// a field (never "0 V/m, in tolerance"), and the run ends: no tick of the run's step chain runs between
// two of its steps inside a settle wait, so none stalls the run with RF on or lets a frequency pass
// without its field. One table over the three applications' closed loops and the settle times, run end
// to end on the simulated bench.
#include "levellingbench.h"

#include "model/conversions.h"
#include "store/store.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

namespace tarvo::levellings {
namespace {

using runcore::RunPhase;

struct SettleCase {
    const char* name;
    App app;
    int settleMs;
    // the fast choices: the computed levelling on the carrier beside the confirmed settling (a modulated
    // closed loop levels with the modulation off and dwells with it on)
    bool fast = false;
    Kind kind = Kind::ClosedLoop;

    model::LevellingChoices choices() const {
        model::LevellingChoices c;
        c.settling = model::SettlingMethod::Confirmed;
        c.settleMs = settleMs;
        if (fast) {
            c.levelling = model::LevellingMethod::Computed;
            c.carrierLevelling = true;
        }
        return c;
    }
    std::string label() const {
        return std::string(name) + (kind == Kind::Calibration ? "Calibration" : "") + (fast ? "Fast" : "") +
               std::to_string(settleMs) + "ms";
    }
};

const std::pair<const char*, App> kApps[] = {
    {"Radiated", App::Radiated}, {"Conducted", App::Conducted}, {"Automotive", App::Automotive}};

std::vector<SettleCase> settleCases() {
    std::vector<SettleCase> out;
    for (const auto& [name, app] : kApps)
        for (int ms : {0, 100, 500, 1000, 5000}) out.push_back({name, app, ms});
    // the fast choices, where a radiated closed loop once stalled at its first frequency, RF and AM on
    for (const auto& [name, app] : kApps)
        for (int ms : {100, 1500, 5000}) out.push_back({name, app, ms, true});
    return out;
}

// The calibrations on the fast choices.
std::vector<SettleCase> calibrationCases() {
    std::vector<SettleCase> out;
    for (const auto& [name, app] : kApps)
        for (int ms : {100, 1500, 5000}) out.push_back({name, app, ms, true, Kind::Calibration});
    return out;
}

// The reading a closed loop levels on: the field, the current (its forward and reverse beside it).
std::optional<float> levelledReading(const model::ResultPoint& p) {
    for (const model::ResultReading& r : p.readings)
        if (r.name != QLatin1String("Forward") && r.name != QLatin1String("Reverse")) return r.value;
    return std::nullopt;
}

// The automotive closed loop on the computed levelling holds the current under the limit: no reading of
// its monitor, as the run takes it (the probe's power through the probe's factor file), was more than the
// stepped levelling's 0.1 dB step over the limit (and the last digit, 0.01 dB, of the reading the step was
// computed from and of the reading judged).
constexpr double LimitStepDb = 0.1 + 0.01;

class SettleTime : public OnBench<SettleCase> {
protected:
    // The power meter's attenuation factor as the driver link takes it.
    static double attenuation() { return store().PmAttFactor > 0 ? double(store().PmAttFactor) : 1.0; }
    // How far over the limit the current stood at any reading of the closed loop's monitor, dB.
    double worstOverLimitDb() const {
        double worst = -99;
        for (const testbench::BenchReading& r :
             bench->testBench().meterReadings(bench->meterProgram(Kind::ClosedLoop))) {
            const std::optional<double> dbm = testsupport::replyPiece(r.reply, 0, testsupport::ReplyAs::Number);
            if (!r.generator.hasSignal() || !dbm) continue;
            const float mhz = float(r.generator.freqMhz);
            const double volts = std::sqrt(50.0 * std::pow(10.0, *dbm / 10) / 1000 * attenuation());
            const double amperes = volts / std::pow(10.0, model::AutoProbeFactorAt(store().ProbeData, mhz) / 20.0);
            worst = std::max(worst, 20 * std::log10(amperes / (model::LimitAt(store().LimitData, mhz) / 1000.0)));
        }
        return worst;
    }
};

TEST_P(SettleTime, AClosedLoopRecordsEveryPointWithItsFieldAndEnds) {
    const SettleCase& c = GetParam();
    testsupport::RowWatch rows(bench->testBench());
    ASSERT_TRUE(bench->start(Kind::ClosedLoop, c.choices())) << boxes();
    rows.clear();  // a calibration the start made first is not this test's

    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
        << "the run stalled: " << runcore::phaseName(bench->phase()) << ", RF "
        << (bench->testBench().generatorState()->rfOn ? "on" : "off") << "; " << boxes() << " CMDS "
        << bench->testBench().simulatorCommands().mid(0, 40).join(' ').toStdString();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();
    EXPECT_TRUE(rows.agree(bench->closedLoopColumns()));
    int levelled = 0;
    for (const testsupport::WatchedRow& row : rows.rows()) {
        const std::optional<float> reading = levelledReading(row.point);
        if (!reading) continue;
        ++levelled;
        EXPECT_GT(*reading, 0) << "a point at " << row.point.freq << " MHz recorded without its field ("
                               << model::levellingText(row.point.levelling).toStdString() << ")";
    }
    EXPECT_GT(levelled, 0) << "no levelled point recorded";
    if (c.app == App::Automotive && c.fast) {
        EXPECT_LE(worstOverLimitDb(), LimitStepDb) << "the current passed its limit";
    }
}

INSTANTIATE_TEST_SUITE_P(ClosedLoops, SettleTime, ::testing::ValuesIn(settleCases()),
                         [](const ::testing::TestParamInfo<SettleCase>& info) { return info.param.label(); });

// A calibration on the fast choices ends at any of these settle times, RF off, with no fault.
class CalibrationSettleTime : public OnBench<SettleCase> {};

TEST_P(CalibrationSettleTime, ACalibrationOnTheFastChoicesEnds) {
    const SettleCase& c = GetParam();
    ASSERT_TRUE(bench->start(Kind::Calibration, c.choices())) << boxes();
    ASSERT_TRUE(bench->runUntil([&] { return bench->phase() == RunPhase::Idle; }, 12LL * 3600 * 1000))
        << "the calibration stalled: " << runcore::phaseName(bench->phase()) << ", RF "
        << (bench->testBench().generatorState()->rfOn ? "on" : "off") << "; " << boxes();
    EXPECT_FALSE(bench->testBench().generatorState()->rfOn);
    EXPECT_TRUE(bench->messages().filter(QStringLiteral("comunication error")).isEmpty()) << boxes();
}

INSTANTIATE_TEST_SUITE_P(Calibrations, CalibrationSettleTime, ::testing::ValuesIn(calibrationCases()),
                         [](const ::testing::TestParamInfo<SettleCase>& info) { return info.param.label(); });

}  // namespace
}  // namespace tarvo::levellings
