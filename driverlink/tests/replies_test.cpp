// Status rules, number texts and meter replies.
#include <gtest/gtest.h>

#include "driverlink/replies.h"
#include "printers.h"

using namespace tarvo::driverlink;

namespace {

// Gives the parsing and formatting functions of replies.h fixed texts and numbers and compares
// what comes back; no driver, window or link takes part. Status texts come first, then the texts
// sent and shown, then meter replies from a single power text up to whole replies of several
// channels. The tests share no state, so their order does not matter.
TEST(driverlink_StatusRules, CommandStatusOf300OrMoreFails) {
    // 299 and 300 sit on either side of the limit. "300,5" fails in spite of its comma, and a
    // status without a number, empty or "Error", does not count as a failure.
    struct Row {
        const char* status;
        bool fails;
    } rows[] = {{"1", false},  {" 1", false}, {"10", false},   {"299", false}, {"300", true},
                {"301", true}, {"303", true}, {"300,5", true}, {"", false},    {"Error", false}};
    for (const Row& r : rows) EXPECT_EQ(commandStatusFails(r.status), r.fails) << r.status;
}

TEST(driverlink_StatusRules, DeviceCheckLooksAtTheFirstNonBlankCharacter) {
    EXPECT_TRUE(deviceAnswered(" 1 "));
    EXPECT_TRUE(deviceAnswered("10"));
    // 301 contains a 1 but begins with 3; it is the first character that decides.
    EXPECT_FALSE(deviceAnswered("301"));
    EXPECT_FALSE(deviceAnswered(""));
}

TEST(driverlink_StatusRules, MeterStatusIsExactlyOneOrTen) {
    EXPECT_TRUE(meterStatusGood(" 1 "));
    EXPECT_TRUE(meterStatusGood("10"));
    // Stricter than the device check: 11 begins with a 1 and is refused all the same, since the
    // whole trimmed text is compared.
    EXPECT_FALSE(meterStatusGood("11"));
    EXPECT_FALSE(meterStatusGood("2"));
    EXPECT_FALSE(meterStatusGood(""));
}

TEST(driverlink_NumberTexts, UseAPointAndThePatternsDigits) {
    EXPECT_EQ(frequencyText(0.15), "0.150 MHz");
    // Thousands are not grouped, so 1000 stays in one piece before the point.
    EXPECT_EQ(frequencyText(1000), "1000.000 MHz");
    EXPECT_EQ(meterFrequencyCommand(0.15), "FREQ 0.150");
    EXPECT_EQ(levelItemText(-10), "-10.0");
    // Below 1 there is no zero before the point, and 0 itself becomes ".0".
    EXPECT_EQ(levelItemText(0.5), ".5");
    EXPECT_EQ(levelItemText(0), ".0");
    EXPECT_EQ(levelItemText(-0.5), "-.5");
    EXPECT_EQ(levelReadout(-10), "-10.0 dBm");
    EXPECT_EQ(depthText(80), "80.0");
    // The minutes field is filled to three digits at least; 1800 is not cut.
    EXPECT_EQ(switchOffCommand(60), "SOFFT 060");
    EXPECT_EQ(switchOffCommand(180), "SOFFT 180");
    EXPECT_EQ(switchOffCommand(1800), "SOFFT 1800");
}

TEST(driverlink_NumberTexts, ReadingCommandFollowsTheModelWord) {
    // The model decides the digits of the frequency: one decimal for TarvoK79, three for K77 and
    // Hx75, and none of it at all for ETS.
    EXPECT_EQ(getValueCommand("TarvoK79", 80), "GETVALUE 80.0");
    EXPECT_EQ(getValueCommand("K77", 80), "GETVALUE 80.000");
    EXPECT_EQ(getValueCommand("Hx75", 1000.5), "GETVALUE 1000.500");
    EXPECT_EQ(getValueCommand("ETS", 80), "GETVALUE");
}

TEST(driverlink_PowerTexts, UnitMarksAreTriedInOrder) {
    // Every one of these unit marks ends in W, so the prefixed ones have to be tried before the
    // plain W. Case is ignored, which makes "12.5 MW" milliwatts: 0.0125, not 12.5 million.
    struct Row {
        const char* text;
        PowerUnit unit;
        double watts;
    } rows[] = {{"12.5 mW", PowerUnit::MilliWatt, 0.0125},
                {"12.5 MW", PowerUnit::MilliWatt, 0.0125},
                {"3 W", PowerUnit::Watt, 3},
                {"250 nW", PowerUnit::NanoWatt, 250e-9},
                {"7 uw", PowerUnit::MicroWatt, 7e-6},
                {"1.5E-3 W", PowerUnit::Watt, 1.5e-3},
                {"DUMMY", PowerUnit::Dummy, 0},
                {"-12.3 dBm", PowerUnit::Unknown, 0},
                {"W", PowerUnit::Watt, 0}};
    for (const Row& r : rows) {
        const PowerText p = parsePowerText(r.text);
        EXPECT_EQ(p.unit, r.unit) << r.text;
        // The tolerance has to stay far below the smallest row, 250 nW or 2.5e-7 W, or a result of
        // 0 would pass for it.
        EXPECT_NEAR(p.watts, r.watts, 1e-12) << r.text;
    }
}

TEST(driverlink_ConductedReply, ChannelsDependOnTheMeterKind) {
    // A lone piece goes to the monitor with kind 0 and to the forward channel with kind 1.
    CondChannels one = splitCondReply("12.5 mW", 0);
    EXPECT_EQ(one.monitor, "12.5 mW");
    EXPECT_TRUE(one.forward.isEmpty());
    EXPECT_EQ(splitCondReply("5 W", 1).forward, "5 W");

    CondChannels fwdRev = splitCondReply("5 W|3 W", 2);
    EXPECT_EQ(fwdRev.forward, "5 W");
    EXPECT_EQ(fwdRev.reverse, "3 W");
    EXPECT_TRUE(fwdRev.monitor.isEmpty());
    CondChannels monFwd = splitCondReply("1 mW|5 W", 1);
    EXPECT_EQ(monFwd.monitor, "1 mW");
    EXPECT_EQ(monFwd.forward, "5 W");
    // Kind 0 has no meaning for two pieces, so all three channels stay empty and none is guessed.
    CondChannels nothing = splitCondReply("1 W|2 W", 0);
    EXPECT_TRUE(nothing.monitor.isEmpty() && nothing.forward.isEmpty() && nothing.reverse.isEmpty());

    CondChannels three = splitCondReply("1 mW|2 W|3 W", 0);
    EXPECT_EQ(three.monitor, "1 mW");
    EXPECT_EQ(three.reverse, "3 W");
    // Four pieces are reported by a flag of their own, apart from the empty channels of the case
    // above.
    EXPECT_TRUE(splitCondReply("1|2|3|4", 0).tooMany);
}

TEST(driverlink_ConductedReply, EveryPiecesFirstCommaBecomesAPoint) {
    // The comma is replaced after the split, piece by piece; a single replacement on the whole
    // reply would leave "2,5 mW" as it is.
    CondChannels ch = splitCondReply("1,5 mW|2,5 mW", 2);
    EXPECT_NEAR(parsePowerText(ch.forward).watts, 1.5e-3, 1e-12);
    EXPECT_NEAR(parsePowerText(ch.reverse).watts, 2.5e-3, 1e-12);
}

TEST(driverlink_AutomotiveReply, ThreeTwoOrNoValues) {
    // Three values are monitor, forward and reverse in that order; two are forward and reverse.
    AutoChannels three = splitAutoReply("-20|-10,5|-30");
    EXPECT_TRUE(three.hasMonitor);
    EXPECT_DOUBLE_EQ(three.monitorDbm, -20);
    EXPECT_DOUBLE_EQ(three.forwardDbm, -10.5);
    AutoChannels two = splitAutoReply("-10.5|-30");
    EXPECT_FALSE(two.hasMonitor);
    EXPECT_DOUBLE_EQ(two.forwardDbm, -10.5);
    EXPECT_DOUBLE_EQ(two.reverseDbm, -30);
    // A lone value is not taken as the forward level: both levels stay 0.
    AutoChannels one = splitAutoReply("-10.5");
    EXPECT_DOUBLE_EQ(one.forwardDbm, 0);
    EXPECT_DOUBLE_EQ(one.reverseDbm, 0);
}

TEST(driverlink_FieldReply, MarksOfTheAutomotiveReader) {
    struct Row {
        // V/m after a blank is looked for before the over range mark, so "OVER RANGE 12 V/m" is a
        // field, with 0 because the text does not begin with a number. A negative exponent also
        // gives 0.
        const char* reply;
        FieldKind kind;
        double vpm;
    } rows[] = {{"12.34 V/m", FieldKind::Field, 12.34},     {"12.34V/m", FieldKind::UnitWrong, 0},
                {"1.5E-02 V/m", FieldKind::Field, 0},       {"3,5 V/m", FieldKind::Field, 3.5},
                {"over range", FieldKind::OverRange, 0},    {"DUMMY", FieldKind::Dummy, 0},
                {"OVER RANGE 12 V/m", FieldKind::Field, 0}, {"garbage", FieldKind::UnitWrong, 0}};
    for (const Row& r : rows) {
        const FieldReply f = parseFieldReply(r.reply, false);
        EXPECT_EQ(f.kind, r.kind) << r.reply;
        EXPECT_NEAR(f.vpm, r.vpm, 1e-9) << r.reply;
    }
}

TEST(driverlink_FieldReply, TheRadiatedReaderDropsLineEndsAndNeedsNoBlank) {
    // The second argument picks the radiated rules; the same "12.34V/m" is a wrong unit under the
    // automotive ones above.
    const FieldReply f = parseFieldReply(" 12.34V/m\r\n", true);
    EXPECT_EQ(f.kind, FieldKind::Field);
    EXPECT_NEAR(f.vpm, 12.34, 1e-9);
    EXPECT_EQ(f.shown, "12.34V/m");
    // The shown text follows the value here: an exponent reply reads as 0 and is shown as such,
    // not as the meter sent it.
    EXPECT_EQ(parseFieldReply("1.2E-03 V/m", true).shown, "0.00 V/m");
}

}  // namespace
