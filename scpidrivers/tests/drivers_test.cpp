// The SCPI driver programs as the test program meets them: real driver processes on the real exchange,
// each with its model file, against the SCPI simulator over TCP, VXI-11, a pseudo-terminal serial line
// and a pseudo-terminal standing in for a USBTMC device. The faults: an instrument error, a reply that is no
// number in its unit, a level outside the model's range, a dropped connection, a silent instrument, one
// driver per instrument, a bad model file.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <memory>
#include <vector>

#include "platform/exchange/client.h"
#include "platform/exchange/process.h"
#include "platform/files/fileio.h"
#include "scpidrivers/tests/driverbench.h"

namespace tarvo::scpi {
namespace {

using drivertests::Bin;
using drivertests::GeneratorModel;
using drivertests::lan;
using drivertests::Program;
using drivertests::vxi11;

// Runs real driver processes against the simulator and checks both ends of the chain: a poke goes
// through the exchange to the driver, which sends SCPI lines, and received() reads those back from
// the simulator's log. poke() returns what TxtOK holds afterwards: 1 for done, 300 for a refused
// value or a failed command, 303 where the instrument cannot be reached or the model file cannot
// be used. The detail is then in TxtExpander, TxtLevel or TxtStatus. GeneratorModel names no
// connection, so a test appends lan(), vxi11() or its own connect lines.
class scpi_Drivers : public drivertests::DriverBench {};

TEST_F(scpi_Drivers, GeneratorSettingsAreConfirmedAndAnInstrumentErrorIsAFailure) {
    // the instrument gives at most 0 dBm: the model file allows 10
    const int port = simulator("gen", {"--role", "generator", "--range", "0.009,1000,-107,0"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "1");
    EXPECT_TRUE(request(gen, "TxtExpander").contains("SCPI-SIM"));
    // The item takes megahertz with its unit, while the model's frequency template takes {hz}:
    // 80.500 MHz must reach the instrument as 80500000, which the received lines prove further
    // down.
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1");
    EXPECT_EQ(request(gen, "TxtExpander"), "OK");
    // 5 dBm lies between the instrument's top of 0 and the model file's 10, so the driver's own
    // range check lets it through and the refusal has to come from the instrument's error queue.
    EXPECT_EQ(poke(gen, "TxtLevel", "5.0"), "300");
    EXPECT_EQ(request(gen, "TxtExpander"), "Error - 300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("-222")) << request(gen, "TxtStatus").toStdString();
    // the error was read out of the queue: the next setting passes
    EXPECT_EQ(poke(gen, "TxtLevel", "-10.0"), "1");
    EXPECT_EQ(poke(gen, "TxtRFOffOn", "ON"), "1");
    const QStringList rx = received("gen");
    const QStringList expected{"*RST;*CLS", "*OPC?", "SYST:ERR?", "SOUR:FREQ:CW 80500000 HZ", "*OPC?", "SYST:ERR?"};
    const qsizetype at = rx.indexOf("*RST;*CLS");
    ASSERT_GE(at, 0) << rx.join(" / ").toStdString();
    EXPECT_EQ(rx.mid(at, 1), expected.mid(0, 1));
    // Joining with "/" makes this a check of adjacency: the setting, *OPC? and SYST:ERR? must
    // follow one another with nothing between. The reset is looked up separately because the
    // identity query of CHKDEVICE comes between it and the first setting.
    EXPECT_TRUE(rx.join("/").contains(expected.mid(3).join("/"))) << rx.join(" / ").toStdString();
    EXPECT_TRUE(rx.contains("SOUR:POW:LEV:IMM:AMPL -10 DBM"));
    EXPECT_TRUE(rx.contains("OUTP:STAT ON"));
}

TEST_F(scpi_Drivers, ALevelOrFrequencyOutsideTheModelFilesRangeIsRefusedWithNothingSent) {
    const int port = simulator("gen", {"--role", "generator"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    // Two values just beyond the limits of -107 and 10, then texts that are no plain number. The
    // one with ";OUTP:STAT ON" would switch RF on if the text were copied into the command, and
    // "nan" would slip through a check made of two simple comparisons.
    for (const char* level : {"10.5", "-108", "abc", "", "-10.0;OUTP:STAT ON", "nan"}) {
        EXPECT_EQ(poke(gen, "TxtLevel", level), "300") << level;
        EXPECT_EQ(request(gen, "TxtExpander"), "Error - 300") << level;
        EXPECT_TRUE(request(gen, "TxtStatus").contains("nothing sent")) << level;
    }
    EXPECT_EQ(poke(gen, "txtfreq", "1000.5 MHz"), "300");
    // The log is read before the accepted level below is poked; after that a SOUR:POW line would
    // rightly be there and the check would fail. OUTP:STAT is looked for because of the level text
    // that carries a second command.
    for (const QString& line : received("gen")) {
        EXPECT_FALSE(line.startsWith("SOUR:POW")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("SOUR:FREQ")) << line.toStdString();
        EXPECT_FALSE(line.startsWith("OUTP:STAT")) << line.toStdString();
    }
    // The limit itself belongs to the range. The answer 1 also shows that the refusals above came
    // from the values and not from a driver without its instrument.
    EXPECT_EQ(poke(gen, "TxtLevel", "10.0"), "1") << "the model's highest level is sent";
}

TEST_F(scpi_Drivers, ADroppedConnectionIsReportedAndTheNextCommandConnectsAgain) {
    // the connection drops at the fourth message: the frequency after the reset and its confirmation
    const int port = simulator("gen", {"--role", "generator", "--drop-after", "3"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    // the device check connects and resets (three messages); its identity query is the fourth: dropped
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "303") << request(gen, "TxtStatus").toStdString();
    EXPECT_EQ(request(gen, "TxtExpander"), "Error - 303");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("dropped")) << request(gen, "TxtStatus").toStdString();
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1") << request(gen, "TxtStatus").toStdString();
    const QStringList rx = received("gen");
    // CONNECT is an event in the simulator's log that received() passes on beside the SCPI lines.
    // Two of them with a single reset mean that settings made before the drop are not wiped by the
    // second connection.
    EXPECT_EQ(rx.count("CONNECT"), 2) << rx.join(" / ").toStdString();
    EXPECT_EQ(rx.count("*RST;*CLS"), 1) << "a connection made again does not reset the instrument";
}

TEST_F(scpi_Drivers, ASilentInstrumentIsAFailureWithinTheTimeOut) {
    // The first frequency uses up four replies: *OPC? and SYST:ERR? after the reset, then the same
    // pair after the setting. An additional query on the way to the first setting would move the
    // silence forward and make the first poke fail.
    const int port = simulator("gen", {"--role", "generator", "--silent-after", "4"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1");  // the reset's and this setting's confirmations answered
    // The *OPC? after this setting is the first to stay unanswered. GeneratorModel sets timeout-ms
    // to 500, far below the 10 s the link waits, so the driver reports the failure before the
    // exchange gives up.
    EXPECT_EQ(poke(gen, "txtfreq", "90.000 MHz"), "300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("no answer")) << request(gen, "TxtStatus").toStdString();
}

TEST_F(scpi_Drivers, GarbageForAConfirmationIsAFailure) {
    // Two good replies cover the reset's confirmation, so the first garbage arrives as the answer
    // to the *OPC? of the frequency. That is why the status text must name *OPC? and not
    // SYST:ERR?.
    const int port = simulator("gen", {"--role", "generator", "--garbage-after", "2"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("*OPC?")) << request(gen, "TxtStatus").toStdString();
}

TEST_F(scpi_Drivers, OneConnectionPerInstrumentOnTheLan) {
    const int port = simulator("gen", {"--role", "generator"});
    exchange::Link first = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    // This check makes the first driver connect before the second one is started. Without it the
    // second could take the instrument and the expected answers would be swapped.
    EXPECT_EQ(poke(first, "TxtExpander", "CHKDEVICE"), "1");
    exchange::Link second = driver("Generators", "TarvoScpiGen2", GeneratorModel + lan(port));
    EXPECT_EQ(poke(second, "TxtExpander", "CHKDEVICE"), "303");
    EXPECT_EQ(poke(first, "TxtLevel", "-20.0"), "1") << "the first driver keeps its instrument";
}

TEST_F(scpi_Drivers, OneDriverPerSerialLineAndAUsbtmcStandIn) {
    // Started by hand because simulator() waits for a TCP port file, while here the
    // pseudo-terminal's path is what appears. The log keeps the bench's name for "gen", so
    // received() works as elsewhere.
    start(Bin + "tarvo-scpisim", {"--role", "generator", "--pty", path("Temp/gen.pty"), "--log", simLogPath("gen")});
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(path("Temp/gen.pty")) && t.elapsed() < 5000) QThread::msleep(5);
    // The model file names no COM port, so the COM=1 of the bench's default switches decides, and
    // this file maps it to the pseudo-terminal. The path is relative to Var, where the file lies:
    // ../Temp/gen.pty is the Temp/gen.pty of the program folder.
    ASSERT_TRUE(files::writeFileWhole(path("Var/ComPorts.ini"), "COM1=../Temp/gen.pty\r\n"));
    exchange::Link serial = driver("Generators", "TarvoScpiGen", GeneratorModel + "connect = serial\nbaud = 115200\n");
    EXPECT_EQ(poke(serial, "TxtExpander", "CHKDEVICE"), "1") << request(serial, "TxtStatus").toStdString();
    EXPECT_EQ(poke(serial, "txtfreq", "150.000 MHz"), "1");
    // Its start line also says COM=1, so it asks for the line the first driver still holds. The
    // baud line may be left out; the refusal is about who owns the line, not about its settings.
    exchange::Link other = driver("Generators", "TarvoScpiGenB", GeneratorModel + "connect = serial\n");
    EXPECT_EQ(poke(other, "TxtExpander", "CHKDEVICE"), "303");
    EXPECT_TRUE(request(other, "TxtStatus").contains("in use by another driver"))
        << request(other, "TxtStatus").toStdString();
    // Poked on the link directly: the fixture's poke() would go on to ask for TxtOK, and a driver
    // that is ending may no longer answer.
    EXPECT_EQ(serial.poke("TxtExpander", "EXIT"), 0);  // the driver ends and lets the line go

    // the same pseudo-terminal standing in for a USBTMC device (no device on the test machine)
    QThread::msleep(100);
    // A pseudo-terminal is a character device, so it passes the check that refuses plain files and
    // directories as a USBTMC device. The serial driver has to be gone by now, since both use the
    // same path.
    exchange::Link usb = driver("Generators", "TarvoScpiUsb",
                                GeneratorModel + "connect = usbtmc\ndevice = " + path("Temp/gen.pty") + "\n");
    EXPECT_EQ(poke(usb, "TxtExpander", "CHKDEVICE"), "1") << request(usb, "TxtStatus").toStdString();
    EXPECT_EQ(poke(usb, "TxtLevel", "-30.0"), "1") << request(usb, "TxtStatus").toStdString();
    EXPECT_TRUE(received("gen").contains("SOUR:POW:LEV:IMM:AMPL -30 DBM"));
}

TEST_F(scpi_Drivers, ABadModelFileNamesItsLineAndNothingIsSent) {
    const int port = simulator("gen", {"--role", "generator"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port) + "level = POW {dbm};{hz}\n");
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "303");
    EXPECT_EQ(request(gen, "TxtExpander"), "Error - 303");
    EXPECT_EQ(request(gen, "TxtStatus"), "TarvoScpiGen.scpi line 18: \"level\" is given again (first on line 10)");
    EXPECT_EQ(poke(gen, "txtfreq", "80.000 MHz"), "303");
    // A file with an error is not used even for its valid connection lines: the driver serves its
    // name on the exchange and explains the error, but does not open the instrument.
    EXPECT_FALSE(received("gen").contains("CONNECT"));
}

TEST_F(scpi_Drivers, InterlockAndCapabilities) {
    const int port = simulator("gen", {"--role", "generator", "--interlock"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(port));
    EXPECT_EQ(poke(gen, "TxtExpander", "IS_ILOK?"), "1");
    EXPECT_EQ(request(gen, "TxtExpander"), "ILOK");
    // An open interlock is no failure to the caller: TxtOK says 1 and the word ILOK in TxtExpander
    // is the only sign that RF stayed off. A caller that looks at TxtOK alone would take RF as on.
    EXPECT_EQ(poke(gen, "TxtRFOffOn", "ON"), "1");
    EXPECT_EQ(request(gen, "TxtExpander"), "ILOK");
    EXPECT_FALSE(received("gen").contains("OUTP:STAT ON")) << "RF on is not sent while the interlock is open";

    exchange::Link info = driver("Generators", "TarvoScpiInfo", GeneratorModel + lan(port), " /info /service");
    // The numbers are the model file's limits, frequency in MHz and then level in dBm, as the
    // driver states them without a poke before.
    EXPECT_EQ(request(info, "TxtExpander"), "USB;0.009,1000;-107,10");
}

TEST_F(scpi_Drivers, PowerMeterChannelsBySerialNumberAndRepliesInTheirUnit) {
    const int genPort = simulator("gen", {"--role", "generator"});
    const int meterPort = simulator("meter", {"--role", "power", "--channels", "forward,reverse"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + lan(genPort));
    // The bench hands the same --state file to both simulators, so the generator is set up and
    // switched on before the meter is asked for a reading.
    for (const auto& [item, text] : {std::pair{"txtfreq", "80.500 MHz"}, {"TxtLevel", "-10.0"}, {"TxtRFOffOn", "ON"}})
        EXPECT_EQ(poke(gen, item, text), "1") << item;
    const QString meterModel =
        "kind = power meter\nidentity = *IDN?\nreset = *RST;*CLS\nchannels = 2\n"
        "sensors = RF101, RR102\nfrequency = SENS{ch}:FREQ {hz} HZ\nread = MEAS{ch}?\n"
        "read-unit = dBm\nmin-frequency-mhz = 0.01\nmax-frequency-mhz = 6000\nmin-level = -70\n"
        "max-level = 44\n" +
        lan(meterPort);
    // The model's sensors line puts RF101 on channel 1 and RR102 on channel 2. The start line
    // names them the other way round, and its order is the order of the readings, so channel 2 has
    // to be read first.
    exchange::Link pair = driver("Power Meters", "TarvoScpiM42Pair", meterModel, "/BUS=RS232;/sn=RR102|RF101 ");
    EXPECT_EQ(poke(pair, "TxtExpander", "CHKDEVICE"), "1");
    EXPECT_EQ(poke(pair, "TxtExpander", "FREQ 80.500"), "1");
    EXPECT_EQ(poke(pair, "TxtExpander", "GETVALUE"), "1");
    const QStringList values = request(pair, "TxtLevel").split('|');
    ASSERT_EQ(values.size(), 2) << request(pair, "TxtLevel").toStdString();
    // The sensors reply in dBm but the model file gives no other answer form, so the driver
    // converts to a power and chooses the unit. The pattern has no minus sign, which a dBm figure
    // passed on unconverted could carry.
    for (const QString& v : values)
        EXPECT_TRUE(QRegularExpression("^[0-9.]+ (nW|uW|mW|W)$").match(v).hasMatch()) << v.toStdString();
    const QStringList rx = received("meter");
    EXPECT_TRUE(rx.contains("SENS2:FREQ 80500000 HZ") && rx.contains("SENS1:FREQ 80500000 HZ"));
    const qsizetype second = rx.indexOf("MEAS2?");
    EXPECT_GE(second, 0);
    // The check on the line before is needed for this one: indexOf gives -1 for a missing line,
    // and -1 would count as coming before MEAS1?.
    EXPECT_LT(second, rx.indexOf("MEAS1?")) << "the reverse sensor was named first";

    exchange::Link unknown = driver("Power Meters", "TarvoScpiM42X", meterModel, "/BUS=RS232;/sn=XX999 ");
    // XX999 is not in the model's sensors line. This has an answer of its own, 2, so the caller
    // can tell a wrong serial number from an instrument that fails.
    EXPECT_EQ(poke(unknown, "TxtExpander", "CHKDEVICE"), "2");
    EXPECT_EQ(request(unknown, "TxtExpander"), "SENSOR NOT FOUND");
}

// A reply that must not pass as a field strength; the name keeps the simulators, their logs and
// the drivers of the cases apart.
struct BadReading {
    const char* name;
    const char* text;
};

TEST_F(scpi_Drivers, AReadingThatIsNoNumberInItsUnitIsRefusedNeverZero) {
    for (const BadReading& c : {BadReading{"garbage", "#?*@!"}, BadReading{"watts", "-12.5 W"}, BadReading{"empty", ""},
                                BadReading{"not-a-number", "9.91E37"}}) {
        // An empty text is handed over as one blank, so the option still has a value on the
        // command line. 9.91E37 is the number SCPI reserves for "not a number": it parses well and
        // has to be recognised by its value.
        const int port =
            simulator(QString("meter-") + c.name, {"--role", "field", "--reading-text", *c.text ? c.text : " "});
        exchange::Link probe = driver("Field Meters", QString("TarvoScpiHx75") + QString(c.name).remove('-'),
                                      "kind = field meter\nidentity = *IDN?\nread = MEAS?\nread-unit = V/m\n"
                                      "min-frequency-mhz = 0.08\nmax-frequency-mhz = 6000\nmin-level = 0.1\n"
                                      "max-level = 200\n" +
                                          lan(port));
        EXPECT_EQ(poke(probe, "TxtExpander", "GETVALUE 80.500"), "300") << c.name;
        // The reading item itself turns into the error text, so a caller that reads TxtLevel
        // without looking at TxtOK does not get a zero or an earlier reading.
        EXPECT_EQ(request(probe, "TxtLevel"), "Error - 300") << c.name;
    }
    // 9.9E37 is SCPI's number for infinity and close to the 9.91E37 refused above, yet it is
    // handled differently: the poke succeeds and the reading is the words OVER RANGE. A comparison
    // with a wide tolerance would mix the two up.
    const int port = simulator("meter-over", {"--role", "field", "--reading-text", "9.9E37"});
    exchange::Link over = driver("Field Meters", "TarvoScpiHx75Over",
                                 "kind = field meter\nidentity = *IDN?\nread = MEAS?\nread-unit = V/m\n"
                                 "min-frequency-mhz = 0.08\nmax-frequency-mhz = 6000\nmin-level = 0.1\n"
                                 "max-level = 200\n" +
                                     lan(port));
    EXPECT_EQ(poke(over, "TxtExpander", "GETVALUE 80.500"), "1");
    EXPECT_EQ(request(over, "TxtLevel"), "OVER RANGE");
}


// ---- modulation: only what the model file declares, each line once per change ----------------------

const QString AmLines = QStringLiteral(
    "am-on = SOUR:AM:SOUR INT;:SOUR:AM:INT:FREQ {hz} HZ;:SOUR:AM:DEPT {depth} PCT;:SOUR:AM:STAT ON\n"
    "am-off = SOUR:AM:STAT OFF\n");
// The commands of one template travel as a single line, so the log shows one entry per change. The
// colon after each semicolon returns to the root of the command tree; without it SCPI reads the
// next header relative to the one before. Period and width are in seconds.
const QString PulseLines = QStringLiteral(
    "pulse-on = SOUR:PULM:SOUR INT;:SOUR:PULM:INT:PER {period} S;:SOUR:PULM:INT:PWID {width} S;:SOUR:PULM:STAT ON\n"
    "pulse-off = SOUR:PULM:STAT OFF\n");

// The modulation lines the simulator received.
QStringList modulationLines(const QStringList& rx) {
    // Confirmations, queries and other settings are left out, so the tests can compare the whole
    // list. The start of a line decides, which is enough because a combined line begins with its
    // own modulation's command.
    QStringList out;
    for (const QString& line : rx)
        if (line.startsWith("SOUR:AM") || line.startsWith("SOUR:PULM")) out << line;
    return out;
}

TEST_F(scpi_Drivers, EachModulationLineIsSentOncePerChange) {
    const int port = simulator("gen", {"--role", "generator"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + AmLines + PulseLines + lan(port));
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "1");
    // a test's start: modulation on, its word and its depth, as the test program pokes them
    for (const auto& [item, text] : {std::pair{"TxtModOnOff", ""},
                                     {"TxtModOnOff", "ON"},
                                     {"TxtIntExt", "INT"},
                                     {"TxtModPer", "80.0"},
                                     {"TxtModPer", "80.0"}})
        EXPECT_EQ(poke(gen, item, text), "1") << item << " " << text << ": " << request(gen, "TxtStatus").toStdString();
    const QString am80 = "SOUR:AM:SOUR INT;:SOUR:AM:INT:FREQ 1000 HZ;:SOUR:AM:DEPT 80 PCT;:SOUR:AM:STAT ON";
    // nothing known of the instrument yet: the pulse it may hold is ended before AM goes on
    EXPECT_EQ(modulationLines(received("gen")), QStringList({"SOUR:PULM:STAT OFF", am80}));
    // a new depth, another kind, off, off again
    for (const auto& [item, text] : {std::pair{"TxtModPer", "50.0"},
                                     {"TxtIntExt", "PULSE"},
                                     {"TxtModOnOff", ""},
                                     {"TxtModOnOff", "OFF"},
                                     {"TxtModOnOff", ""},
                                     {"TxtModOnOff", "OFF"}})
        EXPECT_EQ(poke(gen, item, text), "1") << item << " " << text << ": " << request(gen, "TxtStatus").toStdString();
    // The list grows by one step per change: the new depth sends the full AM line again, the
    // change to PULSE ends AM with its own am-off before pulse goes on, and OFF ends the pulse.
    // The second OFF adds nothing. The default pulse fills in as 0.001 s and 0.0005 s.
    EXPECT_EQ(
        modulationLines(received("gen")),
        QStringList({"SOUR:PULM:STAT OFF", am80,
                     "SOUR:AM:SOUR INT;:SOUR:AM:INT:FREQ 1000 HZ;:SOUR:AM:DEPT 50 PCT;:SOUR:AM:STAT ON",
                     "SOUR:AM:STAT OFF",
                     "SOUR:PULM:SOUR INT;:SOUR:PULM:INT:PER 0.001 S;:SOUR:PULM:INT:PWID 0.0005 S;:SOUR:PULM:STAT ON",
                     "SOUR:PULM:STAT OFF"}));
}

TEST_F(scpi_Drivers, AGeneratorWithoutThePulseOptionIsNeverSentAPulseCommand) {
    // The simulated instrument has AM alone, and the model file gives no pulse lines to match. The
    // driver must therefore leave out the ending of an unknown pulse that it sends when pulse-off
    // is given.
    const int port = simulator("gen", {"--role", "generator", "--options", "AM"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + AmLines + lan(port));
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "1");
    for (const auto& [item, text] :
         {std::pair{"TxtModOnOff", "OFF"}, {"TxtIntExt", "INT400HZ"}, {"TxtModOnOff", "ON"}, {"TxtModOnOff", "OFF"}})
        EXPECT_EQ(poke(gen, item, text), "1") << item << " " << text << ": " << request(gen, "TxtStatus").toStdString();
    // The first OFF is sent although nothing was switched on, because the instrument's state is
    // not known yet. INT400HZ sets the rate to 400 and sends no line while modulation is off; the
    // depth is 80 without being poked.
    EXPECT_EQ(modulationLines(received("gen")),
              QStringList({"SOUR:AM:STAT OFF",
                           "SOUR:AM:SOUR INT;:SOUR:AM:INT:FREQ 400 HZ;:SOUR:AM:DEPT 80 PCT;:SOUR:AM:STAT ON",
                           "SOUR:AM:STAT OFF"}));
    // a pulse word is refused by the driver, not sent to the instrument
    EXPECT_EQ(poke(gen, "TxtIntExt", "PULSE"), "1");
    // The word PULSE was accepted while modulation was off; it is the switching on that needs a
    // command, finds none in the model file and is refused.
    EXPECT_EQ(poke(gen, "TxtModOnOff", "ON"), "300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("no command for PULSE")) << request(gen, "TxtStatus").toStdString();

    // a model file of one "mod-off" for every modulation still works
    exchange::Link old = driver("Generators", "TarvoScpiGenOld",
                                GeneratorModel + "am-on = SOUR:AM:STAT ON\nmod-off = SOUR:AM:STAT OFF\n" + lan(port));
    EXPECT_EQ(gen.poke("TxtExpander", "EXIT"), 0);  // the instrument takes one connection
    // EXIT returns before the connection is closed. The simulator's DISCONNECT is awaited because
    // the second driver's first command would otherwise find the instrument still taken.
    QElapsedTimer t;
    t.start();
    while (!received("gen").contains("DISCONNECT") && t.elapsed() < 5000) QThread::msleep(5);
    EXPECT_EQ(poke(old, "TxtModOnOff", "ON"), "1") << request(old, "TxtStatus").toStdString();
    EXPECT_EQ(poke(old, "TxtModOnOff", "OFF"), "1") << request(old, "TxtStatus").toStdString();
    // The first three entries are the earlier driver's, in the same log. OFF now sends mod-off,
    // which stands in for the am-off this model file does not give.
    EXPECT_EQ(modulationLines(received("gen")).mid(3), QStringList({"SOUR:AM:STAT ON", "SOUR:AM:STAT OFF"}));
    for (const QString& line : received("gen")) EXPECT_FALSE(line.contains("PULM")) << line.toStdString();
}

// ---- the meter's status text ---------------------------------------------------------------------------

const QString PairMeter = QStringLiteral(
    "kind = power meter\nidentity = *IDN?\nchannels = 2\nfrequency = SENS{ch}:FREQ {hz} HZ\nread = MEAS{ch}?\n"
    "read-unit = dBm\nmin-frequency-mhz = 0.01\nmax-frequency-mhz = 6000\nmin-level = -70\nmax-level = 20\n");

TEST_F(scpi_Drivers, ARefusedResetIsToldInTheMetersStatusAndItsStandardError) {
    const int port = simulator("meter", {"--role", "power", "--channels", "forward,reverse"});
    // the reset a strict instrument refuses: after "UNIT1:POW" the path is "UNIT:"
    const QString target = path("Power Meters/TarvoScpiM42Pair");
    // Installed and started by hand, not through driver(), because QProcess gives the test the
    // driver's standard error, which is compared at the end.
    ASSERT_TRUE(QFile::link(Program + "Power Meters/TarvoScpiMeter", target));
    ASSERT_TRUE(files::writeFileWhole(
        target + ".scpi", (PairMeter + "reset = *RST;*CLS;UNIT1:POW DBM;UNIT2:POW DBM\n" + lan(port)).toUtf8()));
    QProcess process;
    process.start(target, {"/BUS=RS232;/sn=A|B ", "--"});
    ASSERT_TRUE(process.waitForStarted());
    exchange::Link meter;
    QElapsedTimer t;
    t.start();
    while (meter.open("TarvoScpiM42Pair", "FORM1", 10000) != 0 && t.elapsed() < 5000) QThread::msleep(5);
    ASSERT_TRUE(meter.isOpen());
    const QString why =
        "the reset \"*RST;*CLS;UNIT1:POW DBM;UNIT2:POW DBM\" failed: the instrument reports "
        "-113,\"Undefined header\"";
    // every device check says why, and nothing runs on with the reset half done
    for (int check = 0; check < 2; ++check) {
        EXPECT_EQ(poke(meter, "TxtExpander", "CHKDEVICE"), "300");
        EXPECT_EQ(request(meter, "TxtExpander"), "Error - 300");
        EXPECT_EQ(request(meter, "TxtStatus"), why);
    }
    // A reading is refused for the same reason and with the same text. Had UNIT2 stayed in another
    // unit, its number would be taken for dBm.
    EXPECT_EQ(poke(meter, "TxtExpander", "GETVALUE"), "300");
    EXPECT_EQ(request(meter, "TxtStatus"), why);
    EXPECT_EQ(meter.poke("TxtExpander", "EXIT"), 0);
    // Waiting for the end makes sure that everything the driver wrote has arrived before standard
    // error is read.
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_TRUE(process.readAllStandardError().contains(("TarvoScpiM42Pair: " + why).toUtf8()));

    // the mended reset: the identity and each reading's replies in the status text
    exchange::Link mended =
        driver("Power Meters", "TarvoScpiM42Mended",
               PairMeter + "reset = *RST;*CLS;UNIT1:POW DBM;:UNIT2:POW DBM\n" + lan(port), "/BUS=RS232;/sn=A|B ");
    EXPECT_EQ(poke(mended, "TxtExpander", "CHKDEVICE"), "1") << request(mended, "TxtStatus").toStdString();
    EXPECT_EQ(request(mended, "TxtStatus"), "Tarvo Bench,SCPI-SIM,0001,1.0");
    EXPECT_EQ(poke(mended, "TxtExpander", "GETVALUE 80.5"), "1") << request(mended, "TxtStatus").toStdString();
    // The status keeps the replies as received, while TxtLevel has them converted: -70 dBm is
    // 1E-10 W, shown as 0.10000 nW. That equals the model's min-level and still counts as inside
    // the range.
    EXPECT_EQ(request(mended, "TxtStatus"), "-7.000000000E+01|-7.000000000E+01") << "the sensors' floor reads";
    EXPECT_EQ(request(mended, "TxtLevel"), "0.10000 nW|0.10000 nW");
}

// The status field is the expected TxtOK answer. It also decides where the last field is looked
// for: in TxtLevel when it is 1, otherwise in TxtStatus.
struct RangeCase {
    const char* name;
    const char* readUnit;
    const char* reply;
    const char* status;
    const char* level;  // the reading, or a part of the status text
};

TEST_F(scpi_Drivers, AReadingThatIsNotFiniteOrOutsideTheModelsRangeIsRefusedWithTheReply) {
    // The limits stay in dBm whatever the read-unit is, so a reply in watts is converted before it
    // is compared. 1E30 W is 330 dBm, 0 W has no finite dBm value, and 100 mW is exactly 20 dBm,
    // the top that still passes. The message quotes the reply as it came.
    const RangeCase cases[] = {
        {"huge", "dBm", "+5.0E+03", "300",
         "the reading \"+5.0E+03\" lies outside the model file's range -70 to 20 dBm"},
        {"hugewatts", "W", "1E30", "300", "\"1E30\" lies outside"},
        {"nopower", "W", "0", "300", "\"0\" lies outside"},
        {"belowfloor", "dBm", "-70.5", "300", "\"-70.5\" lies outside"},
        {"abovetop", "dBm", "20.01", "300", "\"20.01\" lies outside"},
        {"floor", "dBm", "-70", "1", "0.10000 nW"},
        {"top", "mW", "100", "1", "100.00 mW"},
    };
    for (const RangeCase& c : cases) {
        const int port = simulator(QString("meter-") + c.name, {"--role", "power", "--reading-text", c.reply});
        // The model text is copied before replace(), which changes a string in place, and
        // PairMeter is a constant shared with the test above. With one channel the answer is a
        // single value without a "|".
        exchange::Link meter = driver("Power Meters", QString("TarvoScpiM42") + c.name,
                                      QString(PairMeter)
                                              .replace("channels = 2", "channels = 1")
                                              .replace("read-unit = dBm", QString("read-unit = ") + c.readUnit) +
                                          lan(port));
        EXPECT_EQ(poke(meter, "TxtExpander", "GETVALUE"), c.status) << c.name;
        const QString shown = QString(c.status) == "1" ? request(meter, "TxtLevel") : request(meter, "TxtStatus");
        EXPECT_TRUE(shown.contains(c.level)) << c.name << ": " << shown.toStdString();
        EXPECT_EQ(meter.poke("TxtExpander", "EXIT"), 0);
    }
}

// ---- a USBTMC device is a character device ------------------------------------------------------------

TEST_F(scpi_Drivers, AUsbtmcDeviceThatIsNoCharacterDeviceIsRefusedBeforeAnythingIsWritten) {
    // An empty file and a directory, the two things a mistyped device path may hit. A driver that
    // opened the file for writing would leave its reset in it, which the last check would show.
    ASSERT_TRUE(files::writeFileWhole(path("Temp/usbtmc0"), QByteArray()));
    QDir().mkpath(path("Temp/usbtmc1"));
    for (const QString& device : {path("Temp/usbtmc0"), path("Temp/usbtmc1")}) {
        const QString name = "TarvoScpiUsb" + QFileInfo(device).fileName();
        exchange::Link gen = driver("Generators", name, GeneratorModel + "connect = usbtmc\ndevice = " + device + "\n");
        EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "303");
        EXPECT_EQ(request(gen, "TxtStatus"), device +
                                                 ": not a character device (a USBTMC instrument is /dev/usbtmc0, "
                                                 "/dev/usbtmc1 ...): nothing sent");
        EXPECT_EQ(poke(gen, "txtfreq", "80.000 MHz"), "303");
    }
    // A file that has gone would fail here too: readFileWhole then has no value, which does not
    // equal an empty byte array.
    EXPECT_EQ(files::readFileWhole(path("Temp/usbtmc0")), QByteArray()) << "nothing was written into the file";
}

TEST_F(scpi_Drivers, OverVxi11EachLineIsAMessageAndSettingsAreConfirmed) {
    const int port = simulator("gen", {"--vxi11", "--role", "generator", "--range", "0.009,1000,-107,0"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + vxi11(port));
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "1") << request(gen, "TxtStatus").toStdString();
    EXPECT_TRUE(request(gen, "TxtExpander").contains("SCPI-SIM"));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1");
    EXPECT_EQ(poke(gen, "TxtLevel", "5.0"), "300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("-222")) << request(gen, "TxtStatus").toStdString();
    EXPECT_EQ(poke(gen, "TxtLevel", "-10.0"), "1");
    const QStringList rx = received("gen");
    // The full order of a first contact: reset, its two confirmations, the identity query of
    // CHKDEVICE, then the setting with its own pair. The joined text must hold them without a gap.
    const QStringList expected{"*RST;*CLS", "*OPC?",    "SYST:ERR?", "*IDN?", "SOUR:FREQ:CW 80500000 HZ",
                               "*OPC?",     "SYST:ERR?"};
    EXPECT_TRUE(rx.join("/").contains(expected.join("/"))) << rx.join(" / ").toStdString();
    // The commands, the refused level among them, share one link; an instrument error is no reason
    // to link again.
    EXPECT_EQ(rx.filter(QRegularExpression("^VXI11 create_link inst0: link")).size(), 1)
        << rx.join(" / ").toStdString();
}

TEST_F(scpi_Drivers, OverVxi11ADroppedLinkIs303AndTheNextCommandLinksAgain) {
    const int port = simulator("gen", {"--vxi11", "--role", "generator", "--drop-after", "3"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + vxi11(port));
    // As over TCP, the reset and its two confirmations are the three messages that get through,
    // and the identity query meets the drop.
    EXPECT_EQ(poke(gen, "TxtExpander", "CHKDEVICE"), "303");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("(VXI-11): the connection dropped"))
        << request(gen, "TxtStatus").toStdString();
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1") << request(gen, "TxtStatus").toStdString();
    const QStringList rx = received("gen");
    EXPECT_EQ(rx.filter(QRegularExpression("^VXI11 create_link inst0: link")).size(), 2)
        << rx.join(" / ").toStdString();
    EXPECT_EQ(rx.count("*RST;*CLS"), 1) << "a link made again does not reset the instrument";
}

TEST_F(scpi_Drivers, OverVxi11ASilentInstrumentIs300AndASecondDriverIsLockedOut) {
    const int port = simulator("gen", {"--vxi11", "--role", "generator", "--silent-after", "4"});
    exchange::Link gen = driver("Generators", "TarvoScpiGen", GeneratorModel + vxi11(port));
    EXPECT_EQ(poke(gen, "txtfreq", "80.500 MHz"), "1") << request(gen, "TxtStatus").toStdString();
    // Started after the first driver's setting, when that one holds the device lock. The refusal
    // comes with the link, before any SCPI line, so it uses up none of the four replies counted
    // for the first driver.
    exchange::Link second = driver("Generators", "TarvoScpiGen2", GeneratorModel + vxi11(port));
    EXPECT_EQ(poke(second, "TxtExpander", "CHKDEVICE"), "303");
    EXPECT_TRUE(request(second, "TxtStatus").contains("device locked by another link"))
        << request(second, "TxtStatus").toStdString();
    // The first driver still has its link, so the missing reply is a 300 and not the 303 of a lost
    // or locked device.
    EXPECT_EQ(poke(gen, "txtfreq", "90.000 MHz"), "300");
    EXPECT_TRUE(request(gen, "TxtStatus").contains("no answer")) << request(gen, "TxtStatus").toStdString();
}

}  // namespace
}  // namespace tarvo::scpi
