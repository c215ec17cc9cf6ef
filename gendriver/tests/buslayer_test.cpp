/*
 * Runs the bus layer against fake serial and USB devices to pin down when a line is opened, held
 * open or closed, and which error number is left behind. Two small rigs wire a BusLayer to the
 * fakes and collect what its hooks report, while one test goes through the whole driver rig to see
 * the retries as the items show them. The last tests write port maps into a temporary folder and
 * check the lookup, first directly and then through the bus layer's hook. In these tests the
 * result of openBus tells whether the line is open afterwards, so a Close that returns true has
 * left it open.
 */
#include "fakes.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace tarvo::gendriver;
using namespace tarvo::gendriver::testing;

namespace {

// The bus comes last because its constructor takes the address of the fake serial line and hooks
// that capture this. The members they use therefore exist before the bus and outlive it. A copied
// rig would still have hooks pointing to the first one.
struct SerialRig {
    // The hooks go by position: hold the port open, progress text, message (left empty here), port
    // lookup. The lookup gets an empty map path, so COM n becomes /dev/ttyS(n-1), for example port
    // 1 gives /dev/ttyS0.
    explicit SerialRig(const GenModel& model, int comPort = 1)
        : serial(&timing),
          bus(model, BusKind::Serial, comPort, &serial, nullptr,
              BusLayer::Hooks{[this] { return keepOpen; },
                              [this](const QString& t) { progress << t; },
                              {},
                              [](int n) { return lookUpComPort(n, QString()); }}) {}
    FakeTiming timing;
    FakeSerial serial;
    // The hook reads this at the time of the call, so a test can change it between two openBus
    // calls.
    bool keepOpen = false;
    QStringList progress;
    BusLayer bus;
};

// The USB counterpart has no serial line and port number 0. Only the message hook is filled, and
// the bus again stands last so that it is built after the fake it points to.
struct UsbRig {
    explicit UsbRig(const GenModel& model = modelQ51())
        : bus(model, BusKind::Usb, 0, nullptr, &usb,
              BusLayer::Hooks{{}, {}, [this](const QString& t) { messages << t; }, {}}) {}
    FakeUsb usb;
    QStringList messages;
    BusLayer bus;
};

}  // namespace

TEST(gendriver_BusLayer, Q51KeepsItsPortOpenAfterTheFirstCommand) {
    SerialRig rig(modelQ51());
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Open));
    // A serial open that succeeds leaves 1 as the bus error, whereas the USB table further down
    // expects 0 on success. Code that tests for an error has to respect both.
    EXPECT_EQ(rig.bus.lastBusError(), 1);
    EXPECT_EQ(rig.progress, QStringList{QStringLiteral("Connecting to serial port 1")});
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Close));  // the close mode leaves it open
    EXPECT_TRUE(rig.bus.serialIsOpen());
    EXPECT_EQ(rig.serial.opens.size(), 1);
    rig.bus.closeBus();
    EXPECT_FALSE(rig.bus.serialIsOpen());
}

TEST(gendriver_BusLayer, Q53ClosesItsPortAfterEveryExchangeUnlessHeld) {
    SerialRig rig(modelQ53());
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Open));
    // With nothing holding the port, this model really closes on the Close mode, and false reports
    // the closed line.
    EXPECT_FALSE(rig.bus.openBus(true, busmode::Close));
    EXPECT_FALSE(rig.bus.serialIsOpen());
    EXPECT_EQ(rig.serial.closes, 1);

    rig.keepOpen = true;                                 // Text1 = "F"
    EXPECT_FALSE(rig.bus.openBus(true, busmode::Open));  // ignored while held, port still closed
    EXPECT_TRUE(rig.bus.openBus(true, busmode::OpenEvenWhenHeld));
    // While held, the Close mode has no effect, which is why the count of closes stays at the 1
    // from the first half of the test.
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Close));
    EXPECT_TRUE(rig.bus.serialIsOpen());
    EXPECT_EQ(rig.serial.closes, 1);
}

TEST(gendriver_BusLayer, PortThatCannotBeOpenedGives303AndIsTriedAgain) {
    SerialRig rig(modelQ51(), 7);  // /dev/ttyS6 does not exist in the fake
    EXPECT_FALSE(rig.bus.openBus(true, busmode::Open));
    EXPECT_EQ(rig.bus.lastBusError(), status::SerialOpenFailed);
    rig.serial.existing << QStringLiteral("/dev/ttyS6");
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Open));
    // The fake also records attempts that fail, so 2 means one failed and one successful open. The
    // earlier failure is not remembered as final.
    EXPECT_EQ(rig.serial.opens.size(), 2);
}

TEST(gendriver_BusLayer, LineThatWentAwayIsOpenedAnewByTheNextCommand) {
    DriverRig rig;  // Q51: the port stays open between commands
    rig.poke(Item::Freq, QStringLiteral("80"));
    ASSERT_EQ(rig.serial.opens.size(), 1);
    rig.serial.failWrites = true;
    rig.poke(Item::Freq, QStringLiteral("90"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("300"));
    EXPECT_EQ(rig.serial.opens.size(), 4);  // attempts 2 to 4 opened the port again
    rig.serial.failWrites = false;
    rig.poke(Item::Freq, QStringLiteral("100"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("1"));
    rig.serial.existing.clear();  // the device has vanished altogether
    // The port is still open from the last good command, so only a failing write makes the driver
    // notice the loss. Reopening then fails too, and the result is 303 for the open instead of the
    // 300 given above for a device that was still there.
    rig.serial.failWrites = true;
    rig.poke(Item::Freq, QStringLiteral("110"));
    EXPECT_EQ(rig.text(Item::Ok), QStringLiteral("303"));
    EXPECT_EQ(rig.text(Item::Expander), QStringLiteral("Error - 303"));
}

TEST(gendriver_BusLayer, PortZeroIsNeverOpened) {
    SerialRig rig(modelQ51(), 0);
    EXPECT_FALSE(rig.bus.openBus(true, busmode::Open));
    EXPECT_EQ(rig.bus.lastBusError(), status::SerialOpenFailed);
    // Port 7 above left a recorded attempt, but port 0 is turned down before the serial line is
    // asked at all.
    EXPECT_TRUE(rig.serial.opens.isEmpty());
}

TEST(gendriver_BusLayer, UsbDescriptionsMatchInListingOrder) {
    struct Case {
        QStringList descriptions;
        bool missingLibrary;
        bool refuseOpen;
        bool opened;
        int error;
        // How often the devices were listed: a search that finds no match is repeated up to 4
        // listings, while a match, even one that cannot be opened, or a missing library ends it
        // after 1. Error 304 stands for nothing found, 302 for found but not opened.
        int listings;
        QStringList openRequests;
    };
    const QString generic = QStringLiteral("USB <-> Serial");
    const Case cases[] = {
        // the generic converter listed first wins
        {{generic, QStringLiteral("Tarvo Q51")}, false, false, true, 0, 1, {generic}},
        // found by containment, opened by the searched text
        {{QStringLiteral("Tarvo Q51 USB")}, false, false, false, 302, 1, {QStringLiteral("Tarvo Q51")}},
        {{QStringLiteral("Tarvo Q51")}, false, false, true, 0, 1, {QStringLiteral("Tarvo Q51")}},
        {{QStringLiteral("Tarvo Q51")}, false, true, false, 302, 1, {QStringLiteral("Tarvo Q51")}},
        {{QStringLiteral("Tarvo Q53")}, false, false, false, 304, 4, {}},
        {{}, false, false, false, 304, 4, {}},
        // no USB library: never reported as success
        {{}, true, false, false, 304, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.descriptions.join(QLatin1Char('|')).toStdString());
        // Each case needs a new rig, since the listing count and the open requests add up over the
        // life of the fake.
        UsbRig rig;
        rig.usb.descriptions = c.descriptions;
        rig.usb.libraryMissing = c.missingLibrary;
        rig.usb.refuseOpen = c.refuseOpen;
        EXPECT_EQ(rig.bus.openBus(true, busmode::Open), c.opened);
        EXPECT_EQ(rig.bus.lastBusError(), c.error);
        EXPECT_EQ(rig.usb.listings, c.listings);
        EXPECT_EQ(rig.usb.openRequests, c.openRequests);
    }
}

TEST(gendriver_BusLayer, OpenUsbStaysOpenAndReadsOnlyWhatArrived) {
    UsbRig rig;
    rig.usb.descriptions = {QStringLiteral("Tarvo Q51")};
    ASSERT_TRUE(rig.bus.openBus(true, busmode::Open));
    // An open USB device answers true without another search, hence the single listing checked
    // next.
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Close));  // mode ignored while open
    EXPECT_EQ(rig.usb.listings, 1);
    rig.usb.input = "CFR=OK*";
    EXPECT_EQ(rig.bus.bytesWaiting(), 7);
    EXPECT_EQ(rig.bus.readBytes(32), QByteArray("CFR=OK*"));  // no padding to the asked count
    EXPECT_TRUE(rig.bus.closeBus());
    EXPECT_FALSE(rig.bus.usbIsOpen());
}

TEST(gendriver_BusLayer, UsbLineSettingFailureShowsAMessageButKeepsTheDevice) {
    UsbRig rig;
    rig.usb.descriptions = {QStringLiteral("Tarvo Q51")};
    rig.usb.failLine = true;
    // Failing line settings are not fatal: the open still succeeds and the user is told through
    // the message hook.
    EXPECT_TRUE(rig.bus.openBus(true, busmode::Open));
    EXPECT_EQ(rig.messages.size(), 1);
}

namespace {
// Writes the bytes unchanged, so the line ends are those of the test. Truncation lets a loop reuse
// the same file for every case, and the QFile closes on return, so the text is on disk before a
// lookup reads it.
QString writeMap(const QTemporaryDir& dir, const QByteArray& text) {
    const QString ini = dir.filePath(QStringLiteral("ComPorts.ini"));
    QFile f(ini);
    f.open(QIODevice::WriteOnly | QIODevice::Truncate);
    f.write(text);
    return ini;
}
}  // namespace

TEST(gendriver_BusLayer, PortsFileNamesTheDeviceOfEachComPort) {
    QTemporaryDir dir;
    const QString ini = writeMap(
        dir, "[ports]\r\n; the bench\r\n# comment\r\n\r\ncom1 = /dev/pts/5\r\nCOM3=sim/tty\r\nCOM12=/dev/ttyUSB0\r\n");
    const struct {
        int port;
        QString device;
    } cases[] = {
        {1, QStringLiteral("/dev/pts/5")},
        {3, dir.filePath(QStringLiteral("sim/tty"))},  // relative to the file's own folder
        {12, QStringLiteral("/dev/ttyUSB0")},
        {2, QStringLiteral("/dev/ttyS1")},  // not in the map: the default
        {4, QStringLiteral("/dev/ttyS3")},
    };
    for (const auto& c : cases) {
        const PortLookup port = lookUpComPort(c.port, ini);
        EXPECT_EQ(port.device, c.device) << "COM" << c.port;
        EXPECT_TRUE(port.fault.isEmpty()) << qPrintable(port.fault);
    }
    // A map file that does not exist counts as no map, not as a fault, and gives the same defaults
    // as an empty path.
    EXPECT_EQ(lookUpComPort(4, dir.filePath(QStringLiteral("missing.ini"))).device, QStringLiteral("/dev/ttyS3"));
    EXPECT_EQ(lookUpComPort(1, QString()).device, QStringLiteral("/dev/ttyS0"));
}

// A map with a wrong line names no device for any port: a typing error must never send the
// generator's commands to the default serial port, which may hold another instrument.
TEST(gendriver_BusLayer, WrongPortMapLineLeavesEveryPortUnusableAndNamesTheLine) {
    const struct {
        const char* what;
        QByteArray map;
        const char* fault;
    } cases[] = {
        {"no equals sign", "; bench\r\nCOM1 /dev/ttyUSB0\r\nCOM2=/dev/pts/1\r\n",
         "ComPorts.ini line 2: \"COM1 /dev/ttyUSB0\" is not COMn=device"},
        {"misspelt name", "CMO1=/dev/ttyUSB0\n", "line 1: \"CMO1=/dev/ttyUSB0\" is not COMn=device"},
        {"no number", "COM=/dev/ttyUSB0\n", "line 1:"},
        {"port 0", "COM0=/dev/ttyUSB0\n", "line 1:"},
        {"no name", "=/dev/ttyUSB0\n", "line 1:"},
        {"no device", "COM2=/dev/pts/1\r\nCOM1=\r\n", "line 2: COM1 names no device"},
        {"named twice", "COM1=/dev/a\nCOM2=/dev/c\ncom1=/dev/b\n", "line 3: COM1 is named again (first on line 1)"},
        {"a resource's name", "COM2=/dev/pts/1\r\nCOM1=:/tty\r\n",
         "line 2: COM1's device \":/tty\" names no file: a path that begins with \":\" is none"},
    };
    QTemporaryDir dir;
    for (const auto& c : cases) {
        const QString ini = writeMap(dir, c.map);
        // Port 3 appears in none of the maps and port 2 has a good line in several, yet both must
        // be refused along with port 1.
        for (int port : {1, 2, 3}) {
            const PortLookup lookup = lookUpComPort(port, ini);
            EXPECT_TRUE(lookup.device.isEmpty()) << c.what << ", COM" << port << ": " << qPrintable(lookup.device);
            EXPECT_TRUE(lookup.fault.contains(QLatin1String(c.fault))) << c.what << ": " << qPrintable(lookup.fault);
        }
    }
}

// Through the bus layer: the port is not opened at all, the bus error is 303 and the fault is
// kept for the window.
TEST(gendriver_BusLayer, WrongPortMapGivesTheSerialBusErrorWithoutOpeningAnything) {
    QTemporaryDir dir;
    // The second name ends in the letter I, not the digit 1. Port 1 has its own line above it and
    // is still refused.
    const QString ini = writeMap(dir, "COM1 = /dev/ttyS0 ; the bench\r\nCOMI=/dev/ttyS0\r\n");
    FakeTiming timing;
    FakeSerial serial(&timing);
    BusLayer bus(modelQ51(), BusKind::Serial, 1, &serial, nullptr,
                 {nullptr, nullptr, nullptr, [ini](int n) { return lookUpComPort(n, ini); }});
    EXPECT_FALSE(bus.openBus(true, busmode::Open));
    EXPECT_EQ(bus.lastBusError(), status::SerialOpenFailed);
    // The fake does accept /dev/ttyS0, as the first test shows, so an empty list proves that the
    // map's fault stopped the open.
    EXPECT_TRUE(serial.opens.isEmpty());
    EXPECT_TRUE(bus.fault().contains(QLatin1String("line 2"))) << qPrintable(bus.fault());
}
