// Linking client boxes to real driver processes and starting the drivers.
#include "linkbench.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// Adds nothing to the bench: the name only groups these tests. Each test gets a new fixture
// object, so folders, boxes and recorded messages start fresh, while rows looped over inside one
// test share them.
class Linking : public LinkBench {};

// One start case: the settings record as stored and the exact switch text that the started driver
// must have logged. Blanks count, because the padding of a stored field reaches the command line:
// the bus "USB" padded to 5 appears as "/BUS=USB  ;".
struct StartRow {
    const char* what;
    App app;
    int role;  // 0 generator, 1 meter one, 2 meter two
    const char* folder;
    QString driverName;  // settings field, as stored
    QString bus;
    int port;
    double address;
    // Compared as one single argument, with its leading blanks and its trailing space.
    QString expectedSwitches;
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_Linking = Linking;

// Each row stores a record, links once and reads back from the driver's own log what it was
// started with. The rows pin how the switches vary with application, driver and bus: GPIB with
// port 0 and address 19 gives "IEEE=19" and no COM part, while the K79 with port 4 and address 7
// gives "IEEE=7COM=4", with no separator.
TEST_F(driverlink_Linking, StartedDriverReceivesTheStartLineOfItsRule) {
    const QString f12(12, QLatin1Char(' ')), f17(17, QLatin1Char(' '));
    const StartRow rows[] = {
        {"conducted generator", App::Conducted, 0, "Generators", pad("TarvoQ51", 20), pad("USB", 5), 3, 0,
         f12 + " /BUS=USB  ; COM=3 IEEE=0 /service "},
        {"radiated generator", App::Radiated, 0, "Generators", pad("TarvoQ53", 20), "RS232", 2, 0,
         f12 + " /BUS=RS232; COM=2 IEEE=0 "},
        {"automotive generator of another maker", App::Automotive, 0, "Generators", pad("HP8648CX", 20), pad("GPIB", 5),
         0, 19, f12 + " /BUS=GPIB ; IEEE=19 /service "},
        {"conducted M42 power meter", App::Conducted, 1, "Power Meters", pad("M42", 20), pad("USB", 5), 0, 0,
         f17 + " /BUS=USB  ;/sn=A1|B2 "},
        {"automotive K79 field meter", App::Automotive, 1, "Field Meters", pad("TarvoK79", 20), pad("GPIB", 5), 4, 7,
         f12 + " /BUS=GPIB ; IEEE=7COM=4 "},
        {"radiated Hx75 field meter", App::Radiated, 1, "Field Meters", pad("Hx75", 20), "RS232", 6, 0,
         QString(16, QLatin1Char(' ')) + " /BUS=RS232; COM=6 "},
    };
    for (const StartRow& row : rows) {
        SCOPED_TRACE(row.what);
        // The file carries the trimmed name while the record keeps its padding, so the link has to
        // find "TarvoQ51" from a 20-character field.
        const QString path = installDriver(row.folder, row.driverName.trimmed());
        DriverLink link(row.app, boxes);
        link.setWindow(&window);
        const DriverRecord record{row.driverName, row.bus, row.port, row.address, "Instrument"};
        // Set for every row, but only the M42 row expects it in its switches, as "/sn=A1|B2". A
        // row that picked it up wrongly would fail the comparison below.
        window.linkSettings.selPowerMeter.serialNumbers = "A1|B2";
        int result = 0;
        if (row.role == 0) {
            window.linkSettings.generator = record;
            result = link.linkGenerator();
        } else {
            window.linkSettings.meter1 = record;
            result = link.linkMeter(Meter::One, row.driverName);
        }
        EXPECT_EQ(result, 1);
        const QList<QStringList> args = entries(path, "ARGS");
        ASSERT_EQ(args.size(), 1);
        // The link's switches come first, then "--", then what the ownArguments service returned,
        // which the bench fixes to "/LOG".
        EXPECT_EQ(args.first(), (QStringList{row.expectedSwitches, "--", "/LOG"}));
        EXPECT_TRUE(messages.empty());
        // Boxes and store outlive the row, so its driver is told to exit before the next row
        // links. The call is made with the flags as linking left them, then again with all three
        // set to 1.
        link.exitDrivers();
        store().GenDriverOk = store().MeterDriverOk = store().PmDriverOk = 1;
        link.exitDrivers();
    }
}

// The second linkGenerator must succeed as well, yet the log still holds one ARGS entry: the
// running driver was found and not started again.
TEST_F(driverlink_Linking, RunningDriverIsLinkedWithoutAStartAndEveryBoxIsLinkedEachTime) {
    const QString path = installDriver("Generators", "TarvoQ51");
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    ASSERT_EQ(link.linkGenerator(), 1);
    ASSERT_EQ(link.linkGenerator(), 1);
    EXPECT_EQ(entries(path, "ARGS").size(), 1);
    for (const char* name :
         {"TxtFreq", "TxtLevel", "TxtModPer", "TxtModOnOff", "TxtModIntExt", "TxtRFOnOFF", "TxtExpander", "TxtOk"})
        EXPECT_TRUE(boxes.box(name).isLinked()) << name;
    EXPECT_EQ(boxes.box("TxtFreq").linkTopic(), "TarvoQ51|FORM1");
    // A box and the driver item it is linked to may differ in name, so these two pairs are pinned
    // separately from the loop above.
    EXPECT_EQ(boxes.box("TxtModIntExt").linkItem(), "TxtIntExt");
    EXPECT_EQ(boxes.box("TxtRFOnOFF").linkItem(), "TxtRFOffON");
}

// QString's == heeds case, so this fixes the exact spelling per box: "FORM1" for the frequency but
// "Form1" for the level.
TEST_F(driverlink_Linking, RadiatedTopicsAndStatusItemDiffer) {
    installDriver("Generators", "TarvoQ51");
    DriverLink link(App::Radiated, boxes);
    link.setWindow(&window);
    ASSERT_EQ(link.linkGenerator(), 1);
    EXPECT_EQ(boxes.box("TxtFreq").linkTopic(), "TarvoQ51|FORM1");
    EXPECT_EQ(boxes.box("TxtLevel").linkTopic(), "TarvoQ51|Form1");
    EXPECT_EQ(boxes.box("TxtOk").linkItem(), "TxtOk");
}

// No driver is installed here, so the generator record that the bench sets by default names a
// program that does not exist.
TEST_F(driverlink_Linking, MissingProgramGivesTheCommunicationErrorWithTheStandardText) {
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    store().MeasureActive = kTrue;
    EXPECT_EQ(link.linkGenerator(), 0);
    ASSERT_EQ(messages.size(), 1u);
    // the standard text, and the line that names the driver and what it could say
    EXPECT_EQ(messages[0].text,
              "Instruments comunication error is occurred.\r\nTest will be aborted\r\n"
              "\"TarvoQ51\": the driver is not running");
    EXPECT_EQ(messages[0].title, pad("TarvoQ51", 20));
    // Masked, so that other bits in the flags do not matter to the test.
    EXPECT_EQ(messages[0].flags & vbCritical, vbCritical);
    EXPECT_EQ(window.endRuns, 1);
    EXPECT_TRUE(startedPids.empty());
}

TEST_F(driverlink_Linking, ProgramNamedWithExeIsFoundWithoutRegardToCase) {
    // Both the folder and the file differ in case from what the other tests install, and the
    // settings still say "TarvoQ51" without an extension.
    const QString path = installDriver("GENERATORS", "tarvoq51.EXE");
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    // The test double serves its own file name without ".exe": the topic matches without case.
    EXPECT_EQ(link.linkGenerator(), 1);
    EXPECT_EQ(entries(path, "ARGS").size(), 1);
}

// The program does exist in its folder, so the failure can only come from its name. An empty ARGS
// log and no recorded pid show that it never ran.
TEST_F(driverlink_Linking, NameWithoutAStartRuleStartsNothingAndTakesTheSecondFailurePath) {
    const QString path = installDriver("Power Meters", "TarvoPM");
    window.linkSettings.meter1 = {pad("TarvoPM", 20), pad("USB", 5), 0, 0, "PM"};
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    EXPECT_EQ(link.linkMeter(Meter::One, window.linkSettings.meter1.driverName), 0);
    EXPECT_TRUE(entries(path, "ARGS").isEmpty());
    EXPECT_TRUE(startedPids.empty());
    EXPECT_EQ(commErrors(), 1);
    // Equality of the whole list: this line must be the only one written.
    EXPECT_EQ(debugLines, QStringList{"CondLinkPowerMeter: Err=282"});
}

TEST_F(driverlink_Linking, DriverThatNeverComesUpTakesTheSecondFailurePath) {
    // A script the driver cannot read makes it end before it serves anything.
    installDriver("Generators", "TarvoQ51", "this is no directive\n");
    DriverLink link(App::Automotive, boxes);
    link.setWindow(&window);
    EXPECT_EQ(link.linkGenerator(), 0);
    // One recorded pid shows that the start itself succeeded, unlike a name without a start rule,
    // where nothing is started.
    EXPECT_EQ(startedPids.size(), 1u);
    EXPECT_EQ(commErrors(), 1);
    EXPECT_TRUE(debugLines.isEmpty());  // only the conducted copy writes the debug line
}

TEST_F(driverlink_Linking, StartedDriverThatNeverAnswersIsNotLeftBehind) {
    // Registered, yet it answers nothing, not even the link: the process the link started is ended.
    boxes.setTimeoutMs(300);
    installDriver("Generators", "TarvoQ51", "silent\n");
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    EXPECT_EQ(link.linkGenerator(), 0);
    ASSERT_EQ(startedPids.size(), 1u);
    // The process must already be gone when linkGenerator returns; TearDown would kill it only
    // later and hide a leftover.
    EXPECT_FALSE(exchange::isProcessAlive(startedPids[0]));
    EXPECT_EQ(link.startedDriver(BoxGroup::Generator), nullptr);
    EXPECT_EQ(commErrors(), 1);
}

// The generator is linked before the meter, so startedPids[0] belongs to the generator and
// startedPids[1] to the meter. The handles from startedDriver are checked against that order.
TEST_F(driverlink_Linking, HandleOfTheStartedDriverEndsThatDriver) {
    installDriver("Generators", "TarvoQ51");
    const QString meter = installDriver("Power Meters", "TarvoM41");
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    ASSERT_EQ(link.linkGenerator(), 1);
    ASSERT_EQ(link.linkMeter(Meter::One, window.linkSettings.meter1.driverName), 1);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(startedPids.size(), 2u);
    exchange::StartedProcess* generator = link.startedDriver(BoxGroup::Generator);
    exchange::StartedProcess* powerMeter = link.startedDriver(BoxGroup::Meter1);
    ASSERT_NE(generator, nullptr);
    ASSERT_NE(powerMeter, nullptr);
    EXPECT_EQ(generator->pid(), startedPids[0]);
    EXPECT_EQ(powerMeter->pid(), startedPids[1]);
    // A group whose driver was not started has no handle.
    EXPECT_EQ(link.startedDriver(BoxGroup::Meter2), nullptr);

    // A caller whose use of the fresh meter driver failed ends that one; the generator runs on.
    EXPECT_TRUE(powerMeter->end());
    EXPECT_FALSE(exchange::isProcessAlive(startedPids[1]));
    EXPECT_TRUE(exchange::isProcessAlive(startedPids[0]));
}

// This path takes the instrument from the view and not from the settings record. Its box therefore
// carries the instrument's name as title and its own short text, not the standard communication
// error.
TEST_F(driverlink_Linking, WindowTestLinkReportsAMissingDriverInItsOwnBox) {
    DriverLink link(App::Radiated, boxes);
    link.setWindow(&window);
    InstrumentView inst;
    inst.chosen = true;
    inst.instrName = "Field probe";
    inst.fileName = "Hx75";
    inst.instrType = "field meter";
    EXPECT_EQ(link.linkMeterInstrument(inst), 0);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "DDE Driver not found\r");
    EXPECT_EQ(messages[0].title, "Field probe");
}

}  // namespace
