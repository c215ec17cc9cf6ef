// Meter readings through real meter drivers: each reply form gives its value.
#include "linkbench.h"

#include <cmath>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

struct Reply {
    const char* text;
    float value;
    const char* shown;  // read-out expected ("" = not checked)
};

class Readings : public LinkBench {
protected:
    QString driver;
    std::unique_ptr<DriverLink> link;

    // A meter driver that passes its device check and answers the given replies in turn.
    void meter(App app, const char* folder, const QString& name, const std::vector<Reply>& replies,
               const char* readingItem = "TxtLevel") {
        QString script = "on poke TxtExpander CHKDEVICE set TxtOK 1\non request " + QString(readingItem) + " reply";
        for (const Reply& r : replies) script += " \"" + QString(r.text) + "\"";
        driver = installDriver(folder, name, script + "\n");
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        window.linkSettings.testLevel = 10;
        window.linkSettings.tolerance = 2;
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_Readings = Readings;

TEST_F(driverlink_Readings, ConductedPowerMeterReplies) {
    const std::vector<Reply> replies{{"12.5 mW", 1.5811388f, "1.58 V"},
                                     {"-12.3 dBm", 0, "000 V"},
                                     {"1 mW|2 mW|3 mW|4 mW", 0, ""},
                                     {"DUMMY", 2.0f * std::sqrt(50.0f * 11.0f), ""}};
    meter(App::Conducted, "Power Meters", "TarvoM41", replies);
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.envImp150 = false;
    window.enabled["lbMonitorMeas"] = true;
    store().MakingTable = kTrue;
    for (const Reply& r : replies) {
        SCOPED_TRACE(r.text);
        window.captions.remove("lbMonitorMeas");
        EXPECT_NEAR(link->readPowerMeter(false), r.value, 1e-3);
        if (*r.shown) {
            EXPECT_EQ(window.captions["lbMonitorMeas"].trimmed(), r.shown);  // the model formats it
        }
    }
    EXPECT_TRUE(window.statuses.contains("Unit is not correct"));
    // The first reading checked the device; the others went straight to the reading.
    const QStringList ex = exchangeOf(driver);
    EXPECT_EQ(ex.mid(0, 5), (QStringList{"POKE TxtExpander CHKDEVICE", "REQUEST TxtOK", "POKE TxtExpander GETVALUE",
                                         "REQUEST TxtLevel", "REQUEST TxtOK"}));
    EXPECT_EQ(ex.count("POKE TxtExpander CHKDEVICE"), 1);
    EXPECT_EQ(commErrors(), 0);
}

TEST_F(driverlink_Readings, ConductedForwardAndReverseWithCouplings) {
    meter(App::Conducted, "Power Meters", "TarvoM41", {{"5 W|3 W", 0, ""}});
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.fwdCouplingDb = 40;
    store().CalMeterKind = 2;
    EXPECT_EQ(link->readPowerMeter(false), 0.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "77.0 dBm");
    EXPECT_EQ(window.captions["lbRevMeas"], "34.8 dBm");
    EXPECT_EQ(window.captions["lbMonitorMeas"], "------");
}

TEST_F(driverlink_Readings, AutomotiveFieldMeterReplies) {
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
    EXPECT_TRUE(exchangeOf(driver).contains("POKE TxtExpander GETVALUE 80.0"));
    EXPECT_TRUE(window.statuses.contains("Over Range"));
}

TEST_F(driverlink_Readings, AutomotivePowerMeterReadsLevelsInDbm) {
    const std::vector<Reply> replies{{"-10.5|-30", 0, ""}, {"-200|-30", 0, ""}};
    meter(App::Automotive, "Power Meters", "M42", replies, "TxtW");
    window.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter"};
    window.linkSettings.revCouplingDb = 10;
    store().MeasureActive = kTrue;
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_FLOAT_EQ(link->autoFwdDbm(), -10.5f);
    EXPECT_FLOAT_EQ(link->autoRevDbm(), -20.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "-10.5 dBm");
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_EQ(window.captions["lbFwdMeas"], "-199 dBm");
    EXPECT_EQ(window.texts["tbMakeReverse"], "-199.0 dBm");
    EXPECT_FLOAT_EQ(link->autoRevDbm(), -199.0f);

    store().MeasureActive = kFalse;  // not measuring: nothing is asked
    const int before = static_cast<int>(exchangeOf(driver).size());
    EXPECT_EQ(link->readPowerMeter(), 0.0f);
    EXPECT_EQ(exchangeOf(driver).size(), before);
}

TEST_F(driverlink_Readings, RadiatedPowerMeterGivesTheFieldAndWatchesTheReverse) {
    const std::vector<Reply> replies{
        {"0.5 W|0.01 W", 5.0f, ""}, {"1 W|0.5 W", std::sqrt(50.0f), ""}, {"1 W|2 W|3 W", 0, ""}};
    meter(App::Radiated, "Power Meters", "TarvoM41", replies);
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    window.linkSettings.meter1IsPowerMeter = true;
    window.linkSettings.distance = 1;
    store().SweepActive = kTrue;
    EXPECT_NEAR(link->readFieldMeter(), 5.0f, 1e-4);
    EXPECT_FALSE(isSet(store().FwdRevTooLow));
    EXPECT_EQ(window.captions["lbFwdMeas"], "27.0 dBm");
    EXPECT_NEAR(link->readFieldMeter(), std::sqrt(50.0f), 1e-4);
    EXPECT_TRUE(isSet(store().FwdRevTooLow));
    EXPECT_EQ(link->readFieldMeter(), 0.0f);

    store().SweepActive = kFalse;
    EXPECT_EQ(link->readFieldMeter(), 0.0f);
}

TEST_F(driverlink_Readings, RadiatedPulseModulationKeepsThePeakOfItsWindow) {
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
    auto readings = [this] { return exchangeOf(driver).filter("POKE TxtExpander GETVALUE").size(); };
    struct Case {
        int modIndex;
        float value;  // the last reply of the window counts
        bool polledAgain;
    };
    // Continuous and AM modulation: one reading; pulse modulation: polled until its window ends.
    for (const Case& c : {Case{0, 1.0f, false}, Case{12, 2.0f, false}, Case{6, 3.0f, true}}) {
        SCOPED_TRACE(c.modIndex);
        window.linkSettings.modIndex = c.modIndex;
        const auto before = readings();
        EXPECT_NEAR(link->readFieldMeter(), c.value, 1e-4);
        EXPECT_EQ(readings() - before > 1, c.polledAgain);
    }
}

TEST_F(driverlink_Readings, RadiatedSecondPowerMeterPollsTwice) {
    meter(App::Radiated, "Power Meters", "M42", {{"0.5W|0.01W", 0, ""}});
    window.linkSettings.meter2 = {pad("M42", 20), "USB", 0, 0, "Power meter 2"};
    store().SweepActive = kTrue;
    EXPECT_NEAR(link->readPowerMeter2(), 26.9794f, 1e-3);  // about 26.98
    EXPECT_EQ(window.captions["lbFwdMeas"], "27.0 dBm");
    EXPECT_EQ(exchangeOf(driver).count("POKE TxtExpander GETVALUE"), 2);
}

TEST_F(driverlink_Readings, DeviceTestReportsOfTheWindows) {
    meter(App::Conducted, "Power Meters", "TarvoM41", {{"1 W", 0, ""}});
    installDriver("Power Meters", "TarvoM41", "on poke TxtExpander CHKDEVICE set TxtOK 10\n");
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    InstrumentView inst;
    inst.chosen = true;
    inst.instrName = "PM A";
    inst.fileName = "TarvoM41";
    inst.instrType = "power meter";
    EXPECT_EQ(link->checkChosenInstrument(&inst, true), "");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Driver test.....Driver works correctly\r\nDevice test.....Mock Device OK");
    EXPECT_EQ(messages[0].title, "PM A");
    EXPECT_EQ(messages[0].flags, vbInformation);

    messages.clear();
    installDriver("Power Meters", "TarvoM41", "on poke TxtExpander CHKDEVICE set TxtOK 2\n");
    EXPECT_EQ(link->checkChosenInstrument(&inst, false),
              "PM A:\r\nDriver test.....Driver works correctly\r\nDevice test.....LINK failed - Err: 2");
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
    EXPECT_EQ(messages[0].text, "Driver test.....Driver works correctly\r\nDevice test.....Mock Device OKDevice OK");
    // A check the operator asked for ends the driver program.
    EXPECT_EQ(exchangeOf(driver).last(), "EXIT");
    EXPECT_EQ(waits, (std::vector<double>{100, 200}));
}

}  // namespace
