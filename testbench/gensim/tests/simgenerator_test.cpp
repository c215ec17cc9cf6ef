// The simulated generator answers as the instrument would and holds what it was set to.
#include "testbench/gensim/simgenerator.h"

#include <gtest/gtest.h>

using tarvo::gensim::SimGenerator;
using tarvo::gensim::SimOptions;

TEST(testbench_SimGenerator, RefusesFrequenciesAndLevelsOutsideItsRange) {
    struct Case {
        const char* command;
        const char* answer;
    } cases[] = {
        {"#SCFR 80.5*", "CFR=OK*"},       {"#SCFR 0.009*", "CFR=OK*"},        {"#SCFR 1000*", "CFR=OK*"},
        {"#SCFR 1000.001*", "CFR=SERR*"}, {"#SCFR 0.005*", "CFR=SERR*"},      {"#SCFR 0*", "CFR=SERR*"},
        {"#SCFR abc*", "CFR=SERR*"},      {"#SCFR *", "CFR=SERR*"},           {"#SCLV -10.0 dBm*", "CLV=OK*"},
        {"#SCLV -.5 dBm*", "CLV=OK*"},    {"#SCLV 10.0 dBm*", "CLV=OK*"},     {"#SCLV 10.1 dBm*", "CLV=SERR*"},
        {"#SCLV -107.0 dBm*", "CLV=OK*"}, {"#SCLV -108.0 dBm*", "CLV=SERR*"}, {"#SCLV 1e30 dBm*", "CLV=SERR*"},
        {"#SCLV nan dBm*", "CLV=SERR*"},  {"#SCLV dBm*", "CLV=SERR*"},        {"#SMDE 80*", "MDE=OK*"},
        {"#SMDE 101*", "MDE=SERR*"},      {"#SMTY 11*", "MTY=OK*"},           {"#SMTY 12*", "MTY=SERR*"},
        {"#SRFO MAYBE*", "RFO=SERR*"},
    };
    SimGenerator generator;
    for (const Case& c : cases) EXPECT_EQ(generator.feed(c.command), QByteArray(c.answer)) << c.command;
    // Refused settings change nothing: the last accepted frequency and level stand.
    EXPECT_DOUBLE_EQ(generator.state().freqMhz, 1000);
    EXPECT_DOUBLE_EQ(generator.state().levelDbm, -107);
    EXPECT_EQ(generator.state().modDepth, 80);

    SimOptions q53;
    q53.maxFreqMhz = 3000;
    EXPECT_EQ(SimGenerator(q53).feed("#SCFR 2999*"), QByteArray("CFR=OK*"));
}

TEST(testbench_SimGenerator, HoldsItsStateAndCountsTheChanges) {
    SimGenerator generator;
    const auto before = generator.state().sequence;
    generator.feed("#SCFR 80.5*#SCLV -10.0 dBm*#SMTY 6*#SMDE 50*#SMON ON*#SRFO ON*");
    const auto& s = generator.state();
    EXPECT_DOUBLE_EQ(s.freqMhz, 80.5);
    EXPECT_DOUBLE_EQ(s.levelDbm, -10);
    EXPECT_EQ(s.modType, 6);
    EXPECT_EQ(s.modDepth, 50);
    EXPECT_TRUE(s.modOn);
    EXPECT_TRUE(s.rfOn);
    EXPECT_TRUE(s.hasSignal());
    EXPECT_EQ(s.sequence, before + 6);
    generator.feed("#?RFO *#?IDN*");  // queries change nothing
    EXPECT_EQ(generator.state().sequence, before + 6);
    EXPECT_EQ(generator.feed("#SRFO OFF*"), QByteArray("RFO=OK*"));
    EXPECT_FALSE(generator.state().hasSignal());
}

// RF switched at the front panel is the generator's state without a command: its query answers it, and RF
// comes on only with the interlock shut.
TEST(testbench_SimGenerator, RfSwitchedAtTheFrontPanelIsItsStateWithoutACommand) {
    SimGenerator generator;
    const auto before = generator.state().sequence;
    EXPECT_TRUE(generator.switchRfAtFrontPanel(true));
    EXPECT_TRUE(generator.state().rfOn);
    EXPECT_EQ(generator.state().sequence, before + 1);
    EXPECT_FALSE(generator.switchRfAtFrontPanel(true)) << "on already";
    EXPECT_TRUE(generator.commands().isEmpty());
    EXPECT_EQ(generator.feed("#?RFO *"), QByteArray("RFO=On*"));
    EXPECT_TRUE(generator.switchRfAtFrontPanel(false));
    EXPECT_EQ(generator.feed("#?RFO *"), QByteArray("RFO=Off*"));

    SimOptions door;
    door.interlock = true;
    SimGenerator interlocked(door);
    EXPECT_FALSE(interlocked.switchRfAtFrontPanel(true));
    EXPECT_FALSE(interlocked.state().rfOn);
}

TEST(testbench_SimGenerator, InterlockOpensAtTheNthFrequencyAndKeepsRfOff) {
    SimOptions options;
    options.interlockAtStep = 3;
    SimGenerator generator(options);
    EXPECT_EQ(generator.feed("#SCFR 80*#SRFO ON*#?UPP*"), QByteArray("CFR=OK*RFO=OK*UPP=00*"));
    EXPECT_EQ(generator.feed("#SCFR 81*"), QByteArray("CFR=OK*"));
    EXPECT_TRUE(generator.state().rfOn);
    EXPECT_EQ(generator.feed("#SCFR 82*#?UPP*#SRFO ON*#?RFO *"), QByteArray("CFR=OK*UPP=08*RFO=ILCK*RFO=Off*"));
    EXPECT_TRUE(generator.state().interlock);
    EXPECT_FALSE(generator.state().hasSignal());
    // With the fault taken away the interlock is closed again at the next command, before any frequency.
    generator.options().interlockAtStep = -1;
    EXPECT_EQ(generator.feed("#?UPP*#SRFO ON*"), QByteArray("UPP=00*RFO=OK*"));
    EXPECT_TRUE(generator.state().hasSignal());
    // Set again after its frequency has passed, the fault opens the interlock at the next command.
    generator.options().interlockAtStep = 2;
    EXPECT_EQ(generator.feed("#?UPP*"), QByteArray("UPP=08*"));
    EXPECT_FALSE(generator.state().rfOn);
}

// The door opens as the n-th frequency or the n-th level goes out (the setting is taken, RF is cut), right
// after the n-th interlock query was answered shut, or between two commands once its fault is set.
TEST(testbench_SimGenerator, InterlockOpensWithTheSettingItsFaultNamesOrBetweenCommands) {
    struct Case {
        const char* name;
        int atStep, atLevel, afterQuery;
        const char* before;  // sent with RF on: the interlock stays shut
        const char* opening;
        const char* answered;  // the opening's answer ends so
    } cases[] = {
        {"third frequency", 3, -1, -1, "#SCFR 80*#SCLV -20.0 dBm*#SCFR 81*#SCLV -19.0 dBm*", "#SCFR 82*", "OK*"},
        {"third level", -1, 3, -1, "#SCFR 80*#SCLV -20.0 dBm*#SCFR 81*#SCLV -19.0 dBm*", "#SCLV -18.0 dBm*", "OK*"},
        {"after the second query", -1, -1, 2, "#SCFR 80*#?UPP*#SCLV -20.0 dBm*", "#?UPP*", "=00*"},
    };
    for (const Case& c : cases) {
        SimOptions options;
        options.interlockAtStep = c.atStep;
        options.interlockAtLevel = c.atLevel;
        options.interlockAfterQuery = c.afterQuery;
        SimGenerator generator(options);
        generator.feed("#SRFO ON*");
        generator.feed(c.before);
        EXPECT_TRUE(generator.state().hasSignal()) << c.name;
        EXPECT_EQ(generator.feed(c.opening).right(qsizetype(qstrlen(c.answered))), QByteArray(c.answered))
            << c.name << ": the setting is taken, the query answered shut";
        EXPECT_TRUE(generator.state().interlock) << c.name;
        EXPECT_FALSE(generator.state().rfOn) << c.name;
        EXPECT_EQ(generator.feed("#?UPP*"), QByteArray("UPP=08*")) << c.name;
    }

    SimGenerator generator;
    generator.feed("#SCFR 80*#SRFO ON*");
    const quint64 before = generator.state().sequence;
    EXPECT_FALSE(generator.followInterlockFault()) << "no fault: nothing changes";
    generator.options().interlockAtStep = 1;  // the door opened while the line is idle
    EXPECT_TRUE(generator.followInterlockFault());
    EXPECT_TRUE(generator.state().interlock);
    EXPECT_FALSE(generator.state().rfOn);
    EXPECT_GT(generator.state().sequence, before);
    generator.options().interlockAtStep = 0;  // shut: RF stays off
    EXPECT_TRUE(generator.followInterlockFault());
    EXPECT_FALSE(generator.state().interlock);
    EXPECT_FALSE(generator.state().rfOn);
}

TEST(testbench_SimGenerator, StopsAnsweringAfterNCommandsAndTakesNoMore) {
    SimOptions options;
    options.silentAfter = 2;
    SimGenerator generator(options);
    EXPECT_EQ(generator.feed("#SCFR 80*#SCLV -20.0 dBm*#SCFR 90*#?IDN*"), QByteArray("CFR=OK*CLV=OK*"));
    EXPECT_DOUBLE_EQ(generator.state().freqMhz, 80);
    EXPECT_EQ(generator.commands().size(), 4);  // still heard and logged
}
