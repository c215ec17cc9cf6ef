// Every reading is made at the frequency in use: a meter is told "FREQ f" when the frequency changed since
// it last heard one, in every application and meter role, also in a run that replays a level table (where
// the frequency step tells no meter). Against the recording test-double driver.
#include "linkbench.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

const char* kGenerator = "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n";

struct Role {
    const char* name;
    App app;
    Meter meter;
    const char* folder;
    const char* driver;
    bool powerMeter;
    // The reading commands at 100 and at 101.5 MHz: bare "GETVALUE" for a meter told "FREQ f".
    const char* readingAt100;
    const char* readingAt101;
};

void PrintTo(const Role& r, std::ostream* os) { *os << r.name; }

QString meterScript(const char* folder) {
    const bool field = QLatin1String(folder) == QLatin1String("Field Meters");
    return (field ? QStringLiteral("item TxtLevel \"1.00 V/m\"\n")
                  : QStringLiteral("item TxtLevel \"1 mW\"\nitem TxtW \"-10|-20\"\n")) +
           QStringLiteral("on poke TxtExpander CHKDEVICE set TxtOK 1\n");
}

class MeterFrequency : public LinkBench, public ::testing::WithParamInterface<Role> {
protected:
    QString meter;
    std::unique_ptr<DriverLink> link;

    void SetUp() override {
        LinkBench::SetUp();
        const Role& r = GetParam();
        installDriver("Generators", "TarvoQ51", kGenerator);
        meter = installDriver(r.folder, r.driver, meterScript(r.folder));
        link = std::make_unique<DriverLink>(r.app, boxes);
        link->setWindow(&window);
        ASSERT_EQ(link->linkGenerator(), 1);
        store().GenDriverOk = 1;
        store().MeasureActive = store().SweepActive = kTrue;
        window.tableLevelRun = true;  // a test from a level table: the frequency step tells no meter
        const DriverRecord record{pad(r.driver, 20), "RS232", 2, 0, "Meter"};
        (r.meter == Meter::One ? window.linkSettings.meter1 : window.linkSettings.meter2) = record;
        window.linkSettings.meter1IsPowerMeter = r.powerMeter;
    }

    bool secondPowerMeter() const { return GetParam().app == App::Radiated && GetParam().meter == Meter::Two; }

    float read() {
        const Role& r = GetParam();
        if (secondPowerMeter()) return link->readPowerMeter2();
        if (r.powerMeter && r.app != App::Radiated) return link->readPowerMeter(false);
        return link->readFieldMeter();
    }

    qint16& meterFlag() const {
        const Role& r = GetParam();
        if (r.meter == Meter::One) return r.app == App::Conducted ? store().PmDriverOk : store().MeterDriverOk;
        return r.app == App::Radiated ? store().Pm2DriverOk : store().PmDriverOk;
    }

    // The meter's commands, in order.
    QStringList commands() const {
        QStringList out;
        for (const QStringList& p : entries(meter, "POKE"))
            if (p.value(0) == "TxtExpander") out << p.value(1);
        return out;
    }
};

using driverlink_MeterFrequency = MeterFrequency;

TEST_P(driverlink_MeterFrequency, IsToldBeforeTheFirstReadingAtEachFrequency) {
    const Role& r = GetParam();
    const bool toldApart = QLatin1String(r.readingAt100) == QLatin1String("GETVALUE");
    ASSERT_EQ(link->setFreq(100.0f), Outcome::Done);
    EXPECT_GT(read(), ReadFailed);
    EXPECT_GT(read(), ReadFailed);
    ASSERT_EQ(link->setFreq(101.5f), Outcome::Done);
    EXPECT_GT(read(), ReadFailed);
    EXPECT_TRUE(messages.empty()) << messages.front().text.toStdString();

    const int polls = secondPowerMeter() ? 2 : 1;  // the radiated second power meter polls twice a reading
    QStringList expected{"CHKDEVICE"};
    if (toldApart) expected << "FREQ 100.000";
    for (int i = 0; i < 2 * polls; ++i) expected << r.readingAt100;
    if (toldApart) expected << "FREQ 101.500";
    for (int i = 0; i < polls; ++i) expected << r.readingAt101;
    EXPECT_EQ(commands(), expected);
    EXPECT_EQ(link->frequencyToldTo(r.meter), toldApart ? 101.5f : 0.0f);
    if (!toldApart) return;

    // a driver linked anew (its flag cleared: "EXIT", started again, checked) is told again
    meterFlag() = 0;
    EXPECT_GT(read(), ReadFailed);
    EXPECT_EQ(commands().mid(expected.size()).filter("FREQ"), QStringList{"FREQ 101.500"});
}

INSTANTIATE_TEST_SUITE_P(EveryRole, driverlink_MeterFrequency,
                         ::testing::Values(Role{"ConductedPowerMeter", App::Conducted, Meter::One, "Power Meters",
                                                "TarvoM41", true, "GETVALUE", "GETVALUE"},
                                           Role{"AutomotivePowerMeter", App::Automotive, Meter::Two, "Power Meters",
                                                "TarvoM41", true, "GETVALUE", "GETVALUE"},
                                           Role{"AutomotiveFieldMeter", App::Automotive, Meter::One, "Field Meters",
                                                "TarvoK81", false, "GETVALUE", "GETVALUE"},
                                           Role{"RadiatedPowerMeter", App::Radiated, Meter::One, "Power Meters",
                                                "TarvoM41", true, "GETVALUE", "GETVALUE"},
                                           Role{"RadiatedSecondPowerMeter", App::Radiated, Meter::Two, "Power Meters",
                                                "TarvoM41", true, "GETVALUE", "GETVALUE"},
                                           // the reading command carries the frequency: no "FREQ f" beside it
                                           Role{"AutomotiveProbeTakingItInTheReading", App::Automotive, Meter::One,
                                                "Field Meters", "TarvoK79", false, "GETVALUE 100.0", "GETVALUE 101.5"},
                                           Role{"RadiatedProbeTakingItInTheReading", App::Radiated, Meter::One,
                                                "Field Meters", "TarvoHx75", false, "GETVALUE 100.000",
                                                "GETVALUE 101.500"}),
                         [](const ::testing::TestParamInfo<Role>& info) { return std::string(info.param.name); });

// A frequency the meter does not take is the meter's fault: the box names it and its reply, and no reading
// is made at the wrong frequency.
class MeterFrequencyRefused : public LinkBench {};
using driverlink_MeterFrequencyRefused = MeterFrequencyRefused;

TEST_F(driverlink_MeterFrequencyRefused, IsTheMetersFault) {
    installDriver("Generators", "TarvoQ51", kGenerator);
    const QString meter = installDriver("Power Meters", "TarvoM41",
                                        "item TxtStatus \"frequency 100 MHz is outside 0.01-50 MHz: nothing sent\"\n"
                                        "on poke TxtExpander CHKDEVICE set TxtOK 1\n"
                                        "on poke TxtExpander \"FREQ 100.000\" set TxtOK 300\n");
    DriverLink link(App::Conducted, boxes);
    link.setWindow(&window);
    ASSERT_EQ(link.linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    window.tableLevelRun = true;
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    ASSERT_EQ(link.setFreq(100.0f), Outcome::Done);
    EXPECT_EQ(link.readPowerMeter(false), ReadFailed);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].title, pad("TarvoM41", 20));
    EXPECT_TRUE(messages[0].text.endsWith("\r\n\"TarvoM41\": frequency 100 MHz is outside 0.01-50 MHz: nothing sent"))
        << messages[0].text.toStdString();
    EXPECT_TRUE(window.statuses.contains("DDE Link failed - Err: 300"));
    EXPECT_FALSE(exchangeOf(meter).contains("POKE TxtExpander GETVALUE"));
    EXPECT_EQ(window.endRuns, 1);
}

}  // namespace
