// Two programs on one program folder and one bench. The first calibrates the conducted table (this process's
// window on the simulated bench, the real TarvoQ51 on the generator simulator) and is paused mid-sweep; a
// second program, started on the same folder and bench (a process of its own: this program's DISABLED_
// case, its bench joined to the first's), opens the automotive window and starts a calibration, then
// aborts it or closes its window. The second is told at its start, in one box naming the driver, the
// generator and the first program's process id, that the bench is in use; nothing reaches the generator
// while the first is paused; and the first's Continue goes on to its end: no fault, its table whole, RF off.
// What frees the driver is told by the application of the first program that holds it: a conducted window keeps
// its drivers after its test has ended, and the second program's start is told that closing it frees the
// driver; a radiated or automotive test paused is told to be ended. Once that is done the second program's
// start goes on.
#include "tests/runbenches/runbench.h"
#include "tests/support/wholerunbench.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <ostream>

#include <unistd.h>

namespace tarvo::runbenches {
namespace {

// How the second program's calibration ends, when it starts.
enum class SecondEnd {
    Aborted,  // the operator's Abort Cal, its questions answered OK
    Closed,   // the window closed mid-calibration (its exit question answered yes)
};

struct Case {
    const char* name;
    SecondEnd end;
};

constexpr const char* kHandoffVariable = "TARVO_SECOND_PROGRAM_HANDOFF";
// The parts of the second program's handoff file: whether its calibration started, then its boxes, one a part.
const QString kBoxSeparator = QStringLiteral("\n-----\n");
const QString kStarted = QStringLiteral("started"), kRefused = QStringLiteral("refused");

// What the second program did: its calibration started (else its start was refused), the boxes it showed.
struct SecondProgram {
    bool started = false;
    QStringList boxes;
};

// The second program, in the process the first's test started: its automotive window opened, its calibration
// started and, when it started, ended by `end`; what it did handed back to the first.
void runAsSecondProgram(SecondEnd end) {
    const QString handoff = qEnvironmentVariable(kHandoffVariable);
    ASSERT_FALSE(handoff.isEmpty()) << "run by a test of two programs";
    std::unique_ptr<RunBench> b = makeBench(App::Automotive);
    b->setUp();
    ASSERT_TRUE(b->open(RunKind::Calibration));
    const bool started = b->begin(RunKind::Calibration);
    if (started) {
        // on the first program's generator
        b->runToPoint(3);
        if (end == SecondEnd::Aborted) {
            b->abortByOperator(RunKind::Calibration);
            b->runToRest();
        }
    }
    const QStringList told = b->messages();  // the window's exit question apart
    EXPECT_TRUE(b->closeWindow());
    QFile out(handoff);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write((QStringList{started ? kStarted : kRefused} + told).join(kBoxSeparator).toUtf8());
    out.close();
    b->tearDown();
}

class SecondProgramOnTheBench {
protected:
    // The second program on the first's bench, to its end (the test `test` of this program, in a process of its
    // own): what it did.
    SecondProgram runSecondProgram(const QString& test) {
        const QString handoff = dir_.filePath(QStringLiteral("second"));
        QFile::remove(handoff);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kHandoffVariable), handoff);
        env.insert(QLatin1String(testsupport::kJoinBenchVariable), first_->testBench().folder());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                      {QStringLiteral("--gtest_filter=*") + test, QStringLiteral("--gtest_also_run_disabled_tests")});
        EXPECT_TRUE(program.waitForStarted());
        const bool ended = program.waitForFinished(280000);
        const QString told = QString::fromLocal8Bit(program.readAll());
        EXPECT_TRUE(ended && program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            << told.toStdString();
        QFile in(handoff);
        if (!in.open(QIODevice::ReadOnly)) {
            ADD_FAILURE() << "the second program left no boxes: " << told.toStdString();
            return {};
        }
        QStringList parts = QString::fromUtf8(in.readAll()).split(kBoxSeparator, Qt::SkipEmptyParts);
        const bool started = !parts.isEmpty() && parts.takeFirst() == kStarted;
        return {started, parts};
    }

    QTemporaryDir dir_;
    std::unique_ptr<RunBench> first_;
};

class TwoPrograms : public SecondProgramOnTheBench, public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        if (first_) first_->tearDown();
    }
};

TEST_P(TwoPrograms, TheFirstProgramsPausedCalibrationGoesOnToItsTable) {
    first_ = makeBench(App::Conducted);
    first_->setUp();
    RunBench& a = *first_;
    ASSERT_TRUE(a.open(RunKind::Calibration));
    ASSERT_TRUE(a.begin(RunKind::Calibration)) << a.messages().join(" | ").toStdString();
    ASSERT_TRUE(a.runToPoint(3));
    ASSERT_TRUE(a.pauseByOperator(RunKind::Calibration));
    const qsizetype commandsAtPause = a.testBench().simulatorCommands().size();
    const qsizetype boxesAtPause = a.messages().size();

    const SecondProgram run = runSecondProgram(QStringLiteral("TwoPrograms.DISABLED_SecondProgramOnTheBench/") +
                                               QString::fromLatin1(GetParam().name));
    EXPECT_FALSE(run.started);
    const QStringList& second = run.boxes;
    const QStringList toldInUse = second.filter(QStringLiteral("is in use by another program"));
    EXPECT_EQ(second.size(), 1) << "one box, and no fault: " << second.join(" | ").toStdString();
    EXPECT_EQ(toldInUse.size(), 1) << second.join(" | ").toStdString();
    // the driver as the instrument list names it
    EXPECT_TRUE(toldInUse.value(0).startsWith(
        QStringLiteral(
            "The calibration does not start: the driver \"TarvoQ51\" of \"BENCH Q51\" is in use by another program "
            "on this computer (process %1).")
            .arg(::getpid()),
        Qt::CaseInsensitive))
        << toldInUse.value(0).toStdString();
    EXPECT_EQ(a.testBench().simulatorCommands().mid(commandsAtPause), QStringList())
        << "the generator was sent nothing while the first program's calibration was paused";

    a.continueRun(RunKind::Calibration);
    ASSERT_TRUE(a.runToRest());
    EXPECT_TRUE(a.idle());
    const QStringList after = a.messages().mid(boxesAtPause);
    for (const char* fault : {"fault", "not running", "RF OFF was not confirmed", "comunication error"})
        EXPECT_TRUE(after.filter(QString::fromLatin1(fault)).isEmpty()) << after.join(" | ").toStdString();
    EXPECT_TRUE(a.calibrationTableWhole()) << after.join(" | ").toStdString();
    EXPECT_TRUE(a.rfOffAtGenerator());
}

// The second program, in a process of its own on the first's bench (run by the test above).
TEST_P(TwoPrograms, DISABLED_SecondProgramOnTheBench) { runAsSecondProgram(GetParam().end); }

const Case kCases[] = {
    {"AbortsItsCalibration", SecondEnd::Aborted},
    {"ClosesItsWindowMidCalibration", SecondEnd::Closed},
};

INSTANTIATE_TEST_SUITE_P(Second, TwoPrograms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// What frees the generator's driver the first program holds, by its application, and the box the second
// program's start is refused with meanwhile: a conducted test that has ended keeps its drivers while its
// Conducted window is open, and that window's close frees them; a radiated or an automotive test, paused, frees
// them at its end (the operator's abort). Once freed, the second program's start goes on.
enum class FirstStands { TestEnded, TestPaused };
enum class FirstFrees { ClosesItsWindow, AbortsItsTest };
struct HeldCase {
    const char* name;
    App first;
    FirstStands stands;
    FirstFrees frees;
    const char* remedy;  // the box's line on what frees the driver
};
// clang-format off
const HeldCase kHeldCases[] = {
    {"ConductedTestEnded", App::Conducted, FirstStands::TestEnded, FirstFrees::ClosesItsWindow,
     "That program's Conducted window keeps the driver after its runs end: close that window, or close that program, "
     "then try again."},
    {"RadiatedTestPaused", App::Radiated, FirstStands::TestPaused, FirstFrees::AbortsItsTest,
     "End that program's radiated test (a radiated calibration lets the driver go once its table is made), or close "
     "that program's Radiated window, or close that program, then try again."},
    {"AutomotiveTestPaused", App::Automotive, FirstStands::TestPaused, FirstFrees::AbortsItsTest,
     "End that program's automotive test or calibration, or close that program's Automotive window, or close that "
     "program, then try again."},
};
// clang-format on
void PrintTo(const HeldCase& c, std::ostream* os) { *os << c.name; }

class WhatFreesTheDriver : public SecondProgramOnTheBench, public ::testing::TestWithParam<HeldCase> {
protected:
    void TearDown() override {
        if (first_) first_->tearDown();
    }
};

TEST_P(WhatFreesTheDriver, TheSecondProgramIsToldWhatFreesItAndStartsOnceThatIsDone) {
    const HeldCase& c = GetParam();
    first_ = makeBench(c.first);
    first_->setUp();
    RunBench& a = *first_;
    ASSERT_TRUE(a.open(RunKind::Test));
    ASSERT_TRUE(a.begin(RunKind::Test)) << a.messages().join(" | ").toStdString();
    if (c.stands == FirstStands::TestEnded) {
        ASSERT_TRUE(a.runToRest());
        ASSERT_TRUE(a.idle()) << a.messages().join(" | ").toStdString();
    } else {
        ASSERT_TRUE(a.runToPoint(2));
        ASSERT_TRUE(a.pauseByOperator(RunKind::Test));
    }
    const qsizetype commandsHeld = a.testBench().simulatorCommands().size();

    const QString secondProgram =
        QStringLiteral("WhatFreesTheDriver.DISABLED_SecondProgramOnTheBench/") + QString::fromLatin1(c.name);
    const SecondProgram refused = runSecondProgram(secondProgram);
    EXPECT_FALSE(refused.started);
    ASSERT_EQ(refused.boxes.size(), 1) << refused.boxes.join(" | ").toStdString();
    // the driver as the automotive instrument list names it
    EXPECT_EQ(refused.boxes[0].compare(QStringLiteral("The calibration does not start: the driver \"TarvoQ51\" of "
                                                      "\"BENCH Q51\" is in use by another program on this computer "
                                                      "(process %1).\r\n")
                                               .arg(::getpid()) +
                                           QString::fromLatin1(c.remedy),
                                       Qt::CaseInsensitive),
              0)
        << refused.boxes[0].toStdString();
    EXPECT_EQ(a.testBench().simulatorCommands().mid(commandsHeld), QStringList())
        << "the generator was sent nothing by the refused start";

    if (c.frees == FirstFrees::ClosesItsWindow) {
        ASSERT_TRUE(a.closeWindow());
    } else {
        a.abortByOperator(RunKind::Test);
        ASSERT_TRUE(a.runToRest());
        ASSERT_TRUE(a.idle()) << a.messages().join(" | ").toStdString();
    }
    const qsizetype commandsFreed = a.testBench().simulatorCommands().size();
    const SecondProgram started = runSecondProgram(secondProgram);
    EXPECT_TRUE(started.started) << started.boxes.join(" | ").toStdString();
    EXPECT_TRUE(started.boxes.filter(QStringLiteral("is in use by another program")).isEmpty())
        << started.boxes.join(" | ").toStdString();
    EXPECT_GT(a.testBench().simulatorCommands().size(), commandsFreed)
        << "the second program's start reached the generator";
}

// The second program of the test above: its calibration started, then aborted.
TEST_P(WhatFreesTheDriver, DISABLED_SecondProgramOnTheBench) { runAsSecondProgram(SecondEnd::Aborted); }

INSTANTIATE_TEST_SUITE_P(First, WhatFreesTheDriver, ::testing::ValuesIn(kHeldCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
