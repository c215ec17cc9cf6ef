// The command channel against real programs (tarvo-checkprog): the exit status and the first line
// decide, the arguments arrive literally (no shell ever runs), the point is in the environment, and a
// program that will not end is gone with its whole process group after its time limit (seen in /proc).
#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <cmath>

#include "monitor/commandchannel.h"
#include "monitor/tests/processes.h"
#include "platform/files/fileio.h"
#include "platform/files/programfolder.h"

namespace tarvo::monitor {
namespace {

using testing::allGone;
using testing::pidsIn;
using testing::runningInGroup;

const QString CheckProgram = QStringLiteral(TARVO_BINARY_DIR "/bin/tarvo-checkprog");
const CheckPoint Point{model::App::Radiated, 80.0f, -10.0f};

model::MonitorChannel commandChannel(const QStringList& arguments, int timeLimitMs = 5000) {
    model::MonitorChannel c;
    c.name = QStringLiteral("Check");
    c.kind = model::ChannelKind::Command;
    c.program = CheckProgram;
    c.arguments = arguments;
    c.timeLimitMs = timeLimitMs;
    return c;
}

ChannelResult checkOnce(const model::MonitorChannel& channel, const CheckPoint& point = Point) {
    return CommandChecker(channel, QDir::tempPath()).check(point);
}

const char* verdictName(Verdict v) { return v == Verdict::Go ? "GO" : v == Verdict::NoGo ? "NOGO" : "Failed"; }

struct VerdictCase {
    const char* name;
    QStringList arguments;  // to tarvo-checkprog
    model::Criterion criterion;
    double low, high;
    Verdict verdict;
    std::optional<double> value;
    const char* said;
};

const VerdictCase VerdictCases[] = {
    {"ExitZeroIsGo", {"exit", "0"}, model::Criterion::None, 0, 0, Verdict::Go, std::nullopt, "exit status 0"},
    {"ExitOneIsNogo", {"exit", "1"}, model::Criterion::None, 0, 0, Verdict::NoGo, std::nullopt, "exit status 1"},
    {"AnyOtherStatusFails",
     {"exit", "2", "cannot open /dev/ttyUSB0"},
     model::Criterion::None,
     0,
     0,
     Verdict::Failed,
     std::nullopt,
     "the check program ended with exit status 2: cannot open /dev/ttyUSB0"},
    {"StatusOf255Fails",
     {"exit", "255"},
     model::Criterion::None,
     0,
     0,
     Verdict::Failed,
     std::nullopt,
     "the check program ended with exit status 255"},
    {"AnEndBySignalFails",
     {"signal"},
     model::Criterion::None,
     0,
     0,
     Verdict::Failed,
     std::nullopt,
     "ended by signal 10"},
    {"WhatItSaidOnItsErrorOutput",
     {"stderr", "3", "no EUT"},
     model::Criterion::None,
     0,
     0,
     Verdict::Failed,
     std::nullopt,
     "the check program ended with exit status 3: no EUT"},
    {"TheFirstLinesNumberIsTheValue",
     {"exit", "0", "12.03 V supply", "99"},
     model::Criterion::None,
     0,
     0,
     Verdict::Go,
     12.03,
     "exit status 0: 12.03 V supply"},
    {"ANumberWithItsExponent",
     {"exit", "0", "  -3.5e-1mA"},
     model::Criterion::None,
     0,
     0,
     Verdict::Go,
     -0.35,
     "exit status 0: -3.5e-1mA"},
    {"NoNumberAtTheStartIsNoValue",
     {"exit", "0", "supply 12.03"},
     model::Criterion::None,
     0,
     0,
     Verdict::Go,
     std::nullopt,
     "exit status 0: supply 12.03"},
    {"ANumberOnTheSecondLineIsNone",
     {"exit", "0", "", "12"},
     model::Criterion::None,
     0,
     0,
     Verdict::Go,
     std::nullopt,
     "exit status 0: 12"},
    {"InsideTheWindowGo",
     {"exit", "0", "12.5"},
     model::Criterion::Window,
     10,
     14,
     Verdict::Go,
     12.5,
     "exit status 0: 12.5"},
    {"OutsideTheWindowNogo", {"exit", "0", "14.5"}, model::Criterion::Window, 10, 14, Verdict::NoGo, 14.5, ""},
    {"AboveItsThresholdGo", {"exit", "0", "10"}, model::Criterion::Above, 10, 0, Verdict::Go, 10, ""},
    {"BelowTheAboveThresholdNogo", {"exit", "0", "9.99"}, model::Criterion::Above, 10, 0, Verdict::NoGo, 9.99, ""},
    {"BelowItsThresholdGo", {"exit", "0", "14"}, model::Criterion::Below, 0, 14, Verdict::Go, 14, ""},
    {"OverTheBelowThresholdNogo", {"exit", "0", "14.01"}, model::Criterion::Below, 0, 14, Verdict::NoGo, 14.01, ""},
    {"ACriterionWithoutANumberFails",
     {"exit", "0", "fine"},
     model::Criterion::Window,
     10,
     14,
     Verdict::Failed,
     std::nullopt,
     "exit status 0: fine (no number on the first line of its output)"},
    {"ExitOneIsNogoWhateverTheValue", {"exit", "1", "12"}, model::Criterion::Window, 10, 14, Verdict::NoGo, 12, ""},
    {"AFloodOfOutputNeverBlocks", {"flood"}, model::Criterion::Below, 0, 10, Verdict::Go, 7.5, "exit status 0: 7.5"},
    // a value no number of the results can hold: NOGO without it, whatever the criterion or the exit status
    {"AValueBeyondWhatTheResultsHoldIsNogo",
     {"exit", "0", "1e300 V"},
     model::Criterion::Above,
     10,
     0,
     Verdict::NoGo,
     std::nullopt,
     "exit status 0: 1e300 V: no finite number"},
    {"AValueBeyondWhatTheResultsHoldWithoutACriterionIsNogo",
     {"exit", "0", "-1e300"},
     model::Criterion::None,
     0,
     0,
     Verdict::NoGo,
     std::nullopt,
     "exit status 0: -1e300: no finite number"},
    {"AValueBeyondWhatTheResultsHoldOnExitOneIsNogoWithoutIt",
     {"exit", "1", "5e38"},
     model::Criterion::Window,
     10,
     14,
     Verdict::NoGo,
     std::nullopt,
     "exit status 1: 5e38: no finite number"},
    {"AFailedProgramsValueBeyondWhatTheResultsHoldIsNone",
     {"exit", "2", "5e38 V"},
     model::Criterion::None,
     0,
     0,
     Verdict::Failed,
     std::nullopt,
     "the check program ended with exit status 2: 5e38 V"},
};

class monitor_CommandVerdicts : public ::testing::TestWithParam<VerdictCase> {};

TEST_P(monitor_CommandVerdicts, TheExitStatusAndTheFirstLineDecide) {
    const VerdictCase& c = GetParam();
    model::MonitorChannel channel = commandChannel(c.arguments);
    channel.criterion = c.criterion;
    channel.low = c.low;
    channel.high = c.high;
    const ChannelResult r = checkOnce(channel);
    EXPECT_STREQ(verdictName(r.verdict), verdictName(c.verdict)) << r.said.toStdString();
    EXPECT_EQ(r.value, c.value) << r.said.toStdString();
    EXPECT_TRUE(r.said.startsWith(QLatin1String(c.said))) << r.said.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Cases, monitor_CommandVerdicts, ::testing::ValuesIn(VerdictCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A check program's value in the channel's unit, through the program itself: the word after the number is
// its unit; the channel's with another prefix is converted (a prefix's case is its meaning), another unit
// or a decimal comma is never taken as a number in the channel's unit: no value, a GO fails (a NOGO stays
// NOGO), saying why.
TEST(monitor_CommandChannel, AValueIsTakenOnlyInTheChannelsUnit) {
    const struct {
        const char* line;
        const char* unit;  // the channel's, GO within 11..13
        const char* exitStatus;
        Verdict verdict;
        std::optional<double> value;
        const char* why;  // at the end of what is said
    } cases[] = {
        {"12.000 V", "V", "0", Verdict::Go, 12, ""},
        {"12.000", "V", "0", Verdict::Go, 12, ""},
        {"12.000 V supply ok", "V", "0", Verdict::Go, 12, ""},
        {"12000mV", "V", "0", Verdict::Go, 12, ""},
        {"0.012 kV", "V", "0", Verdict::Go, 12, ""},
        {"12.000 mV", "V", "0", Verdict::NoGo, 0.012, ""},
        {"12.000 mV", "V", "1", Verdict::NoGo, 0.012, ""},
        {"12.000 v", "V", "0", Verdict::Go, 12, ""},
        {"12 MV", "mV", "0", Verdict::NoGo, 12e9, ""},
        {"12 \u00b5A", "uA", "0", Verdict::Go, 12, ""},
        {"12 \u03bcA", "\u00b5A", "0", Verdict::Go, 12, ""},
        {"12.000 V/m", "V", "0", Verdict::Failed, std::nullopt, " (its unit \"V/m\" is not the channel's V)"},
        {"12.000 V/m", "V", "1", Verdict::NoGo, std::nullopt, " (its unit \"V/m\" is not the channel's V)"},
        {"12.000 A", "V", "0", Verdict::Failed, std::nullopt, " (its unit \"A\" is not the channel's V)"},
        {"12.000 supply", "V", "0", Verdict::Failed, std::nullopt, " (its unit \"supply\" is not the channel's V)"},
        {"13,900 V", "V", "0", Verdict::Failed, std::nullopt,
         " (its number \"13,900\" has a decimal comma, not a decimal point)"},
        {"12,5", "", "0", Verdict::Failed, std::nullopt,
         " (its number \"12,5\" has a decimal comma, not a decimal point)"},
        {"12, 13", "V", "0", Verdict::Failed, std::nullopt, " (its unit \",\" is not the channel's V)"},
        {"12.5 V/m", "", "0", Verdict::Go, 12.5, ""},
        {"99999999999999999999 V", "V", "0", Verdict::NoGo, 1e20, ""},
        {"nan V", "V", "0", Verdict::Failed, std::nullopt, " (no number on the first line of its output)"},
        {"1e400 V", "V", "0", Verdict::Failed, std::nullopt, " (no number on the first line of its output)"},
    };
    for (const auto& c : cases) {
        model::MonitorChannel channel =
            commandChannel({QStringLiteral("exit"), QLatin1String(c.exitStatus), QString::fromUtf8(c.line)});
        channel.criterion = model::Criterion::Window;
        channel.low = 11;
        channel.high = 13;
        channel.unit = QString::fromUtf8(c.unit);
        const ChannelResult r = checkOnce(channel);
        const std::string name = std::string(c.line) + " on a channel in " + c.unit;
        EXPECT_STREQ(verdictName(r.verdict), verdictName(c.verdict)) << name << ": " << r.said.toStdString();
        ASSERT_EQ(r.value.has_value(), c.value.has_value()) << name << ": " << r.said.toStdString();
        if (r.value) {
            EXPECT_NEAR(*r.value, *c.value, 1e-12 * std::abs(*c.value)) << name;
        }
        EXPECT_TRUE(r.said.endsWith(QString::fromUtf8(c.why))) << name << ": " << r.said.toStdString();
    }
}

// However long the program's first line, what is said of it stays one line of at most 160 characters and
// its reason is never cut off: a value no result can hold, a criterion without a number.
TEST(monitor_CommandChannel, TheReasonIsNeverCutOffALongLine) {
    const struct {
        const char* start;
        model::Criterion criterion;
        const char* verdict;
        const char* reason;
    } cases[] = {
        {"5e38 V ", model::Criterion::None, "NOGO", "...: no finite number in V"},
        {"V ", model::Criterion::Window, "Failed", "... (no number on the first line of its output)"},
    };
    for (const auto& c : cases) {
        const QString line = QLatin1String(c.start) + QString(300, QLatin1Char('x'));
        model::MonitorChannel channel = commandChannel({QStringLiteral("exit"), QStringLiteral("0"), line});
        channel.unit = QStringLiteral("V");
        channel.criterion = c.criterion;
        const ChannelResult r = checkOnce(channel);
        EXPECT_STREQ(verdictName(r.verdict), c.verdict) << r.said.toStdString();
        EXPECT_FALSE(r.value.has_value());
        EXPECT_TRUE(
            r.said.startsWith(QStringLiteral("exit status 0: ") + QLatin1String(c.start) + QStringLiteral("xxx")))
            << r.said.toStdString();
        EXPECT_TRUE(r.said.endsWith(QLatin1String(c.reason))) << r.said.toStdString();
        EXPECT_LE(r.said.size(), 160) << r.said.toStdString();
    }
}

TEST(monitor_CommandChannel, AProgramThatCannotStartFailsSayingWhy) {
    QTemporaryDir dir;
    const QString notExecutable = dir.filePath(QStringLiteral("check.sh"));
    ASSERT_TRUE(files::writeFileWhole(notExecutable, "#!/bin/sh\nexit 0\n"));
    const std::pair<QString, QString> cases[] = {
        {dir.filePath(QStringLiteral("missing")), QStringLiteral("Program not found: ")},
        {notExecutable, QStringLiteral("Program is not executable: ")},
        {dir.path(), QStringLiteral("Not a program file: ")},
    };
    for (const auto& [program, said] : cases) {
        model::MonitorChannel channel = commandChannel({});
        channel.program = program;
        const ChannelResult r = checkOnce(channel);
        EXPECT_EQ(r.verdict, Verdict::Failed);
        EXPECT_EQ(r.said, said + program);
    }
}

// A relative program path starts in the program folder, found without regard to case, as makeChecker
// gives it.
TEST(monitor_CommandChannel, ARelativeProgramIsFoundInTheProgramFolder) {
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath(QStringLiteral("Checks")));
    ASSERT_TRUE(QFile::link(CheckProgram, dir.filePath(QStringLiteral("Checks/EutCheck"))));
    files::setProgramFolder(dir.path());
    model::MonitorChannel channel = commandChannel({QStringLiteral("exit"), QStringLiteral("1")});
    channel.program = QStringLiteral("checks/eutcheck");
    const std::unique_ptr<ChannelChecker> checker = makeChecker(channel);
    files::setProgramFolder(QString());
    ASSERT_TRUE(checker);
    const ChannelResult r = checker->check(Point);
    EXPECT_EQ(r.verdict, Verdict::NoGo) << r.said.toStdString();
    channel.kind = model::ChannelKind::Operator;
    EXPECT_FALSE(makeChecker(channel)) << "the run asks the operator";
}

// A program the monitoring file names is never one of the working folder's: a relative path starts in the
// program folder, and a text beginning with ":" names no program at all (it is not run, and said so), however
// the working folder is laid out.
TEST(monitor_CommandChannel, AProgramIsNeverTakenFromTheWorkingFolder) {
    QTemporaryDir program, working;
    QDir().mkpath(program.filePath(QStringLiteral("Checks")));
    ASSERT_TRUE(QFile::link(CheckProgram, program.filePath(QStringLiteral("Checks/check.sh"))));
    // the working folder holds a program under each name, which marks that it ran
    const QString marker = working.filePath(QStringLiteral("ran"));
    const QByteArray script = "#!/bin/sh\ntouch '" + QFile::encodeName(marker) + "'\nexit 0\n";
    for (const QString& name : {QStringLiteral("Checks/check.sh"), QStringLiteral(":/check.sh")}) {
        const QString file = working.path() + QLatin1Char('/') + name;  // not filePath: ":/..." is a resource to it
        ASSERT_TRUE(QDir().mkpath(QFileInfo(file).path())) << file.toStdString();
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << file.toStdString();
        f.write(script);
        f.close();
        ASSERT_TRUE(f.setPermissions(f.permissions() | QFileDevice::ExeOwner));
    }
    const QString before = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(working.path()));
    struct Case {
        const char* program;
        Verdict verdict;
        const char* said;
    };
    const Case cases[] = {
        {"Checks/check.sh", Verdict::NoGo, "exit status 1"},  // the program folder's, which says NOGO
        {":/check.sh", Verdict::Failed,
         "The program \":/check.sh\" names no file: a path that begins with \":\" is none"},
    };
    for (const Case& c : cases) {
        model::MonitorChannel channel = commandChannel({QStringLiteral("exit"), QStringLiteral("1")});
        channel.program = QLatin1String(c.program);
        const ChannelResult r = CommandChecker(channel, program.path()).check(Point);
        EXPECT_STREQ(verdictName(r.verdict), verdictName(c.verdict)) << c.program << ": " << r.said.toStdString();
        EXPECT_EQ(r.said, QLatin1String(c.said)) << c.program;
    }
    ASSERT_TRUE(QDir::setCurrent(before));
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a program of the working folder ran";
}

// Each argument arrives as one argument, byte for byte: nothing a shell would read in it is read.
TEST(monitor_CommandChannel, ArgumentsArriveLiterallyAndNoShellRuns) {
    QTemporaryDir dir;
    const QString marker = dir.filePath(QStringLiteral("touched"));
    const QString echo = dir.filePath(QStringLiteral("argv"));
    const QStringList arguments{
        QStringLiteral("$(touch %1)").arg(marker),
        QStringLiteral("; touch %1").arg(marker),
        QStringLiteral("`touch %1`").arg(marker),
        QStringLiteral("&& touch %1 || touch %1 | cat & >%1").arg(marker),
        QStringLiteral("\"double quoted\""),
        QStringLiteral("'single quoted'"),
        QStringLiteral("two  blanks and\ta tab"),
        QStringLiteral("$HOME ${PATH} * ? [a-z] ~ \\ #comment"),
        QString(),
        QStringLiteral("line\nbreak"),
        QStringLiteral("\u00b5A \u2126"),
    };
    const ChannelResult r = checkOnce(commandChannel(QStringList{QStringLiteral("echo-args"), echo} + arguments));
    EXPECT_EQ(r.verdict, Verdict::Go) << r.said.toStdString();
    QByteArray expected;
    for (const QString& a : arguments) expected += a.toUtf8() + '\0';
    EXPECT_EQ(files::readFileWhole(echo).value_or(QByteArray("(none)")), expected);
    EXPECT_FALSE(QFileInfo::exists(marker)) << "a shell ran";
}

TEST(monitor_CommandChannel, ThePointIsInTheProgramsEnvironment) {
    struct Case {
        CheckPoint point;
        const char* line;
    };
    const Case cases[] = {
        {{model::App::Radiated, 80.0f, -10.0f}, "80.000 -10.0 radiated inherited"},
        {{model::App::Conducted, 0.15f, -3.26f}, "0.150 -3.3 conducted inherited"},
        {{model::App::Automotive, 1000.5f, 7.0f}, "1000.500 7.0 automotive inherited"},
    };
    qputenv("TARVO_CHECK_INHERITED", "inherited");
    qputenv("TARVO_FREQ_MHZ", "999");  // the caller's own value is replaced, never passed on beside it
    for (const Case& c : cases) {
        const ChannelResult r = checkOnce(commandChannel({QStringLiteral("environment")}), c.point);
        EXPECT_EQ(r.said, QStringLiteral("exit status 0: ") + QLatin1String(c.line));
        EXPECT_EQ(checkEnvironment(c.point).size(), 3);
    }
    qunsetenv("TARVO_CHECK_INHERITED");
    qunsetenv("TARVO_FREQ_MHZ");
}

// A program that will not end: at its time limit its whole group gets SIGTERM, then SIGKILL; after the
// check no process of the group runs, and the check came back within its bound.
struct HangCase {
    const char* name;
    const char* behaviour;  // tarvo-checkprog's word
};

class monitor_CommandHangs : public ::testing::TestWithParam<HangCase> {};

TEST_P(monitor_CommandHangs, IsGoneWithItsWholeGroupAfterItsLimit) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pids"));
    const model::MonitorChannel channel =
        commandChannel({QLatin1String(GetParam().behaviour), pidFile}, /*timeLimitMs=*/2000);
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = checkOnce(channel);
    const qint64 took = clock.elapsed();
    EXPECT_EQ(r.verdict, Verdict::Failed);
    EXPECT_EQ(r.said, QStringLiteral("no end within 2000 ms"));
    EXPECT_GE(took, 2000);
    EXPECT_LT(took, 2000 + 3000) << "the check returns at its limit, whatever the program does";
    const QList<qint64> pids = pidsIn(pidFile);
    ASSERT_FALSE(pids.isEmpty());
    EXPECT_TRUE(allGone(pids, 3000)) << "a process of the check still runs";
    EXPECT_TRUE(runningInGroup(pids.front()).isEmpty()) << "its process group still runs";
}

const HangCase HangCases[] = {
    {"IgnoringSigterm", "ignore-term"},
    {"WithAChildIgnoringSigterm", "child-ignores-term"},
};

INSTANTIATE_TEST_SUITE_P(Cases, monitor_CommandHangs, ::testing::ValuesIn(HangCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A program that ends at once but leaves a child running (and holding its output open): the check ends
// with the program, and the child is ended with it.
TEST(monitor_CommandChannel, AChildLeftRunningEndsWithTheCheck) {
    QTemporaryDir dir;
    const QString pidFile = dir.filePath(QStringLiteral("pids"));
    QElapsedTimer clock;
    clock.start();
    const ChannelResult r = checkOnce(commandChannel({QStringLiteral("leave-child"), pidFile}, 20000));
    EXPECT_LT(clock.elapsed(), 10000) << "the check waited for the child's output to end";
    EXPECT_EQ(r.verdict, Verdict::Go) << r.said.toStdString();
    EXPECT_EQ(r.value, 1.5);
    const QList<qint64> pids = pidsIn(pidFile);
    ASSERT_EQ(pids.size(), 2);
    EXPECT_TRUE(allGone(pids, 3000)) << "the child still runs";
    EXPECT_TRUE(runningInGroup(pids.front()).isEmpty());
}

TEST(monitor_CommandChannel, LeadingNumbers) {
    const std::pair<const char*, std::optional<double>> cases[] = {
        {"12.03 V", 12.03}, {"-1e-3", -0.001}, {"+.5", 0.5},       {"7.", 7.0},   {"12e", 12.0},
        {"1E+2x", 100.0},   {"V 12", {}},      {"", {}},           {"nan", {}},   {"inf", {}},
        {".", {}},          {"-", {}},         {"  \t42\r", 42.0}, {"1e999", {}},
    };
    for (const auto& [line, value] : cases) EXPECT_EQ(leadingNumber(line), value) << line;
}

}  // namespace
}  // namespace tarvo::monitor
