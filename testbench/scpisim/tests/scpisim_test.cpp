// The simulated SCPI instrument reads its messages as a strict IEEE 488.2 / SCPI-1999 instrument does:
// each case is one message to a fresh instrument, the reply it gives, the errors it queues, and a query
// afterwards that shows what the message set (and what an error left unset).
#include <gtest/gtest.h>

#include <ostream>
#include <vector>

#include "testbench/benchmodel/eut.h"
#include "testbench/scpisim/scpisim.h"

#include <QFile>
#include <QTemporaryDir>

namespace tarvo::scpisim {
namespace {

// One row of the table below. The test feeds the message to a new simulator and compares the reply
// and the error codes; an empty after ends the check there. Rows are filled by position, so the
// order of these fields matters to them.
struct Case {
    const char* name;
    Role role;
    QByteArray message;
    QByteArray reply;            // "" for none
    std::vector<int> errors;     // the codes queued, in order
    QByteArray after = {};       // a query afterwards ...
    QByteArray afterReply = {};  // ... and its reply
};

void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

constexpr Role G = Role::Generator;
constexpr Role P = Role::PowerMeter;
constexpr Role M = Role::Multimeter;

// Each name becomes part of a test name, so it has to be unique and made of letters, digits and
// underscores. A row that expects an error may add a query to show what the failed message left
// behind. In PathIsNotTheRoot, SOUR:FREQ:CW leaves the path at SOUR:FREQ, so POW is looked up
// there and gives -113; POW? then returns -107 and not -10. LeadingColonGoesToTheRoot differs by
// one colon and gets -10.
const Case Cases[] = {
    // short and long forms, optional nodes, letter case
    {"ShortForms",
     G,
     "SOUR:FREQ:CW 80000000;:SOUR:POW:LEV:IMM:AMPL -10",
     "",
     {},
     "FREQ?;POW?",
     "+8.000000000E+07;-1.000000000E+01"},
    {"LongForms", G, "SOURCE:FREQUENCY:CW 80 MHZ", "", {}, "SOURce:FREQuency?", "+8.000000000E+07"},
    {"OptionalNodesLeftOut", G, "FREQ 80e6;:POW -10 DBM;:OUTP ON", "", {}, "OUTP:STAT?", "1"},
    {"LowerCase", G, "sour:freq 1 mhz", "", {}, "FREQ?", "+1.000000000E+06"},
    {"NeitherShortNorLong", G, "SOURC:FREQ 1E6", "", {-113}},
    {"LongFormCut", G, "FREQU 1E6", "", {-113}},
    {"MnemonicTooLong", G, "FREQUENCYFREQ 1E6", "", {-112}},
    // the header path of compound messages
    {"PathContinues", G, "SOUR:AM:DEPT 50;STAT ON", "", {}, "AM:DEPT?;STAT?", "+5.000000000E+01;1"},
    {"PathIsNotTheRoot", G, "SOUR:FREQ:CW 80E6;POW -10", "", {-113}, "POW?", "-1.070000000E+02"},
    {"LeadingColonGoesToTheRoot", G, "SOUR:FREQ:CW 80E6;:POW -10", "", {}, "POW?", "-1.000000000E+01"},
    {"CommonCommandKeepsThePath", G, "SOUR:AM:DEPT 50;*WAI;STAT ON", "", {}, "AM:STAT?", "1"},
    {"SuffixInThePath", P, "*RST;*CLS;UNIT1:POW W;UNIT2:POW W", "", {-113}, "UNIT1:POW?;:UNIT2:POW?", "W;DBM"},
    {"SuffixFromTheRoot", P, "*RST;*CLS;UNIT1:POW W;:UNIT2:POW W", "", {}, "UNIT2:POW?", "W"},
    // an error drops the rest of its message; the next message starts at the root
    {"ErrorDropsTheRest", G, "OUTP ON;BOGUS;OUTP OFF", "", {-113}, "OUTP?", "1"},
    {"QueriesOfOneMessageInOneLine", G, "*OPC?;SYST:ERR?", "1;0,\"No error\"", {}},
    // numeric suffixes
    {"SuffixAbsentIsOne", P, "UNIT:POW W", "", {}, "UNIT1:POW?", "W"},
    {"SuffixBeyondTheChannels", P, "UNIT4:POW W", "", {-114}},
    {"SuffixOnANodeWithout", G, "OUTP2 ON", "", {-114}},
    // numeric values: NR1, NR2, NR3, units with multipliers, MINimum and MAXimum
    {"Nr2", G, "FREQ 80.5E6", "", {}, "FREQ?", "+8.050000000E+07"},
    {"KiloHertz", G, "FREQ 80500 KHZ", "", {}, "FREQ?", "+8.050000000E+07"},
    {"GigaHertz", G, "FREQ 0.0805GHZ", "", {}, "FREQ?", "+8.050000000E+07"},
    {"MegaPrefix", G, "FREQ 80.5 MAHZ", "", {}, "FREQ?", "+8.050000000E+07"},
    {"Maximum", G, "FREQ MAX", "", {}, "FREQ?", "+6.000000000E+09"},
    {"SecondsForHertz", G, "FREQ 80 MS", "", {-131}},
    {"MultiplierOnDbm", G, "POW 1 KDBM", "", {-131}},
    {"SuffixWhereNone", G, "OUTP 1 HZ", "", {-138}},
    {"TwoPoints", G, "FREQ 1.2.3", "", {-121}},
    {"ExponentWithoutDigits", G, "FREQ 1E", "", {-121}},
    {"WordForANumber", G, "FREQ abc", "", {-104}},
    {"AboveTheRange", G, "FREQ 7000 MHZ", "", {-222}},
    {"LevelAboveTheRange", G, "POW 10.5", "", {-222}},
    {"IllegalWord", G, "OUTP MAYBE", "", {-224}},
    // parameters and forms
    {"NoParameter", G, "FREQ", "", {-109}},
    {"TwoParameters", G, "FREQ 1E6,2E6", "", {-108}},
    {"ParameterOfAQuery", G, "*OPC? 1", "", {-108}},
    {"QueryOnly", G, "*IDN", "", {-113}},
    {"SettingOnly", G, "*RST?", "", {-113}},
    {"HeaderSeparator", G, "FREQ,1E6", "", {-111}},
    {"QuotedSemicolon", G, "*IDN? \"a;b\"", "", {-108}},
    {"UnterminatedString", G, "*IDN? \"a;b", "", {-151}},
    {"EmptyUnit", G, "*CLS;;*CLS", "", {-102}},
    // settings in conflict
    {"PulseWiderThanItsPeriod", G, "PULM:INT:PER 1 MS;PWID 2 MS", "", {-221}},
    {"PeriodThenWidth", G, "PULM:INT:PER 1 S;PWID 0.5 S", "", {}, "PULM:INT:PWID?", "+5.000000000E-01"},
    {"OneErrorPerMessage", G, "A;:B", "", {-113}, "SYST:ERR:COUN?", "0"},
    // a multimeter: DC volts (no EUT on its bench: nothing connected, 0 V), its range, and nothing else
    {"MeterIdentity", M, "*IDN?", "Tarvo Bench,SCPI-SIM,0001,1.0", {}},
    {"MeasureDcVolts", M, "MEAS:VOLT:DC?", "+0.000000000E+00", {}, "CONF?", "\"VOLT:DC AUTO\""},
    {"MeasureLongForm", M, "MEASURE:SCALAR:VOLTAGE:DC?", "+0.000000000E+00", {}},
    {"MeasureDcIsTheDefault", M, "MEAS:VOLT?", "+0.000000000E+00", {}},
    {"MeasureInARange", M, "MEAS:VOLT:DC? 10,0.001", "+0.000000000E+00", {}, "CONF?", "\"VOLT:DC +1.000000000E+01\""},
    {"ConfigureThenRead", M, "CONF:VOLT:DC 1;:READ?", "+0.000000000E+00", {}, "CONF?", "\"VOLT:DC +1.000000000E+00\""},
    {"ReadWithItsOptionalNodes", M, "READ:SCAL:VOLT:DC?", "+0.000000000E+00", {}},
    {"RangeHoldingTheValue", M, "CONF:VOLT:DC 12", "", {}, "CONF?", "\"VOLT:DC +1.000000000E+02\""},
    {"RangeInMillivolts", M, "CONF:VOLT:DC 500 MV", "", {}, "CONF?", "\"VOLT:DC +1.000000000E+00\""},
    {"RangeMaximum", M, "CONF:VOLT:DC MAX", "", {}, "CONF?", "\"VOLT:DC +1.000000000E+03\""},
    {"RangeAutomatic", M, "CONF:VOLT:DC 10;:CONF:VOLT:DC AUTO", "", {}, "CONF?", "\"VOLT:DC AUTO\""},
    {"ResetRangeIsAutomatic", M, "CONF:VOLT:DC 10;*RST", "", {}, "CONF?", "\"VOLT:DC AUTO\""},
    {"RangeLeftOutIsAutomatic",
     M,
     "CONF:VOLT:DC 10;:MEAS:VOLT:DC?",
     "+0.000000000E+00",
     {},
     "CONF?",
     "\"VOLT:DC AUTO\""},
    {"RangeAboveTheLargest", M, "CONF:VOLT:DC 1200", "", {-222}, "CONF?", "\"VOLT:DC AUTO\""},
    {"RangeNegative", M, "CONF:VOLT:DC -1", "", {-222}},
    {"RangeOfAnotherUnit", M, "CONF:VOLT:DC 10 A", "", {-131}},
    {"RangeAWord", M, "CONF:VOLT:DC FAST", "", {-104}},
    {"ThreeParameters", M, "CONF:VOLT:DC 10,0.001,1", "", {-108}},
    {"ResolutionOutOfRange", M, "CONF:VOLT:DC 10,-1", "", {-222}},
    {"ReadTakesNoParameter", M, "READ? 10", "", {-108}},
    {"ConfigureIsNoQuery", M, "CONF:VOLT:DC?", "", {-113}},
    {"ConfigurationIsOnlyAQuery", M, "CONF", "", {-113}},
    {"NoPowerReading", M, "MEAS?", "", {-113}},
    {"NoCurrent", M, "MEAS:CURR:DC?", "", {-113}},
    {"NoAcVolts", M, "CONF:VOLT:AC", "", {-113}},
    {"NoCorrectionFrequency", M, "SENS:FREQ 80 MHZ", "", {-113}},
    {"NoSuffix", M, "MEAS2:VOLT:DC?", "", {-114}},
    {"NoGeneratorCommand", M, "OUTP ON", "", {-113}},
    {"APowerMeterMeasuresNoVolts", P, "MEAS:VOLT:DC?", "", {-113}},
    {"AGeneratorReadsNothing", G, "READ?", "", {-113}},
};

class scpisim_Strict : public ::testing::TestWithParam<Case> {};

// Every row gets its own simulator, so no setting, path or queued error passes from one row to the
// next. The order inside matters: the error queue is compared before *CLS empties it, and the
// follow-up query runs last, on the state the message left.
TEST_P(scpisim_Strict, AsAStrictInstrument) {
    const Case& c = GetParam();
    SimOptions o;
    o.role = c.role;
    // Three channels make UNIT2 valid and UNIT4 one beyond the last, as the suffix rows for the
    // power meter need.
    o.channels = {testbench::Port::Monitor, testbench::Port::Forward, testbench::Port::Reverse};
    ScpiSim sim(o);
    const QList<QByteArray> replies = sim.feed(c.message);
    // value(0) gives an empty QByteArray when the list is empty, so a message without a reply
    // matches the empty reply of its row.
    EXPECT_EQ(replies.value(0), c.reply);
    // Several queries in one message share one reply, joined by semicolons; a second entry would
    // mean that the reply was split.
    EXPECT_LE(replies.size(), 1);
    std::vector<int> codes;
    // An entry reads -113,"Undefined header"; the part before the first comma becomes the number
    // -113.
    for (const QByteArray& e : sim.errors()) codes.push_back(e.left(e.indexOf(',')).toInt());
    EXPECT_EQ(codes, c.errors);
    if (c.after.isEmpty()) return;
    // The expected errors have been compared but are still queued, so they are cleared to leave
    // the last check for errors of the follow-up query alone. *CLS must not touch the settings,
    // which that query reads back.
    if (!c.errors.empty()) sim.feed("*CLS");
    EXPECT_EQ(sim.feed(c.after).value(0), c.afterReply);
    // The text after << is evaluated only when the check fails, that is when the queue has an
    // entry, so front() is not called on an empty queue.
    EXPECT_TRUE(sim.errors().empty()) << sim.errors().front().constData();
}

// The lambda names each instance after its row in place of a running number, so a test filter can
// pick a row by name, even after rows are inserted above it.
INSTANTIATE_TEST_SUITE_P(Cases, scpisim_Strict, ::testing::ValuesIn(Cases),
                         [](const auto& info) { return std::string(info.param.name); });

// Twelve bad messages meet a queue that holds ten entries. The oldest entry stays in front, and
// the last place holds -350 instead of another -113, so a reader learns that errors were lost.
TEST(scpisim_Queue, TheLastEntryOfAFullQueueSaysItOverflowed) {
    ScpiSim sim({});
    for (int i = 0; i < 12; ++i) sim.feed("BOGUS");
    ASSERT_EQ(sim.errors().size(), 10u);
    EXPECT_EQ(sim.errors().front(), "-113,\"Undefined header\"");
    EXPECT_EQ(sim.errors().back(), "-350,\"Queue overflow\"");
    EXPECT_EQ(sim.feed("*ESR?").value(0), "32") << "a command error";
    // Each SYST:ERR? takes the entry it reports out of the queue, so ten reads empty it and the
    // eleventh answers 0.
    for (int i = 0; i < 10; ++i) sim.feed("SYST:ERR?");
    EXPECT_EQ(sim.feed("SYST:ERR?").value(0), "0,\"No error\"");
}

TEST(scpisim_Options, AGeneratorWithoutThePulseOptionKnowsNoPulseCommand) {
    SimOptions o;
    o.options = {QStringLiteral("AM")};
    ScpiSim sim(o);
    EXPECT_EQ(sim.feed("*OPT?").value(0), "AM");
    sim.feed("SOUR:AM:STAT OFF");
    EXPECT_TRUE(sim.errors().empty());
    // The AM command was accepted alone just before, so the single error must come from the PULM
    // unit. The colon before the second SOUR is needed: without it SOUR would be looked up under
    // the AM path and fail for another reason.
    sim.feed("SOUR:AM:STAT OFF;:SOUR:PULM:STAT OFF");
    ASSERT_EQ(sim.errors().size(), 1u);
    EXPECT_EQ(sim.errors().front(), "-113,\"Undefined header\"");
    o.options = {};
    ScpiSim bare(o);
    bare.feed("AM:STAT OFF");
    EXPECT_EQ(bare.errors().size(), 1u);
}

// The refused command must leave the output off both in the replies and in the state the simulator
// holds. In the reply 0;1 the 0 is the output and the 1 the tripped protection.
TEST(scpisim_Generator, RfOnWithTheInterlockOpenIsASettingsConflict) {
    SimOptions o;
    o.interlock = true;
    ScpiSim sim(o);
    sim.feed("OUTP ON");
    ASSERT_EQ(sim.errors().size(), 1u);
    EXPECT_EQ(sim.errors().front(), "-221,\"Settings conflict;interlock open\"");
    EXPECT_EQ(sim.feed("OUTP?;:OUTP:PROT:TRIP?").value(0), "0;1");
    EXPECT_FALSE(sim.state().rfOn);
}

TEST(scpisim_Generator, TheStateTheBenchsMetersRead) {
    ScpiSim sim({});
    // STAT ON has no leading colon, so it continues in the path of :AM:DEPT and switches the
    // modulation; the units before it use a colon to get back to the root. MHZ means megahertz, so
    // freqMhz holds 150.
    sim.feed("FREQ 150 MHZ;:POW -20;:AM:INT:FREQ 400;:AM:DEPT 60;STAT ON;:OUTP ON");
    EXPECT_TRUE(sim.errors().empty()) << sim.errors().front().constData();
    EXPECT_EQ(sim.state().freqMhz, 150);
    EXPECT_EQ(sim.state().levelDbm, -20);
    EXPECT_TRUE(sim.state().rfOn);
    EXPECT_TRUE(sim.state().modOn);
    EXPECT_EQ(sim.state().modType, 2);
    EXPECT_EQ(sim.state().modDepth, 60);
    sim.feed("*RST");
    EXPECT_FALSE(sim.state().rfOn);
    EXPECT_FALSE(sim.state().modOn);
}

TEST(scpisim_Meter, ReadingsByChannelInTheirUnit) {
    SimOptions o;
    o.role = Role::PowerMeter;
    o.channels = {testbench::Port::Forward, testbench::Port::Reverse};
    ScpiSim sim(o);
    // no generator state: every channel reads the sensor's floor
    EXPECT_EQ(sim.feed("MEAS1?").value(0), "-7.000000000E+01");
    sim.feed("UNIT2:POW W");
    // The same floor in watts: -70 dBm is 1E-7 mW, which is 1E-10 W. Only channel 2 was switched
    // to W, so the next query, whose missing suffix means channel 1, still answers in dBm.
    EXPECT_EQ(sim.feed("READ2?").value(0), "+1.000000000E-10");
    EXPECT_EQ(sim.feed("FETC:SCAL:POW?").value(0), "-7.000000000E+01");
    EXPECT_TRUE(sim.errors().empty());
    EXPECT_TRUE(sim.feed("MEAS3?").isEmpty());
    EXPECT_EQ(sim.errors().front(), "-114,\"Header suffix out of range\"");
    sim.feed("*CLS;SENS2:FREQ 80.5 MHZ");
    EXPECT_EQ(sim.feed("SENS2:FREQ?").value(0), "+8.050000000E+07");
    EXPECT_EQ(sim.feed("SENS:CORR:FREQ?").value(0), "+5.000000000E+07") << "channel 1 keeps the reset frequency";
}

// The multimeter on the EUT's supply reads what the EUT gives: its supply while it works, its failed supply
// while it fails (over its curve, recovering), as its clock and the generator's time stamps say.
TEST(scpisim_Multimeter, ReadsTheSupplyOfTheEutAsItFollowsTheGenerator) {
    QTemporaryDir dir;
    QFile bench(dir.filePath(QStringLiteral("Bench.ini")));
    ASSERT_TRUE(bench.open(QIODevice::WriteOnly));
    bench.write("[eut]\nquantity = field\nsusceptibility = 1\nrecovery-ms = 500\nsupply = 12\nfailed-supply = 0.4\n");
    // Closing flushes the buffered text to disk; the simulator gets only the file name, so the
    // settings must be complete before it is built.
    bench.close();
    qint64 now = 10000;
    SimOptions o;
    o.role = Role::Multimeter;
    o.benchFile = bench.fileName();
    o.statePath = dir.filePath(QStringLiteral("generator.state"));
    // The clock reads now through a reference, so assigning to now moves the meter's time without
    // any waiting. The publisher gets its time stamps by hand, on the same scale of milliseconds.
    o.clock = [&now] { return now; };
    ScpiSim meter(o);
    testbench::StatePublisher generator(o.statePath);
    const testbench::GeneratorState under{100, -40, true}, over{100, 0, true};

    ASSERT_TRUE(generator.publish(under, 10000));
    EXPECT_EQ(meter.feed("MEAS:VOLT:DC?").value(0), "+1.200000000E+01");
    ASSERT_TRUE(generator.publish(over, 10100));
    now = 10100;
    EXPECT_EQ(meter.feed("READ?").value(0), "+4.000000000E-01");
    // The level falls back at 10200 and recovery-ms is 500, so the EUT works again from 10200 +
    // 500 = 10700. At 10699 the meter still reads 0.4 V, at 10700 it reads 12 V, which pins the
    // end of the recovery to the millisecond.
    ASSERT_TRUE(generator.publish(under, 10200));
    now = 10699;
    EXPECT_EQ(meter.feed("READ?").value(0), "+4.000000000E-01") << "recovering";
    now = 10700;
    EXPECT_EQ(meter.feed("READ?").value(0), "+1.200000000E+01");
    // a fixed range the supply overloads
    EXPECT_EQ(meter.feed("MEAS:VOLT:DC? 1").value(0), "+9.900000000E+37");
    // 12 V fits the 100 V range, so the overload before it left nothing behind. 9.9E+37 is a
    // reading and not an error, as the empty queue confirms.
    EXPECT_EQ(meter.feed("MEAS:VOLT:DC? 100").value(0), "+1.200000000E+01");
    EXPECT_TRUE(meter.errors().empty());

    // an EUT record it cannot read: a device-specific error, and no reading
    QFile record(testbench::eutRecordPath(o.statePath));
    ASSERT_TRUE(record.open(QIODevice::WriteOnly));
    record.write("over maybe\n");
    record.close();
    EXPECT_TRUE(meter.feed("READ?").isEmpty());
    ASSERT_EQ(meter.errors().size(), 1u);
    EXPECT_TRUE(meter.errors().front().startsWith("-300,\"Device-specific error;EUT: "))
        << meter.errors().front().constData();
}

}  // namespace
}  // namespace tarvo::scpisim
