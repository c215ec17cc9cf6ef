// What a meter driver reads when it starts: the kinds its folder drives, the model file beside it or the
// one its start line names ("/model=...", as the EUT monitoring starts a driver of "Monitors/"), and the
// reading text a multimeter or a counter answers.
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "platform/files/fileio.h"
#include "scpidrivers/common/driverstart.h"
#include "scpidrivers/meterside/meterside.h"

namespace tarvo::scpi {
namespace {

// The three model texts differ in kind, reading command, unit and level limits, and only the power
// meter's has frequency limits. Each is written under several file names in SetUp, so the kind
// found tells which file was read.
const QByteArray Multimeter =
    "kind = multimeter\nconnect = lan\nhost = 127.0.0.1\nidentity = *IDN?\nread = MEAS:VOLT:DC?\nread-unit = V\n"
    "min-level = -100\nmax-level = 100\n";
const QByteArray Counter =
    "kind = counter\nconnect = lan\nhost = 127.0.0.1\nidentity = *IDN?\nread = MEAS:FREQ?\nread-unit = Hz\n"
    "min-level = 0\nmax-level = 3000000000\n";
const QByteArray PowerMeter =
    "kind = power meter\nconnect = lan\nhost = 127.0.0.1\nidentity = *IDN?\nread = MEAS?\nread-unit = dBm\n"
    "min-frequency-mhz = 0.01\nmax-frequency-mhz = 6000\nmin-level = -70\nmax-level = 20\n";

// An empty kind means that the start must yield no model. An empty problem checks nothing by
// itself, since every string contains the empty one; the test therefore asks separately for an
// empty problem when a kind is expected.
struct StartCase {
    const char* name;
    const char* program;   // folder/name in the program folder
    const char* switches;  // the start line's switch text
    std::optional<InstrumentKind> kind;
    const char* problem;  // a part of the problem, when the driver cannot work
};

// The refused "../Power Meters/Meter.scpi" does exist once SetUp has run, so that case fails over
// the path in the name and not over a missing file. The last case has switches but no "/model=",
// so it must fall back to the Meter.scpi beside the program.
const StartCase StartCases[] = {
    {"MultimeterBesideTheDriver", "Monitors/SupplyDmm", "", InstrumentKind::Multimeter, ""},
    {"ModelNamedOnTheStartLine", "Monitors/SupplyDmm", "/model=Counter.scpi", InstrumentKind::Counter, ""},
    {"ModelNameWithBlanksInQuotes", "Monitors/SupplyDmm", "/model=\"Bench Counter.scpi\"", InstrumentKind::Counter, ""},
    {"ModelNameFoundWithoutRegardToCase", "Monitors/SupplyDmm", "/MODEL=counter.SCPI", InstrumentKind::Counter, ""},
    {"ModelNamedElsewhereIsRefused", "Monitors/SupplyDmm", "/model=\"../Power Meters/Meter.scpi\"", std::nullopt,
     "the start line's model file \"../Power Meters/Meter.scpi\" is not the name of a file beside the driver"},
    {"ModelNamedMissing", "Monitors/SupplyDmm", "/model=Other.scpi", std::nullopt, "Other.scpi: no model file"},
    {"PowerMeterModelInMonitors", "Monitors/SupplyDmm", "/model=Meter.scpi", std::nullopt,
     "Meter.scpi: kind = power meter, but SupplyDmm drives a multimeter or a counter"},
    {"MultimeterModelInPowerMeters", "Power Meters/Meter", "/model=Dmm.scpi", std::nullopt,
     "Dmm.scpi: kind = multimeter, but Meter drives a power meter"},
    {"PowerMeterAsBefore", "Power Meters/Meter", "/BUS=RS232; COM=1 IEEE=0 /service ", InstrumentKind::PowerMeter, ""},
};

class scpi_DriverStart : public ::testing::TestWithParam<StartCase> {
protected:
    // Each case gets a fresh temporary folder, removed with the fixture. A failed assertion here
    // ends the case before its body runs.
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        for (const char* folder : {"Monitors", "Power Meters"}) QDir().mkpath(dir.filePath(QLatin1String(folder)));
        // Each folder also holds a model of a kind it does not drive, which the two wrong-kind
        // cases name.
        const std::pair<const char*, QByteArray> files[] = {
            {"Monitors/SupplyDmm.scpi", Multimeter},  {"Monitors/Counter.scpi", Counter},
            {"Monitors/Bench Counter.scpi", Counter}, {"Monitors/Meter.scpi", PowerMeter},
            {"Power Meters/Meter.scpi", PowerMeter},  {"Power Meters/Dmm.scpi", Multimeter},
        };
        for (const auto& [name, text] : files)
            ASSERT_TRUE(files::writeFileWhole(dir.filePath(QLatin1String(name)), text));
    }
    QTemporaryDir dir;
};

TEST_P(scpi_DriverStart, TheModelFileAndItsKind) {
    const StartCase& c = GetParam();
    // Only model files are written, so nothing exists at this path itself; its folder and last
    // part are what the cases vary.
    const QString program = dir.filePath(QLatin1String(c.program));
    const DriverStart start =
        readDriverStart(program, {QLatin1String(c.switches), QStringLiteral("--")}, meterKindsFor(program));
    EXPECT_TRUE(start.problem.contains(QLatin1String(c.problem))) << start.problem.toStdString();
    // This has to be an ASSERT: with an EXPECT the test would go on and dereference an empty model
    // below.
    ASSERT_EQ(start.model.has_value(), c.kind.has_value()) << start.problem.toStdString();
    if (c.kind) {
        EXPECT_EQ(start.model->kind, *c.kind);
        EXPECT_TRUE(start.problem.isEmpty()) << start.problem.toStdString();
    }
}

// The case's name becomes part of the test's name, so it must be unique and hold no blanks or
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, scpi_DriverStart, ::testing::ValuesIn(StartCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(scpi_DriverStart, TheModelSwitchReadsBackAsWritten) {
    for (const QString& name : {QStringLiteral("Supply.scpi"), QStringLiteral("Bench Supply DMM.scpi")}) {
        // The switch that follows shows that the name ends where it should, also for the name with
        // blanks in it.
        const QString switches = meterside::modelSwitch(name) + QStringLiteral(" /BUS=USB;");
        EXPECT_EQ(meterside::parseStartSwitches(switches).model, name) << switches.toStdString();
    }
    EXPECT_EQ(meterside::modelSwitch(QString()), QString());
    EXPECT_EQ(meterside::parseStartSwitches(QStringLiteral("/BUS=RS232; COM=1")).model, QString());
}

TEST(scpi_DriverStart, AReadingTextReadsBackToItsNumberAndUnit) {
    struct Case {
        double value;
        const char* unit;
        const char* text;
    };
    // The first two values need more than six significant digits: 80000123 cut to six would read
    // 8.00001e+07. The last has no unit, so its text must not end in a blank.
    const Case cases[] = {
        {12.00312, "V", "12.00312 V"},
        {80000123.0, "Hz", "80000123 Hz"},
        {2.5e-5, "A", "2.5e-05 A"},
        {-0.75, "", "-0.75"},
    };
    for (const Case& c : cases) {
        const QString text = meterside::readingText(c.value, QLatin1String(c.unit));
        EXPECT_EQ(text, QLatin1String(c.text));
        const auto back = meterside::parseReadingText(text);
        ASSERT_TRUE(back) << c.text;
        EXPECT_DOUBLE_EQ(back->value, c.value);
        EXPECT_EQ(back->unit, QLatin1String(c.unit));
    }
    // None of these may be read in part: "12,5 V" must not pass as 12, and a unit before the
    // number is no reading.
    for (const char* text : {"OVER RANGE", "", "12,5 V", "nan V", "V 12"})
        EXPECT_FALSE(meterside::parseReadingText(QLatin1String(text))) << text;
}

}  // namespace
}  // namespace tarvo::scpi
