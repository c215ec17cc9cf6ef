// Meter readings through real meter drivers: each reply form gives its value.
#include "linkbench.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>

#include "model/numtext.h"
#include "platform/files/vbnum.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// Runs DriverLink against meter drivers that are only scripts: a test lists the replies, takes
// readings through the link and compares the returned values with the captions, texts and statuses
// that the recording window kept. meter() comes first in a test, because it installs the driver
// and creates the link; window settings and store flags are set after it and take effect when a
// reading is taken. The exchange log of the driver shows what was asked and in which order. The
// table of meter roles further down runs the methods that return a MeterReading and ties each
// shown number to its caption.
struct Reply {
    const char* text;
    float value;
    const char* shown;  // read-out expected ("" = not checked)
};

class Readings : public LinkBench {
protected:
    // What installDriver returned for the last meter() call; exchangeOf takes it to find the log
    // of that driver.
    QString driver;
    // Null until meter() has run, so a test must call meter() before it touches the link.
    std::unique_ptr<DriverLink> link;

    // A meter driver that passes its device check and answers the given replies in turn.
    void meter(App app, const char* folder, const QString& name, const std::vector<Reply>& replies,
               const char* readingItem = "TxtLevel") {
        // The status is set to 1 by the device check and stays there, so the status request after
        // each reading finds a good value too. Only the item named by readingItem gets replies, so
        // it must be the one the link asks for in that role.
        QString script = "on poke TxtExpander CHKDEVICE set TxtOK 1\non request " + QString(readingItem) + " reply";
        // Only the text of a Reply goes into the script; value and shown are for the loops of the
        // tests. Requests beyond the list get the last reply again, which the pulse window and the
        // double poll below rely on.
        for (const Reply& r : replies) script += " \"" + QString(r.text) + "\"";
        driver = installDriver(folder, name, script + "\n");
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        // A DUMMY reply carries no number of its own. The tests that send one expect 11, which
        // lies within this level of 10 plus or minus 2.
        window.linkSettings.testLevel = 10;
        window.linkSettings.tolerance = 2;
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_Readings = Readings;

TEST_F(driverlink_Readings, ConductedPowerMeterReplies) {
    // The expected voltage is 2 * sqrt(50 * watts): 12.5 mW is 0.0125 W, 50 * 0.0125 is 0.625, its
    // root 0.7906, doubled 1.5811 V. DUMMY goes through the same formula with 11 W. A dBm reply
    // has no known unit mark and four pieces are too many, so both give 0.
    const std::vector<Reply> replies{{"12.5 mW", 1.5811388f, "1.58 V"},
                                     {"-12.3 dBm", 0, "000 V"},
                                     {"1 mW|2 mW|3 mW|4 mW", 0, ""},
                                     {"DUMMY", 2.0f * std::sqrt(50.0f * 11.0f), ""}};
    meter(App::Conducted, "Power Meters", "TarvoM41", replies);
    // The settings hold the driver name padded with blanks to 20 characters while the driver is
    // installed under the bare name, so the link has to match the two.
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.envImp150 = false;
    window.enabled["lbMonitorMeas"] = true;
    store().MakingTable = kTrue;
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.text);
        // A reading that does not reach a read-out leaves its caption alone, so without this
        // removal the text of the previous reply could pass for the present one.
        window.captions.remove("lbMonitorMeas");
        EXPECT_NEAR(link->readPowerMeter(false), r.value, 1e-3);
        if (*r.shown) {
            // The raw caption has a leading blank, " 1.58 V", which the role table below compares
            // untrimmed.
            EXPECT_EQ(window.captions["lbMonitorMeas"].trimmed(), r.shown);  // the model formats it
        }
    }
    // The statuses pile up over the whole loop, so this asks only that one of the replies raised
    // the text; "-12.3 dBm" is the one whose unit parses as unknown.
    EXPECT_TRUE(window.statuses.contains("Unit is not correct"));
    // The first reading checked the device; the others went straight to the reading.
    const QStringList ex = exchangeOf(driver);
    // TxtOK is requested twice: once after CHKDEVICE for the device itself, and once after
    // TxtLevel for the reading just fetched.
    EXPECT_EQ(ex.mid(0, 5), (QStringList{"POKE TxtExpander CHKDEVICE", "REQUEST TxtOK", "POKE TxtExpander GETVALUE",
                                         "REQUEST TxtLevel", "REQUEST TxtOK"}));
    EXPECT_EQ(ex.count("POKE TxtExpander CHKDEVICE"), 1);
    EXPECT_EQ(commErrors(), 0);
}

TEST_F(driverlink_Readings, ConductedForwardAndReverseWithCouplings) {
    // 5 W is about 37 dBm and the forward coupling of 40 dB lifts it to 77.0. 3 W is about 34.8
    // dBm and stays there, because the forward coupling does not touch the reverse channel.
    meter(App::Conducted, "Power Meters", "TarvoM41", {{"5 W|3 W", 0, ""}});
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.fwdCouplingDb = 40;
    // Kind 2 makes a reply of two pieces forward and reverse. With kind 1 the same two pieces
    // would be monitor and forward.
    store().CalMeterKind = 2;
    // The returned number is the monitor reading, and a forward and reverse pair has none; the
    // levels reach the window through the captions alone.
    EXPECT_EQ(link->readPowerMeter(false), 0.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "77.0 dBm");
    EXPECT_EQ(window.captions["lbRevMeas"], "34.8 dBm");
    EXPECT_EQ(window.captions["lbMonitorMeas"], "------");
}

TEST_F(driverlink_Readings, AutomotiveFieldMeterReplies) {
    // This reader wants a blank before V/m, so "12.34V/m" counts as a wrong unit and gives 0 with
    // "000 V". A number with a negative exponent reads as 0, a decimal comma is accepted, and over
    // range is reported by the value -10000.
    const std::vector<Reply> replies{{"12.34 V/m", 12.34f, "12.34 V/m"},   {"12.34V/m", 0, "000 V"},
                                     {"1.5E-02 V/m", 0, "0.00 V/m"},       {"3,5 V/m", 3.5f, "3.50 V/m"},
                                     {"over range", -10000, "over range"}, {"DUMMY", 11, "11.00 V/m"}};
    meter(App::Automotive, "Field Meters", "TarvoK79", replies);
    window.linkSettings.meter1 = {pad("TarvoK79", 20), "GPIB", 4, 7, "Field probe"};
    store().CurFreq = 80;
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.text);
        EXPECT_NEAR(link->readFieldMeter(), r.value, 1e-4);
        EXPECT_EQ(window.captions["lbMonitorMeas"], r.shown);
        EXPECT_EQ(window.texts["tbMakeMonitor"], r.shown);
    }
    // The current frequency of 80 travels inside the reading command, with one decimal for this
    // driver.
    EXPECT_TRUE(exchangeOf(driver).contains("POKE TxtExpander GETVALUE 80.0"));
    EXPECT_TRUE(window.statuses.contains("Over Range"));
}

TEST_F(driverlink_Readings, AutomotivePowerMeterReadsLevelsInDbm) {
    // These replies are levels in dBm already, not watts, and come as forward and reverse.
    const std::vector<Reply> replies{{"-10.5|-30", 0, ""}, {"-200|-30", 0, ""}};
    // In this role the link requests TxtW, so the script has to answer that item and not the
    // default TxtLevel.
    meter(App::Automotive, "Power Meters", "M42", replies, "TxtW");
    window.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter"};
    window.linkSettings.revCouplingDb = 10;
    store().MeasureActive = kTrue;
    // The levels are not the return value, which stays 0 here; they are fetched with autoFwdDbm
    // and autoRevDbm. The reverse one includes its coupling: -30 + 10 = -20.
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_FLOAT_EQ(link->autoFwdDbm(), -10.5f);
    EXPECT_FLOAT_EQ(link->autoRevDbm(), -20.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "-10.5 dBm");
    // A forward level of -200 puts both levels at -199, also the reverse one, whose own reply was
    // -30. The caption drops the decimal, the text box keeps it.
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "-199 dBm");
    EXPECT_EQ(window.texts["tbMakeReverse"], "-199.0 dBm");
    EXPECT_FLOAT_EQ(link->autoRevDbm(), -199.0f);

    store().MeasureActive = kFalse;  // not measuring: nothing is asked
    // The log keeps growing during a test, so an unchanged length shows that the call sent nothing
    // to the driver.
    const int before = static_cast<int>(exchangeOf(driver).size());
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_EQ(exchangeOf(driver).size(), before);
}

TEST_F(driverlink_Readings, RadiatedPowerMeterGivesTheFieldAndWatchesTheReverse) {
    const std::vector<Reply> replies{
        {"0.5 W|0.01 W", 5.0f, ""}, {"1 W|0.5 W", std::sqrt(50.0f), ""}, {"1 W|2 W|3 W", 0, ""}};
    meter(App::Radiated, "Power Meters", "TarvoM41", replies);
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    // With this flag readFieldMeter asks the power meter and turns its forward power into a field:
    // sqrt(50 * 0.5) = 5 for 0.5 W and sqrt(50 * 1) = 7.07 for 1 W.
    window.linkSettings.meter1IsPowerMeter = true;
    window.linkSettings.distance = 1;
    store().SweepActive = kTrue;
    EXPECT_NEAR(link->readFieldMeter(), 5.0f, 1e-4);
    // The reverse power is 0.01 W against 0.5 W forward, 17 dB lower, and the flag stays clear.
    // The next reply has 0.5 W against 1 W, only 3 dB lower, and sets it.
    EXPECT_FALSE(isSet(store().FwdRevTooLow));
    EXPECT_EQ(window.captions["lbFwdMeas"], "27.0 dBm");
    EXPECT_NEAR(link->readFieldMeter(), std::sqrt(50.0f), 1e-4);
    EXPECT_TRUE(isSet(store().FwdRevTooLow));
    // Three pieces are no forward and reverse pair for this role, so the field is 0.
    EXPECT_EQ(link->readFieldMeter(), 0.0f);

    store().SweepActive = kFalse;
    EXPECT_EQ(link->readFieldMeter(), 0.0f);
}

TEST_F(driverlink_Readings, RadiatedPulseModulationKeepsThePeakOfItsWindow) {
    // The peak sits in the middle on purpose of the comparison: the first reply would give sqrt(5)
    // = 2.24 and the last sqrt(10) = 3.16, so only the highest of the window gives 5.
    meter(App::Radiated, "Power Meters", "TarvoM41", {{"0.1 W", 0, ""}, {"0.5 W", 0, ""}, {"0.2 W", 0, ""}});
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.meter1IsPowerMeter = true;
    window.linkSettings.modIndex = 6;  // 1 Hz pulse: two seconds of readings
    store().SweepActive = kTrue;
    EXPECT_NEAR(link->readFieldMeter(), 5.0f, 1e-4);  // the 0.5 W peak
}

TEST_F(driverlink_Readings, RadiatedFieldProbeIsPolledThroughThePulseWindow) {
    meter(App::Radiated, "Field Meters", "LzbProbe", {{"1 V/m", 0, ""}, {"2 V/m", 0, ""}, {"3 V/m", 0, ""}});
    window.linkSettings.meter1 = {pad("LzbProbe", 20), "RS232", 2, 0, "Field meter"};
    store().SweepActive = kTrue;
    // filter() keeps entries that contain the text, so a command followed by a frequency would be
    // counted as well.
    auto readings = [this] { return exchangeOf(driver).filter("POKE TxtExpander GETVALUE").size(); };
    // The order of the cases matters, since they share one list of replies: the first case uses up
    // "1 V/m", the second "2 V/m", and the pulse case gets "3 V/m" and then that same reply for
    // the rest of its window.
    struct Case {
        int modIndex;
        float value;  // the last reply of the window counts
        bool polledAgain;
    };
    // Continuous and AM modulation: one reading; pulse modulation: polled until its window ends.
    for (const Case& c : {Case{0, 1.0f, false}, Case{12, 2.0f, false}, Case{6, 3.0f, true}}) {
        SCOPED_TRACE(c.modIndex);
        window.linkSettings.modIndex = c.modIndex;
        // The log runs on across the cases, so each one counts from its own start.
        const auto before = readings();
        EXPECT_NEAR(link->readFieldMeter(), c.value, 1e-4);
        EXPECT_EQ(readings() - before > 1, c.polledAgain);
    }
}

TEST_F(driverlink_Readings, RadiatedSecondPowerMeterPollsTwice) {
    meter(App::Radiated, "Power Meters", "M42", {{"0.5W|0.01W", 0, ""}});
    window.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter 2"};
    store().SweepActive = kTrue;
    // The expected number is 20 * log10(5 V) + 13 = 13.9794 + 13, with 5 V = sqrt(50 * 0.5).
    // Straight from the power it would be 10 * log10(500) = 26.9897, which the tolerance of 1e-3
    // does not accept.
    EXPECT_NEAR(link->readPowerMeter2(), 26.9794f, 1e-3);  // about 26.98
    EXPECT_EQ(window.captions["lbFwdMeas"], "27.0 dBm");
    // count() compares whole entries, so this also holds the command to a bare GETVALUE without a
    // frequency. Both polls get the single scripted reply.
    EXPECT_EQ(exchangeOf(driver).count("POKE TxtExpander GETVALUE"), 2);
}

TEST_F(driverlink_Readings, DeviceTestReportsOfTheWindows) {
    meter(App::Conducted, "Power Meters", "TarvoM41", {{"1 W", 0, ""}});
    // Installed again under the same name to replace the script of meter(). Status 10 passes the
    // device check as 1 does, but is reported as "Mock Device OK"; no reading is asked for, so no
    // reply is scripted.
    installDriver("Power Meters", "TarvoM41", "on poke TxtExpander CHKDEVICE set TxtOK 10\n");
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    InstrumentView inst;
    inst.chosen = true;
    inst.instrName = "PM A";
    inst.fileName = "TarvoM41";
    inst.instrType = "power meter";
    // With true the report goes to a message box and the returned text is empty; with false,
    // further down, the report is returned and no box appears.
    EXPECT_EQ(link->checkChosenInstrument(&inst, true), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Driver test.....Driver works correctly\r\nDevice test.....Mock Device OK");
    EXPECT_EQ(messages[0].title, "PM A");
    EXPECT_EQ(messages[0].flags, vbInformation);

    messages.clear();
    installDriver("Power Meters", "TarvoM41", "on poke TxtExpander CHKDEVICE set TxtOK 2\n");
    // The returned report carries the instrument name on its first line, which the message box
    // shows as its title, and a failed check adds a line with the driver name and the status.
    EXPECT_EQ(link->checkChosenInstrument(&inst, false),
              "PM A:\r\nDriver test.....Driver works correctly\r\nDevice test.....LINK failed - Err: 2\r\n"
              "\"TarvoM41\": no reply from the instrument (status 2)");
    EXPECT_TRUE(messages.empty());

    EXPECT_EQ(link->checkChosenInstrument(nullptr, true), "");
    EXPECT_EQ(messages.back().text, "No instrument chosen.");
}

TEST_F(driverlink_Readings, RadiatedMeterDeviceTestAddsTheSwitchOffTimeText) {
    meter(App::Radiated, "Field Meters", "LzbProbe", {{"1 V/m", 0, ""}});
    installDriver("Field Meters", "LzbProbe", "on poke TxtExpander CHKDEVICE set TxtOK 10\n");
    InstrumentView inst;
    inst.chosen = true;
    inst.instrName = "Probe";
    inst.fileName = "LzbProbe";
    inst.instrType = "field meter";
    EXPECT_EQ(link->checkChosenInstrument(&inst, true), "");
    ASSERT_EQ(messages.size(), 1u);
    // The second "Device OK" is joined straight to the first text, with no separator between them.
    EXPECT_EQ(messages[0].text, "Driver test.....Driver works correctly\r\nDevice test.....Mock Device OKDevice OK");
    // A check the operator asked for ends the driver program.
    EXPECT_EQ(exchangeOf(driver).last(), "EXIT");
    // The whole list is compared, so one more wait, another length or another order fails here.
    EXPECT_EQ(waits, (std::vector<double>{100, 200}));
}

// ---- the reading as a value ----------------------------------------------------------------------------------------

// The number a run read from a read-out's caption: the unit taken off, the decimal comma fixed, then Val.
float captionNumber(QString caption, const QString& unit) {
    // The caption is a copy, so taking the unit out leaves the text in the window as it was.
    caption.remove(unit);
    // Text without a number gives 0, as the "over range" case expects. The cast matters for the
    // exact comparisons: 34.8 as a double is not equal to 34.8f.
    return float(vb::Val(model::fixedDecimal(caption)));
}

// Each meter role returns its reading as a value: the result, the number, and per read-out the text
// shown and the number that text stands for, which is the number a run read from the caption.
using Result = MeterReading::Result;
struct Expected {
    const char* label;  // the read-out
    const char* unit;
    const char* text;
    // The rounded number of the caption, not the full reading: 77.0 where the value is 77.0294.
    float shown;
};
// One role of a meter: the driver to install, the window and store settings, the method to call
// and what must come back. The two functions run inside the test, after meter(), so they may rely
// on the driver and the link.
struct RoleCase {
    const char* name;
    App app;
    const char* folder;
    const char* driver;
    const char* item;
    const char* reply;
    std::function<void(RecordingWindow&)> setUp;
    std::function<MeterReading(DriverLink&)> read;
    Result result;
    // Compared only when the expected result is Result::Value.
    float value;
    // A read-out that is not listed here must not be shown by the reading.
    std::vector<Expected> shown;
};
// googletest finds this overload through the namespace of RoleCase and prints the name of the case
// in place of its raw bytes.
void PrintTo(const RoleCase& c, std::ostream* os) { *os << c.name; }

class driverlink_ReadingsAsValues : public Readings, public ::testing::WithParamInterface<RoleCase> {};

const std::vector<RoleCase> roleCases{
    {"conducted forward and reverse",
     App::Conducted,
     "Power Meters",
     "TarvoM41",
     "TxtLevel",
     "5 W|3 W",
     [](RecordingWindow& w) {
         w.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
         // The odd 0.05 dB keeps value and caption apart: 36.9794 + 40.05 = 77.0294 is the value,
         // while the read-out stands for 77.0.
         w.linkSettings.fwdCouplingDb = 40.05f;
         store().CalMeterKind = 2;
     },
     [](DriverLink& l) { return l.powerMeterReading(true); },
     Result::Value,
     77.0294f,
     {{"lbFwdMeas", "dBm", "77.0 dBm", 77.0f}, {"lbRevMeas", "dBm", "34.8 dBm", 34.8f}}},
    {"conducted monitor of a table making",
     App::Conducted,
     "Power Meters",
     "TarvoM41",
     "TxtLevel",
     "12.5 mW",
     [](RecordingWindow& w) {
         w.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
         w.linkSettings.envImp150 = false;
         store().MakingTable = kTrue;
     },
     [](DriverLink& l) { return l.powerMeterReading(false); },
     Result::Value,
     1.5811388f,
     {{"lbMonitorMeas", "V", " 1.58 V", 1.58f}}},
    {"automotive forward and reverse",
     App::Automotive,
     "Power Meters",
     "M42",
     "TxtW",
     "-10.55|-30.45",
     [](RecordingWindow& w) {
         w.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter"};
         // The coupling is added before rounding: -30.45 + 10 = -20.45, shown as -20.5. The result
         // is NoValue although both read-outs are shown, because this role yields levels and no
         // single reading.
         w.linkSettings.revCouplingDb = 10;
         store().MeasureActive = kTrue;
     },
     [](DriverLink& l) { return l.powerMeterReading(); },
     Result::NoValue,
     0,
     {{"lbFwdMeas", "dBm", "-10.6 dBm", -10.6f}, {"lbRevMeas", "dBm", "-20.5 dBm", -20.5f}}},
    {"automotive without a pair",
     App::Automotive,
     "Power Meters",
     "M42",
     "TxtW",
     "-200|-30",
     [](RecordingWindow& w) {
         w.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter"};
         store().MeasureActive = kTrue;
     },
     [](DriverLink& l) { return l.powerMeterReading(); },
     Result::NoValue,
     0,
     {{"lbFwdMeas", "dBm", "-199 dBm", -199.0f}, {"lbRevMeas", "dBm", "-199 dBm", -199.0f}}},
    {"automotive field meter",
     App::Automotive,
     "Field Meters",
     "TarvoK79",
     "TxtLevel",
     "3,456 V/m",
     [](RecordingWindow& w) {
         // Here the caption is rounded to two decimals, 3.46, while the value keeps 3.456.
         w.linkSettings.meter1 = {pad("TarvoK79", 20), "GPIB", 4, 7, "Field probe"};
     },
     [](DriverLink& l) { return l.fieldMeterReading(); },
     Result::Value,
     3.456f,
     {{"lbMonitorMeas", "V/m", "3.46 V/m", 3.46f}}},
    {"automotive field meter over range",
     App::Automotive,
     "Field Meters",
     "TarvoK79",
     "TxtLevel",
     "over range",
     [](RecordingWindow& w) {
         w.linkSettings.meter1 = {pad("TarvoK79", 20), "GPIB", 4, 7, "Field probe"};
     },
     [](DriverLink& l) { return l.fieldMeterReading(); },
     Result::OverRange,
     -10000,
     {{"lbMonitorMeas", "V/m", "over range", 0}}},
    {"radiated field probe",
     App::Radiated,
     "Field Meters",
     "LzbProbe",
     "TxtLevel",
     "12.345 V/m",
     [](RecordingWindow& w) {
         // The radiated probe shows the text of the reply itself, so all three decimals of 12.345
         // survive in the shown number, unlike in the automotive case.
         w.linkSettings.meter1 = {pad("LzbProbe", 20), "RS232", 2, 0, "Field meter"};
         store().SweepActive = kTrue;
     },
     [](DriverLink& l) { return l.fieldMeterReading(); },
     Result::Value,
     12.345f,
     {{"lbMonitorMeas", "V/m", "12.345 V/m", 12.345f}}},
    {"radiated coupler pair",
     App::Radiated,
     "Power Meters",
     "TarvoM41",
     "TxtLevel",
     "0.5 W|0.01 W",
     [](RecordingWindow& w) {
         w.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
         w.linkSettings.meter1IsPowerMeter = true;
         w.linkSettings.distance = 1;
         store().SweepActive = kTrue;
     },
     [](DriverLink& l) { return l.fieldMeterReading(); },
     Result::Value,
     5.0f,
     {{"lbFwdMeas", "dBm", "27.0 dBm", 27.0f}, {"lbRevMeas", "dBm", "10.0 dBm", 10.0f}}},
    {"radiated second power meter",
     App::Radiated,
     "Power Meters",
     "M42",
     "TxtLevel",
     "0.5W|0.01W",
     [](RecordingWindow& w) {
         w.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter 2"};
         store().SweepActive = kTrue;
     },
     [](DriverLink& l) { return l.powerMeter2Reading(); },
     Result::Value,
     26.9794f,
     {{"lbFwdMeas", "dBm", "27.0 dBm", 27.0f}}},
};

TEST_P(driverlink_ReadingsAsValues, EachMeterRoleReadsAsAValue) {
    const RoleCase& c = GetParam();
    {
        meter(c.app, c.folder, c.driver, {{c.reply, 0, ""}}, c.item);
        // Has to follow meter(), which sets the test level and tolerance of the same window
        // settings, and come before the read, which uses them.
        c.setUp(window);
        const MeterReading r = c.read(*link);
        EXPECT_EQ(r.result, c.result);
        EXPECT_NEAR(r.legacy(), c.result == Result::Value ? c.value : r.legacy(), 1e-3);
        if (c.result == Result::Value) {
            EXPECT_NEAR(r.value, c.value, 1e-3);
        }
        const ShownReadouts& now = link->readouts();
        // Pairs, for each label, the read-out inside the returned reading with the one the link
        // holds as currently shown. The pointers refer to r and now, which both outlive the map.
        const std::map<QString, std::pair<const Readout*, const Readout*>> readouts{
            {"lbFwdMeas", {&r.forward, &now.forward}},
            {"lbRevMeas", {&r.reverse, &now.reverse}},
            {"lbMonitorMeas", {&r.monitor, &now.monitor}}};
        for (const auto& [label, pair] : readouts) {
            const auto expected = std::find_if(c.shown.begin(), c.shown.end(),
                                               [&](const Expected& e) { return label == QLatin1String(e.label); });
            SCOPED_TRACE(label.toStdString());
            const Readout& readout = *pair.first;
            // No entry in the table means the role must leave this read-out alone; the continue
            // also keeps the end iterator from being dereferenced below.
            if (expected == c.shown.end()) {
                EXPECT_FALSE(readout.isShown());
                continue;
            }
            ASSERT_TRUE(readout.isShown());
            EXPECT_EQ(readout.text, expected->text);
            EXPECT_EQ(window.captions[label], expected->text);
            EXPECT_EQ(readout.shown, expected->shown);
            // the number a run read from the caption before
            EXPECT_EQ(readout.shown, captionNumber(window.captions[label], QLatin1String(expected->unit)));
            EXPECT_EQ(pair.second->text, readout.text);  // what the read-out shows now
        }
    }
}

// The generated tests are numbered by their position in roleCases, so a new case in the middle
// shifts the numbers after it.
INSTANTIATE_TEST_SUITE_P(Roles, driverlink_ReadingsAsValues, ::testing::ValuesIn(roleCases));

// A reading that does not reach a read-out leaves it as it was: what it shows now is the last reading's.
TEST_F(driverlink_Readings, AReadoutTheReadingDoesNotReachKeepsItsLastReading) {
    // The second reply has 0 W forward, for which no level in dBm exists, so only its reverse
    // part, 2 W or 33.0 dBm, reaches a read-out.
    meter(App::Conducted, "Power Meters", "TarvoM41", {{"5 W|3 W", 0, ""}, {"0 W|2 W", 0, ""}});
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    store().CalMeterKind = 2;
    (void)link->powerMeterReading(false);
    const MeterReading second = link->powerMeterReading(false);
    EXPECT_FALSE(second.forward.isShown());
    EXPECT_TRUE(second.reverse.isShown());
    EXPECT_EQ(window.captions["lbFwdMeas"], "37.0 dBm");
    // Still the 5 W of the first reading, about 37.0 dBm, while the reverse read-out has moved on
    // to the second.
    EXPECT_EQ(link->readouts().forward.shown, 37.0f);
    EXPECT_EQ(link->readouts().reverse.shown, 33.0f);
    link->setWindow(nullptr);  // another window: its read-outs show nothing of this one's
    EXPECT_FALSE(link->readouts().forward.isShown());
}

}  // namespace
