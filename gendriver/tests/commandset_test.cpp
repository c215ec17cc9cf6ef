/*
 * Sends item changes through the driver to a simulated generator and checks the exact bytes
 * written, the number of attempts and the texts left in the status items. Most tests set the
 * simulator's options first, then poke an item and read back Ok, Expander and Status. The
 * simulated clock shows how long the driver waited without the test really waiting. The last test
 * builds the driver by hand around a serial line that delivers one reply in two pieces.
 */
#include "fakes.h"

#include <gtest/gtest.h>

using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

TEST(gendriver_CommandSet, ValuesBecomeTheGeneratorsExactBytes) {
    // The item poked, its text and the command expected. Units and trailing zeros are dropped from
    // a frequency, a comma is taken as the decimal point and an empty text counts as 0. A level
    // keeps one decimal for whole numbers but loses the zero before the point: -10 becomes "-10.0"
    // and -0.5 becomes "-.5".
    struct Case {
        Item item;
        const char* text;
        const char* bytes;
    };
    const Case cases[] = {
        {Item::Freq, "80.500 MHz", "#SCFR 80.5*"},  {Item::Freq, "1000", "#SCFR 1000*"},
        {Item::Freq, "0,15", "#SCFR 0.15*"},        {Item::Freq, "", "#SCFR 0*"},
        {Item::Level, "-0.5", "#SCLV -.5 dBm*"},    {Item::Level, "-10", "#SCLV -10.0 dBm*"},
        {Item::Level, "-107", "#SCLV -107.0 dBm*"}, {Item::ModPer, "80.0", "#SMDE 80*"},
        {Item::ModPer, "100", "#SMDE 100*"},        {Item::IntExt, "int400hz", "#SMTY 2*"},
        {Item::IntExt, " EXT ", "#SMTY 0*"},        {Item::RFOffOn, "ON", "#SRFO ON*"},
        {Item::ModOnOff, "OFF", "#SMON OFF*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DriverRig rig;
        // An item may already hold the text under test, and poking the same text would be no
        // change. Setting it directly on the items empties it without going through poke.
        if (rig.text(c.item) == QString::fromLatin1(c.text))
            rig.items.setText(c.item, QString());  // so that the poke is a change
        rig.serial.writes.clear();
        rig.poke(c.item, QString::fromLatin1(c.text));
        // The generator refuses a frequency of 0 ("SERR"): the command is sent four times, then 300.
        const bool refused = c.item == Item::Freq && QByteArray(c.text).isEmpty();
        // This has to be an ASSERT, since the next line reads the first write and would index an
        // empty list if nothing was sent.
        ASSERT_EQ(rig.serial.writes.size(), refused ? 4 : 1);
        EXPECT_EQ(rig.serial.writes[0].bytes, QByteArray(c.bytes));
        EXPECT_EQ(rig.text(Item::Ok), refused ? QStringLiteral("300") : QStringLiteral("1"));
        EXPECT_EQ(rig.text(Item::Expander), refused ? QStringLiteral("Error - 300") : QStringLiteral("OK"));
    }
}

// A wait that hears nothing is followed by one more wait for a late answer before the command goes
// again: four half-second waits, the command sent twice, a second apart.
TEST(gendriver_CommandSet, SilentGeneratorIsWaitedForTwoSecondsThen300NamingTheSilence) {
    DriverRig rig;
    rig.serial.generator.options().silent = true;
    const qint64 start = rig.timing.now;
    rig.poke(Item::Freq, QStringLiteral("80.5"));
    ASSERT_EQ(rig.serial.writes.size(), 2);
    EXPECT_EQ(rig.serial.writes[1].at - rig.serial.writes[0].at, 1000);
    EXPECT_EQ(rig.timing.now - start, 2000);
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 300"));
    EXPECT_EQ(rig.text(Item::Status), QStringLiteral("the generator did not answer"));
}

TEST(gendriver_CommandSet, RefusalIsRetriedLikeSilenceButWithoutWaiting) {
    DriverRig rig;
    rig.serial.generator.options().refuse = {"CFR"};
    rig.poke(Item::Freq, QStringLiteral("80.5"));
    // A refusal uses up one of four attempts, so the command goes out four times, where silence in
    // the test above lets it go out only twice.
    ASSERT_EQ(rig.serial.writes.size(), 4);
    EXPECT_EQ(rig.serial.writes[3].at, rig.serial.writes[0].at);  // each refusal ends its wait at once
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
    EXPECT_EQ(rig.text(Item::Status), QStringLiteral("the generator answered \"CFR=SERR*\""));
}

// A generator slower than one wait is waited for: each setting goes out once and its late
// acknowledgement never acknowledges the next command.
TEST(gendriver_CommandSet, SlowGeneratorGetsEachCommandOnce) {
    // Both delays are longer than one wait of 500 ms but shorter than two. The answer therefore
    // arrives during the second wait, before the command would be sent again at 1000 ms.
    for (const int delay : {600, 900}) {
        SCOPED_TRACE(delay);
        DriverRig rig;
        // Without this the interlock query at the end would first ask for the identity, and the
        // list of writes would hold an extra "#?IDN*".
        rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));  // the identity, asked before it slowed down
        rig.serial.writes.clear();
        rig.serial.replyDelayMs = delay;
        rig.poke(Item::Freq, QStringLiteral("80.5"));
        rig.poke(Item::Level, QStringLiteral("-20"));
        rig.poke(Item::RFOffOn, QStringLiteral("ON"));
        rig.poke(Item::Expander, QStringLiteral("IS_ILOK?"));
        EXPECT_EQ(rig.serial.writtenTexts(),
                  (QList<QByteArray>{"#SCFR 80.5*", "#SCLV -20.0 dBm*", "#SRFO ON*", "#?UPP*"}));
        EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
        EXPECT_EQ(rig.text(Item::Status), QString());
    }
}

TEST(gendriver_CommandSet, InterlockAnswerCountsAsAnsweredAndReadsIlok) {
    DriverRig rig;
    rig.serial.generator.options().interlock = true;
    rig.poke(Item::RFOffOn, QStringLiteral("ON"));
    EXPECT_EQ(rig.serial.writes.size(), 1);
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("ILOK"));
    // The interlock is no failure for the command: Ok stays 1 and only the Expander text tells
    // that it is active.
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

TEST(gendriver_CommandSet, GarbageRepliesNeverCountAsAcknowledged) {
    DriverRig rig;
    // The length must be given because the first byte is zero; built from a plain C string, the
    // array would be empty. The reply resembles an acknowledgement, but it has a blank inside OK
    // and names the frequency while a level was sent.
    rig.serial.generator.options().garbage = QByteArray("\x00\xff?CFR=O K*", 12);
    rig.poke(Item::Level, QStringLiteral("-20"));
    EXPECT_EQ(rig.serial.writes.size(), 4);
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
}

TEST(gendriver_CommandSet, FirmwareVersionDecidesTheInterlockQuery) {
    struct Case {
        const char* identity;
        bool available;
    };
    // The version is the third field between the dashes, and the query becomes available from 1.15
    // on. Leading blanks and whatever follows the number are ignored. An identity without that
    // field still counts as checked and leaves the query available.
    const Case cases[] = {
        {"IDN=Q51-abc-1.14 x*", false},
        {"IDN=Q51-abc-1.15*", true},
        {"IDN=Q51-abc-  1.16;more*", true},
        {"IDN=Q51-abc*", true},  // no version field: left as it was
        {"IDN=Q51*", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identity);
        DriverRig rig;
        rig.serial.generator.options().identity = c.identity;
        rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));
        EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
        EXPECT_EQ(rig.driver->commands().ilokQueryAvailable(), c.available);
        EXPECT_TRUE(rig.driver->commands().identityChecked());
    }
}

TEST(gendriver_CommandSet, InterlockQueryReadsTheUserPort) {
    struct Case {
        int userPort;
        const char* rawText;
        const char* answer;
        int status;
        int writes;
    };
    // User port values 8 and 9 read as ILOK, 5 and 7 as NO_ILOK. These values fit a test of the
    // bit worth 8 as well as a comparison with 8, so the table alone does not tell which is used.
    // The last case writes 5 times: the identity once and the user port four times.
    const Case cases[] = {
        {9, nullptr, "ILOK", 1, 2},  // identity first, then the user port
        {7, nullptr, "NO_ILOK", 1, 2}, {8, nullptr, "ILOK", 1, 2},
        {0, "5", "NO_ILOK", 1, 2},     {0, "**", "Error - 300", 300, 5},  // no digits: a failed attempt, four times
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        DriverRig rig;
        rig.serial.generator.options().userPort = c.userPort;
        // A null text leaves the simulator answering with the number set above.
        if (c.rawText) rig.serial.generator.options().userPortText = c.rawText;
        rig.poke(Item::Expander, QStringLiteral("IS_ILOK?"));
        EXPECT_EQ(rig.text(Item::Expander), QString::fromLatin1(c.answer));
        EXPECT_EQ(rig.text(Item::Ok), QString::number(c.status));
        EXPECT_EQ(rig.serial.writes.size(), c.writes);
        EXPECT_EQ(rig.serial.writes[0].bytes, QByteArray("#?IDN*"));
    }
}

TEST(gendriver_CommandSet, OldFirmwareAnswersNoIlokWithoutTraffic) {
    DriverRig rig;
    rig.serial.generator.options().identity = "IDN=Q51-abc-1.14*";
    rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));
    // Drops the identity query from the record, so that the check below sees only what the
    // interlock query itself sends.
    rig.serial.writes.clear();
    rig.poke(Item::Expander, QStringLiteral("IS_ILOK?"));
    EXPECT_TRUE(rig.serial.writes.isEmpty());
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("NO_ILOK"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

TEST(gendriver_CommandSet, QueriesAnswerRfStateUserPortAndSerialNumber) {
    DriverRig rig;
    rig.serial.generator.options().userPort = 12;
    rig.poke(Item::Expander, QStringLiteral("RF?"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("RF OFF"));
    rig.poke(Item::RFOffOn, QStringLiteral("ON"));
    // Query words are accepted in lower case and with a trailing blank.
    rig.poke(Item::Expander, QStringLiteral("rf? "));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("RF ON"));
    rig.poke(Item::Expander, QStringLiteral("USRP?"));
    // The user port comes back as the generator sent it, closing asterisk included, while the RF
    // state is turned into words of the driver's own.
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("12*"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
    rig.poke(Item::Expander, QStringLiteral("S/N?"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("0123456789"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

TEST(gendriver_CommandSet, MissingSerialNumberGives301) {
    DriverRig rig;
    rig.serial.generator.options().silent = true;
    rig.poke(Item::Expander, QStringLiteral("S/N?"));
    // The serial number query has its own error number, and unlike a failed setting it leaves the
    // Expander empty instead of an "Error - 300" text.
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("301"));
    EXPECT_EQ(rig.text(Item::Expander), QString());
}

TEST(gendriver_CommandSet, Q53OpensAndClosesItsPortAroundEveryCommand) {
    DriverRig rig(modelQ53());
    rig.serial.generator.options().identity = "IDN=Q53-SIM-1.16*";
    // The start-up commands are sent by this call, and they account for two of the five opens
    // counted below.
    rig.driver->start();
    rig.poke(Item::Freq, QStringLiteral("80.5"));
    rig.poke(Item::Level, QStringLiteral("-20"));
    rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));
    EXPECT_EQ(rig.serial.opens.size(), 5);  // the start-up's RF off and depth, frequency, level, check
    EXPECT_EQ(rig.serial.closes, 5);
    EXPECT_FALSE(rig.serial.isOpen());
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

namespace {

// A line on which the user-port reply arrives in two parts: "UPP=" and its first character
// first, the rest only once the driver has read that and waits for more.
class SplitReplySerial : public FakeSerial {
public:
    using FakeSerial::FakeSerial;
    // The search begins at the length before the write, so an older reply still unread cannot be
    // split by mistake. The cut comes after 5 characters, the four of "UPP=" and one digit:
    // "UPP=09*" leaves "UPP=0" in the input and keeps "9*" back.
    bool write(const QByteArray& bytes) override {
        const qsizetype before = input.size();
        if (!FakeSerial::write(bytes)) return false;
        const qsizetype at = input.indexOf("UPP=", before);
        if (at >= 0) {
            late = input.mid(at + 5);
            input.truncate(at + 5);
        }
        return true;
    }
    int bytesWaiting() override {
        // The rest is released only once the driver has emptied the input. Swapping also clears
        // the held part, so it is delivered once.
        if (input.isEmpty() && !late.isEmpty()) input.swap(late);
        return FakeSerial::bytesWaiting();
    }
    // The held-back end of the reply, empty when nothing is pending.
    QByteArray late;
};

}  // namespace

TEST(gendriver_CommandSet, UserPortReplyIsReadWhenItHasArrivedWhole) {
    struct Case {
        const char* word;
        bool identityFirst;
        const char* answer;
    };
    const Case cases[] = {
        {"IS_ILOK?", true, "ILOK"},  // identity reply still in the buffer: "UPP=0" alone is not the value
        {"IS_ILOK?", false, "ILOK"},
        {"USRP?", false, "09*"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // The driver is put together by hand because the serial line has to be the splitting one.
        // The fakes are declared before the driver, which receives pointers to them, so they are
        // destroyed after it.
        FakeTiming timing;
        SplitReplySerial serial(&timing);
        serial.generator.options().userPort = 9;
        FakeUsb usb;
        MemoryItems items;
        RecordingUi ui;
        GeneratorDriver::Parts parts;
        parts.serial = &serial;
        parts.usb = &usb;
        parts.items = &items;
        parts.ui = &ui;
        parts.timing = &timing;
        parts.serialPath = [](int n) { return lookUpComPort(n, QString()); };
        GeneratorDriver driver(modelQ51(), parseSwitches(QStringLiteral("/BUS=RS232; COM=1 IEEE=0")), parts);
        // Asking for the identity beforehand means the query under test sends only the user-port
        // command. Otherwise the identity reply comes first and may still be in the buffer when
        // the split one arrives.
        if (!c.identityFirst) {
            items.setText(Item::Expander, QStringLiteral("CHKDEVICE"));
            driver.itemChanged(Item::Expander);
            ASSERT_EQ(items.text(Item::Ok), QStringLiteral("1"));
        }
        serial.writes.clear();
        items.setText(Item::Expander, QString::fromLatin1(c.word));
        driver.itemChanged(Item::Expander);
        EXPECT_EQ(items.text(Item::Expander), QString::fromLatin1(c.answer));
        EXPECT_EQ(items.text(Item::Ok), QStringLiteral("1"));
        // A driver that gave up on the first half and asked again could still end with the right
        // answer, so the number of user-port queries is checked as well.
        EXPECT_EQ(serial.writtenTexts().count("#?UPP*"), 1);  // no retry needed
    }
}
