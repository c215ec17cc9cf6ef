// The bench's readings through the real driver link: the real TarvoQ51 on the generator simulator,
// the meter programs started by the link, each reply form read as the link reads it.
#include "benchlink.h"

using namespace tarvo;
using namespace tarvo::testbench;
using namespace tarvo::testbench::testing;
using driverlink::Meter;

namespace {

using testbench_BenchLink = BenchLink;

}  // namespace

TEST_F(testbench_BenchLink, FieldMeterReadsTheModelsFieldAndNothingWithRfOff) {
    use(App::Radiated);
    generatorAt(80.5f, -10.0f);
    const GeneratorState state = *bench->generatorState();
    EXPECT_DOUBLE_EQ(state.freqMhz, 80.5);
    EXPECT_DOUBLE_EQ(state.levelDbm, -10);
    EXPECT_TRUE(state.hasSignal());

    const double model = bench->model().radiatedField(80.5, -10, 1);
    const float e = link->readFieldMeter();
    EXPECT_NEAR(e, model, 0.005 + 1e-6);
    EXPECT_EQ(store().MeterDriverOk, 1);
    EXPECT_EQ(window.captions["lbMonitorMeas"], QString::number(model, 'f', 2) + " V/m");
    // The link started the probe with its start line and asked for the field at the frequency sent.
    const QList<QStringList> log = bench->meterLog("TarvoHx75");
    ASSERT_FALSE(log.isEmpty());
    // (the filler blanks of the 20-character driver name stand before the switches)
    EXPECT_EQ(log.first().mid(0, 3), (QStringList{"ARGS", QString(11, ' ') + " /BUS=RS232; COM=2 ", "--"}));
    EXPECT_TRUE(log.contains(QStringList{"POKE", "TxtExpander", "GETVALUE 80.500"}));

    // Between two readings the probe moves to another calibration position.
    ASSERT_TRUE(bench->setProbePosition(6));
    EXPECT_NEAR(link->readFieldMeter(), bench->model().radiatedField(80.5, -10, 6), 0.005 + 1e-6);

    (void)link->rfOff();
    EXPECT_EQ(link->readFieldMeter(), driverlink::NoValue);
    EXPECT_EQ(window.captions["lbMonitorMeas"], "0.00 V/m");
    EXPECT_EQ(commErrors(), 0);
    EXPECT_TRUE(messages.empty());
}

TEST_F(testbench_BenchLink, StriplineProbeReadsTheModelsField) {
    use(App::Automotive);
    generatorAt(200.0f, -20.0f);
    const float e = link->readFieldMeter();
    EXPECT_NEAR(e, bench->model().striplineField(200, -20), 0.005 + 1e-6);
    EXPECT_EQ(window.captions["lbMonitorMeas"], QString::number(e, 'f', 2) + " V/m");
    EXPECT_TRUE(bench->meterLog("TarvoK81Strip").contains(QStringList{"POKE", "TxtExpander", "GETVALUE"}));
}

// Conducted calibration: the monitor on the 50 ohm jig gives the 150 ohm voltage; with the monitor on
// the current probe and a probe run, the loop current through the probe's factor file.
TEST_F(testbench_BenchLink, ConductedMeterGivesTheModelsVoltageAndCurrent) {
    use(App::Conducted);
    generatorAt(27.0f, -15.0f);
    // The link told the meter the frequency, as it does a meter of this model.
    EXPECT_TRUE(bench->meterLog("TarvoM42CdnTER").contains(QStringList{"POKE", "TxtExpander", "FREQ 27.000"}));
    store().MakingTable = kTrue;
    store().PmAttFactor = 1;
    const BenchModel m = bench->model();
    const float volts = link->readPowerMeter(false);
    EXPECT_LT(std::fabs(db(volts, m.conductedVoltage(27, -15))), 0.01);
    // Forward and reverse are shown too (the display's couplings are 0 here: the coupled powers).
    EXPECT_EQ(window.captions["lbFwdMeas"], QString::number(m.forwardPortDbm(27, -15), 'f', 1) + " dBm");
    EXPECT_EQ(window.captions["lbRevMeas"], QString::number(m.reversePortDbm(27, -15), 'f', 1) + " dBm");

    ASSERT_TRUE(bench->set("conducted.monitor", "probe"));
    store().MakingTable = kFalse;
    store().CurrentProbeRun = kTrue;
    const float x = link->readPowerMeter(false);  // 150 x the current
    EXPECT_LT(std::fabs(db(x / 150, m.conductedCurrent(27, -15))), 0.01);
    // The saturation test's forward dBm: the program's conversion takes 107 for the dBm-to-dBuV offset,
    // so its dBm lie 0.0103 dB below the bench's.
    const float fwd = link->readPowerMeter(true);
    EXPECT_NEAR(fwd, m.forwardPortDbm(27, -15) - 0.0103, 0.002);
    EXPECT_EQ(commErrors(), 0);
}

TEST_F(testbench_BenchLink, AutomotiveMetersGiveTheModelsCurrentAndPowers) {
    use(App::Automotive);
    window.linkSettings.fwdCouplingDb = bench->config().fwdCoupling.at(100);
    window.linkSettings.revCouplingDb = bench->config().revCoupling.at(100);
    generatorAt(100.0f, -25.0f);
    const BenchModel m = bench->model();
    store().PmAttFactor = 1;
    store().TestMethod = 3;
    // On the jig: the result is the jig's voltage, the current that voltage over 50 ohm.
    const float v = link->readPowerMeter();
    EXPECT_LT(std::fabs(db(v / 50, m.bciCurrent(100, -25))), 0.01);
    EXPECT_NEAR(link->autoFwdDbm(), m.forwardDbm(100, -25), 0.01);
    EXPECT_NEAR(link->autoRevDbm(), m.reverseDbm(100, -25), 0.01);
    // On the monitoring probe, read through its factor file: 50 x the current.
    ASSERT_TRUE(bench->set("automotive.monitor", "probe"));
    store().CurrentProbeRun = kTrue;
    const float x = link->readPowerMeter();
    EXPECT_LT(std::fabs(db(x / 50, m.bciCurrent(100, -25))), 0.01);

    // The dual meter without a monitor answers "fwd|rev": powers, no current.
    window.linkSettings.meter2 = record("TARVOM42DUAL", 4, "BENCH DUAL METER");
    window.linkSettings.selPowerMeter.serialNumbers = "AF312|AR313";
    store().PmDriverOk = 0;  // the next reading links the other meter
    EXPECT_EQ(link->readPowerMeter(), driverlink::NoValue);
    EXPECT_NEAR(link->autoFwdDbm(), m.forwardDbm(100, -25), 0.01);
    EXPECT_EQ(store().MeterReplyText.count('|'), 1);
    EXPECT_EQ(commErrors(), 0);
}

// Radiated meter 1 as a power meter on the coupler: "forward|reverse" with units, the field computed
// from the forward power over the distance.
TEST_F(testbench_BenchLink, RadiatedPowerMeterPairGivesTheFieldFromTheForwardPower) {
    use(App::Radiated);
    window.linkSettings.meter1 = record("TARVOM42PAIR", 3, "BENCH COUPLER PAIR");
    window.linkSettings.meter1IsPowerMeter = true;
    window.linkSettings.distance = 3;
    generatorAt(300.0f, -20.0f);
    const BenchModel m = bench->model();
    store().PmAttFactor = float(std::pow(10.0, m.config().fwdCoupling.at(300) / 10));
    const float e = link->readFieldMeter();
    const double fwdW = dbmToWatts(m.forwardDbm(300, -20));
    EXPECT_LT(std::fabs(db(e, std::sqrt(fwdW * 50) / 3)), 0.01);
    EXPECT_FALSE(isSet(store().FwdRevTooLow));
    EXPECT_TRUE(store().MeterReplyText.contains('|'));
}

// Every reply form the link reads, produced on demand, with what the link makes of it.
TEST_F(testbench_BenchLink, EachReplyFormIsReadAsTheLinkReadsIt) {
    struct Case {
        const char* name;
        App app;
        const char* meter;
        const char* key;
        const char* value;
        enum { Model, Zero, OverRange, Mock } expect;
        const char* status;  // a status line the reading shows ("" = cleared)
    } cases[] = {
        {"radiated, plain", App::Radiated, "TarvoHx75", "form", "normal", Case::Model, ""},
        {"radiated, comma", App::Radiated, "TarvoHx75", "form", "comma", Case::Model, ""},
        {"radiated, no blank", App::Radiated, "TarvoHx75", "form", "no-blank", Case::Model, ""},
        {"radiated, exponent", App::Radiated, "TarvoHx75", "form", "exponent", Case::Model, ""},
        {"radiated, no unit", App::Radiated, "TarvoHx75", "form", "unitless", Case::Zero, "Unit is not correct"},
        {"radiated, garbage", App::Radiated, "TarvoHx75", "form", "garbage", Case::Zero, "Unit is not correct"},
        {"radiated, over range", App::Radiated, "TarvoHx75", "form", "over-range", Case::OverRange, "Over Range"},
        {"radiated, mock", App::Radiated, "TarvoHx75", "form", "dummy", Case::Mock, ""},
        {"stripline, plain", App::Automotive, "TarvoK81Strip", "form", "normal", Case::Model, ""},
        {"stripline, no blank", App::Automotive, "TarvoK81Strip", "form", "no-blank", Case::Zero,
         "Unit is not correct"},
        {"stripline, over range", App::Automotive, "TarvoK81Strip", "form", "over-range", Case::OverRange,
         "Over Range"},
        {"conducted, nW", App::Conducted, "TarvoM42CdnTER", "unit", "nW", Case::Model, ""},
        {"conducted, uW", App::Conducted, "TarvoM42CdnTER", "unit", "uW", Case::Model, ""},
        {"conducted, W", App::Conducted, "TarvoM42CdnTER", "unit", "W", Case::Model, ""},
        {"conducted, comma in each piece", App::Conducted, "TarvoM42CdnTER", "form", "comma", Case::Model, ""},
        {"conducted, no unit", App::Conducted, "TarvoM42CdnTER", "form", "unitless", Case::Zero, "Unit is not correct"},
        {"automotive, dBm", App::Automotive, "TarvoM42TER", "form", "normal", Case::Model, ""},
        {"automotive, comma", App::Automotive, "TarvoM42TER", "form", "comma", Case::Model, ""},
    };
    const BenchModel m = bench->model();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        window.statuses.clear();
        // Another application's meters on the same boxes: the next reading links them afresh.
        store().MeterDriverOk = store().PmDriverOk = 0;
        use(c.app);
        const QString key = QString::fromLatin1(c.meter) + '.' + c.key;
        ASSERT_TRUE(bench->set(key, c.value));
        generatorAt(120.0f, -20.0f);
        float value = 0, model = 0;
        store().PmAttFactor = 1;
        store().MakingTable = c.app == App::Conducted ? kTrue : kFalse;
        switch (c.app) {
            case App::Radiated:
                value = link->readFieldMeter();
                model = float(m.radiatedField(120, -20, 1));
                break;
            case App::Conducted:
                value = link->readPowerMeter(false);
                model = float(m.conductedVoltage(120, -20));
                break;
            case App::Automotive:
                if (QString(c.meter) == "TarvoK81Strip") {
                    value = link->readFieldMeter();
                    model = float(m.striplineField(120, -20));
                } else {
                    value = link->readPowerMeter() / 50;
                    model = float(m.bciCurrent(120, -20));
                }
                break;
        }
        switch (c.expect) {
            case Case::Model: EXPECT_LT(std::fabs(db(value, model)), 0.02) << value << " against " << model; break;
            case Case::Zero: EXPECT_EQ(value, driverlink::NoValue); break;
            case Case::OverRange: EXPECT_EQ(value, driverlink::OverRange); break;
            case Case::Mock: EXPECT_FLOAT_EQ(value, 10 + 0.5f); break;  // test level + r x tolerance
        }
        if (*c.status) {
            EXPECT_TRUE(statusSeen(c.status)) << qPrintable(window.statuses.join(" / "));
        }
        EXPECT_EQ(commErrors(), 0);
        ASSERT_TRUE(bench->set(key, QString::fromLatin1(QByteArray(c.key) == "unit" ? "auto" : "normal")));
    }
}

// The meter checks of the driver link: the device test, the mock device's status "10", the probe's
// switch-off time.
TEST_F(testbench_BenchLink, DeviceTestsAndSwitchOffTimePassOnTheBench) {
    use(App::Radiated);
    const driverlink::InstrumentView& probe = window.linkSettings.selFieldMeter;
    EXPECT_EQ(link->testDevice(driverlink::TestKind::Meter1, probe, false), "");
    EXPECT_EQ(store().MeterDriverOk, 1);
    EXPECT_EQ(link->setSwitchOffTime(), "Device OK");
    EXPECT_TRUE(bench->meterLog("TarvoHx75").contains(QStringList{"POKE", "TxtExpander", "SOFFT 180"}));

    ASSERT_TRUE(bench->set("TarvoHx75.form", "dummy"));
    EXPECT_EQ(link->testDevice(driverlink::TestKind::Meter1, probe, true), "");
    ASSERT_FALSE(messages.empty());
    EXPECT_TRUE(messages.back().text.contains("Mock Device OK")) << qPrintable(messages.back().text);

    ASSERT_TRUE(bench->set("TarvoHx75.status", "2"));
    ASSERT_TRUE(bench->set("TarvoHx75.form", "normal"));
    const QString report = link->testDevice(driverlink::TestKind::Meter1, probe, false);
    EXPECT_TRUE(report.endsWith("LINK failed - Err: 2\r\n\"TARVOHX75\": no reply from the instrument (status 2)"))
        << qPrintable(report);
}
