// Each fault of the bench, reproduced through the real driver link, with the outcome the link gives it.
#include "benchlink.h"

#include <QElapsedTimer>

using namespace tarvo;
using namespace tarvo::testbench;
using namespace tarvo::testbench::testing;

namespace {

using testbench_BenchFaults = BenchLink;

}  // namespace

// Meter faults: the first reading is good, the second meets the fault.
TEST_F(testbench_BenchFaults, MeterFaultsGiveTheLinksOutcome) {
    struct Case {
        const char* name;
        const char* key;
        const char* value;
        float result;        // of the second reading
        bool commError;      // the communication-error routine ran (RF off, run ended)
        const char* status;  // a status line the reading showed
    } cases[] = {
        {"goes silent after one reading", "silent-after", "1", driverlink::ReadFailed, true, ""},
        {"dies after one reading", "die-after", "1", driverlink::ReadFailed, true, ""},
        {"garbage", "form", "garbage", driverlink::NoValue, false, "Unit is not correct"},
        {"no unit", "form", "unitless", driverlink::NoValue, false, "Unit is not correct"},
        {"over range", "form", "over-range", driverlink::OverRange, false, "Over Range"},
        {"a failed status", "status", "2", driverlink::ReadFailed, true, "DDE Link failed - Err: 2"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        window = BenchWindow();
        messages.clear();
        SetUp();
        boxes.setTimeoutMs(1500);  // a silent meter is given up after this
        use(App::Automotive);
        generatorAt(90.0f, -15.0f);
        ASSERT_GT(link->readFieldMeter(), 0.0f);
        ASSERT_TRUE(bench->set(QStringLiteral("TarvoK81Strip.") + c.key, c.value));
        EXPECT_EQ(link->readFieldMeter(), c.result);
        EXPECT_EQ(commErrors(), c.commError ? 1 : 0);
        EXPECT_EQ(window.endRuns, c.commError ? 1 : 0);
        if (c.commError) {
            EXPECT_EQ(store().MeterDriverOk, 0);
            EXPECT_FALSE(bench->generatorState()->rfOn) << "RF off";
        }
        if (*c.status) {
            EXPECT_TRUE(statusSeen(c.status)) << qPrintable(window.statuses.join(" / "));
        }
    }
}

// A generator that stops answering: TarvoQ51 gives up after four reply waits (the command sent twice,
// each followed by a wait for a late answer; status 300), and the link's communication-error routine
// ends the run.
TEST_F(testbench_BenchFaults, GeneratorThatStopsAnsweringEndsTheRun) {
    use(App::Conducted);
    generatorAt(10.0f, -30.0f);
    ASSERT_TRUE(bench->set("generator.silent", "yes"));
    (void)link->setFreq(11.0f);
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(window.endRuns, 1);
    EXPECT_EQ(store().GenDriverOk, 0);
    EXPECT_DOUBLE_EQ(bench->generatorState()->freqMhz, 10.0);  // the silent generator took nothing
    EXPECT_EQ(bench->simulatorCommands().count("#SCFR 11*"), 2);
}

// A frequency outside the generator's range is refused by the instrument ("SERR"), four times, and
// the link treats the status 300 as a communication error.
TEST_F(testbench_BenchFaults, FrequencyOutsideTheGeneratorsRangeIsACommunicationError) {
    use(App::Radiated);
    generatorAt(100.0f, -30.0f);
    (void)link->setFreq(1500.0f);
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(bench->simulatorLog().count("TX CFR=SERR*"), 4);
    EXPECT_DOUBLE_EQ(bench->generatorState()->freqMhz, 100.0);
}

// The interlock trips at the third frequency: RF goes off; the next interlock query pauses the run.
TEST_F(testbench_BenchFaults, InterlockTrippingAtStepNPausesTheRun) {
    use(App::Radiated);
    ASSERT_TRUE(bench->set("generator.interlock-at-step", "3"));
    generatorAt(80.0f, -30.0f);
    (void)link->setFreq(81.0f);
    EXPECT_FALSE(link->checkILok());
    (void)link->setFreq(82.0f);  // step 3
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_TRUE(link->checkILok());
    ASSERT_FALSE(messages.empty());
    EXPECT_EQ(messages.back().text, "The Interlock was activated");
    EXPECT_TRUE(isSet(store().PauseRequest));
    store().SweepActive = kTrue;
    EXPECT_EQ(link->readFieldMeter(), driverlink::NoValue);  // no field while the interlock is open
}

// The amplifier driven into compression gives less field than a healthy one; the reading follows the
// model's compressed amplifier, and at low drive the derated amplifier is still linear.
TEST_F(testbench_BenchFaults, AmplifierInCompressionGivesTheCompressedField) {
    use(App::Radiated);
    generatorAt(1000.0f, 8.0f);
    const float healthy = link->readFieldMeter();
    EXPECT_NEAR(healthy, bench->model().radiatedField(1000, 8, 1), 0.0051);
    ASSERT_TRUE(bench->set("amplifier.derate", "10"));
    const BenchModel derated = bench->model();
    const float compressed = link->readFieldMeter();
    EXPECT_NEAR(compressed, derated.radiatedField(1000, 8, 1), 0.0051);
    EXPECT_GT(db(healthy, compressed), 5.0);
    (void)link->setLevel(-20.0f);
    const float low = link->readFieldMeter();
    EXPECT_NEAR(low, derated.radiatedField(1000, -20, 1), 0.0051);
    EXPECT_LT(std::fabs(db(derated.radiatedField(1000, -20, 1), derated.radiatedField(1000, -30, 1)) - 10), 0.05);
}

// A load reflecting nearly all the power: forward and reverse less than 6 dB apart on the radiated
// power meter pair, which the link flags (and colours the reverse read-out).
TEST_F(testbench_BenchFaults, ReversePowerNearForwardIsFlagged) {
    use(App::Radiated);
    window.linkSettings.meter1 = record("TARVOM42PAIR", 3, "BENCH COUPLER PAIR");
    window.linkSettings.meter1IsPowerMeter = true;
    window.linkSettings.revCouplingDb = 0;
    ASSERT_TRUE(bench->set("coupler.forward", "40"));
    ASSERT_TRUE(bench->set("coupler.reverse", "40"));
    ASSERT_TRUE(bench->set("coupler.return-loss", "3"));
    generatorAt(400.0f, -20.0f);
    store().PmAttFactor = 1;
    EXPECT_GT(link->readFieldMeter(), 0.0f);
    EXPECT_TRUE(isSet(store().FwdRevTooLow));
    ASSERT_TRUE(bench->set("coupler.return-loss", "14"));
    link->readFieldMeter();
    EXPECT_FALSE(isSet(store().FwdRevTooLow));
}
