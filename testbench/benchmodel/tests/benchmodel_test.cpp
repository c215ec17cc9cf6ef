// The bench model against values worked out by hand, and against the conversions the test program
// applies to meter readings.
#include "testbench/benchmodel/benchmodel.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace tarvo::testbench;

namespace {

// A bench whose numbers can be followed by hand: two-point tables, so at 100 MHz (the logarithmic
// middle of 10 and 1000 MHz) every table gives the mean of its two values.
const char* const HandBench = R"(
[amplifier]
gain = 10:40, 1000:46
p1db = 40
psat = 43
[coupler]
forward = 10:30, 1000:32
reverse = 30
return-loss = 20
[radiated]
antenna-gain = 10:0, 1000:6
distance = 3
spread = 0, -1, 2
[conducted]
insertion-loss = 10:6, 1000:8
eut-impedance = 150
current-probe = 10:-2, 1000:2
[automotive]
injection-loss = 10
current-probe = 10:0, 1000:4
stripline-height = 0.1
stripline-impedance = 50
)";

BenchModel handModel() {
    QString error;
    const auto config = parseBench(QString::fromLatin1(HandBench), &error);
    EXPECT_TRUE(config) << qPrintable(error);
    return BenchModel(*config);
}

BenchModel defaultModel() { return BenchModel(*parseBench(QString())); }

double db(double a, double b) { return 20 * std::log10(a / b); }

enum class Unit { Dbm, Amplitude };

struct Case {
    const char* what;
    double mhz, genDbm;
    double expected;
    Unit unit;
    std::function<double(const BenchModel&, double, double)> value;
};

}  // namespace

// Hand-worked: forward = gen + gain; net = forward + 10 log10(1 - 10^(-RL/10)) (RL 20 dB: -0.04365 dB);
// E = sqrt(30 P G) / d; jig = net - loss, V = 6 sqrt(50 P); I = V / (150 + 150); BCI I = sqrt(P / 50);
// stripline E = sqrt(50 P) / h; a probe gives (I Z)^2 / 50 with Z its transfer impedance.
TEST(testbench_Model, MatchesHandWorkedValuesWithinAHundredthOfADecibel) {
    const BenchModel m = handModel();
    using M = const BenchModel&;
    const Case cases[] = {
        {"forward at 100 MHz", 100, -30, 13.0, Unit::Dbm, [](M b, double f, double g) { return b.forwardDbm(f, g); }},
        {"forward port", 100, -30, -18.0, Unit::Dbm, [](M b, double f, double g) { return b.forwardPortDbm(f, g); }},
        {"reverse port", 100, -30, -37.0, Unit::Dbm, [](M b, double f, double g) { return b.reversePortDbm(f, g); }},
        {"net", 100, -30, 12.95635, Unit::Dbm, [](M b, double f, double g) { return b.netDbm(f, g); }},
        {"forward held below the table", 5, -20, 20.0, Unit::Dbm,
         [](M b, double f, double g) { return b.forwardDbm(f, g); }},
        {"forward at the table's end", 1000, -25, 21.0, Unit::Dbm,
         [](M b, double f, double g) { return b.forwardDbm(f, g); }},
        {"field, position 1", 100, -30, 0.36246, Unit::Amplitude,
         [](M b, double f, double g) { return b.radiatedField(f, g, 1); }},
        {"field, position 2 (-1 dB)", 100, -30, 0.32304, Unit::Amplitude,
         [](M b, double f, double g) { return b.radiatedField(f, g, 2); }},
        {"field, position 3 (+2 dB)", 1000, -25, 1.61904, Unit::Amplitude,
         [](M b, double f, double g) { return b.radiatedField(f, g, 3); }},
        {"field above the table", 5000, -30, 0.72320, Unit::Amplitude,
         [](M b, double f, double g) { return b.radiatedField(f, g, 1); }},
        {"jig power", 100, -30, 5.95635, Unit::Dbm, [](M b, double f, double g) { return b.conductedJigDbm(f, g); }},
        {"voltage, 150 ohm", 100, -30, 2.66351, Unit::Amplitude,
         [](M b, double f, double g) { return b.conductedVoltage(f, g, true); }},
        {"voltage, 50 ohm", 10, -20, 2.23014, Unit::Amplitude,
         [](M b, double f, double g) { return b.conductedVoltage(f, g, false); }},
        {"loop current", 1000, -25, 0.01987617, Unit::Amplitude,
         [](M b, double f, double g) { return b.conductedCurrent(f, g); }},
        {"current probe (0 dB ohm)", 100, -30, -28.023, Unit::Dbm,
         [](M b, double f, double g) { return b.conductedProbeDbm(f, g); }},
        {"current probe (-2 dB ohm)", 10, -20, -22.023, Unit::Dbm,
         [](M b, double f, double g) { return b.conductedProbeDbm(f, g); }},
        {"current probe outside its table: 0 dB", 5000, -30, -26.023, Unit::Dbm,
         [](M b, double f, double g) { return b.conductedProbeDbm(f, g); }},
        {"BCI injected", 100, -30, 2.95635, Unit::Dbm, [](M b, double f, double g) { return b.bciInjectedDbm(f, g); }},
        {"BCI current", 100, -30, 0.0062854, Unit::Amplitude,
         [](M b, double f, double g) { return b.bciCurrent(f, g); }},
        {"BCI current, 10 MHz", 10, -20, 0.01407125, Unit::Amplitude,
         [](M b, double f, double g) { return b.bciCurrent(f, g); }},
        {"BCI monitoring probe (2 dB ohm)", 100, -30, -29.023, Unit::Dbm,
         [](M b, double f, double g) { return b.bciProbeDbm(f, g); }},
        {"stripline field", 100, -30, 9.93808, Unit::Amplitude,
         [](M b, double f, double g) { return b.striplineField(f, g); }},
        {"stripline field, 1000 MHz", 1000, -25, 24.96333, Unit::Amplitude,
         [](M b, double f, double g) { return b.striplineField(f, g); }},
    };
    for (const Case& c : cases) {
        const double v = c.value(m, c.mhz, c.genDbm);
        const double offDb = c.unit == Unit::Dbm ? v - c.expected : db(v, c.expected);
        EXPECT_LT(std::fabs(offDb), 0.01) << c.what << ": " << v << " against " << c.expected;
    }
}

// The run converts a jig reading to a voltage with 6 (150 ohm) or 2 (50 ohm) x sqrt(50 P), a probe
// reading to a current with sqrt(50 P) / 10^(F/20), and a BCI jig reading with sqrt(50 P) / 50: the
// model's voltage and currents are what those conversions give from its readings.
TEST(testbench_Model, QuantitiesAreWhatTheRunsConversionsReadBack) {
    const BenchModel m = defaultModel();
    const BenchConfig& c = m.config();
    for (double f : {0.15, 1.0, 27.0, 80.0, 150.0, 230.0}) {
        for (double g : {-40.0, -20.0, -5.0}) {
            SCOPED_TRACE(testing::Message() << f << " MHz, " << g << " dBm");
            const double jig = dbmToWatts(m.conductedJigDbm(f, g));
            EXPECT_NEAR(db(m.conductedVoltage(f, g, true), 6 * std::sqrt(50 * jig)), 0, 1e-9);
            EXPECT_NEAR(db(m.conductedVoltage(f, g, false), 2 * std::sqrt(50 * jig)), 0, 1e-9);
            const double probe = dbmToWatts(m.conductedProbeDbm(f, g));
            const double read = std::sqrt(50 * probe) / std::pow(10, BenchModel::probeFactorDb(c.condProbe, f) / 20);
            EXPECT_NEAR(db(m.conductedCurrent(f, g), read), 0, 1e-9);
        }
    }
    for (double f : {1.0, 10.0, 100.0, 400.0}) {
        const double g = -20;
        const double jig = dbmToWatts(m.bciInjectedDbm(f, g));
        EXPECT_NEAR(db(m.bciCurrent(f, g), std::sqrt(50 * jig) / 50), 0, 1e-9) << f;
        const double probe = dbmToWatts(m.bciProbeDbm(f, g));
        EXPECT_NEAR(db(m.bciCurrent(f, g),
                       std::sqrt(50 * probe) / std::pow(10, BenchModel::probeFactorDb(c.autoProbe, f) / 20)),
                    0, 1e-9)
            << f;
    }
}

TEST(testbench_Model, AmplifierIsOneDecibelDownAtItsCompressionPoint) {
    const BenchModel m = handModel();
    const double gain = m.gainDb(100);  // 43 dB
    // Linear output 41 dBm (p1db + 1) comes out at the compression point, 40 dBm.
    EXPECT_NEAR(m.amplifierOutDbm(100, 41 - gain), 40.0, 0.01);
    // 20 dB below it the amplifier is linear within a hundredth of a dB; it never passes saturation.
    EXPECT_NEAR(m.amplifierOutDbm(100, 20 - gain), 20.0, 0.01);
    EXPECT_LT(m.amplifierOutDbm(100, 30), 43.0);
    EXPECT_GT(m.amplifierOutDbm(100, 30), 42.5);
    // An amplifier derated by 6 dB compresses 6 dB lower.
    auto config = m.config();
    config.derateDb = 6;
    const BenchModel derated(config);
    EXPECT_NEAR(derated.amplifierOutDbm(100, 35 - gain), 34.0, 0.01);
    EXPECT_LT(derated.amplifierOutDbm(100, 41 - gain), 36.5);
}

TEST(testbench_Model, EveryPositionIsSpreadAsTheFileSays) {
    const BenchModel m = defaultModel();
    const QList<double>& spread = m.config().spreadDb;
    ASSERT_EQ(spread.size(), 16);
    for (double f : {80.0, 433.0, 1000.0}) {
        const double first = m.radiatedField(f, -10, 1);
        for (int p = 1; p <= 16; ++p)
            EXPECT_NEAR(db(m.radiatedField(f, -10, p), first), spread[p - 1] - spread[0], 1e-9) << "position " << p;
    }
    // Position 0 is the probe position of the file.
    auto config = m.config();
    config.probePosition = 6;
    EXPECT_DOUBLE_EQ(BenchModel(config).radiatedField(80, -10, 0), m.radiatedField(80, -10, 6));
}

TEST(testbench_Model, ReadingsChangeWithFrequencyByDecibels) {
    const BenchModel m = defaultModel();
    // A table that ignored frequency would be off by this much: far more than any tolerance.
    EXPECT_GT(std::fabs(db(m.radiatedField(80, -10, 1), m.radiatedField(1000, -10, 1))), 3.0);
    EXPECT_GT(std::fabs(db(m.conductedVoltage(0.15, -10), m.conductedVoltage(230, -10))), 2.0);
    EXPECT_GT(std::fabs(db(m.bciCurrent(1, -10), m.bciCurrent(100, -10))), 2.0);
}

TEST(testbench_Model, LevelForATargetGivesTheTargetBackOrNothingWhenOutOfReach) {
    const BenchModel m = defaultModel();
    struct Target {
        Quantity q;
        double value, mhz;
        int position;
    } targets[] = {
        {Quantity::RadiatedField, 10, 80, 3},      {Quantity::RadiatedField, 18, 1000, 1},
        {Quantity::ConductedVoltage, 10, 0.15, 0}, {Quantity::ConductedCurrent, 0.02, 80, 0},
        {Quantity::BciCurrent, 0.1, 100, 0},       {Quantity::StriplineField, 100, 200, 0},
        {Quantity::ForwardPower, 40, 500, 0},
    };
    for (const Target& t : targets) {
        const auto level = m.levelFor(t.q, t.value, t.mhz, t.position);
        ASSERT_TRUE(level) << int(t.q);
        EXPECT_NEAR(m.quantity(t.q, t.mhz, *level, t.position) / t.value, 1.0, 1e-6) << int(t.q);
    }
    // 100 mA between 190 and 250 MHz needs more than the amplifier can give.
    EXPECT_FALSE(m.levelFor(Quantity::BciCurrent, 0.1, 220));
    EXPECT_TRUE(m.levelFor(Quantity::BciCurrent, 0.1, 150));
    EXPECT_FALSE(m.levelFor(Quantity::ForwardPower, 60, 100));
}

TEST(testbench_Model, NoSignalWithoutRfOrWithTheInterlockTripped) {
    const BenchModel m = defaultModel();
    GeneratorState on{80.5, -10, true};
    EXPECT_TRUE(m.probeField(BenchKind::Radiated, on));
    EXPECT_DOUBLE_EQ(*m.portDbm(BenchKind::Radiated, Port::Forward, on), m.forwardPortDbm(80.5, -10));
    EXPECT_FALSE(m.portDbm(BenchKind::Radiated, Port::Monitor, on));  // no monitor tap there
    GeneratorState off = on;
    off.rfOn = false;
    EXPECT_FALSE(m.probeField(BenchKind::Radiated, off));
    EXPECT_FALSE(m.portDbm(BenchKind::Conducted, Port::Monitor, off));
    GeneratorState tripped = on;
    tripped.interlock = true;
    EXPECT_FALSE(m.probeField(BenchKind::Automotive, tripped));
    // The monitor tap follows the file: the jig, or the current probe.
    auto config = m.config();
    config.condMonitor = MonitorTap::Probe;
    EXPECT_DOUBLE_EQ(*BenchModel(config).portDbm(BenchKind::Conducted, Port::Monitor, on),
                     m.conductedProbeDbm(80.5, -10));
    EXPECT_DOUBLE_EQ(*m.portDbm(BenchKind::Conducted, Port::Monitor, on), m.conductedJigDbm(80.5, -10));
}
