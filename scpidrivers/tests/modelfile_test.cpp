// The model file read strictly, the commands filled with numbers only, the instrument's replies read as
// numbers in their unit or refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "scpidrivers/link/session.h"
#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {
namespace {

const QByteArray Generator =
    "# a generator\n"
    "kind = generator\n"
    "connect = lan\n"
    "host = 127.0.0.1\n"
    "identity = *IDN?\n"
    "min-frequency-mhz = 0.1\n"
    "max-frequency-mhz = 3000\n"
    "min-level = -110\n"
    "max-level = 10\n"
    "frequency = SOUR:FREQ:CW {hz} HZ\n"
    "level = POW {dbm} DBM\n"
    "rf-on = OUTP ON\n"
    "rf-off = OUTP OFF\n";

TEST(scpi_ModelFile, ReadsTheShippedModelFiles) {
    // The names are written out, so a new model file is read here only once it is added to this
    // list. The ASSERT in the loop ends the whole test at the first file that fails, before the
    // empty result could be dereferenced.
    for (const char* name :
         {"GenericScpiGenerator", "GenericScpiPowerMeter1", "GenericScpiPowerMeter2", "GenericScpiPowerMeter3",
          "GenericScpiFieldProbe", "GenericScpiMultimeter", "GenericScpiCounter"}) {
        QString error;
        const auto m = readModelFile(
            QStringLiteral(TARVO_SOURCE_DIR "/scpidrivers/models/") + QLatin1String(name) + QStringLiteral(".scpi"),
            &error);
        ASSERT_TRUE(m) << error.toStdString();
        EXPECT_EQ(m->port, 5025) << name;
        EXPECT_TRUE(m->identity.isSet()) << name;
    }
    QString error;
    const auto two =
        readModelFile(QStringLiteral(TARVO_SOURCE_DIR "/scpidrivers/models/GenericScpiPowerMeter2.scpi"), &error);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->channels, 2);
    EXPECT_EQ(two->readUnit, ReplyUnit::Dbm);
}

TEST(scpi_ModelFile, DefaultsAndTheCommandsFilled) {
    QString error;
    const auto m = parseModelFile(Generator, QStringLiteral("Gen.scpi"), &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(m->kind, InstrumentKind::Generator);
    EXPECT_EQ(m->connection, Connection::Lan);
    // The text gives no port, so 5025 is the parser's own default, as are the confirmation and the
    // time-out checked next.
    EXPECT_EQ(m->port, 5025);
    EXPECT_EQ(m->confirm, Confirm::Both);
    EXPECT_EQ(m->timeoutMs, 2000);
    Values v;
    v.mhz = 80.5;
    // The value is set in MHz and the placeholder picks the unit: {hz} multiplies by a million, so
    // 80.5 becomes 80500000, a plain whole number with no decimal point and no exponent.
    EXPECT_EQ(fill(m->frequency, v), "SOUR:FREQ:CW 80500000 HZ");
    v.mhz = 0.15;
    EXPECT_EQ(fill(m->frequency, v), "SOUR:FREQ:CW 150000 HZ");
    v.dbm = -10;
    EXPECT_EQ(fill(m->level, v), "POW -10 DBM");
    // A small negative level rounds to zero and must lose its sign as well: the instrument gets
    // "POW 0 DBM", not "POW -0 DBM".
    v.dbm = -0.004;
    EXPECT_EQ(fill(m->level, v), "POW 0 DBM");
    v.dbm = 1e300;  // a value is a number however large: never an exponent, never text
    EXPECT_FALSE(fill(m->level, v).contains('e'));
    // In SCPI a semicolon starts another command on the same line, so a filled-in value must not
    // be able to bring one.
    EXPECT_FALSE(fill(m->level, v).contains(';'));
}

// One text the parser must refuse. Both refusal suites share this type, each with its own table
// and its own file name.
struct BadCase {
    // Becomes the last part of the test's name, so it must be unique within its table and made of
    // letters and digits only, as googletest demands.
    const char* name;
    QByteArray text;
    const char* message;  // a part of the message
};

class scpi_ModelFileRefuses : public ::testing::TestWithParam<BadCase> {};

// A refusal must leave no model, begin its message with the file name that was passed in, and
// contain the expected part. The line number is checked only in the cases whose message spells it
// out.
TEST_P(scpi_ModelFileRefuses, NamingTheFileAndTheLine) {
    QString error;
    EXPECT_FALSE(parseModelFile(GetParam().text, QStringLiteral("Gen.scpi"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Gen.scpi"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
}

QByteArray with(const QByteArray& line) { return Generator + line + '\n'; }
// Changes the connection in place, which keeps the line count. Unlike with(), it adds no line
// break, so each line passed in must end with its own; an empty argument gives the plain VXI-11
// file.
QByteArray overVxi11(const QByteArray& lines) {
    QByteArray text = Generator;
    text.replace("connect = lan", "connect = vxi11");
    return text + lines;
}
// Drops the line of one key. The " =" makes the whole key match, so a key that is merely the start
// of a longer one leaves the longer one alone.
QByteArray without(const QByteArray& key) {
    QByteArray out;
    for (const QByteArray& l : Generator.split('\n'))
        if (!l.startsWith(key + " =")) out += l + '\n';
    return out;
}

const BadCase BadCases[] = {
    {"UnknownKey", with("colour = red"), "line 14: unknown key \"colour\""},
    {"NoEquals", with("frequency"), "line 14: \"frequency\" is not \"key = value\""},
    {"GivenTwice", with("level = POW {dbm}"), "line 14: \"level\" is given again (first on line 11)"},
    {"EmptyValue", with("settle-ms ="), "line 14: \"settle-ms\" has no value"},
    {"UnknownPlaceholder", without("level") + "level = POW {volts}\n", "cannot take {volts}"},
    {"PlaceholderOfAnotherCommand", without("level") + "level = POW {hz}\n", "cannot take {hz}"},
    {"ValueInACommandWithoutValues", without("rf-on") + "rf-on = OUTP {dbm}\n", "it takes no value"},
    {"UnclosedBrace", without("level") + "level = POW {dbm\n", "without its \"}\""},
    {"StrayBrace", without("level") + "level = POW dbm}\n", "without its \"{\""},
    {"MissingCommand", without("rf-off"), "the command \"rf-off\" is missing"},
    {"MissingKind", without("kind"), "\"kind\" is missing"},
    {"WrongKind", without("kind") + "kind = toaster\n", "kind \"toaster\" is not one of"},
    {"PortNotANumber", with("port = 50x"), "port \"50x\" is not a whole number"},
    {"PortOutOfRange", with("port = 70000"), "port \"70000\" is not a whole number from 1 to 65535"},
    {"HostWithBlank", without("host") + "host = 1.2.3.4 ; rm\n", "is not a host name or address"},
    {"NoHost", without("host"), "connect = lan needs \"host\""},
    {"KeyOfAnotherConnection", with("device = /dev/usbtmc0"), "\"device\" belongs to connect = usbtmc"},
    {"KeyOfAMeter", with("read = MEAS?"), "\"read\" is not a key of a generator"},
    {"EmptyFrequencyRange", without("max-frequency-mhz") + "max-frequency-mhz = 0.05\n", "frequency range is empty"},
    {"LevelNotANumber", without("max-level") + "max-level = ten\n", "max-level \"ten\" is not a number"},
    {"ControlCharacter", with("reset = *RST\x01"), "not printable ASCII"},
    {"ModulationWithoutOff", with("am-on = AM:STAT ON"), "needs \"mod-off\""},
    {"ModulationWithoutItsEnd", with("am-on = AM:STAT ON\nam-off = AM:STAT OFF\npulse-on = PULM:STAT ON"),
     "line 16: \"pulse-on\" needs \"mod-off\" or \"pulse-off\" to end it"},
    {"EndWithoutItsModulation", with("pulse-off = PULM:STAT OFF"),
     "line 14: \"pulse-off\" is given without \"pulse-on\""},
    {"BadConfirm", with("confirm = maybe"), "confirm \"maybe\" is not one of: opc, errors, both"},
    {"PortmapperPortOfVxi11", with("portmapper-port = 1111"), "\"portmapper-port\" belongs to connect = vxi11"},
    {"RawPortOfLan", overVxi11("port = 5025\n"), "\"port\" belongs to connect = lan"},
    {"Vxi11DeviceNotAName", overVxi11("device = /dev/usbtmc0\n"),
     "device \"/dev/usbtmc0\" is not a VXI-11 device name"},
    {"Vxi11WithoutHost", overVxi11("").replace("host = 127.0.0.1\n", ""), "connect = vxi11 needs \"host\""},
    {"Vxi11PortmapperPortOutOfRange", overVxi11("portmapper-port = 0\n"),
     "portmapper-port \"0\" is not a whole number"},
};

INSTANTIATE_TEST_SUITE_P(Cases, scpi_ModelFileRefuses, ::testing::ValuesIn(BadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(scpi_ModelFile, EachModulationEndsWithItsOwnEndElseModOff) {
    QString error;
    // None of these commands has a placeholder, so the checks below fill them with default Values
    // and expect the text back as it was given.
    const auto m = parseModelFile(with("am-on = AM:STAT ON\nam-off = AM:STAT OFF\npulse-on = PULM:STAT ON\n"
                                       "mod-off = AM:STAT OFF;:PULM:STAT OFF"),
                                  QStringLiteral("Gen.scpi"), &error);
    ASSERT_TRUE(m) << error.toStdString();
    EXPECT_EQ(fill(m->modulationOff(ModulationKind::Am), {}), "AM:STAT OFF");
    // There is no pulse-off here, so pulse falls back on mod-off, while AM above keeps its own end
    // although mod-off is there too.
    EXPECT_EQ(fill(m->modulationOff(ModulationKind::Pulse), {}), "AM:STAT OFF;:PULM:STAT OFF");
    // The fallback needs the modulation to exist: without its "on" command, mod-off is not offered
    // as its end.
    EXPECT_FALSE(m->modulationOff(ModulationKind::External).isSet()) << "no external modulation, no end of it";
    EXPECT_EQ(fill(m->modulationOn(ModulationKind::Pulse), {}), "PULM:STAT ON");
}

TEST(scpi_ModelFile, Vxi11TheDeviceAndThePortmapper) {
    QString error;
    const auto plain = parseModelFile(overVxi11(""), QStringLiteral("Gen.scpi"), &error);
    ASSERT_TRUE(plain) << error.toStdString();
    EXPECT_EQ(plain->connection, Connection::Vxi11);
    EXPECT_EQ(plain->host, "127.0.0.1");
    // Neither key is in the text: inst0 and port 111 are the parser's defaults for VXI-11.
    EXPECT_EQ(plain->device, "inst0");
    EXPECT_EQ(plain->portmapperPort, 111);
    const auto named =
        parseModelFile(overVxi11("device = gpib0,5\nportmapper-port = 4111\n"), QStringLiteral("Gen.scpi"), &error);
    ASSERT_TRUE(named) << error.toStdString();
    // A comma is allowed in a VXI-11 device name, whereas the path /dev/usbtmc0 is refused in the
    // cases above.
    EXPECT_EQ(named->device, "gpib0,5");
    EXPECT_EQ(named->portmapperPort, 4111);
}

TEST(scpi_ModelFile, MetersAndTheirChannels) {
    const QByteArray meter =
        "kind = power meter\nconnect = usbtmc\ndevice = /dev/usbtmc0\nidentity = *IDN?\n"
        "channels = 2\nsensors = af302, AR303\nfrequency = SENS{ch}:FREQ {mhz} MHZ\n"
        "read = FETC{ch}?\nread-unit = W\nanswer = dbm\nmin-frequency-mhz = 0.01\n"
        "max-frequency-mhz = 6000\nmin-level = -70\nmax-level = 20\n";
    QString error;
    const auto m = parseModelFile(meter, QStringLiteral("M.scpi"), &error);
    ASSERT_TRUE(m) << error.toStdString();
    // The list is split at the comma, trimmed and put in upper case: "af302, AR303" gives AF302
    // and AR303.
    EXPECT_EQ(m->sensors, QStringList({"AF302", "AR303"}));
    // The unit the instrument replies in and the form of the driver's answer are separate keys:
    // here it reads watts and answers in dBm.
    EXPECT_EQ(m->answer, AnswerForm::Dbm);
    EXPECT_EQ(m->readUnit, ReplyUnit::Watt);
    Values v;
    v.channel = 2;
    v.mhz = 80.5;
    // {ch} takes the channel number and {mhz} keeps the value in MHz with its fraction, where {hz}
    // would give whole hertz.
    EXPECT_EQ(fill(m->meterFrequency, v), "SENS2:FREQ 80.5 MHZ");
    EXPECT_EQ(fill(m->read, v), "FETC2?");
    EXPECT_FALSE(parseModelFile(meter + "level = POW {dbm}\n", QStringLiteral("M.scpi"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("\"level\" is not a key of a power meter"))) << error.toStdString();
    // Two sensors remain while the channels drop to one, which must be refused.
    QByteArray tooMany = meter;
    tooMany.replace("channels = 2", "channels = 1");
    EXPECT_FALSE(parseModelFile(tooMany, QStringLiteral("M.scpi"), &error));
    EXPECT_TRUE(error.contains(QLatin1String("more sensors than the 1 channel"))) << error.toStdString();
}

const QByteArray Multimeter =
    "kind = multimeter\n"
    "connect = lan\n"
    "host = 127.0.0.1\n"
    "identity = *IDN?\n"
    "read = MEAS:CURR:DC?\n"
    "read-unit = A\n"
    "min-level = -10\n"
    "max-level = 10\n";

// A multimeter and a counter give one reading with its unit and know no frequency.
TEST(scpi_ModelFile, MultimetersAndCounters) {
    QString error;
    const auto dmm = parseModelFile(Multimeter, QStringLiteral("Dmm.scpi"), &error);
    ASSERT_TRUE(dmm) << error.toStdString();
    EXPECT_EQ(dmm->kind, InstrumentKind::Multimeter);
    EXPECT_TRUE(dmm->isMonitored());
    EXPECT_EQ(dmm->readUnit, ReplyUnit::Ampere);
    // "answer" is not a key of a multimeter, so this form follows from the kind alone.
    EXPECT_EQ(dmm->answer, AnswerForm::Reading);
    EXPECT_EQ(fill(dmm->read, {}), "MEAS:CURR:DC?");
    QByteArray counter = Multimeter;
    // The unit must change along with the kind, since a counter takes no amperes. The lower-case
    // "hz" shows that units are read without regard to case.
    counter.replace("kind = multimeter", "kind = counter").replace("read-unit = A", "read-unit = hz");
    const auto c = parseModelFile(counter, QStringLiteral("Counter.scpi"), &error);
    ASSERT_TRUE(c) << error.toStdString();
    EXPECT_EQ(c->kind, InstrumentKind::Counter);
    EXPECT_EQ(c->readUnit, ReplyUnit::Hertz);
}

// A fixture of its own, so that this table runs under its own test, which expects Dmm.scpi at the
// start of the message.
class scpi_MonitoredModelRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(scpi_MonitoredModelRefuses, NamingTheFileAndTheLine) {
    QString error;
    EXPECT_FALSE(parseModelFile(GetParam().text, QStringLiteral("Dmm.scpi"), &error));
    EXPECT_TRUE(error.startsWith(QStringLiteral("Dmm.scpi"))) << error.toStdString();
    EXPECT_TRUE(error.contains(QLatin1String(GetParam().message))) << error.toStdString();
}

QByteArray multimeterPlus(const QByteArray& line) { return Multimeter + line + '\n'; }
// The text to replace must match Multimeter exactly: if nothing matches, the text stays valid and
// the case fails because it is accepted. To take a line out, pass it with its line break and an
// empty replacement.
QByteArray multimeterReplacing(const QByteArray& from, const QByteArray& to) {
    QByteArray text = Multimeter;
    return text.replace(from, to);
}

// VoltsOfACounter changes the kind and leaves the unit at A, so the refusal lists the one unit a
// counter may have. ChannelInTheReading is refused because such an instrument has one reading and
// its command takes no value.
const BadCase MonitoredBadCases[] = {
    {"FrequencyOfAMultimeter", multimeterPlus("frequency = SENS:FREQ {hz}"),
     "line 9: \"frequency\" is not a key of a multimeter"},
    {"FrequencyRangeOfAMultimeter", multimeterPlus("max-frequency-mhz = 10"),
     "\"max-frequency-mhz\" is not a key of a multimeter"},
    {"ChannelsOfAMultimeter", multimeterPlus("channels = 2"), "\"channels\" is not a key of a multimeter"},
    {"AnswerOfAMultimeter", multimeterPlus("answer = dbm"), "\"answer\" is not a key of a multimeter"},
    {"PowerUnitOfAMultimeter", multimeterReplacing("read-unit = A", "read-unit = dBm"),
     "read-unit \"dBm\" is not one of: v, a"},
    {"VoltsOfACounter", multimeterReplacing("kind = multimeter", "kind = counter"),
     "read-unit \"A\" is not one of: hz"},
    {"ChannelInTheReading", multimeterReplacing("read = MEAS:CURR:DC?", "read = MEAS{ch}:CURR:DC?"),
     "the command read cannot take {ch} (it takes no value)"},
    {"NoReadingsRange", multimeterReplacing("max-level = 10\n", ""), "\"max-level\" is missing"},
    {"NoReading", multimeterReplacing("read = MEAS:CURR:DC?\n", ""), "the command \"read\" is missing"},
};

INSTANTIATE_TEST_SUITE_P(Cases, scpi_MonitoredModelRefuses, ::testing::ValuesIn(MonitoredBadCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(scpi_ModelFile, FoundBesideTheDriverWithoutRegardToCase) {
    QTemporaryDir dir;
    // The file and the driver differ in case in both name and extension, so on a case-sensitive
    // file system a path made from the driver's name would not open.
    QFile f(dir.filePath(QStringLiteral("tarvoscpigen.SCPI")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(Generator);
    f.close();
    // The path returned is spelled as on the disk, not as derived from the driver's name.
    EXPECT_EQ(modelFilePathFor(dir.filePath(QStringLiteral("TARVOSCPIGEN.exe"))), f.fileName());
    QString error;
    EXPECT_FALSE(readModelFile(dir.filePath(QStringLiteral("Other.scpi")), &error));
    EXPECT_TRUE(error.endsWith(QLatin1String("no model file"))) << error.toStdString();
}

// A reply has three outcomes: a value, over range without a value, or neither, which is a refusal.
struct ReplyCase {
    QByteArray reply;
    ReplyUnit unit;
    // Empty rather than 0 when there is no reading, because 0 is a valid level in dBm.
    std::optional<double> value;
    bool overRange;
};

TEST(scpi_Replies, ANumberInItsUnitOrNothing) {
    // Blanks and a carriage return around the reply are dropped, and the unit may be missing, but
    // a unit that is there must be the expected one: "12.5 W" does not become 12.5 dBm. A number
    // that breaks off or goes on, such as "1E" or "1,5", is refused whole instead of being read as
    // 1.
    const ReplyCase cases[] = {
        {"-1.234000E+01", ReplyUnit::Dbm, -12.34, false},
        {" +3.5 dBm\r", ReplyUnit::Dbm, 3.5, false},
        {"12.5 W", ReplyUnit::Dbm, std::nullopt, false},  // another unit: refused
        {"12.5 mW", ReplyUnit::MilliWatt, 12.5, false},
        {"4.05 V/m", ReplyUnit::VoltPerMetre, 4.05, false},
        {"+1.20300000E+01", ReplyUnit::Volt, 12.03, false},
        {"12.03 V", ReplyUnit::Volt, 12.03, false},
        {"12.03 A", ReplyUnit::Volt, std::nullopt, false},
        {"+8.00001230E+07 HZ", ReplyUnit::Hertz, 80000123, false},
        {"", ReplyUnit::Dbm, std::nullopt, false},  // never 0
        {"#?*@!", ReplyUnit::Dbm, std::nullopt, false},
        {"OVER RANGE", ReplyUnit::Dbm, std::nullopt, false},
        {"1E", ReplyUnit::Plain, std::nullopt, false},
        {"1,5", ReplyUnit::Plain, std::nullopt, false},
        {"nan", ReplyUnit::Plain, std::nullopt, false},
        {"9.9E37", ReplyUnit::Dbm, std::nullopt, true},    // SCPI over range
        {"9.91E37", ReplyUnit::Dbm, std::nullopt, false},  // SCPI not a number
        {"1", ReplyUnit::Plain, 1, false},
        {"1 W", ReplyUnit::Plain, std::nullopt, false},
    };
    for (const ReplyCase& c : cases) {
        const Number n = readNumberReply(c.reply, c.unit);
        // Compared exactly, without a tolerance: "+1.20300000E+01" must give the same double as
        // 12.03.
        EXPECT_EQ(n.value, c.value) << c.reply.constData();
        EXPECT_EQ(n.overRange, c.overRange) << c.reply.constData();
        // A refusal must carry its reason; an over-range reply is told by its flag, so no text is
        // asked of it here.
        if (!n.value && !n.overRange) {
            EXPECT_FALSE(n.why.isEmpty()) << c.reply.constData();
        }
    }
    EXPECT_EQ(numberWithUnit("150.000 MHz", "MHz"), 150.0);
    EXPECT_EQ(numberWithUnit("-.5", "dBm"), -0.5);
    // Anything after the number other than the unit refuses the whole text, so this does not pass
    // as -10 with the rest ignored.
    EXPECT_EQ(numberWithUnit("-10.0;OUTP ON", "dBm"), std::nullopt);
    EXPECT_EQ(numberWithUnit("abc", "dBm"), std::nullopt);
}

}  // namespace
}  // namespace tarvo::scpi
