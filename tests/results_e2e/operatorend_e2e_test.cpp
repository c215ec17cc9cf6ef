// Every way the operator ends a run, in each application's window on the simulated bench: Abort Cal answered
// OK before the calibration's first point and after it ("Make a table anyway?" answered OK or Cancel), the
// window's X in a calibration and in a test. Then the window is closed as a lab closes it at night, and what
// the program's next start does with the runs it finds stopped short (model::keepRunsStoppedShort, the box
// "Runs that stopped before their end were found") finds nothing: the run's files are closed and say that
// the operator ended it. An aborted calibration's table is kept under its "_Aborted" name and is the lab's
// table only when the operator answered OK to "Make a table anyway?".
//
// The window's X asked in a running calibration or test holds the run as Abort's question does: RF goes off
// when "Are You Sure you want to EXIT ?" is asked and nothing of the run goes on while it is open; Cancel
// leaves the run paused with RF off; OK ends it sending nothing but RF and modulation off. Pressed within the
// last tick of a radiated point's dwell (as the point is read, or as the next frequency goes out), Cancel files
// no fault for the RF off the question made, nothing goes on in the pause, and the Continue takes the point held
// again: every point of the sweep once.
//
// Abort Test answered OK in a plain test (no EUT monitoring, no threshold search), running or paused by the
// operator's Pause: from "Sure you want to FINISH?" on, every command the generator gets leaves the field
// off (no RF on, no frequency, no level: the paused run is not continued to end it), and RF ends off.
//
// A run ends once: a driver's failure reported once the drivers were told "EXIT" during the end of an
// aborted calibration starts no second end (no box, no second "Make a table anyway?", one End).
#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "model/filestowrite.h"
#include "model/results.h"
#include "platform/files/fileio.h"
#include "platform/forms/controls.h"
#include "shell/infodialog.h"
#include "store/store.h"
#include "tests/runbenches/runbench.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <optional>
#include <ostream>
#include <string>

namespace tarvo {
namespace {

using runbenches::RunBench;
using runbenches::RunKind;

enum class Way {
    AbortBeforeFirstPoint,  // Abort Cal answered OK before the first point
    AbortTableCancelled,    // ... after the second point, "Make a table anyway?" answered Cancel
    AbortTableMade,         // ... answered OK
    WindowClosed,           // the window's X answered OK mid-run
};
const char* const kWayNames[] = {"AbortBeforeFirstPoint", "AbortTableCancelled", "AbortTableMade", "WindowClosed"};

struct Ending {
    model::App app;
    RunKind kind;
    Way way;
};

std::string endingName(const ::testing::TestParamInfo<Ending>& info) {
    const Ending& e = info.param;
    return std::string(runbenches::appName(e.app)) + (e.kind == RunKind::Test ? "Test" : "Calibration") +
           kWayNames[int(e.way)];
}
void PrintTo(const Ending& e, std::ostream* os) { *os << endingName({e, 0}); }

// A generator command that gives the field something: a frequency, a level, RF or the modulation on.
bool givesField(const QString& c) {
    return c.startsWith(QLatin1String("#SCFR ")) || c.startsWith(QLatin1String("#SCLV ")) ||
           c.startsWith(QLatin1String("#SRFO ON")) || c.startsWith(QLatin1String("#SMON ON"));
}
QStringList givingField(const QStringList& sent) {
    QStringList out;
    for (const QString& c : sent)
        if (givesField(c)) out << c;
    return out;
}

class OperatorEnds : public runbenches::WholeRunCases<Ending> {
protected:
    std::string boxes() const { return bench_->messages().join(QStringLiteral(" | ")).toStdString(); }
    // The table the calibration makes, and the one its abort keeps ("Calibrations/tabc_10_Aborted.FCT").
    QString abortedTable() const {
        const QFileInfo made(bench_->writtenFile(RunKind::Calibration));
        return made.path() + QLatin1Char('/') + made.completeBaseName() + QStringLiteral("_Aborted.") + made.suffix();
    }
    QString abortedTableName() const { return QFileInfo(abortedTable()).completeBaseName(); }
    // The text of every results file in Reports.
    QString resultsTexts() const {
        QString all;
        const QDir reports(bench_->testBench().path(QStringLiteral("Reports")));
        for (const QFileInfo& f : reports.entryInfoList({QStringLiteral("*.csv")}, QDir::Files))
            if (const std::optional<QByteArray> bytes = files::readFileWhole(f.filePath()))
                all += QString::fromLatin1(*bytes);
        return all;
    }
    // What the program's next start finds of runs stopped short in Reports (none: no box).
    QStringList foundAtNextStart() const {
        return model::keepRunsStoppedShort(bench_->testBench().path(QStringLiteral("Reports")));
    }
};

TEST_P(OperatorEnds, ClosesItsFilesSayingSoAndTheNextStartFindsNothing) {
    const Ending& e = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(e.kind));
    ASSERT_TRUE(b.begin(e.kind)) << boxes();
    if (e.way == Way::AbortBeforeFirstPoint) {
        ASSERT_TRUE(model::theResults().points().empty()) << "the first point came with the start";
    } else {
        ASSERT_TRUE(b.runToPoint(2)) << boxes();
        ASSERT_FALSE(b.idle()) << boxes();
    }
    if (e.way == Way::AbortTableCancelled) b.boxes().whenText(QStringLiteral("Make a table anyway?")).answer(vbCancel);
    if (e.way == Way::WindowClosed) {
        ASSERT_TRUE(b.closeWindow()) << boxes();
    } else {
        b.abortByOperator(e.kind);
        ASSERT_TRUE(b.runToRest() && b.idle()) << boxes();
    }
    const QStringList tableAsked = b.messages().filter(QStringLiteral("Make a table anyway?"));
    const int tableQuestions = int(tableAsked.size());
    const QString labTable = shell::settingsOf(e.app).TableName.value().trimmed();
    if (e.way != Way::WindowClosed) {
        ASSERT_TRUE(b.closeWindow()) << boxes();  // the lab's night
    }

    EXPECT_EQ(foundAtNextStart(), QStringList()) << "the next start finds a run stopped short";
    const QString end = (e.kind == RunKind::Test ? QStringLiteral("Test") : QStringLiteral("Calibration")) +
                        QStringLiteral(" aborted by the operator at ");
    EXPECT_TRUE(resultsTexts().contains(end)) << "no results saying \"" << end.toStdString() << "\"";
    if (e.kind == RunKind::Test) return;

    // the aborted calibration's table: kept under its own name, the lab's only when the operator said so
    const bool measured = e.way != Way::AbortBeforeFirstPoint;
    EXPECT_EQ(tableQuestions, measured && e.way != Way::WindowClosed ? 1 : 0) << boxes();
    // the question names the table's file and says what OK and Cancel do
    for (const QString& asked : tableAsked) {
        static const QRegularExpression named(QStringLiteral("kept as the table \"([^\"]+)\""));
        const QRegularExpressionMatch file = named.match(asked);
        ASSERT_TRUE(file.hasMatch()) << asked.toStdString();
        EXPECT_EQ(QFileInfo(file.captured(1)).absoluteFilePath(),
                  QFileInfo(b.testBench().path(abortedTable())).absoluteFilePath())
            << asked.toStdString();
        for (const char* says : {"OK: the points measured so far are kept as the table",
                                 "the next test takes it as its table", "Cancel: no table is made"})
            EXPECT_TRUE(asked.contains(QLatin1String(says))) << says << "\n" << asked.toStdString();
    }
    const bool kept = e.way == Way::AbortTableMade || (e.way == Way::WindowClosed && e.app != model::App::Radiated);
    EXPECT_EQ(QFileInfo::exists(b.testBench().path(abortedTable())), kept) << abortedTable().toStdString();
    EXPECT_EQ(labTable.compare(abortedTableName(), Qt::CaseInsensitive) == 0, e.way == Way::AbortTableMade)
        << "the lab's table: " << labTable.toStdString();
}

std::vector<Ending> endings() {
    std::vector<Ending> out;
    for (model::App app : {model::App::Radiated, model::App::Conducted, model::App::Automotive}) {
        for (Way way : {Way::AbortBeforeFirstPoint, Way::AbortTableCancelled, Way::AbortTableMade, Way::WindowClosed})
            out.push_back({app, RunKind::Calibration, way});
        out.push_back({app, RunKind::Test, Way::WindowClosed});
    }
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, OperatorEnds, ::testing::ValuesIn(endings()), endingName);

// ---- the window's X asked mid-run ---------------------------------------------------------------------------

struct ExitAsked {
    model::App app;
    RunKind kind;
    bool exit;  // the question answered OK (else Cancel)
};

std::string exitName(const ::testing::TestParamInfo<ExitAsked>& info) {
    const ExitAsked& e = info.param;
    return std::string(runbenches::appName(e.app)) + (e.kind == RunKind::Test ? "Test" : "Calibration") +
           (e.exit ? "Exits" : "Stays");
}
void PrintTo(const ExitAsked& e, std::ostream* os) { *os << exitName({e, 0}); }

class ExitAskedMidRun : public runbenches::WholeRunCases<ExitAsked> {};

TEST_P(ExitAskedMidRun, HoldsTheRunRfOffFromTheQuestionOn) {
    const ExitAsked& e = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(e.kind));
    ASSERT_TRUE(b.begin(e.kind));
    ASSERT_TRUE(b.runToPoint(2));
    ASSERT_FALSE(b.idle());
    qsizetype atQuestion = -1;
    bool rfOffThroughout = true;
    int rowsWhileAsked = -1;
    b.boxes().whenText(QStringLiteral("want to EXIT")).answer(e.exit ? vbOK : vbCancel).whileOpen([&] {
        atQuestion = b.testBench().simulatorCommands().size();
        const int rows = int(model::theResults().points().size());
        // the operator reads the question a while: the run's timers run on meanwhile
        const qint64 until = b.nowMs() + 20000;
        b.runUntil(
            [&] {
                rfOffThroughout = rfOffThroughout && !b.testBench().generatorState()->rfOn;
                return b.nowMs() >= until;
            },
            30000);
        rowsWhileAsked = int(model::theResults().points().size()) - rows;
    });
    const bool closed = b.closeWindow();
    ASSERT_GE(atQuestion, 0) << "the exit was not asked";
    EXPECT_EQ(closed, e.exit);
    EXPECT_TRUE(rfOffThroughout) << "RF on while the exit was asked";
    EXPECT_EQ(rowsWhileAsked, 0) << "points recorded while the exit was asked";
    if (!e.exit) {
        // Cancel: paused, RF off, until the operator's Continue
        ASSERT_TRUE(b.runToRest());
        EXPECT_TRUE(b.paused());
        const qint64 until = b.nowMs() + 20000;
        b.runUntil([&] { return b.nowMs() >= until; }, 30000);
        EXPECT_TRUE(b.paused());
    }
    // every command from the question on: nothing that gives the field, RF off at the generator
    const QStringList sent = b.testBench().simulatorCommands().mid(atQuestion);
    EXPECT_EQ(givingField(sent), QStringList()) << sent.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(b.testBench().generatorState()->rfOn);
}

std::vector<ExitAsked> exitCases() {
    std::vector<ExitAsked> out;
    for (model::App app : {model::App::Radiated, model::App::Conducted, model::App::Automotive})
        for (RunKind kind : {RunKind::Calibration, RunKind::Test})
            for (bool exit : {false, true}) out.push_back({app, kind, exit});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, ExitAskedMidRun, ::testing::ValuesIn(exitCases()), exitName);

// ---- the window's X pressed as a point's dwell ends -------------------------------------------------------------
// The X pressed within the last tick of a radiated test point's dwell (its commands let the window's events in):
// as the tick reads the point, or as it sends the next point's frequency once the point is recorded. The
// question stands with RF off, the run held in its pause; Cancel leaves it paused, nothing going on and nothing
// filed as a fault for the RF off the question itself made; the Continue takes the point held again with its
// field (the one read across the question, or the next one sent), and the test runs to its end: every point of
// its sweep recorded once.

enum class InTheTick {
    Reading,        // the tick's first event pass: the point held being read
    NextFrequency,  // the next point's frequency going out, the point held recorded
};

struct DwellEnd {
    bool fromTable;  // a test from its level table (else closed loop, whose continue sends the next frequency)
    InTheTick when;
};

std::string dwellEndName(const ::testing::TestParamInfo<DwellEnd>& info) {
    return std::string(info.param.fromTable ? "FromTable" : "ClosedLoop") +
           (info.param.when == InTheTick::Reading ? "AsThePointIsRead" : "AsTheNextFrequencyGoesOut");
}
void PrintTo(const DwellEnd& d, std::ostream* os) { *os << dwellEndName({d, 0}); }

class ExitAskedAsADwellEnds : public ::testing::TestWithParam<DwellEnd> {
protected:
    void SetUp() override {
        bench_ = runbenches::makeBench(model::App::Radiated);
        bench_->setUp();
    }
    void TearDown() override {
        if (bench_) bench_->tearDown();
    }
    std::unique_ptr<RunBench> bench_;
};

TEST_P(ExitAskedAsADwellEnds, IsNoFaultAndTheContinueTakesThePointAgain) {
    const DwellEnd& d = GetParam();
    RunBench& b = *bench_;
    if (d.fromTable) b.useStartFile(RunKind::Test);
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test));
    ASSERT_TRUE(b.runToPoint(2));
    ASSERT_FALSE(b.idle());
    const auto recorded = [] {
        QList<float> freqs;
        for (const model::ResultPoint& p : model::theResults().points()) freqs << p.freq;
        return freqs;
    };
    const auto frequenciesSent = [&b] {
        return b.testBench().simulatorCommands().filter(QStringLiteral("#SCFR")).size();
    };
    // the X within the dwell timer's tick, at the moment of the case
    const forms::Timer* dwell = b.form().timer(QStringLiteral("TimerDwell"));
    ASSERT_NE(dwell, nullptr);
    std::optional<testbench::GeneratorState> atQuestion;
    QList<float> atTheQuestion;
    b.boxes().whenText(QStringLiteral("want to EXIT")).answer(vbCancel).whileOpen([&] {
        atQuestion = b.testBench().generatorState();
        atTheQuestion = recorded();
    });
    qsizetype sentAtTick = -1;
    bool pressed = false;
    const std::function<void()> yieldBefore = driverlink::services().yield;
    driverlink::services().yield = [&] {
        if (!pressed && dwell->running()) {
            if (sentAtTick < 0) sentAtTick = frequenciesSent();
            if (d.when == InTheTick::Reading || frequenciesSent() > sentAtTick) {
                pressed = true;
                QWidget& w = b.form();
                (w.parentWidget() ? w.parentWidget() : &w)->close();
            }
        }
        yieldBefore();
    };
    const bool rested = b.runToRest();
    driverlink::services().yield = yieldBefore;
    ASSERT_TRUE(rested);
    ASSERT_TRUE(atQuestion) << "the exit was not asked";
    EXPECT_FALSE(atQuestion->rfOn) << "the exit asked with RF on";
    const QString fault = QStringLiteral("RF was off while the point");
    EXPECT_EQ(b.messages().filter(fault).size(), 0) << b.messages().join(QStringLiteral(" | ")).toStdString();
    ASSERT_TRUE(b.paused()) << "Cancel did not leave the test paused";
    // paused a while: nothing of the run goes on
    const qsizetype commandsPaused = b.testBench().simulatorCommands().size();
    const qint64 until = b.nowMs() + 20000;
    b.runUntil([&] { return b.nowMs() >= until; }, 30000);
    EXPECT_TRUE(b.paused());
    EXPECT_EQ(b.testBench().simulatorCommands().mid(commandsPaused), QStringList());
    EXPECT_EQ(recorded(), atTheQuestion) << "a point recorded across the question";

    b.continueRun(RunKind::Test);
    ASSERT_TRUE(b.runUntil([&] { return b.idle(); }));
    EXPECT_EQ(b.messages().filter(fault).size(), 0) << b.messages().join(QStringLiteral(" | ")).toStdString();
    EXPECT_EQ(b.messages().filter(QStringLiteral("Test Finished")).size(), 1)
        << b.messages().join(QStringLiteral(" | ")).toStdString();
    // every point of the sweep once, in its 1 % steps up to its stop
    const QList<float> all = recorded();
    ASSERT_GT(all.size(), atTheQuestion.size());
    EXPECT_EQ(all.mid(0, atTheQuestion.size()), atTheQuestion);
    for (qsizetype i = 1; i + 1 < all.size(); ++i) EXPECT_NEAR(all[i] / all[i - 1], 1.01, 0.002) << "point " << i;
    EXPECT_FLOAT_EQ(all.last(), store().RadSettings.StopFreq);
    EXPECT_TRUE(b.rfOffAtGenerator());
}

INSTANTIATE_TEST_SUITE_P(Radiated, ExitAskedAsADwellEnds,
                         ::testing::Values(DwellEnd{true, InTheTick::Reading}, DwellEnd{false, InTheTick::Reading},
                                           DwellEnd{true, InTheTick::NextFrequency}),
                         dwellEndName);

// ---- Abort Test answered OK -----------------------------------------------------------------------------------

struct AbortAsked {
    model::App app;
    bool pausedFirst;  // the operator's Pause before the abort (else asked while the test runs)
};

std::string abortName(const ::testing::TestParamInfo<AbortAsked>& info) {
    return std::string(runbenches::appName(info.param.app)) + (info.param.pausedFirst ? "Paused" : "Running");
}
void PrintTo(const AbortAsked& a, std::ostream* os) { *os << abortName({a, 0}); }

class TestAbortedMidRun : public runbenches::WholeRunCases<AbortAsked> {};

TEST_P(TestAbortedMidRun, SendsNothingButRfOffFromTheQuestionOn) {
    const AbortAsked& a = GetParam();
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Test));
    ASSERT_TRUE(b.begin(RunKind::Test));
    ASSERT_TRUE(b.runToPoint(2));
    ASSERT_FALSE(b.idle());
    ASSERT_FALSE(b.rfNeverOn()) << "the test gave no field before its abort";
    if (a.pausedFirst) {
        ASSERT_TRUE(b.pauseByOperator(RunKind::Test));
    }
    qsizetype atQuestion = -1;
    bool rfOffWhenAsked = false;
    b.boxes().whenText(QStringLiteral("to FINISH?")).answer(vbOK).whileOpen([&] {
        atQuestion = b.testBench().simulatorCommands().size();
        rfOffWhenAsked = !b.testBench().generatorState()->rfOn;
    });
    b.abortByOperator(RunKind::Test);  // Abort Test
    ASSERT_GE(atQuestion, 0) << "the finish was not asked";
    ASSERT_TRUE(b.runToRest() && b.idle()) << b.messages().join(QStringLiteral(" | ")).toStdString();
    // a while after the end: nothing of the run falls due later
    const qint64 until = b.nowMs() + 20000;
    b.runUntil([&] { return b.nowMs() >= until; }, 30000);
    EXPECT_TRUE(rfOffWhenAsked) << "RF on while the finish was asked";
    // every command from the question on: nothing that gives the field, RF off at the generator
    const QStringList sent = b.testBench().simulatorCommands().mid(atQuestion);
    EXPECT_EQ(givingField(sent), QStringList()) << sent.join(QLatin1Char(' ')).toStdString();
    EXPECT_FALSE(b.testBench().generatorState()->rfOn);
    EXPECT_TRUE(b.rfOffAtGenerator());
}

std::vector<AbortAsked> abortCases() {
    std::vector<AbortAsked> out;
    for (model::App app : {model::App::Radiated, model::App::Conducted, model::App::Automotive})
        for (bool pausedFirst : {false, true}) out.push_back({app, pausedFirst});
    return out;
}

INSTANTIATE_TEST_SUITE_P(Windows, TestAbortedMidRun, ::testing::ValuesIn(abortCases()), abortName);

// ---- a driver's failure during the end --------------------------------------------------------------------------

struct Once {
    model::App app;
};
void PrintTo(const Once& o, std::ostream* os) { *os << runbenches::appName(o.app); }

class EndedOnce : public runbenches::WholeRunCases<Once> {};

// Abort Cal answered OK after two points, its table made anyway: the drivers told "EXIT" with it, a failure of
// the generator's driver reported right then (as a timer that read it would meet it) ends nothing again.
TEST_P(EndedOnce, ADriverFailingAfterItsExitStartsNoSecondEnd) {
    RunBench& b = *bench_;
    ASSERT_TRUE(b.open(RunKind::Calibration));
    ASSERT_TRUE(b.begin(RunKind::Calibration));
    ASSERT_TRUE(b.runToPoint(2));
    driverlink::DriverLink& link = driverlink::driverLink(GetParam().app);
    const std::function<void()> yieldBefore = driverlink::services().yield;
    bool failed = false;
    driverlink::services().yield = [&] {
        // once the generator's driver has been told "EXIT" in the end of the run
        if (!failed && !b.messages().filter(QStringLiteral("Make a table anyway?")).isEmpty() &&
            !isSet(store().GenDriverOk)) {
            failed = true;
            link.communicationError(QStringLiteral("TARVOQ51"), QString());
        }
        yieldBefore();
    };
    b.abortByOperator(RunKind::Calibration);
    const bool atRest = b.runToRest() && b.idle();
    driverlink::services().yield = yieldBefore;
    ASSERT_TRUE(atRest) << b.messages().join(" | ").toStdString();
    ASSERT_TRUE(failed) << "the drivers were never told EXIT";
    EXPECT_EQ(b.messages().filter(QStringLiteral("Make a table anyway?")).size(), 1);
    EXPECT_EQ(b.messages().filter(QStringLiteral("comunication error")).size(), 0);
    EXPECT_LE(b.messages().filter(QStringLiteral("Finished")).size(), 1);
    int ends = 0;
    for (const model::ResultEvent& ev : model::theResults().events()) ends += ev.kind == model::kEndEvent;
    EXPECT_EQ(ends, 1) << "the results' End rows";
}

// The radiated calibration's end tells its drivers "EXIT" with its table made anyway, before the run's end.
INSTANTIATE_TEST_SUITE_P(Windows, EndedOnce, ::testing::Values(Once{model::App::Radiated}),
                         [](const ::testing::TestParamInfo<Once>& info) {
                             return std::string(runbenches::appName(info.param.app));
                         });

}  // namespace
}  // namespace tarvo
