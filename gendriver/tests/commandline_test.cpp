/*
 * Checks how the driver's start arguments become options, in two steps: switchText joins the
 * arguments up to "--" with blanks, and parseSwitches searches that one text for the switches. A
 * table covers the bus, port and address combinations, and the other tests cover the service
 * switch, forwarded arguments and the help lines. No device is involved.
 */
#include "gendriver/commandline.h"

#include <gtest/gtest.h>

using namespace tarvo::gendriver;

namespace {

// One switch text with the options expected from it. The prefix is "#" and the address in two
// digits, so IEEE=7 gives "#07".
struct SwitchCase {
    const char* line;
    StartAction action;
    bool busAccepted;
    BusKind bus;
    bool linkActive;
    int comPort;
    int ieee;
    const char* prefix;
};

}  // namespace

TEST(gendriver_CommandLine, SwitchesAreFoundAsTheTestProgramWritesThem) {
    // The switch name /BUS= is found in any case, but its value must be upper case and be followed
    // by a semicolon. COM= is matched in upper case only: "com=2" leaves port 1 with the link
    // inactive. With USB the port and address are ignored and stay 0, and help wins over info when
    // both are given.
    const SwitchCase cases[] = {
        {"/BUS=USB; COM=3 IEEE=5 /service", StartAction::Run, true, BusKind::Usb, true, 0, 0, "#00"},
        {"/BUS=RS232; COM=4 IEEE=7", StartAction::Run, true, BusKind::Serial, true, 4, 7, "#07"},
        {"/BUS=USB  ; COM=3 IEEE=5", StartAction::Run, true, BusKind::Usb, true, 0, 0, "#00"},
        {"/BUS=RS232; IEEE=7", StartAction::Run, true, BusKind::Serial, false, 1, 7, "#07"},
        {"/bus=RS232; COM=2", StartAction::Run, true, BusKind::Serial, true, 2, 0, "#00"},
        {"/BUS=rs232; COM=2", StartAction::Run, false, BusKind::Serial, false, 0, 0, "#00"},
        {"/BUS=RS232; com=2", StartAction::Run, true, BusKind::Serial, false, 1, 0, "#00"},
        {"/BUS=RS232; COM=12 IEEE=0 /service ", StartAction::Run, true, BusKind::Serial, true, 12, 0, "#00"},
        {"/BUS=RS232; COM=3;", StartAction::Run, true, BusKind::Serial, true, 3, 0, "#00"},
        {"/BUS=GPIB ; COM=3", StartAction::Run, false, BusKind::Serial, false, 0, 0, "#00"},
        {"/BUS=RS232 COM=3", StartAction::Run, false, BusKind::Serial, false, 0, 0, "#00"},
        {"x; /BUS=RS232 COM=3", StartAction::Run, false, BusKind::Serial, false, 0, 0, "#00"},
        {"", StartAction::Run, false, BusKind::Serial, false, 0, 0, "#00"},
        {" /info /service", StartAction::Info, false, BusKind::Serial, true, 1, 0, "#00"},
        {"/INFO /H", StartAction::Help, false, BusKind::Serial, false, 0, 0, "#00"},
        {"/h", StartAction::Help, false, BusKind::Serial, false, 0, 0, "#00"},
        // Characters that grow when upper-cased do not shift the switches out of place.
        {"\xdf /BUS=USB;", StartAction::Run, true, BusKind::Usb, true, 0, 0, "#00"},
        {"\xdf\xdf /bus=RS232; COM=5 IEEE=3", StartAction::Run, true, BusKind::Serial, true, 5, 3, "#03"},
    };
    for (const SwitchCase& c : cases) {
        // Latin-1 turns \xdf into a sharp s, which becomes "SS" in upper case. A position found in
        // an upper-cased copy would be one character too far for each of them, two in the last
        // case.
        const StartOptions o = parseSwitches(QString::fromLatin1(c.line));
        SCOPED_TRACE(c.line);
        EXPECT_EQ(o.action, c.action);
        EXPECT_EQ(o.busAccepted, c.busAccepted);
        EXPECT_EQ(o.bus, c.bus);
        EXPECT_EQ(o.linkActive, c.linkActive);
        EXPECT_EQ(o.comPort, c.comPort);
        EXPECT_EQ(o.ieeeAddress, c.ieee);
        EXPECT_EQ(o.scanAddressPrefix, QByteArray(c.prefix));
    }
}

TEST(gendriver_CommandLine, ServiceSwitchIsReadInAnyCase) {
    EXPECT_TRUE(parseSwitches(QStringLiteral("/BUS=USB; /Service")).service);
    EXPECT_FALSE(parseSwitches(QStringLiteral("/BUS=USB;")).service);
}

TEST(gendriver_CommandLine, ForwardedTextNeverActsAsASwitch) {
    // The test program's own command line follows "--": a path such as /info/... or /home/...
    const QStringList arguments{QStringLiteral("/BUS=RS232; COM=2 IEEE=0 /service "), QStringLiteral("--"),
                                QStringLiteral("/info/h/tests/x.TST"), QStringLiteral("/BUS=USB;"),
                                QStringLiteral("/SERVICE")};
    const QString text = switchText(arguments);
    // The trailing blank of the first argument is kept, since joining does not trim.
    EXPECT_EQ(text, QStringLiteral("/BUS=RS232; COM=2 IEEE=0 /service "));
    const StartOptions o = parseSwitches(text);
    EXPECT_EQ(o.action, StartAction::Run);
    EXPECT_EQ(o.bus, BusKind::Serial);
    EXPECT_EQ(o.comPort, 2);

    // Here the bus and the port are separate arguments, so the port is found only if they are
    // joined before parsing. The only /SERVICE stands after "--" and must not count.
    const StartOptions withoutService = parseSwitches(switchText(
        {QStringLiteral("/BUS=RS232;"), QStringLiteral("COM=2"), QStringLiteral("--"), QStringLiteral("/SERVICE")}));
    EXPECT_FALSE(withoutService.service);
    EXPECT_EQ(withoutService.comPort, 2);
}

TEST(gendriver_CommandLine, ArgumentsAreJoinedWithSingleBlanks) {
    EXPECT_EQ(switchText({QStringLiteral("/bus=RS232;"), QStringLiteral("COM=2")}),
              QStringLiteral("/bus=RS232; COM=2"));
    EXPECT_EQ(switchText({}), QString());
}

TEST(gendriver_CommandLine, HelpLinesAreTheDriversOwn) {
    const QStringList lines = helpLines();
    // Stops the test on a wrong count, because the lines below index up to 6.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral("/BUS=bus_type"));
    EXPECT_TRUE(lines[1].startsWith(QLatin1Char('\t')));
    EXPECT_EQ(lines[6], QStringLiteral("/SERVICE: resizing enabled"));
}
