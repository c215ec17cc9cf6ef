// Two programs on one program folder and one bench. The first calibrates the conducted table (this process's
// window on the simulated bench, the real TarvoQ51 on the generator simulator) and is paused mid-sweep; a
// second program, started on the same folder and bench (a process of its own: this program's DISABLED_
// case, its bench joined to the first's), opens the automotive window and starts a calibration, then
// aborts it or closes its window. The second is told at its start, in one box naming the driver, the
// generator and the first program's process id, that the bench is in use; nothing reaches the generator
// while the first is paused; and the first's Continue goes on to its end: no fault, its table whole, RF off.
#include "tests/runbenches/runbench.h"
#include "tests/support/wholerunbench.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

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
// The boxes of the second program, one to a part of its handoff file.
const QString kBoxSeparator = QStringLiteral("\n-----\n");

class TwoPrograms : public ::testing::TestWithParam<Case> {
protected:
    void TearDown() override {
        if (first_) first_->tearDown();
    }

    // The second program on the first's bench, to its end; its boxes.
    QStringList runSecondProgram() {
        const QString handoff = dir_.filePath(QStringLiteral("second"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QLatin1String(kHandoffVariable), handoff);
        env.insert(QLatin1String(testsupport::kJoinBenchVariable), first_->testBench().folder());
        QProcess program;
        program.setProcessEnvironment(env);
        program.setProcessChannelMode(QProcess::MergedChannels);
        program.start(QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget(),
                      {QStringLiteral("--gtest_filter=*TwoPrograms.DISABLED_SecondProgramOnTheBench/") +
                           QString::fromLatin1(GetParam().name),
                       QStringLiteral("--gtest_also_run_disabled_tests")});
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
        return QString::fromUtf8(in.readAll()).split(kBoxSeparator, Qt::SkipEmptyParts);
    }

    QTemporaryDir dir_;
    std::unique_ptr<RunBench> first_;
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

    const QStringList second = runSecondProgram();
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
TEST_P(TwoPrograms, DISABLED_SecondProgramOnTheBench) {
    const QString handoff = qEnvironmentVariable(kHandoffVariable);
    ASSERT_FALSE(handoff.isEmpty()) << "run by TwoPrograms.TheFirstProgramsPausedCalibrationGoesOnToItsTable";
    std::unique_ptr<RunBench> b = makeBench(App::Automotive);
    b->setUp();
    ASSERT_TRUE(b->open(RunKind::Calibration));
    if (b->begin(RunKind::Calibration)) {
        // on the first program's generator
        b->runToPoint(3);
        if (GetParam().end == SecondEnd::Aborted) {
            b->abortByOperator(RunKind::Calibration);
            b->runToRest();
        }
    }
    const QStringList told = b->messages();  // the window's exit question apart
    EXPECT_TRUE(b->closeWindow());
    QFile out(handoff);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(told.join(kBoxSeparator).toUtf8());
    out.close();
    b->tearDown();
}

const Case kCases[] = {
    {"AbortsItsCalibration", SecondEnd::Aborted},
    {"ClosesItsWindowMidCalibration", SecondEnd::Closed},
};

INSTANTIATE_TEST_SUITE_P(Second, TwoPrograms, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo::runbenches
