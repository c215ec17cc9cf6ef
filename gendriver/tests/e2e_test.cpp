// The driver programs end to end: the real program on a pseudo-terminal against the
// generator simulator, talked to over the real exchange.
#include "bench_rig.h"

#include <gtest/gtest.h>

using namespace tarvo::gendriver::testing;

namespace {
const QString Switches = QStringLiteral("/BUS=RS232; COM=1 IEEE=0 /service ");
const QString Ok = QStringLiteral("TxtOk");
const QString Expander = QStringLiteral("TxtExpander");
}  // namespace

TEST(gendriver_EndToEnd, Q51DrivesTheGeneratorThroughItsItems) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim({QStringLiteral("--user-port"), QStringLiteral("9")}));
    // The test program's own command line follows "--" and must not act as a switch.
    bench.startDriver(Switches, {QStringLiteral("/info/tests/x.TST"), QStringLiteral("/H")});
    ASSERT_EQ(bench.link(), 0);
    EXPECT_EQ(bench.request(Ok), QStringLiteral("1"));  // the start-up command was acknowledged

    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("80.500 MHz")), QStringLiteral("1"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtLevel"), QStringLiteral("-10.5")), QStringLiteral("1"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtModPer"), QStringLiteral("50")), QStringLiteral("1"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtIntExt"), QStringLiteral("1HZPULSE")), QStringLiteral("1"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("1HZPULSE YES"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtModOnOff"), QStringLiteral("ON")), QStringLiteral("1"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtRFOffON"), QStringLiteral("ON")), QStringLiteral("1"));
    EXPECT_EQ(bench.command(Expander, QStringLiteral("CHKDEVICE")), QStringLiteral("1"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("Tarvo Q51-SIM-1.16 ta"));
    EXPECT_EQ(bench.command(Expander, QStringLiteral("IS_ILOK?")), QStringLiteral("1"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("ILOK"));
    EXPECT_EQ(bench.command(Expander, QStringLiteral("RF?")), QStringLiteral("1"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("RF ON"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtRFOffON"), QStringLiteral("OFF")), QStringLiteral("1"));

    const QList<QByteArray> expected{"#SRFO OFF*", "#SMDE 80*", "#SCFR 80.5*", "#SCLV -10.5 dBm*", "#SMDE 50*",
                                     "#SMTY 6*",   "#SMTY 6*",  "#SMON ON*",   "#SRFO ON*",        "#?IDN*",
                                     "#?UPP*",     "#?RFO *",   "#SRFO OFF*"};
    EXPECT_EQ(bench.simCommands(), expected);
    // Byte for byte on the line: nothing before or after a command.
    QByteArray received;
    for (const SimLine& l : bench.simLines(0, QStringLiteral("RX"))) received += l.text;
    EXPECT_TRUE(received.startsWith("#SRFO OFF*#SMDE 80*#SCFR 80.5*#SCLV -10.5 dBm*"));

    EXPECT_EQ(bench.poke(Expander, QStringLiteral("EXIT")), 0);
    ASSERT_TRUE(bench.driverEnds());
    EXPECT_EQ(bench.driver().exitCode(), 0);
}

// Each half-second wait that hears nothing is followed by one more before the command goes again: the
// command twice, a second apart, then 300 naming the silence.
TEST(gendriver_EndToEnd, SilentGeneratorGetsTwoTransmissionsASecondApart) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim(
        {QStringLiteral("--silent-key"), QStringLiteral("CFR"), QStringLiteral("--refuse"), QStringLiteral("CLV")}));
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);
    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("80.5")), QStringLiteral("300"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("Error - 300"));
    EXPECT_EQ(bench.request(QStringLiteral("TxtStatus")), QStringLiteral("the generator did not answer"));
    QList<double> times;
    for (const SimLine& l : bench.simLines(0, QStringLiteral("CMD")))
        if (l.text == "#SCFR 80.5*") times << l.ms;
    ASSERT_EQ(times.size(), 2);
    // The simulator stamps a command when it reads it: some scheduling jitter is allowed.
    EXPECT_GE(times[1] - times[0], 900.0);
    EXPECT_LT(times[1] - times[0], 4000.0);
    // A refusal is retried like silence, four times, and fails too.
    EXPECT_EQ(bench.command(QStringLiteral("TxtLevel"), QStringLiteral("-20")), QStringLiteral("300"));
    EXPECT_EQ(bench.simCommands().count("#SCLV -20.0 dBm*"), 4);
    // ... and the driver goes on answering.
    EXPECT_EQ(bench.command(QStringLiteral("TxtModPer"), QStringLiteral("30")), QStringLiteral("1"));
}

TEST(gendriver_EndToEnd, Q53ReopensItsPortForEveryCommandAndQ51KeepsIt) {
    struct Case {
        const char* program;
        int simForSecondCommand;
    };
    const Case cases[] = {{"TarvoQ53", 1}, {"TarvoQ51", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GenBench bench(QString::fromLatin1(c.program));
        const QString model = QString::fromLatin1(c.program).mid(5);
        ASSERT_TRUE(bench.startSim({QStringLiteral("--model"), model}));
        bench.startDriver(Switches);
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("100")), QStringLiteral("1"));
        // A second generator now answers on the port's path: only a port opened anew reaches it.
        ASSERT_TRUE(bench.startSim({QStringLiteral("--model"), model}));
        EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("200")), QStringLiteral("1"));
        EXPECT_TRUE(bench.simCommands(c.simForSecondCommand).contains("#SCFR 200*"));
        EXPECT_EQ(bench.command(Expander, QStringLiteral("CHKDEVICE")), QStringLiteral("1"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("Tarvo ") + model + QStringLiteral("-SIM-1.16 ta"));
        // The first generator goes away: the next command finds the line through its path again.
        bench.stopSim(0);
        EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("300")), QStringLiteral("1"));
        EXPECT_TRUE(bench.simCommands(1).contains("#SCFR 300*"));
    }
}

TEST(gendriver_EndToEnd, InfoAnswersTheCapabilityWithoutTouchingABus) {
    struct Case {
        const char* program;
        const char* reply;
    };
    const Case cases[] = {{"TarvoQ51", "USB,RS232;0.009,1000;-107,10"}, {"TarvoQ53", "USB,RS232;0.009,3000;-107,10"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        GenBench bench(QString::fromLatin1(c.program));
        ASSERT_TRUE(bench.startSim());
        bench.startDriver(QStringLiteral(" /info /service"));
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.request(Expander), QString::fromLatin1(c.reply));
        EXPECT_EQ(bench.poke(Expander, QStringLiteral("Exit")), 0);
        ASSERT_TRUE(bench.driverEnds());
        EXPECT_TRUE(bench.simLines(0, QStringLiteral("RX")).isEmpty());
    }
}

TEST(gendriver_EndToEnd, BadStartsAreReportedAndTheDriverKeepsAnswering) {
    struct Case {
        const char* switches;
        const char* status;
        const char* text;
    };
    const Case cases[] = {
        {"/BUS=GPIB; COM=1 IEEE=0", "303", "Error - 303"},   // unknown bus word
        {"/BUS=RS232 COM=1 IEEE=0", "303", "Error - 303"},   // "/BUS=" without ";"
        {"/BUS=RS232; COM=2 IEEE=0", "303", "Error - 303"},  // a port that cannot be opened
        {"/BUS=USB;", "304", "Error - 304"},                 // no USB device (or no USB library)
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.switches);
        GenBench bench;
        bench.writePorts({{1, bench.ttyPath()}, {2, bench.path(QStringLiteral("no-such-port"))}});
        ASSERT_TRUE(bench.startSim());
        bench.startDriver(QString::fromLatin1(c.switches));
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.request(Ok), QString::fromLatin1(c.status));
        EXPECT_EQ(bench.request(Expander), QString::fromLatin1(c.text));
        EXPECT_EQ(bench.poke(QStringLiteral("TxtFreq"), QStringLiteral("80")), 0);
        EXPECT_EQ(bench.request(QStringLiteral("TxtFreq")), QStringLiteral("80"));
        EXPECT_TRUE(bench.simLines(0, QStringLiteral("RX")).isEmpty());
        EXPECT_EQ(bench.poke(Expander, QStringLiteral("EXIT")), 0);
        EXPECT_TRUE(bench.driverEnds());
    }
}

TEST(gendriver_EndToEnd, BadGeneratorRepliesGiveClearStatuses) {
    {
        GenBench bench;  // garbage on the line
        ASSERT_TRUE(bench.startSim({QStringLiteral("--garbage"), QStringLiteral("\\xff\\x00IDN=Q5*junk")}));
        bench.startDriver(Switches);
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.command(Expander, QStringLiteral("CHKDEVICE")), QStringLiteral("301"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("Error - 301"));
        EXPECT_EQ(bench.command(Expander, QStringLiteral("DRIVER_VER")), QStringLiteral("1"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("1.12 - 04/16"));
    }
    {
        GenBench bench;  // an identity with too few fields: no version, the interlock query stays
        ASSERT_TRUE(bench.startSim({QStringLiteral("--identity"), QStringLiteral("IDN=Q51*"),
                                    QStringLiteral("--user-port"), QStringLiteral("3")}));
        bench.startDriver(Switches);
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.command(Expander, QStringLiteral("CHKDEVICE")), QStringLiteral("1"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("Tarvo Q51*"));
        EXPECT_EQ(bench.command(Expander, QStringLiteral("IS_ILOK?")), QStringLiteral("1"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("NO_ILOK"));
        EXPECT_TRUE(bench.simCommands().contains("#?UPP*"));
    }
}

TEST(gendriver_EndToEnd, InterlockedRfOnReadsIlok) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim({QStringLiteral("--interlock")}));
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);
    EXPECT_EQ(bench.command(QStringLiteral("TxtRFOffON"), QStringLiteral("ON")), QStringLiteral("1"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("ILOK"));
    EXPECT_EQ(bench.simCommands().count("#SRFO ON*"), 1);
}

TEST(gendriver_EndToEnd, DriverStartedThroughALinkServesUnderTheLinksName) {
    GenBench bench;
    ASSERT_TRUE(bench.installThroughLink());
    ASSERT_TRUE(bench.startSim());
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);                         // the name the test program knows
    EXPECT_EQ(bench.request(Ok), QStringLiteral("1"));  // COM 1 from the program folder's ports file
    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("80")), QStringLiteral("1"));
    EXPECT_TRUE(bench.simCommands().contains("#SCFR 80*"));
    EXPECT_EQ(bench.poke(Expander, QStringLiteral("EXIT")), 0);
    EXPECT_TRUE(bench.driverEnds());
}

// A mistyped port map never sends the generator's commands elsewhere: the bus cannot be used
// (303, as for a port that cannot be opened), nothing reaches any line, and the driver's window
// says which line is wrong.
TEST(gendriver_EndToEnd, GarbledPortMapLineGivesTheBusErrorAndSendsNothing) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim());
    QFile map(bench.path(QStringLiteral("prog/Var/ComPorts.ini")));
    ASSERT_TRUE(map.open(QIODevice::WriteOnly | QIODevice::Truncate));
    map.write(("; the bench\r\nCOM1 " + bench.ttyPath() + "\r\n").toUtf8());
    map.close();
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);
    EXPECT_EQ(bench.request(Ok), QStringLiteral("303"));
    EXPECT_EQ(bench.request(Expander), QStringLiteral("Error - 303"));
    EXPECT_TRUE(bench.request(QStringLiteral("TxtStatus")).startsWith(QLatin1String("Var/ComPorts.ini line 2:")))
        << qPrintable(bench.request(QStringLiteral("TxtStatus")));
    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("80")), QStringLiteral("303"));
    EXPECT_TRUE(bench.request(QStringLiteral("TxtStatus")).contains(QLatin1String("line 2")));
    EXPECT_TRUE(bench.simLines(0, QStringLiteral("RX")).isEmpty());
}

// One driver per line: a second driver on the same port gets the bus error while the first
// keeps driving the generator; the lock goes with the process that held it.
TEST(gendriver_EndToEnd, SecondDriverOnTheSamePortGetsTheBusErrorWhileTheFirstKeepsWorking) {
    GenBench bench;  // TarvoQ51: keeps its port open from the first command on
    ASSERT_TRUE(bench.startSim());
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);
    ASSERT_EQ(bench.request(Ok), QStringLiteral("1"));

    std::unique_ptr<QProcess> second = bench.launch(QStringLiteral("TarvoQ53"), {Switches});
    tarvo::exchange::Link link53;
    ASSERT_TRUE(
        GenBench::waitFor([&] { return link53.open(QStringLiteral("TarvoQ53"), QStringLiteral("FORM1")) == 0; }));
    auto request53 = [&](const QString& item) {
        QString text;
        link53.request(item, &text);
        return text;
    };
    EXPECT_EQ(request53(Ok), QStringLiteral("303"));
    EXPECT_EQ(request53(Expander), QStringLiteral("Error - 303"));
    EXPECT_TRUE(request53(QStringLiteral("TxtStatus")).contains(QLatin1String("in use by another driver")))
        << qPrintable(request53(QStringLiteral("TxtStatus")));
    ASSERT_EQ(link53.poke(QStringLiteral("TxtFreq"), QStringLiteral("222")), 0);
    EXPECT_EQ(request53(Ok), QStringLiteral("303"));

    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("111")), QStringLiteral("1"));
    EXPECT_EQ(bench.simCommands(), (QList<QByteArray>{"#SRFO OFF*", "#SMDE 80*", "#SCFR 111*"}));

    // The first driver is killed: its lock goes with it, and the second one can use the line.
    bench.driver().kill();
    ASSERT_TRUE(bench.driverEnds());
    ASSERT_EQ(link53.poke(QStringLiteral("TxtFreq"), QStringLiteral("333")), 0);
    EXPECT_EQ(request53(Ok), QStringLiteral("1"));
    EXPECT_TRUE(bench.simCommands().contains("#SCFR 333*"));
    link53.poke(Expander, QStringLiteral("EXIT"));
    second->waitForFinished(5000);
}

// Levels that are no number, or above the model's maximum, never reach the line.
TEST(gendriver_EndToEnd, LevelThatIsNoNumberNeverReachesTheGenerator) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim());
    bench.startDriver(Switches);
    ASSERT_EQ(bench.link(), 0);
    for (const char* text : {"abc", "", "1e30", "NaN", "10.5"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(bench.command(QStringLiteral("TxtLevel"), QString::fromLatin1(text)), QStringLiteral("300"));
        EXPECT_EQ(bench.request(Expander), QStringLiteral("Error - 300"));
    }
    EXPECT_EQ(bench.command(QStringLiteral("TxtLevel"), QStringLiteral("-20")), QStringLiteral("1"));
    EXPECT_EQ(bench.simCommands(), (QList<QByteArray>{"#SRFO OFF*", "#SMDE 80*", "#SCLV -20.0 dBm*"}));
}

// Without a display the driver runs on the offscreen platform and serves its items.
TEST(gendriver_EndToEnd, DriverStartedWithoutADisplayServesItsItems) {
    GenBench bench;
    ASSERT_TRUE(bench.startSim());
    bench.startDriverWithoutDisplay(Switches);
    ASSERT_EQ(bench.link(), 0);
    EXPECT_EQ(bench.request(Ok), QStringLiteral("1"));
    EXPECT_EQ(bench.command(QStringLiteral("TxtFreq"), QStringLiteral("80")), QStringLiteral("1"));
    EXPECT_EQ(bench.poke(Expander, QStringLiteral("EXIT")), 0);
    ASSERT_TRUE(bench.driverEnds());
    EXPECT_EQ(bench.driver().exitCode(), 0);
}

// The test program that started the driver dies mid-run with RF on: the driver switches RF and
// modulation off at the generator, unregisters and ends.
TEST(gendriver_EndToEnd, DriverWhoseStarterIsGoneSwitchesRfAndModulationOffAndEnds) {
    for (const char* program : {"TarvoQ51", "TarvoQ53"}) {
        SCOPED_TRACE(program);
        GenBench bench(QString::fromLatin1(program));
        ASSERT_TRUE(bench.startSim({QStringLiteral("--model"), QString::fromLatin1(program).mid(5)}));
        QProcess starter;  // stands in for the test program
        starter.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(starter.waitForStarted(10000));
        bench.owner = tarvo::exchange::ownerText(starter.processId());
        bench.startDriver(Switches);
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.command(QStringLiteral("TxtModOnOff"), QStringLiteral("ON")), QStringLiteral("1"));
        EXPECT_EQ(bench.command(QStringLiteral("TxtRFOffON"), QStringLiteral("ON")), QStringLiteral("1"));
        const qsizetype before = bench.simCommands().size();

        starter.kill();
        ASSERT_TRUE(starter.waitForFinished(5000));
        ASSERT_TRUE(bench.driverEnds());
        EXPECT_EQ(bench.driver().exitCode(), 0);
        EXPECT_EQ(bench.simCommands().mid(before), (QList<QByteArray>{"#SRFO OFF*", "#SMON OFF*"}));
        EXPECT_FALSE(bench.registered());
    }
}

// Started only to answer the capability query, the driver touches no bus when its starter is gone;
// started by hand (no starter named) it runs on, RF as the operator left it.
TEST(gendriver_EndToEnd, DriverWithoutAStarterOrABusSendsNothingOfItsOwn) {
    {
        GenBench bench;
        ASSERT_TRUE(bench.startSim());
        QProcess starter;
        starter.start(QStringLiteral("/bin/sleep"), {QStringLiteral("600")});
        ASSERT_TRUE(starter.waitForStarted(10000));
        bench.owner = tarvo::exchange::ownerText(starter.processId());
        bench.startDriver(QStringLiteral(" /info /service"));
        ASSERT_EQ(bench.link(), 0);
        starter.kill();
        ASSERT_TRUE(starter.waitForFinished(5000));
        ASSERT_TRUE(bench.driverEnds());
        EXPECT_TRUE(bench.simLines(0, QStringLiteral("RX")).isEmpty());
    }
    {
        GenBench bench;
        ASSERT_TRUE(bench.startSim());
        bench.startDriver(Switches);
        ASSERT_EQ(bench.link(), 0);
        EXPECT_EQ(bench.command(QStringLiteral("TxtRFOffON"), QStringLiteral("ON")), QStringLiteral("1"));
        EXPECT_FALSE(bench.driverEnds(1500));
        EXPECT_EQ(bench.simCommands().last(), QByteArray("#SRFO ON*"));
        EXPECT_TRUE(bench.registered());
    }
}
