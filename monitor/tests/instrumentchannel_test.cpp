// The instrument channel through the real TarvoScpiMeter driver process, over the real exchange, against
// a strict multimeter and a strict counter on TCP ports of this process (fakemonitorinstrument.h): the
// readings and their verdicts, and each fault (a dropped connection, an instrument switched off, one that
// does not answer, a driver that is gone or slower than the time limit) failing with what was said.
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <csignal>
#include <memory>
#include <string>

#include "monitor/instrumentchannel.h"
#include "monitor/tests/processes.h"
#include "platform/exchange/errors.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"
#include "scpidrivers/tests/fakemonitorinstrument.h"

namespace tarvo::monitor {
namespace {

using scpi::fake::FakeInstrumentServer;
using scpi::fake::MonitorRole;
using scpi::fake::ReadingFault;

// The driver program that install() links under a channel's driver name. TARVO_PROGRAM_DIR must
// expand to a string literal, since it is joined to the path at compile time.
const QString MeterDriver = QStringLiteral(TARVO_PROGRAM_DIR "/Power Meters/TarvoScpiMeter");
// The checks of this file are made at this one point. The expected verdicts follow from the
// reading, the channel and the driver's state, not from the point.
const CheckPoint Point{model::App::Conducted, 80.0f, -10.0f};

// Names for the failure messages, so that a mismatch prints words instead of enum values. A
// verdict that is neither Go nor NoGo reads "Failed", so a further enumerator would be reported
// under that name until it is added here.
const char* verdictName(Verdict v) { return v == Verdict::Go ? "GO" : v == Verdict::NoGo ? "NOGO" : "Failed"; }

// A model file for one of the fake instruments. With `read` null the role's own query is used. The
// arg() calls fill %1 to %7 in turn, each taking the lowest marker left, so an inserted text must
// not itself hold a marker such as "%5": a later call would replace it.
QString modelText(MonitorRole role, int port, int timeoutMs = 1000, const char* read = nullptr) {
    // A role other than Multimeter gets the counter's query, unit and range. The range matters to
    // the reading cases: 5000 V lies outside -100 to 100 and fails in the driver, before a
    // criterion is asked.
    const bool dmm = role == MonitorRole::Multimeter;
    return QStringLiteral(
               "kind = %1\nconnect = lan\nhost = 127.0.0.1\nport = %2\ntimeout-ms = %3\n"
               "identity = *IDN?\nidentity-contains = FAKE\nreset = *RST;*CLS\nread = %4\n"
               "read-unit = %5\nmin-level = %6\nmax-level = %7\n")
        .arg(dmm ? "multimeter" : "counter")
        .arg(port)
        .arg(timeoutMs)
        .arg(QLatin1String(read  ? read
                           : dmm ? "MEAS:VOLT:DC?"
                                 : "MEAS:FREQ?"))
        .arg(dmm ? "V" : "Hz")
        .arg(dmm ? "-100" : "0")
        .arg(dmm ? "100" : "3000000000");
}

// A program folder with "Monitors/", the exchange of its own, the two instruments.
class InstrumentBench : public ::testing::Test {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests may rely on the folders
    // and on both servers listening. The servers are members, already constructed when this runs.
    void SetUp() override {
        ASSERT_TRUE(root.isValid());
        folder = root.filePath(QStringLiteral("program"));
        ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/Monitors")));
        // Set before a test makes its checker or opens a link, since the variable says where the
        // exchange lives. Inside the temporary folder it is separate from the exchange of other
        // runs on the machine.
        qputenv("TARVO_EXCHANGE_DIR", QFile::encodeName(root.filePath(QStringLiteral("exchange"))));
        ASSERT_TRUE(dmm.listening() && counter.listening());
    }
    // The environment belongs to the process, not to the fixture: left set, it would point the
    // next test at a folder that is deleted with `root`.
    void TearDown() override { qunsetenv("TARVO_EXCHANGE_DIR"); }

    // The meter driver in "Monitors/" as `driver`, its model file `modelFile` beside it.
    void install(const QString& driver, const QString& modelFile, const QString& model) {
        // An ASSERT in this helper returns from the helper alone; the calling test runs on with a
        // fatal failure recorded. The link is made only once because QFile::link() fails on an
        // existing name, so a test may install the same driver again.
        const QString target = folder + QStringLiteral("/Monitors/") + driver;
        if (!QFileInfo::exists(target)) {
            // The name of the link becomes the driver's name, so a single program can serve as
            // "SupplyDmm", "ClockCounter" and others side by side.
            ASSERT_TRUE(QFile::link(MeterDriver, target));
        }
        // Written on each call, even when the link was there before, so a further call can give a
        // driver another model. It has to be in place before the check that starts the driver.
        ASSERT_TRUE(files::writeFileWhole(folder + QStringLiteral("/Monitors/") + modelFile, model.toUtf8()));
    }
    // Criterion, limits and unit keep the defaults of MonitorChannel; a test that judges readings
    // sets them on the returned copy. An omitted model name means the model file beside the driver
    // under the driver's name.
    static model::MonitorChannel channel(const QString& driver, const QString& model, int timeLimitMs = 5000) {
        model::MonitorChannel c;
        c.name = QStringLiteral("Supply");
        c.kind = model::ChannelKind::Instrument;
        c.driver = driver;
        c.model = model;
        c.timeLimitMs = timeLimitMs;
        return c;
    }
    // Takes the program folder, not "Monitors/" below it, and so works only after SetUp() has
    // filled `folder`. Making a checker starts no driver; the first check() does.
    std::unique_ptr<InstrumentChecker> checker(const model::MonitorChannel& c) {
        return std::make_unique<InstrumentChecker>(c, folder);
    }
    // A multimeter channel on the fake multimeter, its model file named on the start line.
    std::unique_ptr<InstrumentChecker> dmmChecker(int timeLimitMs = 5000, int modelTimeoutMs = 1000) {
        // Two limits are at work: modelTimeoutMs is how long the driver waits for its instrument,
        // timeLimitMs how long the check waits for the driver. With the defaults, 1000 under 5000,
        // the driver gives up first and its own words reach the result.
        install(QStringLiteral("SupplyDmm"), QStringLiteral("Bench DMM.scpi"),
                modelText(MonitorRole::Multimeter, dmm.port(), modelTimeoutMs));
        return checker(channel(QStringLiteral("SupplyDmm"), QStringLiteral("Bench DMM.scpi"), timeLimitMs));
    }

    // Members go in reverse order, so this folder is deleted after the two servers. The checkers
    // are locals of a test body and are gone before TearDown() and before any member here.
    QTemporaryDir root;
    QString folder;
    FakeInstrumentServer dmm{MonitorRole::Multimeter};
    FakeInstrumentServer counter{MonitorRole::Counter};
};

// One reading and what the check must make of it. `low`, `high` and `value` are in the channel's
// unit, not the instrument's: a counter reply of 80000123 Hz is judged as 80.000123 MHz against
// 79.99 to 80.01.
struct ReadingCase {
    const char* name;
    MonitorRole role;
    const char* reply;  // the instrument's reading
    model::Criterion criterion;
    double low, high;
    const char* unit;  // the channel's
    Verdict verdict;
    // Left without a value where the check must fail: a failed reading may not leave a number
    // behind in the results.
    std::optional<double> value;
    const char* said;  // a part of it
};

// The threshold cases show which limit counts. Above takes `low`: 0.4 V is under 11, hence NoGo,
// although it exceeds the `high` of 0. Below takes `high`: 0.125 V is 125 mV, under 130, hence Go,
// although it exceeds the `low` of 0.
const ReadingCase ReadingCases[] = {
    {"VoltsInTheWindow", MonitorRole::Multimeter, "+1.20300000E+01", model::Criterion::Window, 11, 13, "V", Verdict::Go,
     12.03, "12.03 V"},
    {"VoltsOutsideTheWindow", MonitorRole::Multimeter, "+1.40300000E+01", model::Criterion::Window, 11, 13, "V",
     Verdict::NoGo, 14.03, "14.03 V"},
    {"VoltsBelowAnAboveThreshold", MonitorRole::Multimeter, "+4.00000000E-01", model::Criterion::Above, 11, 0, "V",
     Verdict::NoGo, 0.4, "0.4 V"},
    {"VoltsWithoutACriterion", MonitorRole::Multimeter, "-2.5 V", model::Criterion::None, 0, 0, "", Verdict::Go, -2.5,
     "-2.5 V"},
    {"MillivoltsOfAReadingInVolts", MonitorRole::Multimeter, "+1.25000000E-01", model::Criterion::Below, 0, 130, "mV",
     Verdict::Go, 125, ""},
    {"MegahertzOfAReadingInHertz", MonitorRole::Counter, "+8.00001230E+07", model::Criterion::Window, 79.99, 80.01,
     "MHz", Verdict::Go, 80.000123, "80000123 Hz"},
    {"HertzOffItsWindow", MonitorRole::Counter, "+8.10000000E+07 HZ", model::Criterion::Window, 79.99e6, 80.01e6, "Hz",
     Verdict::NoGo, 81e6, ""},
    {"AReadingInAnotherUnitFails", MonitorRole::Counter, "+8.00000000E+07", model::Criterion::Window, 0, 1, "V",
     Verdict::Failed, std::nullopt, "is not in V"},
    {"AReplyThatIsNoNumberFails", MonitorRole::Multimeter, "#?*@!", model::Criterion::Window, 11, 13, "V",
     Verdict::Failed, std::nullopt, "MEAS:VOLT:DC?: the reply \"#?*@!\" is not a number"},
    {"AReadingOutsideTheModelsRangeFails", MonitorRole::Multimeter, "+5.00000000E+03", model::Criterion::None, 0, 0,
     "V", Verdict::Failed, std::nullopt, "lies outside the model file's range -100 to 100 V"},
    {"OverRangeWithACriterionFails", MonitorRole::Multimeter, "+9.90000000E+37", model::Criterion::Window, 11, 13, "V",
     Verdict::Failed, std::nullopt, "OVER RANGE"},
};

// gtest builds a new fixture for each case, so each has servers, folder and driver of its own and
// nothing carries over from the case before.
class monitor_InstrumentReadings : public InstrumentBench, public ::testing::WithParamInterface<ReadingCase> {};

TEST_P(monitor_InstrumentReadings, ReadThroughTheDriverAndJudged) {
    const ReadingCase& c = GetParam();
    FakeInstrumentServer& instrument = c.role == MonitorRole::Multimeter ? dmm : counter;
    // The reply is set as bare text, so the driver has to cope with a unit behind the number, as
    // in "-2.5 V", and with a reply that is no number at all.
    instrument.setReply(c.reply);
    // the counter's model file beside the driver under its name, the multimeter's named on the start line
    const bool dmmCase = c.role == MonitorRole::Multimeter;
    const QString driver = dmmCase ? QStringLiteral("SupplyDmm") : QStringLiteral("ClockCounter");
    install(driver, dmmCase ? QStringLiteral("Bench DMM.scpi") : driver + QStringLiteral(".scpi"),
            modelText(c.role, instrument.port()));
    model::MonitorChannel ch = channel(driver, dmmCase ? QStringLiteral("Bench DMM.scpi") : QString());
    ch.criterion = c.criterion;
    ch.low = c.low;
    ch.high = c.high;
    ch.unit = QLatin1String(c.unit);
    const auto check = checker(ch);
    const ChannelResult r = check->check(Point);
    EXPECT_STREQ(verdictName(r.verdict), verdictName(c.verdict)) << r.said.toStdString();
    // Fatal, unlike the checks around it: the comparison below dereferences r.value, which is
    // undefined when the optional is empty.
    ASSERT_EQ(r.value.has_value(), c.value.has_value()) << r.said.toStdString();
    if (c.value) {
        // The tolerance is a billionth of the expected value but at least 1e-9: 0.081 Hz for 81e6
        // Hz, 1e-9 V for 0.4 V. Exact equality would trip over the rounding of the unit
        // conversion.
        EXPECT_NEAR(*r.value, *c.value, 1e-9 * std::max(1.0, std::fabs(*c.value)));
    }
    EXPECT_TRUE(r.said.contains(QLatin1String(c.said))) << r.said.toStdString();
    // The strict server records what it objects to in the driver's commands. front() is evaluated
    // only when the expectation fails, and then the list is not empty.
    EXPECT_TRUE(instrument.errors().empty()) << instrument.errors().front().constData();
    // The server is new for this case, so the count is that of this one check: the instrument is
    // read once, and a reading that fails is not silently repeated.
    EXPECT_EQ(instrument.readings(), 1);
}

// The case names become part of the test names, so they must be unique and made of letters and
// digits without spaces.
INSTANTIATE_TEST_SUITE_P(Cases, monitor_InstrumentReadings, ::testing::ValuesIn(ReadingCases),
                         [](const auto& info) { return std::string(info.param.name); });

using monitor_InstrumentChannel = InstrumentBench;

// A meter driver of the lab's own (the test-double driver, its reading scripted) may give any reading: one
// that is no finite number in the channel's unit (beyond what the results hold, a float) is NOGO, with no
// value and the reason, whatever the channel's criterion would say of it.
TEST_F(monitor_InstrumentChannel, AReadingNoFiniteNumberInTheChannelsUnitIsNogo) {
    // One scripted reading, the channel it is judged in, and the exact text expected.
    struct Case {
        const char* reading;
        model::Criterion criterion;
        const char* unit;
        const char* said;
    };
    // 1e305 A is 1e314 nA, more than a double can hold (about 1.8e308). 4e38 V fits a double but
    // not a float, which ends near 3.4e38.
    const Case cases[] = {
        {"1e305 A", model::Criterion::Above, "nA", "1e305 A: no finite number in nA"},
        {"1e305 A", model::Criterion::None, "nA", "1e305 A: no finite number in nA"},
        {"4e38 V", model::Criterion::Below, "V", "4e38 V: no finite number in V"},
        {"-4e38 V", model::Criterion::Window, "", "-4e38 V: no finite number"},
    };
    const QString driver = QStringLiteral("LabMeter");
    const QString target = folder + QStringLiteral("/Monitors/") + driver;
    ASSERT_TRUE(QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), target));
    for (const Case& c : cases) {
        // The script lies beside the link under the driver's name. It is replaced for each case
        // while no driver runs, as the one before was closed at the end of the loop.
        ASSERT_TRUE(files::writeFileWhole(
            target + QStringLiteral(".script"),
            QStringLiteral("item TxtOK 1\nitem TxtLevel \"%1\"\n").arg(QLatin1String(c.reading)).toUtf8()));
        model::MonitorChannel ch = channel(driver, QStringLiteral("LabMeter.scpi"));
        ch.criterion = c.criterion;
        // Limits this wide make the order of the checks visible: an infinite value is above -1e30,
        // so Above, like None, would say Go. NOGO there shows that finiteness is tested before the
        // criterion.
        ch.low = -1e30;
        ch.high = 1e30;
        ch.unit = QLatin1String(c.unit);
        const auto check = checker(ch);  // starts the driver, which reads its script as it starts
        const ChannelResult r = check->check(Point);
        EXPECT_STREQ(verdictName(r.verdict), "NOGO") << c.reading << " in " << c.unit << ": " << r.said.toStdString();
        EXPECT_FALSE(r.value.has_value()) << c.reading;
        EXPECT_EQ(r.said.toStdString(), c.said);
        // Ends this case's driver. Otherwise the next checker would meet a driver name still in
        // use, and a running driver would not see the new script.
        check->close();
    }
}

// A driver of the lab's own may give any status text: a failed reading always says why, from the first
// line of its status text that holds more than blanks, else the status itself.
TEST_F(monitor_InstrumentChannel, AFailedReadingSaysWhyWhateverItsStatusTextBeginsWith) {
    // The backslashes are doubled so that the script file holds the escapes themselves, for the
    // test driver to turn into characters. In the first case the line before the break is blank
    // and is passed over; the others hold nothing but control characters or blanks, so the status
    // value is said instead.
    const std::pair<const char*, const char*> cases[] = {
        {"\\r\\nE-102 no probe\\n", "E-102 no probe"},
        {"\\x01\\x02", "status 0"},
        {"\\n\\t", "status 0"},
    };
    const QString driver = QStringLiteral("LabMeter");
    const QString target = folder + QStringLiteral("/Monitors/") + driver;
    ASSERT_TRUE(QFile::link(QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-testdriver"), target));
    for (const auto& [status, said] : cases) {
        // TxtOK is 0 here, which marks the reading as failed and is the number repeated in "status
        // 0".
        ASSERT_TRUE(files::writeFileWhole(
            target + QStringLiteral(".script"),
            QStringLiteral("item TxtOK 0\nitem TxtStatus \"%1\"\n").arg(QLatin1String(status)).toUtf8()));
        const auto check = checker(channel(driver, QStringLiteral("LabMeter.scpi")));
        const ChannelResult r = check->check(Point);
        EXPECT_STREQ(verdictName(r.verdict), "Failed") << status;
        EXPECT_EQ(r.said.toStdString(), said) << status;
        check->close();
    }
}

// The process id tells whether a driver was kept or started anew: the same over two checks, gone
// after close(), another one after the next check.
TEST_F(monitor_InstrumentChannel, TheFirstCheckStartsTheDriverAndCloseEndsIt) {
    dmm.setValue(12.0);
    const auto check = dmmChecker();
    EXPECT_FALSE(check->startedDriver().isValid()) << "nothing starts before the first check";
    const ChannelResult first = check->check(Point);
    EXPECT_EQ(first.verdict, Verdict::Go) << first.said.toStdString();
    EXPECT_EQ(first.value, 12.0);
    ASSERT_TRUE(check->startedDriver().isValid());
    const qint64 pid = check->startedDriver().pid();
    dmm.setValue(12.5);
    // The new value shows that each check reads the instrument afresh and does not hand out the
    // first result again.
    EXPECT_EQ(check->check(Point).value, 12.5);
    EXPECT_EQ(check->startedDriver().pid(), pid) << "one driver for every check";
    check->close();
    EXPECT_TRUE(testing::allGone({pid}, 3000)) << "the driver runs on after close()";
    exchange::Link link;
    // The process being gone is not enough: the exchange must also report that no server is left
    // under the driver's name.
    EXPECT_EQ(link.open(QStringLiteral("SupplyDmm"), QStringLiteral("FORM1"), 1000), exchange::ErrNoServer);
    // a check after close() starts the driver again
    EXPECT_EQ(check->check(Point).verdict, Verdict::Go);
    EXPECT_NE(check->startedDriver().pid(), pid);
}

// Each fault fails the check within its time limit, saying what the driver said.
TEST_F(monitor_InstrumentChannel, ADroppedConnectionFailsAndTheNextCheckConnectsAgain) {
    dmm.setValue(12.0);
    const auto check = dmmChecker(3000);
    // A good check first, so that the connection stands and the fault hits a working channel and
    // not the start of the driver.
    ASSERT_EQ(check->check(Point).verdict, Verdict::Go);
    dmm.setFault(ReadingFault::Drops);
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = check->check(Point);
    // The time limit plus a second of slack for a loaded machine. The same sum is used in the
    // tests below, with two seconds where the limit itself ends the check.
    EXPECT_LT(clock.elapsed(), 3000 + 1000);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    EXPECT_TRUE(r.said.contains(QLatin1String("the connection dropped"))) << r.said.toStdString();
    EXPECT_FALSE(r.value);
    dmm.setFault(ReadingFault::None);
    // The same checker recovers by itself once the fault is over; nobody has to close or replace
    // it.
    EXPECT_EQ(check->check(Point).verdict, Verdict::Go);
}

TEST_F(monitor_InstrumentChannel, AnInstrumentSwitchedOffFails) {
    const auto check = dmmChecker(3000);
    ASSERT_EQ(check->check(Point).verdict, Verdict::Go);
    dmm.switchOff();
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = check->check(Point);
    EXPECT_LT(clock.elapsed(), 3000 + 1000);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    // Only the start of the instrument's address is looked for, so the test does not depend on how
    // the refused connection is worded around it.
    EXPECT_TRUE(r.said.contains(QLatin1String("127.0.0.1:"))) << r.said.toStdString();
}

TEST_F(monitor_InstrumentChannel, AnInstrumentThatDoesNotAnswerFails) {
    // 500 ms for the instrument lies well under the 3000 ms of the check, so the driver's own
    // message arrives in time and names the query and its timeout.
    const auto check = dmmChecker(3000, /*modelTimeoutMs=*/500);
    ASSERT_EQ(check->check(Point).verdict, Verdict::Go);
    dmm.setFault(ReadingFault::Silent);
    const ChannelResult r = check->check(Point);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    EXPECT_TRUE(r.said.contains(QLatin1String("no answer to \"MEAS:VOLT:DC?\" within 500 ms"))) << r.said.toStdString();
}

// The driver waits longer for its instrument than the channel may: the check ends at its own limit.
TEST_F(monitor_InstrumentChannel, ADriverSlowerThanTheTimeLimitFailsAtTheLimit) {
    // The reverse of the test before: the driver would wait 10 s for the silent instrument, the
    // check only 1.5 s, so the checker has to end it.
    const auto check = dmmChecker(/*timeLimitMs=*/1500, /*modelTimeoutMs=*/10000);
    ASSERT_EQ(check->check(Point).verdict, Verdict::Go);
    dmm.setFault(ReadingFault::Silent);
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = check->check(Point);
    EXPECT_LT(clock.elapsed(), 1500 + 2000);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    // Compared whole, as this sentence comes from the checker itself; the driver has said nothing
    // yet.
    EXPECT_EQ(r.said, QStringLiteral("the driver does not answer within 1500 ms"));
}

TEST_F(monitor_InstrumentChannel, ADriverThatIsGoneFailsAndTheNextCheckStartsItAgain) {
    const auto check = dmmChecker(3000);
    ASSERT_EQ(check->check(Point).verdict, Verdict::Go);
    const qint64 pid = check->startedDriver().pid();
    // SIGKILL cannot be caught, so the driver ends without a chance to sign off from the exchange
    // or to report anything.
    ASSERT_EQ(::kill(pid_t(pid), SIGKILL), 0);
    // kill() returns before the process has ended; without this wait the check could still find
    // the driver alive.
    ASSERT_TRUE(testing::allGone({pid}, 3000));
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = check->check(Point);
    EXPECT_LT(clock.elapsed(), 3000 + 1000);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    // The check that finds the driver gone only reports it. The start of a new driver is left to
    // the following check, which must then succeed with another process id.
    EXPECT_EQ(r.said, QStringLiteral("the driver is not running"));
    const ChannelResult again = check->check(Point);
    EXPECT_EQ(again.verdict, Verdict::Go) << again.said.toStdString();
    EXPECT_NE(check->startedDriver().pid(), pid);
}

TEST_F(monitor_InstrumentChannel, ADriverThatCannotWorkFailsSayingWhy) {
    struct Case {
        const char* driver;  // installed when its model text is given
        const char* modelFile;
        const char* modelText;
        const char* said;
    };
    // The first case has no model text, so nothing is installed and the program itself is missing.
    // In the second the unknown key stands on the third line of the text, as the message counts.
    // The third is a power meter's model, which this channel's driver must refuse by its kind.
    const Case cases[] = {
        {"NoSuchDriver", "", nullptr, "no driver program \"NoSuchDriver\" in Monitors/"},
        {"BadModel", "BadModel.scpi", "kind = multimeter\nconnect = lan\ncolour = red\n",
         "BadModel.scpi line 3: unknown key \"colour\""},
        {"PowerMeterModel", "PowerMeterModel.scpi",
         "kind = power meter\nconnect = lan\nhost = 127.0.0.1\nidentity = *IDN?\nread = MEAS?\nread-unit = dBm\n"
         "min-frequency-mhz = 1\nmax-frequency-mhz = 10\nmin-level = -70\nmax-level = 20\n",
         "kind = power meter, but PowerMeterModel drives a multimeter or a counter"},
    };
    for (const Case& c : cases) {
        if (c.modelText) install(QLatin1String(c.driver), QLatin1String(c.modelFile), QLatin1String(c.modelText));
        // The channel names no model, so the file has to be found under the driver's name; that is
        // why each modelFile is the driver's name with ".scpi".
        const auto check = checker(channel(QLatin1String(c.driver), QString()));
        const ChannelResult r = check->check(Point);
        EXPECT_EQ(r.verdict, Verdict::Failed) << c.driver;
        EXPECT_TRUE(r.said.contains(QLatin1String(c.said))) << r.said.toStdString();
    }
}

TEST_F(monitor_InstrumentChannel, TwoChannelsNeverShareADriver) {
    dmm.setValue(12.0);
    const auto first = dmmChecker();
    // The name differs from the first only in case, and must still count as the same driver.
    // "Other.scpi" is never written: the refusal has to come from the name, not from a missing
    // model file. Not const, as another checker takes its place below.
    auto second = checker(channel(QStringLiteral("supplydmm"), QStringLiteral("Other.scpi")));
    // The first channel has to check before the second, since it is its running driver that holds
    // the name.
    ASSERT_EQ(first->check(Point).verdict, Verdict::Go);
    const ChannelResult r = second->check(Point);
    EXPECT_EQ(r.verdict, Verdict::Failed);
    EXPECT_TRUE(r.said.contains(QLatin1String("a driver of its own"))) << r.said.toStdString();
    first->close();
    // The assignment destroys the refused checker. The new one uses the link and the model file
    // that dmmChecker() installed.
    second = checker(channel(QStringLiteral("SupplyDmm"), QStringLiteral("Bench DMM.scpi")));
    EXPECT_EQ(second->check(Point).verdict, Verdict::Go) << "a closed checker's driver name is free again";
}

// A value as expected: none where none is, else within a billionth of it.
::testing::AssertionResult sameValue(std::optional<double> got, std::optional<double> want) {
    // The values are dereferenced only when both are present: unequal presence ends the condition
    // early, and `got` is tested before the difference. The tolerance is relative, so an expected
    // 0 would demand an exact match.
    if (got.has_value() != want.has_value() || (got && std::fabs(*got - *want) > 1e-9 * std::fabs(*want)))
        return ::testing::AssertionFailure() << "the value " << (got ? std::to_string(*got) : "none") << ", not "
                                             << (want ? std::to_string(*want) : "none");
    return ::testing::AssertionSuccess();
}

// Calls valueInUnit() directly, without a driver or a bench. No value is expected where the two
// units measure different things or one is not a plain prefix and unit.
TEST(monitor_InstrumentUnits, AReadingInTheChannelsUnit) {
    struct Case {
        double reading;
        const char* unit;
        const char* channelUnit;
        std::optional<double> value;
    };
    // The value is scaled by the reading's prefix over the channel's: 12 MV in mV is 12 * 1e6 /
    // 1e-3 = 12e9, and 0.025 A in mA is 0.025 / 1e-3 = 25. Decibel units such as dBuV are not
    // scaled like this and give no value.
    const Case cases[] = {
        {0.025, "A", "mA", 25},
        {0.025, "A", "A", 0.025},
        {0.025, "A", "", 0.025},
        {80e6, "Hz", "MHz", 80},
        {80e6, "Hz", "kHz", 8e4},
        {80e6, "Hz", "hz", 80e6},
        {2e-5, "A", "uA", 20},
        {2e-5, "A", "\u00b5A", 20},
        {12, "V", "mA", {}},
        {12, "V", "Hz", {}},
        {12, "V", "xV", {}},
        {12, "", "V", {}},
        // a prefix's case is its meaning: mega is never milli; the unit after it is taken whatever its case
        {12, "MV", "mV", 12e9},
        {12, "mV", "MV", 12e-9},
        {12, "mV", "V", 0.012},
        {12, "mV", "mv", 12},
        {1, "MHz", "mHz", 1e9},
        {1, "KHZ", "kHz", 1},
        {1, "kHZ", "Hz", 1000},
        {12, "a", "A", 12},
        // micro three ways
        {25, "\u03bcA", "uA", 25},
        {25, "\u00b5A", "\u03bcA", 25},
        {25, "uA", "mA", 0.025},
        // a prefix alone is a unit: millimetres in metres
        {12, "mm", "m", 0.012},
        {12, "m", "mm", 12000},
        {12, "V/m", "V", {}},
        {12, "dBuV", "V", {}},
        {12, "V", "dBuV", {}},
    };
    for (const Case& c : cases) {
        // The units are decoded as UTF-8 because the micro signs take two bytes each; read as
        // Latin-1 they would become two characters and match no prefix.
        const std::optional<double> v =
            valueInUnit(c.reading, QString::fromUtf8(c.unit), QString::fromUtf8(c.channelUnit));
        EXPECT_TRUE(sameValue(v, c.value)) << c.unit << " in " << c.channelUnit;
    }
}

// The driver's reading judged in the channel's unit: mega volts are never milli volts, and a reading in
// another unit or with a decimal comma is no value: the check fails, saying why.
TEST(monitor_InstrumentUnits, AReadingInAnotherUnitIsNeverTaken) {
    const struct {
        const char* text;
        const char* channelUnit;  // GO within 11..13
        Verdict verdict;
        std::optional<double> value;
        const char* said;
    } cases[] = {
        {"12.000 mV", "mV", Verdict::Go, 12, "12.000 mV"},
        {"12.000 MV", "mV", Verdict::NoGo, 12e9, "12.000 MV"},
        {"0.012 V", "mV", Verdict::Go, 12, "0.012 V"},
        {"12 \u03bcA", "\u00b5A", Verdict::Go, 12, "12 \u03bcA"},
        {"12.000 V/m", "V", Verdict::Failed, std::nullopt, "the reading \"12.000 V/m\" is not in V"},
        {"13,900 V", "V", Verdict::Failed, std::nullopt, "the reading \"13,900 V\" is no number"},
    };
    // Hands driverAnswer() the two texts a driver would give, its OK item as "1" and its level, so
    // the judging is tested without a process.
    for (const auto& c : cases) {
        model::MonitorChannel channel;
        channel.name = QStringLiteral("Supply");
        channel.kind = model::ChannelKind::Instrument;
        channel.criterion = model::Criterion::Window;
        // The window is in the channel's unit: 0.012 V becomes 12 mV and passes, 12 MV becomes
        // 12e9 mV and does not. "13,900 V" must not be read up to its comma, which would give 13,
        // the upper limit itself.
        channel.low = 11;
        channel.high = 13;
        channel.unit = QString::fromUtf8(c.channelUnit);
        const ChannelResult r = driverAnswer(channel, QStringLiteral("1"), QString::fromUtf8(c.text));
        EXPECT_EQ(r.verdict, c.verdict) << c.text << ": " << r.said.toStdString();
        EXPECT_TRUE(sameValue(r.value, c.value)) << c.text;
        // For a reading that is taken, the text is the driver's own, in the driver's unit: "0.012
        // V" is said although the value is 12 in mV.
        EXPECT_EQ(r.said, QString::fromUtf8(c.said)) << c.text;
    }
}

}  // namespace
}  // namespace tarvo::monitor
