/*
 * Drives the generator driver in-process, with fakes for the serial line, the USB converter and
 * the user interface, and a simulated generator answering on the wire. A test builds a DriverRig
 * from a model and a switch line, adjusts the fakes, may call start(), then pokes items as a test
 * program would. Results are read back as the bytes written, the status text in Item::Ok and the
 * answer text in Item::Expander. Table tests build a new rig for each case, so open ports, texts
 * and recorded traffic don't carry over. Fakes have to be set up before the call that first uses
 * the bus.
 */
#include "fakes.h"

#include <gtest/gtest.h>

using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

TEST(gendriver_Driver, StartUpSwitchesRfOffThenSetsTheDepthTo80Percent) {
    DriverRig rig;
    tarvo::gensim::SimOptions leftOn;  // the generator as a driver killed mid-run left it
    // RF begins on, so the final rfOn() check shows that the command took effect and not merely
    // that it was written.
    leftOn.foundState = tarvo::testbench::GeneratorState{.freqMhz = 10.824, .levelDbm = -20, .rfOn = true};
    rig.serial.generator = tarvo::gensim::SimGenerator(leftOn);
    rig.driver->start();
    // The order matters: with the depth first, the generator would be changed while its field is
    // still on.
    EXPECT_EQ(rig.serial.writtenTexts(), (QList<QByteArray>{"#SRFO OFF*", "#SMDE 80*"}));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
    EXPECT_FALSE(rig.serial.generator.rfOn());
}

// A generator that takes no RF off (refused, or not answered) may still have its field on: it is set nothing.
TEST(gendriver_Driver, StartUpSetsNoDepthOnAGeneratorThatTakesNoRfOff) {
    for (bool silent : {false, true}) {
        SCOPED_TRACE(silent ? "not answered" : "refused");
        DriverRig rig;
        (silent ? rig.serial.generator.options().silentKeys : rig.serial.generator.options().refuse) << "RFO";
        rig.driver->start();
        EXPECT_FALSE(rig.serial.writtenTexts().contains("#SMDE 80*"));
        // Only the first write is compared, because an unacknowledged or refused command may be
        // sent again.
        EXPECT_EQ(rig.serial.writtenTexts().first(), QByteArray("#SRFO OFF*"));
        EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
        EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 300"));
    }
}

TEST(gendriver_Driver, StartUpWithoutAUsableBusSendsNothingAndSays303) {
    // In turn: no bus named, an unknown bus word, a missing semicolon after the bus word, and a
    // bus word in lower case. The last shows that bus words are case-sensitive, unlike the words
    // poked into Expander.
    for (const char* line : {"", "/BUS=GPIB; COM=1", "/BUS=RS232 COM=1", "/BUS=rs232; COM=1"}) {
        SCOPED_TRACE(line);
        DriverRig rig(modelQ51(), QString::fromLatin1(line));
        rig.driver->start();
        // No open was attempted, so this 303 comes from reading the switches and not from a port
        // that failed.
        EXPECT_TRUE(rig.serial.opens.isEmpty());
        EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("303"));
        EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 303"));
        rig.poke(Item::Freq, QStringLiteral("80"));  // items inactive
        EXPECT_TRUE(rig.serial.writes.isEmpty());
        rig.poke(Item::Expander, QStringLiteral("EXIT"));  // but the driver can always be ended
        EXPECT_TRUE(rig.ui.exited);
    }
}

TEST(gendriver_Driver, InfoAnswersTheCapabilityWithoutTouchingABus) {
    struct Case {
        const GenModel* model;
        const char* reply;
    };
    const Case cases[] = {{&modelQ51(), "USB,RS232;0.009,1000;-107,10"}, {&modelQ53(), "USB,RS232;0.009,3000;-107,10"}};
    for (const Case& c : cases) {
        // There is no /BUS= switch here, yet the answer is not 303: the capability query is
        // handled ahead of the bus check.
        DriverRig rig(*c.model, QStringLiteral(" /info /service"));
        rig.driver->start();
        EXPECT_EQ(rig.text(Item::Expander), QString::fromLatin1(c.reply));
        EXPECT_TRUE(rig.serial.opens.isEmpty());
        // Even listing the USB devices would count as touching the bus.
        EXPECT_EQ(rig.usb.listings, 0);
        rig.poke(Item::Expander, QStringLiteral("Exit"));
        EXPECT_TRUE(rig.ui.exited);
    }
}

TEST(gendriver_Driver, HelpShowsTheHelpBoxOnly) {
    // With both switches given, /H wins: Expander shows EXIT instead of the capability text.
    DriverRig rig(modelQ53(), QStringLiteral("/H /INFO"));
    rig.driver->start();
    // Must be an ASSERT, since the next lines index the first box and would read past an empty
    // list.
    ASSERT_EQ(rig.ui.boxes.size(), 1);
    EXPECT_EQ(rig.ui.boxes[0].title, QStringLiteral("TarvoQ53"));
    EXPECT_EQ(rig.ui.boxes[0].icon, BoxIcon::Information);
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("EXIT"));
    rig.poke(Item::Freq, QStringLiteral("80"));
    EXPECT_TRUE(rig.serial.writes.isEmpty());
}

TEST(gendriver_Driver, InterpreterWordsAnswerAsTabled) {
    struct Case {
        const char* word;
        const char* answer;
        const char* status;
        bool traffic;
    };
    // Case and surrounding blanks are ignored, and an unknown word stays in the item as it was
    // poked. An empty status means the word leaves Ok unset, as with PULSE; DRIVER_VER sets it to
    // 1 without any traffic.
    const Case cases[] = {
        {"PULSE", "PULSE YES", "", false},
        {" 1hzpulse", "1HZPULSE YES", "", false},
        {"MOD400", "MOD400 YES", "", false},
        {"REL", "1.4", "", false},
        {"DRIVER_VER", "1.12 - 04/16", "1", false},
        {"CHKDEVICE", "Tarvo Q51-SIM-1.16 ta", "1", true},
        {"chkdevice ", "Tarvo Q51-SIM-1.16 ta", "1", true},
        {"NONSENSE", "NONSENSE", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.word);
        // start() is not called, so the start-up commands can't be mistaken for traffic caused by
        // the word.
        DriverRig rig;
        rig.poke(Item::Expander, QString::fromLatin1(c.word));
        EXPECT_EQ(rig.text(Item::Expander), QString::fromLatin1(c.answer));
        EXPECT_EQ(rig.text(Item::Ok), QString::fromLatin1(c.status));
        EXPECT_EQ(!rig.serial.writes.isEmpty(), c.traffic);
    }
}

TEST(gendriver_Driver, DeviceCheckShowsFifteenIdentityCharactersBeforeASemicolon) {
    struct Case {
        const char* reply;
        const char* text;
        const char* status;
    };
    // "IDN=" is dropped and up to fifteen characters follow the maker's name: "Q51-xyz-1.16 abc*"
    // is cut after "ab", while the semicolon ends the second text after twelve. A Q53 identity is
    // refused with 301 because the default rig is a Q51.
    const Case cases[] = {
        {"IDN=Q51-xyz-1.16 abc*", "Tarvo Q51-xyz-1.16 ab", "1"},
        {"IDN=Q51-xyz-1.16;more*", "Tarvo Q51-xyz-1.16", "1"},
        {"IDN=Q53-xyz-1.16*", "Error - 301", "301"},
        {"garbage*", "Error - 301", "301"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        DriverRig rig;
        rig.serial.generator.options().identity = c.reply;
        rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));
        EXPECT_EQ(rig.text(Item::Expander), QString::fromLatin1(c.text));
        EXPECT_EQ(rig.text(Item::Ok), QString::fromLatin1(c.status));
    }
}

TEST(gendriver_Driver, BusThatCannotBeOpenedIsReportedInBothItems) {
    DriverRig rig(modelQ51(), QStringLiteral("/BUS=RS232; COM=9"));
    // Without start(), this poke is the first use of the bus, so the open failure surfaces here.
    rig.poke(Item::Freq, QStringLiteral("80"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 303"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("303"));
    rig.poke(Item::Expander, QStringLiteral("CHKDEVICE"));
    // The bus status takes precedence: a device check that never reached a generator gives 303,
    // not the 301 of a wrong identity.
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("303"));

    DriverRig usb(modelQ51(), QStringLiteral("/BUS=USB;"));
    usb.usb.libraryMissing = true;
    usb.poke(Item::Level, QStringLiteral("-30"));
    EXPECT_EQ(usb.text(Item::Expander), QStringLiteral("Error - 304"));
    EXPECT_EQ(usb.text(Item::Ok), QStringLiteral("304"));
}

TEST(gendriver_Driver, UsbCarriesTheSameCommands) {
    DriverRig rig(modelQ51(), QStringLiteral("/BUS=USB; COM=3 IEEE=5 /service"));
    rig.usb.descriptions = {QStringLiteral("Tarvo Q51")};
    tarvo::gensim::SimGenerator generator;
    // Passes each write to the simulator and queues its reply as USB input. The simulator is
    // captured by reference, so it must live as long as commands are sent.
    rig.usb.onWrite = [&generator](FakeUsb& usb, const QByteArray& bytes) { usb.input += generator.feed(bytes); };
    rig.driver->start();
    rig.poke(Item::Freq, QStringLiteral("80.500 MHz"));
    // The fake joins all writes into one string, so this also pins their order. "80.500 MHz" goes
    // out as 80.5: the unit and the trailing zeros are dropped.
    EXPECT_EQ(rig.usb.written, QByteArray("#SRFO OFF*#SMDE 80*#SCFR 80.5*"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

TEST(gendriver_Driver, UsbConverterThatStopsAnsweringNeverReadsAsAcknowledged) {
    // The previous command's acknowledgement must not acknowledge the next one.
    DriverRig rig(modelQ51(), QStringLiteral("/BUS=USB;"));
    rig.usb.descriptions = {QStringLiteral("Tarvo Q51")};
    tarvo::gensim::SimGenerator generator;
    rig.usb.onWrite = [&generator](FakeUsb& usb, const QByteArray& bytes) { usb.input += generator.feed(bytes); };
    rig.poke(Item::Freq, QStringLiteral("80"));
    // The first command has to succeed, otherwise the 300 further down would prove nothing about a
    // leftover acknowledgement.
    ASSERT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
    rig.usb.failPurge = true;  // unplugged: purges fail and nothing reaches the generator
    rig.usb.isOpen = false;
    rig.poke(Item::Freq, QStringLiteral("90"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 300"));
}

TEST(gendriver_Driver, ModulationHandlersFollowTheirWords) {
    struct Case {
        Item item;
        const char* text;
        QList<QByteArray> bytes;
        const char* expander;
    };
    // An empty byte list means nothing may be sent. Refused modulation and RF texts answer EXIT,
    // while a refused level answers Error - 300. "1kpls2" sends type 11 but gives the same answer
    // as type 6, and a depth of 0 is valid although -5 and 120 are not.
    const Case cases[] = {
        {Item::IntExt, "1HZPULSE", {"#SMTY 6*"}, "1HZPULSE YES"},
        {Item::IntExt, "1kpls2", {"#SMTY 11*"}, "1HZPULSE YES"},
        {Item::IntExt, "INT1KHZ", {"#SMTY 1*"}, "OK"},
        {Item::IntExt, "AM", {}, "EXIT"},
        {Item::ModPer, "120", {}, "EXIT"},
        {Item::ModPer, "-5", {}, "EXIT"},
        {Item::ModPer, "0", {"#SMDE 0*"}, "OK"},
        {Item::ModOnOff, "", {}, "EXIT"},
        {Item::ModOnOff, "on", {"#SMTY 1*", "#SMON ON*"}, "OK"},
        {Item::RFOffOn, "maybe", {}, "EXIT"},
        {Item::Level, "", {}, "Error - 300"},  // no level is no number: refused, nothing sent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DriverRig rig;
        rig.poke(c.item, QString::fromLatin1(c.text));
        EXPECT_EQ(rig.serial.writtenTexts(), c.bytes);
        EXPECT_EQ(rig.text(Item::Expander), QString::fromLatin1(c.expander));
    }
}

// A level that is no number, or above what the model can give, never reaches the generator:
// refused as never acknowledged (300, a failure to every reader), and the next good level goes.
TEST(gendriver_Driver, LevelThatIsNoNumberOrAboveTheModelsMaximumIsRefusedUnsent) {
    // Covers words, blanks, spellings that number parsers often accept (nan, inf), huge values, a
    // trailing unit, a split sign and unfinished numbers. "10,5" is refused for its size and not
    // for its comma: it reads as 10.5, above the maximum of 10, whereas "0,5" is accepted below.
    const char* refused[] = {"abc",  "",     " ",  "NaN",     "nan",  "inf", "1e30", "-1e300",
                             "10.1", "10,5", "11", "-10 dBm", "- 10", "1e",  "."};
    for (const GenModel* model : {&modelQ51(), &modelQ53()}) {
        for (const char* text : refused) {
            SCOPED_TRACE(qPrintable(model->word + QLatin1Char(' ') + QLatin1String(text)));
            DriverRig rig(*model);
            rig.items.setText(Item::Level, QStringLiteral("?"));  // so that every text is a change
            rig.poke(Item::Level, QString::fromLatin1(text));
            EXPECT_TRUE(rig.serial.writes.isEmpty());
            EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
            EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 300"));
            EXPECT_EQ(rig.driver->commands().lastStatus(), 300);

            rig.poke(Item::Level, QStringLiteral("10"));  // the maximum itself is a level
            // Comparing the whole list shows that the refused text was not held back and sent
            // along with the good level.
            EXPECT_EQ(rig.serial.writtenTexts(), QList<QByteArray>{"#SCLV 10.0 dBm*"});
            EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
        }
    }
    // Blanks around the number, a plus sign, a missing leading zero, a decimal comma and an
    // exponent written E or d are all allowed. "1E1" is 10, exactly the maximum, and "-1d2" is
    // -100.
    for (const char* accepted : {" -10.0 ", "+5", ".5", "-.5", "1E1", "-1d2", "0,5"}) {
        SCOPED_TRACE(accepted);
        DriverRig rig;
        rig.poke(Item::Level, QString::fromLatin1(accepted));
        // A single write means the level was acknowledged at the first attempt.
        EXPECT_EQ(rig.serial.writes.size(), 1);
        EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
    }
}

TEST(gendriver_Driver, ModulationOnSendsTheTypeOfTxtIntExtFirst) {
    DriverRig rig;
    rig.items.setText(Item::IntExt, QStringLiteral("EXT"));  // text set, handler not run
    rig.poke(Item::ModOnOff, QStringLiteral("ON"));
    // Type 0 belongs to EXT, so the type is taken from the item's text when modulation is switched
    // on, not from the type last sent.
    EXPECT_EQ(rig.serial.writtenTexts(), (QList<QByteArray>{"#SMTY 0*", "#SMON ON*"}));
}

TEST(gendriver_Driver, WithoutComSwitchPokesChangeTextsOnlyButDoubleClicksSend) {
    DriverRig rig(modelQ51(), QStringLiteral("/BUS=RS232; IEEE=7"));
    rig.driver->start();  // the start-up commands still go to port 1
    EXPECT_EQ(rig.serial.writtenTexts(), (QList<QByteArray>{"#SRFO OFF*", "#SMDE 80*"}));
    rig.poke(Item::Freq, QStringLiteral("80"));
    // Still the two start-up commands: the poke added no write.
    EXPECT_EQ(rig.serial.writes.size(), 2);
    EXPECT_EQ(rig.text(Item::Freq), QStringLiteral("80"));
    // The double click sends the text that the earlier poke left in the item.
    rig.driver->itemDoubleClicked(Item::Freq);
    EXPECT_EQ(rig.serial.writtenTexts().last(), QByteArray("#SCFR 80*"));
}

TEST(gendriver_Driver, KeepOpenSwitchHoldsTheQ53Port) {
    DriverRig rig(modelQ53());
    // Without this switch the Q53 closes its port after a command, unlike the Q51.
    rig.poke(Item::Text1, QStringLiteral("F"));
    EXPECT_TRUE(rig.serial.isOpen());
    rig.poke(Item::Freq, QStringLiteral("80"));
    rig.poke(Item::Level, QStringLiteral("-20"));
    EXPECT_TRUE(rig.serial.isOpen());
    // Being open at the end is not enough, since a port closed and reopened between commands would
    // look the same; one recorded open rules that out.
    EXPECT_EQ(rig.serial.opens.size(), 1);
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
}

TEST(gendriver_Driver, ExitClosesTheBusAndEndsTheProgram) {
    DriverRig rig;
    rig.poke(Item::Freq, QStringLiteral("80"));
    // The Q51 keeps its port open after a command, so the closed port below is the work of EXIT.
    ASSERT_TRUE(rig.serial.isOpen());
    // Clears the answer of the previous command so that the poked word arrives as a change of
    // text.
    rig.items.setText(Item::Expander, QString());
    rig.poke(Item::Expander, QStringLiteral("EXIT"));
    EXPECT_FALSE(rig.serial.isOpen());
    EXPECT_TRUE(rig.ui.exited);
}
