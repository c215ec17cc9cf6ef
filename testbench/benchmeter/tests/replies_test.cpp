// The texts the simulated meters answer, in each reply form.
#include "testbench/benchmeter/replies.h"

#include <gtest/gtest.h>

#include "driverlink/tests/printers.h"

using namespace tarvo::testbench;

namespace {

// A field meter keeps MeterConfig's own range, so the field cases below depend on those defaults:
// 0.05 V/m must lie under the range and 250 V/m over it. Only a power meter gets its range here,
// -70 to 44 dBm. The frequency limits keep their defaults for both kinds.
MeterConfig meter(MeterKind kind, BenchKind bench, ReplyForm form = ReplyForm::Normal,
                  PowerUnit unit = PowerUnit::Auto) {
    MeterConfig m;
    m.kind = kind;
    m.bench = bench;
    m.form = form;
    m.unit = unit;
    if (kind == MeterKind::Power) {
        m.rangeLow = -70;
        m.rangeHigh = 44;
    }
    return m;
}

}  // namespace

// Values are written with two decimals, so 12.3449 gives "12.34", and the exponent form has four.
// No reading at all gives the same text as one below the range. OverRange, Dummy and Garbage
// replace the text although 5 V/m is well inside the range.
TEST(testbench_MeterReplies, FieldProbeWritesEachForm) {
    struct Case {
        ReplyForm form;
        std::optional<double> vpm;
        const char* reply;
    } cases[] = {
        {ReplyForm::Normal, 12.3449, "12.34 V/m"},
        {ReplyForm::Normal, 0.05, "0.00 V/m"},  // below range
        {ReplyForm::Normal, std::nullopt, "0.00 V/m"},
        {ReplyForm::Normal, 250, "OVER RANGE"},
        {ReplyForm::Comma, 3.5, "3,50 V/m"},
        {ReplyForm::NoBlank, 12.34, "12.34V/m"},
        {ReplyForm::Unitless, 12.34, "12.34"},
        {ReplyForm::Exponent, 12.34, "1.2340E+01 V/m"},
        {ReplyForm::Exponent, 0.5, "5.0000E-01 V/m"},
        {ReplyForm::OverRange, 5, "OVER RANGE"},
        {ReplyForm::Dummy, 5, "DUMMY"},
        {ReplyForm::Garbage, 5, "#?*@!"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fieldReply(c.vpm, meter(MeterKind::Field, BenchKind::Radiated, c.form)), c.reply) << c.reply;
}

// Outside the automotive bench the dBm value becomes a power with five significant digits, its
// unit chosen by size: -20 dBm is 0.01 mW and reads "10.000 uW", 30 dBm is 1000 mW and reads
// "1.0000 W". A fixed unit keeps its scale, so 0 dBm is "1000000 nW". Automotive meters answer
// plain dBm with two decimals. Channels are joined by "|" in the order given.
TEST(testbench_MeterReplies, PowerMeterWritesUnitsChannelsAndDbm) {
    const auto radiated = [](ReplyForm f = ReplyForm::Normal, PowerUnit u = PowerUnit::Auto) {
        return meter(MeterKind::Power, BenchKind::Radiated, f, u);
    };
    struct Case {
        MeterConfig m;
        QList<std::optional<double>> dbm;
        const char* reply;
    } cases[] = {
        {radiated(), {10.96910013}, "12.500 mW"},
        {radiated(), {40}, "10.000 W"},
        {radiated(), {-20}, "10.000 uW"},
        {radiated(), {-65}, "0.31623 nW"},
        {radiated(), {std::nullopt}, "0.10000 nW"},  // no signal: the sensor's floor, -70 dBm
        {radiated(), {-80}, "0.10000 nW"},
        {radiated(), {45}, "OVER RANGE"},
        {radiated(), {30, 20}, "1.0000 W|100.00 mW"},
        {radiated(ReplyForm::Normal, PowerUnit::NanoWatt), {0}, "1000000 nW"},
        {radiated(ReplyForm::Normal, PowerUnit::Watt), {0}, "0.0010000 W"},
        {radiated(ReplyForm::Comma), {1.76091259, 3.97940009}, "1,5000 mW|2,5000 mW"},
        {radiated(ReplyForm::Unitless), {10}, "10.000"},
        {radiated(ReplyForm::NoBlank), {10}, "10.000mW"},
        {meter(MeterKind::Power, BenchKind::Automotive), {-10.531, 33, 20.004}, "-10.53|33.00|20.00"},
        {meter(MeterKind::Power, BenchKind::Automotive), {std::nullopt, std::nullopt}, "-70.00|-70.00"},
        {meter(MeterKind::Power, BenchKind::Automotive, ReplyForm::Comma), {-10.5, 3}, "-10,50|3,00"},
        {meter(MeterKind::Power, BenchKind::Conducted, ReplyForm::Dummy), {1}, "DUMMY"},
    };
    for (const Case& c : cases) EXPECT_EQ(powerReply(c.dbm, c.m), c.reply) << c.reply;
}

// The order of the last steps matters: the dummy form alone turns the status into "10", then a
// status set explicitly wins over it while the form is still dummy.
TEST(testbench_MeterReplies, CapabilityAndStatus) {
    MeterConfig probe = meter(MeterKind::Field, BenchKind::Radiated);
    probe.freqLow = 0.08;
    probe.freqHigh = 6000;
    EXPECT_EQ(capabilityReply(probe), "RS232,USB;0.08,6000;0.1,200");
    EXPECT_EQ(capabilityReply(meter(MeterKind::Power, BenchKind::Conducted)), "RS232,USB;0.01,6000;-70,44");
    EXPECT_EQ(statusOf(probe), "1");
    probe.form = ReplyForm::Dummy;
    EXPECT_EQ(statusOf(probe), "10");
    probe.status = QStringLiteral("2");
    EXPECT_EQ(statusOf(probe), "2");
}
