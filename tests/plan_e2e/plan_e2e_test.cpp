// Test plans run through the radiated window on the simulated bench: each step opened with its settings
// file through File > Open, started by START with its checks and the test information, its report,
// results file and verdict kept; the prompts answered through their boxes; a NOGO step and a bench fault
// seen in the plan's exit status; the plan's PDF read back.
#include "tests/eut_e2e/fieldatfrequency.h"
#include "tests/radiated_e2e/radbench.h"
#include "tests/support/eutchannels.h"

#include "driverlink/replies.h"
#include "model/eutmonitoring.h"
#include "model/results.h"
#include "model/runjournal.h"
#include "model/testending.h"
#include "model/testfacts.h"
#include "model/testplan.h"
#include "platform/files/fileio.h"
#include "shell/issue.h"
#include "shell/launcher.h"
#include "shell/plan/plandialogs.h"
#include "shell/plan/planquestion.h"
#include "shell/plan/planreport.h"
#include "shell/plan/planrunner.h"
#include "shell/plan/planwindow.h"
#include "shell/tests/pdfreadback.h"
#include "testbench/fixture/smallfolder.h"
#include "windows/settingsfiles.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <set>

namespace tarvo::radiated::e2e {
namespace {

using model::PlanStep;
using model::StepState;
using model::TestPlan;

class PlanRuns : public RadBench {
protected:
    void SetUp() override {
        RadBench::SetUp();
        if (HasFatalFailure()) return;
        writeFlatTable(QStringLiteral("TA"), -30);
        QDir().mkpath(path(QStringLiteral("Plans")));
    }
    void TearDown() override {
        runner.reset();
        RadBench::TearDown();
    }

    // A settings file of its own for a short table test (`start`..`stop` MHz from the table TA), saved from
    // the window with the bench's instruments chosen (as a lab saves its settings), the simulated EUT
    // watched through its check program when `watch`.
    QString stepSettings(const QString& name, float start, float stop, bool watch = false) {
        if (!window) {
            RadSetup r;
            r.positions = 4;
            r.meterKind = 1;
            r.tableName = QStringLiteral("TA");
            writeSettings(r);
            open();
            chooseBench(true);
        }
        model::TestSettings s = store().RadSettings;
        s.StartFreq = start;
        s.StopFreq = stop;
        s.Dwell = 200;
        const QString file = QStringLiteral("Var/") + name + QStringLiteral(".tst");
        EXPECT_TRUE(model::RadSaveTestSettings(path(file), s));
        EXPECT_EQ(model::SaveDisplaySetting(windows::displayFileNamedIn(s), store().RadDisplay), 0);
        if (watch) {
            EXPECT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(path(file)),
                                                  testsupport::checkProgramMonitoring(*bench)));
        }
        return file;
    }
    // The simulated EUT: it fails where the field passes its curve (a dip from 85 to 95 MHz).
    void eutWithDip() {
        ASSERT_TRUE(bench->set(QStringLiteral("eut.quantity"), QStringLiteral("field")));
        ASSERT_TRUE(
            bench->set(QStringLiteral("eut.susceptibility"), QStringLiteral("80:40, 84:40, 85:0.3, 95:0.3, 100:40")));
        ASSERT_TRUE(bench->set(QStringLiteral("eut.recovery-ms"), QStringLiteral("0")));
    }

    TestPlan planOf(std::vector<PlanStep> steps) {
        TestPlan p;
        p.title = QStringLiteral("Controller X");
        p.standard = QStringLiteral("IEC 61000-4-3");
        p.eut = QStringLiteral("Controller X");
        p.operatorName = QStringLiteral("J. Smith");
        p.steps = std::move(steps);
        return p;
    }
    // Writes the plan and starts it, the window open with the bench's instruments chosen.
    void startPlan(const TestPlan& p, bool noPrompts, const QString& name = QStringLiteral("plan")) {
        planPath = path(QStringLiteral("Plans/") + name + QStringLiteral(".plan"));
        ASSERT_TRUE(model::writeTestPlan(planPath, p));
        const model::PlanRead read = model::readTestPlan(planPath);
        ASSERT_TRUE(read.plan) << read.problem.toStdString();
        runner = std::make_unique<shell::PlanRunner>(planPath, *read.plan, model::freshState(*read.plan),
                                                     shell::PlanOptions{noPrompts, false});
        runner->start(0);
    }
    // Runs the plan to its end, each prompt answered by the button `answer` of its box, a fault's question
    // by `onFault` (none: "Stop plan").
    ::testing::AssertionResult runPlanToEnd(int answer = 0) { return runToEnd(*runner, answer); }
    ::testing::AssertionResult runToEnd(shell::PlanRunner& r, int answer = 0,
                                        const std::function<int()>& onFault = {}) {
        for (int guard = 0; guard < 100 && !r.ended(); ++guard) {
            runUntil([&r] { return r.ended() || r.openQuestion(); });
            QApplication::processEvents();
            if (shell::PlanQuestion* q = r.openQuestion()) {
                const bool fault = q->text().contains(QStringLiteral("ended by a fault"));
                (fault ? faults : questions) << q->text();
                progress << r.progressText();
                onTop << (q->windowFlags().testFlag(Qt::WindowStaysOnTopHint) && QApplication::activeWindow() == q);
                q->button(QStringLiteral("cmdAnswer"), fault ? (onFault ? onFault() : 2) : answer)->fire(Event::Click);
                for (int i = 0; i < 3; ++i) QApplication::processEvents();
            }
        }
        if (r.ended()) return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the plan did not end: " << r.progressText().toStdString()
                                             << "; boxes: " << messages().join(QStringLiteral(" / ")).toStdString();
    }
    // Writes the plan as "Plans/<name>.plan" and runs it to its end from the plan window `w`, every step
    // done and GO or not monitored; the plan's path.
    QString runFromWindow(shell::PlanWindow& w, const TestPlan& p, const QString& name) {
        const QString file = path(QStringLiteral("Plans/") + name + QStringLiteral(".plan"));
        EXPECT_TRUE(model::writeTestPlan(file, p));
        if (!w.openPlan(file) || !w.runPlan()) {
            ADD_FAILURE() << "the plan did not run: " << messages().join('|').toStdString();
            return file;
        }
        EXPECT_TRUE(runToEnd(*w.runner()));
        EXPECT_EQ(w.runner()->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();
        return file;
    }
    QString report(const TestPlan& p, int step) const {
        return path(QStringLiteral("Reports/") + model::stepReportTitle(p, p.steps[std::size_t(step)]) +
                    QStringLiteral(".txt"));
    }

    QString planPath;
    std::unique_ptr<shell::PlanRunner> runner;
    QStringList questions, faults, progress;  // each question, and the plan's progress as it was asked
    QList<bool> onTop;                        // each question on top of the windows, the active one
};

TEST_F(PlanRuns, TheIec61000_4_3TemplatesEightStepsRunWithTheirPromptsAndLeaveEightReportsAndOnePlanPdf) {
    const QString h = stepSettings(QStringLiteral("Horizontal"), 80, 81);
    const QString v = stepSettings(QStringLiteral("Vertical"), 80, 82);
    const TestPlan p =
        planOf(model::planTemplateSteps(model::PlanTemplate::Iec61000_4_3, {h, v}, QStringLiteral("TA")));
    ASSERT_EQ(p.steps.size(), 8u);
    startPlan(p, false);
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo)
        << messages().join('|').toStdString() << faults.join('|').toStdString();
    ASSERT_EQ(questions.size(), 8);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("front side faces the antenna")));
    // the step and, once a step has run, the plan's time left
    EXPECT_EQ(progress[0], QStringLiteral("Step 1 of 8: front, horizontal"));
    EXPECT_TRUE(progress[2].startsWith(QStringLiteral("Step 3 of 8: right, vertical - about ")))
        << progress[2].toStdString();
    EXPECT_TRUE(progress[2].endsWith(QStringLiteral(" left"))) << progress[2].toStdString();
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(runner->state().steps[std::size_t(i)].state, StepState::Done) << i;
        // the steps watch no EUT: none has an EUT verdict
        EXPECT_EQ(runner->state().steps[std::size_t(i)].verdict, model::StepNotMonitored) << i;
        EXPECT_TRUE(QFileInfo::exists(report(p, i))) << report(p, i).toStdString();
        EXPECT_TRUE(QFileInfo::exists(model::fileBesideReport(report(p, i), QStringLiteral("csv")))) << i;
    }
    // the vertical steps ran with their own settings file (80-82 MHz): their results reach 82 MHz
    model::RunResults vertical;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report(p, 1), QStringLiteral("csv")), vertical));
    ASSERT_FALSE(vertical.points().empty());
    EXPECT_NEAR(vertical.points().back().freq, 82, 0.5);
    EXPECT_TRUE(rfOffAtGenerator());

    // the state beside the plan says every step is done
    const std::optional<model::PlanState> state = model::readPlanState(model::planStatePath(planPath), p);
    ASSERT_TRUE(state);
    EXPECT_EQ(state->firstNotDone(), 8);

    // one PDF: its summary lists the eight steps
    ASSERT_FALSE(runner->planPdf().isEmpty());
    EXPECT_EQ(runner->planPdf(), path(QStringLiteral("Reports/Controller X.pdf")));
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"),
                                           {QStringLiteral("-layout"), runner->planPdf(), QStringLiteral("-")});
    // the cover: the EUT, the standard, the operator, the dates, the steps
    for (const char* line : {"EUT: Controller X", "Standard: IEC 61000-4-3", "Operator: J. Smith", "Dates: "})
        EXPECT_TRUE(text.contains(QLatin1String(line))) << line;
    EXPECT_TRUE(text.contains(QStringLiteral("Steps")));
    EXPECT_TRUE(text.contains(QStringLiteral("Summary")));
    const int summary = int(text.indexOf(QStringLiteral("Summary")));
    const QString after = text.mid(summary);
    for (const PlanStep& s : p.steps) EXPECT_TRUE(after.contains(s.title)) << s.title.toStdString();
    const QString table = after.left(after.indexOf(QStringLiteral("Step 1: Controller X")));
    EXPECT_EQ(table.count(QStringLiteral("not monitored")), 8) << table.toStdString();
    EXPECT_EQ(after.count(QStringLiteral(" GO ")) + after.count(QStringLiteral(" GO\n")), 0)
        << after.left(2000).toStdString();
    // then each step's own section
    EXPECT_TRUE(text.contains(QStringLiteral("Step 8: Controller X - left, horizontal")));
    // and the whole plan's results with its step column
    const QByteArray csv = fileBytes(QStringLiteral("Reports/Controller X.csv"));
    EXPECT_TRUE(csv.contains("Step,Step title,Step verdict,")) << csv.left(200).toStdString();
    EXPECT_TRUE(csv.contains("\r\n8,\"left, horizontal\",not monitored,")) << csv.right(300).toStdString();
}

TEST_F(PlanRuns, APromptSkippedOrAStopAnswerIsKeptInTheStateAndTheStatus) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    TestPlan p = planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("one"),
                          QStringLiteral("Turn it")},
                         {model::App::Radiated, model::PlanRun::Test, s, {}, QStringLiteral("two"), {}}});
    startPlan(p, false);
    ASSERT_TRUE(runPlanToEnd(1));  // "Skip step"
    EXPECT_EQ(runner->state().steps[0].state, StepState::Skipped);
    EXPECT_EQ(runner->state().steps[1].state, StepState::Done);
    EXPECT_FALSE(QFileInfo::exists(report(p, 0)));
    EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);

    // with no prompts the first prompt stops the plan: nothing runs
    questions.clear();
    startPlan(p, true, QStringLiteral("noprompts"));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_TRUE(questions.isEmpty());
    EXPECT_EQ(runner->state().steps[0].state, StepState::Waiting);
    EXPECT_EQ(runner->state().steps[1].state, StepState::Waiting);
    EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);
}

TEST_F(PlanRuns, AStepsTableIsChosenWhereStartAsksForItAndAnOtherTableNamedIsChangedForIt) {
    writeFlatTable(QStringLiteral("TB"), -31);
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    model::TestSettings none = store().RadSettings;
    none.TableName.set(QStringLiteral("None"));
    none.StartFreq = 80;
    none.StopFreq = 81;
    ASSERT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/NoTable.tst")), none));
    const TestPlan p = planOf(
        {{model::App::Radiated,
          model::PlanRun::Test,
          QStringLiteral("Var/NoTable.tst"),
          QStringLiteral("TB"),
          QStringLiteral("none named"),
          {}},
         {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TB"), QStringLiteral("another named"), {}}});
    startPlan(p, true);
    ASSERT_TRUE(runPlanToEnd());
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(runner->state().steps[std::size_t(i)].state, StepState::Done)
            << i << ": " << runner->state().steps[std::size_t(i)].why.toStdString();
        EXPECT_TRUE(fileBytes(QDir(bench->folder()).relativeFilePath(report(p, i))).contains("TB")) << i;
    }
}

// A lab names its tables by level and distance: a step's table named with dots in it, with its extension or
// without, in either case, is the table of that whole name (never one cut at a dot), loaded by its file with
// the window's extension; the table the settings name ("Cal 1.2 dB") is kept only for a step that names
// that one. Each step's facts name the table its run used, and every level sent is that table's.
TEST_F(PlanRuns, AStepsTableNamedWithDotsIsThatTableNeverOneItsNameCutAtADotNamesAlike) {
    const struct {
        const char* name;
        float dbm;
    } tables[] = {{"Cal 1.2 dB", -31}, {"Cal 1.5 dB", -29}, {"Horn 3.5 m", -27}};
    for (const auto& t : tables) writeFlatTable(QString::fromUtf8(t.name), t.dbm);
    stepSettings(QStringLiteral("Short"), 80, 81);
    model::TestSettings held = store().RadSettings;  // the window's settings file names "Cal 1.2 dB"
    held.TableName.set(QStringLiteral("Cal 1.2 dB"));
    ASSERT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/Cal12.tst")), held));
    const struct {
        const char* table;  // the step's Table
        const char* used;   // the table file its run used
        float dbm;          // the level it sent
    } cases[] = {
        {"Cal 1.5 dB", "Cal 1.5 dB.FAC", -29},
        {"cal 1.5 DB.fac", "Cal 1.5 dB.FAC", -29},
        {"Horn 3.5 m", "Horn 3.5 m.FAC", -27},
        {"Cal 1.2 dB", "Cal 1.2 dB.FAC", -31},
    };
    std::vector<PlanStep> steps;
    for (const auto& c : cases)
        steps.push_back({model::App::Radiated,
                         model::PlanRun::Test,
                         QStringLiteral("Var/Cal12.tst"),
                         QString::fromUtf8(c.table),
                         QStringLiteral("step %1").arg(steps.size() + 1),
                         {}});
    const TestPlan p = planOf(steps);
    startPlan(p, true, QStringLiteral("dotted"));
    ASSERT_TRUE(runPlanToEnd());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].table);
        const model::StepProgress& step = runner->state().steps[i];
        ASSERT_EQ(step.state, StepState::Done) << step.why.toStdString() << messages().join('|').toStdString();
        const model::TestFactsRead facts = model::readTestFacts(model::testFactsPath(report(p, int(i))));
        EXPECT_EQ(facts.facts.calibrationTable, QString::fromUtf8(cases[i].used));
        model::RunResults results;
        ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report(p, int(i)), QStringLiteral("csv")), results));
        ASSERT_FALSE(results.points().empty());
        for (const model::ResultPoint& point : results.points())
            EXPECT_NEAR(point.level, cases[i].dbm, 0.05) << point.freq;
    }
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo);
}

TEST_F(PlanRuns, TwoStepsWithoutPromptsAllGoEndWithStatus0AndANogoStepWithStatus1) {
    eutWithDip();
    const QString quiet = stepSettings(QStringLiteral("Quiet"), 80, 82, true);
    const QString dip = stepSettings(QStringLiteral("Dip"), 86, 88, true);
    const PlanStep first{model::App::Radiated, model::PlanRun::Test, quiet,
                         QStringLiteral("TA"), QStringLiteral("a"),  {}};
    const PlanStep second{model::App::Radiated, model::PlanRun::Test, quiet,
                          QStringLiteral("TA"), QStringLiteral("b"),  {}};
    startPlan(planOf({first, second}), true, QStringLiteral("go"));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();
    EXPECT_TRUE(messages().filter(QStringLiteral("The EUT monitor")).isEmpty()) << messages().join('|').toStdString();

    PlanStep nogo = second;
    nogo.settings = dip;
    const TestPlan p = planOf({first, nogo});
    startPlan(p, true, QStringLiteral("nogo"));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->exitStatus(), shell::PlanNogo) << messages().join('|').toStdString();
    EXPECT_EQ(runner->state().steps[0].verdict, QStringLiteral("GO"));
    EXPECT_EQ(runner->state().steps[1].verdict, QStringLiteral("NOGO"));
    EXPECT_GT(runner->state().steps[1].nogoPoints, 0);
}

// A step whose run watched the EUT at no point has no EUT verdict: "not monitored" in the plan's state, its
// summary and its CSV, beside a watched step's GO. Such a plan is no failure (exit status 0), and its PDF
// states no conformity while a step's EUT was not watched.
TEST_F(PlanRuns, AStepThatWatchedNoEutIsNotMonitoredInTheStateTheSummaryAndTheCsvAndThePlanEnds0) {
    eutWithDip();
    const QString watched = stepSettings(QStringLiteral("Watched"), 80, 81, true);
    const QString unwatched = stepSettings(QStringLiteral("Unwatched"), 80, 81);
    const TestPlan p = planOf(
        {{model::App::Radiated, model::PlanRun::Test, watched, QStringLiteral("TA"), QStringLiteral("watched"), {}},
         {model::App::Radiated,
          model::PlanRun::Test,
          unwatched,
          QStringLiteral("TA"),
          QStringLiteral("unwatched"),
          {}}});
    startPlan(p, true, QStringLiteral("mixed"));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();

    const QByteArray state = fileBytes(QStringLiteral("Plans/mixed.plan.state"));
    EXPECT_EQ(state.count("\r\nVerdict = GO\r\n"), 1) << state.toStdString();
    EXPECT_EQ(state.count("\r\nVerdict = not monitored\r\n"), 1) << state.toStdString();
    const QList<QStringList> rows = shell::planSummaryRows(p, runner->state());
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].mid(2, 2), (QStringList{QStringLiteral("GO"), QStringLiteral("0")}));
    EXPECT_EQ(rows[1].mid(2, 2), (QStringList{QStringLiteral("not monitored"), QString()}));
    const QByteArray csv = fileBytes(QStringLiteral("Reports/Controller X.csv"));
    EXPECT_TRUE(csv.contains("\r\n1,watched,GO,")) << csv.toStdString();
    EXPECT_TRUE(csv.contains("\r\n2,unwatched,not monitored,")) << csv.toStdString();
    EXPECT_FALSE(csv.contains("\r\n2,unwatched,GO,")) << csv.toStdString();

    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString text =
        pdfreadback::tool(QStringLiteral("pdftotext"), {runner->planPdf(), QStringLiteral("-")}).simplified();
    const QString summary = text.mid(text.indexOf(QStringLiteral("Summary")), 600);
    EXPECT_TRUE(summary.contains(QStringLiteral("not monitored"))) << summary.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("PASS"))) << text.toStdString();
    EXPECT_TRUE(
        text.contains(QStringLiteral("No statement of conformity: the EUT's behaviour was not monitored in step 2 "
                                     "of 2 (\"unwatched\")")))
        << text.toStdString();
}

// A step whose start failed on a silent generator is told by the fault its box showed (the device test's
// failed link), never by the "Test Finished" shown after it.
TEST_F(PlanRuns, AStepWhoseStartFailedOnASilentGeneratorIsToldByTheFaultItsBoxShowedNotByTestFinished) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    ASSERT_TRUE(bench->set(QStringLiteral("generator.silent"), QStringLiteral("yes")));
    startPlan(planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}}}),
              true, QStringLiteral("silent"));
    ASSERT_TRUE(runPlanToEnd());
    const model::StepProgress& step = runner->state().steps[0];
    EXPECT_EQ(step.state, StepState::Failed);
    EXPECT_TRUE(step.why.startsWith(QStringLiteral("The run did not start: "))) << step.why.toStdString();
    EXPECT_TRUE(step.why.contains(QStringLiteral("LINK failed \"TARVOQ51\": the generator did not answer")))
        << step.why.toStdString();
    EXPECT_FALSE(step.why.contains(QStringLiteral("Test Finished"))) << step.why.toStdString();
    EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);
}

// A step whose START opened its report (the test information's Done wrote its header and began its journal)
// and whose run then did not start (here its window's scan never begins after Done) is given up by the plan
// with its files saying so: its report closed at once as given up before its first point, and why; its journal
// gone, so that the next start finds nothing left open (never "the program ended before its first point").
TEST_F(PlanRuns, AStepGivenUpAfterItsStartOpenedItsReportIsClosedSayingWhyAndTheNextStartFindsNothingOpen) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    window->registerMethod(QStringLiteral("EseguiScansione"), [](const QVariantList&) { return QVariant(); });
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}}});
    startPlan(p, true, QStringLiteral("given up"));
    ASSERT_TRUE(runPlanToEnd());
    const model::StepProgress& step = runner->state().steps[0];
    ASSERT_EQ(step.state, StepState::Failed);
    EXPECT_TRUE(step.why.startsWith(QStringLiteral("The run did not start"))) << step.why.toStdString();
    const QString r = report(p, 0);
    EXPECT_FALSE(QFileInfo::exists(model::resultsJournalPath(r)));
    model::runJournal().letGo(model::resultsJournalPath(r));  // as the program's end lets go of what it held
    EXPECT_EQ(model::keepRunsStoppedShort(path(QStringLiteral("Reports"))), QStringList());
    const std::optional<QByteArray> text = files::readFileWhole(r);
    ASSERT_TRUE(text) << "the step's report was not kept";
    const model::ReportEnd end = model::reportEndOf(QString::fromLatin1(*text));
    EXPECT_TRUE(end.ended) << text->constData();
    EXPECT_EQ(end.how, QStringLiteral("Test given up by the unattended plan before its first point: ") + step.why)
        << text->constData();
    EXPECT_EQ(end.untested, QStringLiteral("80.000 MHz to 81.000 MHz")) << text->constData();
    EXPECT_FALSE(text->contains("killed, crashed or its power cut")) << text->constData();
}

// The START's modulation question reads the modulation each multi-scan row runs with, never the single
// scan's: a multi-scan step whose rows are modulated runs unattended with no question though its single scan
// is OFF; one whose rows are OFF is asked (unattended, the question's No stops it before RF) though its single
// scan is modulated.
TEST_F(PlanRuns, TheModulationQuestionOfAMultiScanStepReadsTheModulationOfItsRows) {
    struct Case {
        const char* name;
        qint16 single, rows;  // the modulation index of the single scan and of each row
        bool asked;
    };
    const Case cases[] = {{"rows modulated, single scan OFF", 0, 1, false},
                          {"rows OFF, single scan modulated", 1, 0, true}};
    stepSettings(QStringLiteral("Short"), 80, 81);  // the window open, the bench's instruments chosen
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        model::TestSettings s = store().RadSettings;
        setRows(s, {{80, 81, "TA", 10}, {81, 82, "TA", 10}}, 30);
        s.ModIndex = c.single;
        for (int i = 0; i < 2; ++i) {
            s.MsModIndex[std::size_t(i)] = c.rows;
            s.MsDwell[std::size_t(i)] = 200;
        }
        const QString file = QStringLiteral("Var/Rows.tst");
        ASSERT_TRUE(model::RadSaveTestSettings(path(file), s));
        startPlan(planOf({{model::App::Radiated, model::PlanRun::Test, file, {}, QLatin1String(c.name), {}}}), true,
                  QLatin1String(c.asked ? "asked" : "modulated"));
        ASSERT_TRUE(runPlanToEnd());
        const model::StepProgress& step = runner->state().steps[0];
        if (c.asked) {
            EXPECT_EQ(step.state, StepState::Failed);
            EXPECT_TRUE(step.why.contains(QStringLiteral("Warning, the modulation is off."))) << step.why.toStdString();
            EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);
        } else {
            EXPECT_EQ(step.state, StepState::Done) << step.why.toStdString();
            EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo);
        }
        EXPECT_TRUE(rfOffAtGenerator());
    }
}

// A step whose report cannot be written (its folder read-only) is refused at its START, before RF: the
// refusal names the step's own report, by the title the plan gives it, not the title typed last.
TEST_F(PlanRuns, AStepWhoseReportCannotBeWrittenIsRefusedAtItsStartNamingItsOwnReport) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}}});
    QString whyNot;
    const auto readOnly =
        testbench::SmallFolder::over(path(QStringLiteral("Reports")), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
    if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
    startPlan(p, true, QStringLiteral("readonly"));
    ASSERT_TRUE(runPlanToEnd());
    const model::StepProgress& step = runner->state().steps[0];
    EXPECT_EQ(step.state, StepState::Failed);
    EXPECT_TRUE(step.why.contains(QStringLiteral("The test does not start")) &&
                step.why.contains(QStringLiteral("\"%1\"").arg(QDir::toNativeSeparators(report(p, 0)))))
        << step.why.toStdString();
    EXPECT_FALSE(step.why.contains(QStringLiteral("Title name"))) << step.why.toStdString();
    EXPECT_TRUE(generatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty());
    EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);
}

// Unattended, a step whose EUT monitoring pauses at a NOGO: no operator continues it, the plan ends the
// run. RF went off before any other command after the EUT failed, and the step's report and its end event
// say the plan ended the test, at the frequency where the EUT failed.
TEST_F(PlanRuns, AStepPausedForANogoWithNoOperatorIsEndedByThePlanWhereTheEutFailed) {
    eutWithDip();
    const QString dip = stepSettings(QStringLiteral("Dip"), 84, 88, true);
    model::EutMonitoring paused = testsupport::checkProgramMonitoring(*bench);
    paused.onNogo = model::OnNogo::Pause;
    ASSERT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(path(dip)), paused));
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, dip, QStringLiteral("TA"), QStringLiteral("a"), {}}});
    startPlan(p, true, QStringLiteral("paused"));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->state().steps[0].state, StepState::Failed);
    EXPECT_TRUE(runner->state().steps[0].why.contains(QStringLiteral("The EUT failed at")))
        << runner->state().steps[0].why.toStdString();

    model::RunResults results;
    QString why;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report(p, 0), QStringLiteral("csv")), results, &why))
        << why.toStdString();
    std::optional<float> failedAt;
    for (const model::ResultPoint& row : results.points())
        if (!failedAt && row.eut && row.eut->verdict == model::EutNoGo) failedAt = row.freq;
    ASSERT_TRUE(failedAt) << "no NOGO row";
    const QString endLine =
        QStringLiteral("Test ended by the unattended plan at ") + driverlink::frequencyText(*failedAt);
    QFile file(report(p, 0));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(QString::fromLatin1(file.readAll()).contains(endLine)) << endLine.toStdString();
    std::optional<float> endAt;
    for (const model::ResultEvent& e : results.events())
        if (e.kind == QLatin1String("End")) endAt = e.freq;
    ASSERT_TRUE(endAt);
    EXPECT_FLOAT_EQ(*endAt, *failedAt);
    // at that frequency the generator was switched off before it took any other level (or the next frequency)
    const QStringList at = eut::commandsAt(bench->simulatorCommands(), *failedAt);
    const qsizetype off = at.indexOf(QRegularExpression(QStringLiteral("#SRFO OFF.*")));
    ASSERT_GE(off, 0) << at.join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(at.mid(0, off).filter(QRegularExpression(QStringLiteral("^#SCLV"))).isEmpty())
        << at.join(QStringLiteral(", ")).toStdString();
}

// A plan's PDF states what each step's report states: the calibration the step used by its table's file
// and its file's date (the table laid there, no calibration of it recorded), and the lab's uncertainty
// budget refused by the reader named with its
// file, line and why (never "no budget is kept" while one is there).
TEST_F(PlanRuns, ThePlansPdfNamesTheCalibrationUsedAndARefusedBudget) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString s = stepSettings(QStringLiteral("Short"), 80, 82);
    QDir().mkpath(path(QStringLiteral("Uncertainty")));
    QFile budget(path(QStringLiteral("Uncertainty/Radiated.budget")));
    ASSERT_TRUE(budget.open(QIODevice::WriteOnly | QIODevice::Truncate));
    budget.write(
        "Contribution = Probe | 1 | normal | 2 | 1\r\nContribution = Resolution | 0.3 | triangular | 2 | 1\r\n");
    budget.close();
    const PlanStep step{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}};
    startPlan(planOf({step}), true, QStringLiteral("stated"));
    ASSERT_TRUE(runPlanToEnd());
    ASSERT_FALSE(runner->planPdf().isEmpty());
    const QString text =
        pdfreadback::tool(QStringLiteral("pdftotext"), {runner->planPdf(), QStringLiteral("-")}).simplified();
    const QString written = QFileInfo(path(QStringLiteral("Calibrations/TA.FAC")))
                                .lastModified()
                                .toString(QStringLiteral("yyyy-MM-dd HH:mm"));
    for (const QString& said :
         {QStringLiteral("Calibration used TA.FAC, file dated ") + written, QStringLiteral("No uncertainty is stated"),
          QStringLiteral("Radiated.budget line 2: the divisor \"2\" contradicts the distribution triangular")})
        EXPECT_TRUE(text.contains(said)) << said.toStdString() << "\n" << text.toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("No uncertainty budget is kept")));
}

TEST_F(PlanRuns, ABenchFaultWithNoPromptsStopsThePlanWithStatus2AfterRfOffKeepingTheFinishedStep) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 82);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("c"), {}}});
    startPlan(p, true);
    // the generator refuses its frequency once the first step is done
    runUntil([this] { return runner->state().steps[0].state == StepState::Done || runner->ended(); });
    const QByteArray firstReport = fileBytes(QDir(bench->folder()).relativeFilePath(report(p, 0)));
    ASSERT_FALSE(firstReport.isEmpty());
    ASSERT_TRUE(bench->set(QStringLiteral("generator.refuse"), QStringLiteral("CFR,CLV")));
    ASSERT_TRUE(runPlanToEnd());
    EXPECT_EQ(runner->exitStatus(), shell::PlanFailed);
    EXPECT_EQ(runner->state().steps[1].state, StepState::Failed) << runner->state().steps[1].why.toStdString();
    EXPECT_EQ(runner->state().steps[2].state, StepState::Waiting);
    EXPECT_TRUE(rfOffAtGenerator());
    EXPECT_EQ(fileBytes(QDir(bench->folder()).relativeFilePath(report(p, 0))), firstReport);
    EXPECT_TRUE(QFileInfo::exists(model::fileBesideReport(report(p, 0), QStringLiteral("csv"))));
}

TEST_F(PlanRuns, AStepWaitsForItsRunsEndHoweverLongItsBoxStaysOpenAndTheSummaryListsItsRetries) {
    // the operator reads each "Test Finished" for ten seconds before answering it
    dialogs.whenText(QStringLiteral("Test Finished")).whileOpen([this] {
        for (int i = 0; i < 40; ++i) {
            clock.advance(250);
            DoEventsOnce();
        }
    });
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    // the first try of step 1 finds its settings file not there; the operator puts it there and retries
    const QString late = QStringLiteral("Var/Late.tst");
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, late, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"), {}}});
    startPlan(p, false);
    ASSERT_TRUE(runToEnd(*runner, 0, [&] {
        QFile::copy(path(s), path(late));
        return faults.size() > 1 ? 2 : 0;  // Retry step once, then Stop plan
    }));
    ASSERT_GE(countHolding(QStringLiteral("Test Finished")), 2);
    EXPECT_EQ(faults.size(), 1) << faults.join(QStringLiteral(" / ")).toStdString();
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << faults.join(QStringLiteral(" / ")).toStdString();
    for (const model::StepProgress& step : runner->state().steps)
        EXPECT_EQ(step.state, StepState::Done) << step.why.toStdString();
    ASSERT_EQ(runner->state().steps[0].retried.size(), 1);
    EXPECT_TRUE(runner->state().steps[1].retried.isEmpty());
    // the plan's question came on top of the windows, and its summary lists the retry with its fault
    ASSERT_FALSE(onTop.isEmpty());
    EXPECT_FALSE(onTop.contains(false));
    const QList<QStringList> rows = shell::planSummaryRows(p, runner->state());
    EXPECT_EQ(shell::planSummaryHeadings().last(), QStringLiteral("Retries"));
    EXPECT_TRUE(rows[0].last().startsWith(QStringLiteral("1 (") + runner->state().steps[0].retried[0]))
        << rows[0].last().toStdString();
    EXPECT_TRUE(rows[1].last().isEmpty());
    const std::optional<model::PlanState> saved = model::readPlanState(model::planStatePath(planPath), p);
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->steps[0].retried, runner->state().steps[0].retried);
}

// A plan's statement of conformity stands on every step's points: a step done whose results file is gone
// (deleted, or no longer readable) leaves its points unknown, and the plan's report says PASS no more.
TEST_F(PlanRuns, APlansReportStatesNoConformityWhileAStepsPointsCannotBeRead) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    eutWithDip();
    const QString quiet = stepSettings(QStringLiteral("Quiet"), 80, 82, true);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, quiet, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, quiet, QStringLiteral("TA"), QStringLiteral("b"), {}}});
    startPlan(p, true, QStringLiteral("known"));
    ASSERT_TRUE(runPlanToEnd());
    ASSERT_EQ(runner->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();
    auto statement = [&] {
        const QString pdf = shell::writePlanReport(p, runner->state());
        return pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    };
    EXPECT_TRUE(statement().contains(QStringLiteral("PASS: the EUT meets")));
    ASSERT_TRUE(QFile::remove(model::fileBesideReport(report(p, 0), QStringLiteral("csv"))));
    const QString text = statement();
    EXPECT_FALSE(text.contains(QStringLiteral("PASS"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No statement of conformity: the points of step 1 of 2")))
        << text.toStdString();
}

TEST_F(PlanRuns, APlansReportHasOneNumberOnEveryPageAndItsStepsSpendNoneNorStateThePlaceholderSerial) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"), {}}});
    startPlan(p, true);
    ASSERT_TRUE(runPlanToEnd());
    ASSERT_EQ(runner->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();
    // one number given, for the plan; the steps' facts hold none and no placeholder for a serial number
    EXPECT_TRUE(fileBytes(QStringLiteral("Reports/ReportNumber.txt")).contains("Last = 1\r\n"))
        << fileBytes(QStringLiteral("Reports/ReportNumber.txt")).toStdString();
    QStringList facts;
    for (int i = 0; i < 2; ++i) {
        const QString stepFacts = model::testFactsPath(report(p, i));
        const model::TestFactsRead read = model::readTestFacts(stepFacts);
        ASSERT_TRUE(read.found) << stepFacts.toStdString();
        EXPECT_TRUE(read.facts.reportNumber.isEmpty()) << i << ": " << read.facts.reportNumber.toStdString();
        EXPECT_TRUE(read.facts.serialNumber.isEmpty()) << i << ": " << read.facts.serialNumber.toStdString();
        facts << QDir(bench->folder()).relativeFilePath(stepFacts);
        // the step's header states what the plan gives and nothing the dialog's placeholders say
        QStringList header = files::readTextLines(report(p, i)).mid(0, 12);
        for (QString& line : header) line = line.simplified();
        for (const char* line :
             {"Company name: not stated", "E.U.T. name: Controller X", "E.U.T. S/N: not stated", "Operator: J. Smith"})
            EXPECT_TRUE(header.contains(QLatin1String(line))) << i << ": " << line << "\n"
                                                              << header.join('\n').toStdString();
    }
    const testsupport::FileSnapshot stepFacts = snapshot(facts);
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    auto pdfText = [this] {
        return pdfreadback::tool(
            QStringLiteral("pdftotext"),
            {QStringLiteral("-layout"), path(QStringLiteral("Reports/Controller X.pdf")), QStringLiteral("-")});
    };
    const QString text = pdfText();
    static const QRegularExpression numberPattern(QStringLiteral("TR-\\d{4}-\\d{4}"));
    std::set<QString> numbers;
    for (auto it = numberPattern.globalMatch(text); it.hasNext();) numbers.insert(it.next().captured());
    ASSERT_EQ(numbers.size(), 1u) << text.left(3000).toStdString();
    const QString number = *numbers.begin();
    EXPECT_EQ(text.count(QStringLiteral("End of report")), 1);
    EXPECT_TRUE(text.contains(QStringLiteral("End of report ") + number));
    EXPECT_FALSE(text.contains(QStringLiteral("Serial Number")));
    // each page's foot: the number and "Page x of y"
    QStringList pages = text.split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
    ASSERT_GE(pages.size(), 4);
    for (int i = 0; i < pages.size(); ++i) {
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Report ") + number)) << "page " << i + 1;
        EXPECT_TRUE(pages[i].contains(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())))
            << "page " << i + 1 << ": " << pages[i].right(300).toStdString();
    }
    // the plan's report made again (a plan resumed and ended) keeps its number and spends none
    ASSERT_FALSE(shell::writePlanReport(p, runner->state()).isEmpty());
    EXPECT_TRUE(pdfText().contains(QStringLiteral("End of report ") + number));
    EXPECT_TRUE(fileBytes(QStringLiteral("Reports/ReportNumber.txt")).contains("Last = 1\r\n"));
    EXPECT_TRUE(unchanged(stepFacts));
}

// After a plan, Issue of the last run issues the plan's report as one: asked first with the plan's PDF, its
// title and the plan's own number; the issued PDF is the plan's report as issued, its SHA-256 in the
// register. No step's report gets a number of its own: while the plan runs Issue refuses, naming the plan.
TEST_F(PlanRuns, AfterAPlanIssueIssuesThePlansReportUnderItsOwnNumberAndNoStepGetsOne) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"),
                 QStringLiteral("Turn it")}});
    startPlan(p, false);
    runUntil([this] { return runner->ended() || runner->openQuestion(); });
    ASSERT_NE(runner->openQuestion(), nullptr) << "step 2's prompt";
    EXPECT_FALSE(shell::issueLastRun()) << "step 1's report issued on its own";
    EXPECT_TRUE(
        messages().last().contains(QStringLiteral("is a step of the test plan \"Controller X\", which is running")))
        << messages().last().toStdString();
    ASSERT_TRUE(runPlanToEnd());
    ASSERT_EQ(runner->exitStatus(), shell::PlanAllGo) << messages().join('|').toStdString();
    const QString number = QStringLiteral("TR-%1-0001").arg(QDate::currentDate().year());
    const QString issuedPdf = path(QStringLiteral("Reports/Issued/") + number + QStringLiteral(".pdf"));

    dialogs.queueAnswer(vbOK);
    ASSERT_TRUE(shell::issueLastRun()) << messages().join('|').toStdString();
    const QStringList boxes = messages();
    ASSERT_GE(boxes.size(), 2);
    const QString asked = boxes[boxes.size() - 2];
    for (const QString& named : {path(QStringLiteral("Reports/Controller X.pdf")), QStringLiteral("\"Controller X\""),
                                 QStringLiteral("as report ") + number})
        EXPECT_TRUE(asked.contains(named)) << named.toStdString() << " in " << asked.toStdString();
    EXPECT_TRUE(
        boxes.last().startsWith(QStringLiteral("Report ") + number + QStringLiteral(" is issued as ") + issuedPdf))
        << boxes.last().toStdString();
    // one number given, the plan's; the steps' facts hold none
    EXPECT_TRUE(fileBytes(QStringLiteral("Reports/ReportNumber.txt")).contains("Last = 1\r\n"));
    for (int i = 0; i < 2; ++i)
        EXPECT_TRUE(model::readTestFacts(model::testFactsPath(report(p, i))).facts.reportNumber.isEmpty()) << i;
    // the register's row: the plan's report, its issued PDF and that PDF's SHA-256
    std::vector<QStringList> rows;
    ASSERT_TRUE(model::parseCsv(
        QString::fromUtf8(fileBytes(QStringLiteral("Reports/issued.csv"))).remove(QChar(0xFEFF)), rows));
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].value(0), number);
    EXPECT_EQ(rows[1].value(2), QStringLiteral("Reports/Controller X.pdf"));
    EXPECT_EQ(rows[1].value(3), QStringLiteral("Reports/Issued/") + number + QStringLiteral(".pdf"));
    const QByteArray frozen = fileBytes(QStringLiteral("Reports/Issued/") + number + QStringLiteral(".pdf"));
    EXPECT_EQ(rows[1].value(4), shell::sha256Of(frozen));
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {issuedPdf, QStringLiteral("-")}).simplified();
    for (const QString& said : {QStringLiteral("Status issued"), QStringLiteral("Step 1: Controller X - a"),
                                QStringLiteral("Step 2: Controller X - b"), QStringLiteral("End of report ") + number})
        EXPECT_TRUE(text.contains(said)) << said.toStdString();
}

TEST_F(PlanRuns, AFinishedPlanRunAgainAsksFirstOnTopAndAStopBeforeAnyStepKeepsItsReportAndState) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"),
                 QStringLiteral("Turn it")},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"), {}}});
    shell::PlanWindow w;
    runFromWindow(w, p, QStringLiteral("finished"));
    ASSERT_FALSE(HasFailure());
    const QStringList done = w.stepLines();
    const testsupport::FileSnapshot finished =
        snapshot({QStringLiteral("Reports/Controller X.pdf"), QStringLiteral("Reports/Controller X.csv"),
                  QStringLiteral("Reports/Controller X.facts"), QStringLiteral("Plans/finished.plan.state"),
                  QStringLiteral("Reports/ReportNumber.txt")});
    ASSERT_EQ(finished.size(), 5);

    // asked first, on top of the windows: No runs nothing
    const QString asked = QStringLiteral("has run to its end");
    dialogs.whenText(asked).answer(vbNo).times(1);
    EXPECT_FALSE(w.runPlan());
    ASSERT_EQ(countHolding(asked), 1);
    for (const auto& r : dialogs.recordsOf(QStringLiteral("MsgBox")))
        if (r.text.contains(asked)) {
            EXPECT_TRUE(r.style & vbSystemModal) << r.style;
        }

    // Yes, then "Stop plan" at the first prompt: nothing ran, so nothing of the plan is replaced
    dialogs.whenText(asked).answer(vbYes).times(1);
    ASSERT_TRUE(w.runPlan());
    ASSERT_TRUE(runToEnd(*w.runner(), 2));
    EXPECT_EQ(countHolding(asked), 2);
    EXPECT_TRUE(unchanged(finished));
    EXPECT_EQ(w.stepLines(), done);
    EXPECT_TRUE(w.stepLines()[0].endsWith(QStringLiteral("done, not monitored"))) << w.stepLines()[0].toStdString();
}

// A plan whose steps all ran but whose report the program never finished (killed, or the power lost,
// before the PDF was in place) makes its report when it is next run from the window: from the finished
// steps, with the number its facts kept, no step run again (the generator hears nothing). Issue of the
// last run then issues it as the plan's report under that number. Its state says the report was made,
// and the next Run asks as for any plan run to its end.
TEST_F(PlanRuns, APlanStoppedBeforeItsReportWasWholeMakesItFromTheWindowWithoutRunningAStep) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p =
        planOf({{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}},
                {model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("b"), {}}});
    QString file;
    {
        shell::PlanWindow first;
        file = runFromWindow(first, p, QStringLiteral("unfinished"));
        ASSERT_FALSE(HasFailure());
    }
    std::optional<model::PlanState> state = model::readPlanState(model::planStatePath(file), p);
    ASSERT_TRUE(state);
    EXPECT_TRUE(state->reportMade);
    // as a kill before the PDF's rename leaves it, once the program's start has removed the temporary: no
    // PDF, the state not saying it made
    const QString pdf = QStringLiteral("Reports/Controller X.pdf");
    ASSERT_TRUE(QFile::remove(path(pdf)));
    state->reportMade = false;
    ASSERT_TRUE(model::writePlanState(model::planStatePath(file), *state));
    const QString number = model::readTestFacts(path(QStringLiteral("Reports/Controller X.facts"))).facts.reportNumber;
    ASSERT_FALSE(number.isEmpty());
    QStringList kept{QStringLiteral("Reports/ReportNumber.txt")};
    for (int i = 0; i < 2; ++i)
        for (const char* ext : {"txt", "csv", "facts"})
            kept << QDir(bench->folder()).relativeFilePath(model::fileBesideReport(report(p, i), QLatin1String(ext)));
    const testsupport::FileSnapshot steps = snapshot(kept);
    ASSERT_EQ(steps.size(), kept.size());
    const int before = commandCount();

    // were the steps offered to run again, the box's default would run them: the report alone is made
    shell::PlanWindow w;
    ASSERT_TRUE(w.openPlan(file));
    ASSERT_TRUE(w.runPlan());
    ASSERT_TRUE(runToEnd(*w.runner()));
    EXPECT_EQ(countHolding(QStringLiteral("its report was not made")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(countHolding(QStringLiteral("Run it again from its first step?")), 0);
    EXPECT_EQ(commandCount(), before);  // the generator heard nothing
    EXPECT_TRUE(unchanged(steps));
    EXPECT_EQ(w.runner()->exitStatus(), shell::PlanAllGo);
    EXPECT_EQ(w.runner()->planPdf(), path(pdf));
    EXPECT_TRUE(exists(pdf));
    const std::optional<model::PlanState> made = model::readPlanState(model::planStatePath(file), p);
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->reportMade);
    EXPECT_TRUE(w.stepLines()[1].endsWith(QStringLiteral("done, not monitored"))) << w.stepLines()[1].toStdString();
    if (pdfreadback::havePoppler()) {
        const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {path(pdf), QStringLiteral("-")});
        EXPECT_TRUE(text.contains(QStringLiteral("End of report ") + number)) << text.right(400).toStdString();
    }
    // issued as the plan's report, under the number it kept
    dialogs.queueAnswer(vbOK);
    ASSERT_TRUE(shell::issueLastRun()) << messages().join('|').toStdString();
    EXPECT_TRUE(messages().last().startsWith(QStringLiteral("Report ") + number + QStringLiteral(" is issued as ")))
        << messages().last().toStdString();
    const QByteArray register_ = fileBytes(QStringLiteral("Reports/issued.csv"));
    EXPECT_TRUE(register_.contains("\r\n" + number.toUtf8() + ",")) << register_.toStdString();
    EXPECT_TRUE(register_.contains(",Reports/Controller X.pdf,")) << register_.toStdString();

    // made: the next Run asks as for any plan run to its end
    dialogs.whenText(QStringLiteral("Run it again from its first step?")).answer(vbNo);
    EXPECT_FALSE(w.runPlan());
    EXPECT_EQ(countHolding(QStringLiteral("Run it again from its first step?")), 1);
}

TEST_F(PlanRuns, AStateThatCannotBeTakenIsAskedAboutOnTopAndNothingRunsUnlessTheOperatorSaysSo) {
    const QString s = stepSettings(QStringLiteral("Short"), 80, 81);
    const TestPlan p = planOf(
        {{model::App::Radiated, model::PlanRun::Test, s, QStringLiteral("TA"), QStringLiteral("a"), {}},
         {model::App::Radiated, model::PlanRun::Test, QStringLiteral("Var/Missing.tst"), {}, QStringLiteral("b"), {}}});
    const QString file = path(QStringLiteral("Plans/cut.plan"));
    ASSERT_TRUE(model::writeTestPlan(file, p));
    // a step that cannot run is told by its line before anything runs
    shell::PlanWindow w;
    ASSERT_TRUE(w.openPlan(file));
    const int before = commandCount();
    EXPECT_FALSE(w.runPlan());
    EXPECT_EQ(countHolding(QStringLiteral("cut.plan, line 15: step 2 (\"b\"): the settings file")), 1)
        << messages().join('|').toStdString();
    EXPECT_EQ(w.runner(), nullptr);

    // the plan mended, its state cut short: the reason asked about; No runs nothing
    model::PlanStep fixed = p.steps[1];
    fixed.settings = s;
    const TestPlan mended = planOf({p.steps[0], fixed});
    ASSERT_TRUE(model::writeTestPlan(file, mended));
    model::PlanState state = model::freshState(mended);
    state.steps[0].state = StepState::Done;
    state.steps[0].verdict = QStringLiteral("GO");
    state.steps[0].ended = QDateTime::currentDateTime();
    const QByteArray bytes = model::planStateBytes(state);
    QFile cut(model::planStatePath(file));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    cut.write(bytes.left(bytes.size() / 2));
    cut.close();
    shell::PlanWindow again;
    ASSERT_TRUE(again.openPlan(file));
    EXPECT_TRUE(again.label(QStringLiteral("lbProgress"))->caption().contains(QStringLiteral("cut short")));
    dialogs.whenText(QStringLiteral("is not taken")).answer(vbNo).times(1);
    EXPECT_FALSE(again.runPlan());
    EXPECT_EQ(countHolding(QStringLiteral("is not taken: it is cut short")), 1) << messages().join('|').toStdString();
    for (const auto& r : dialogs.recordsOf(QStringLiteral("MsgBox")))
        if (r.text.contains(QStringLiteral("is not taken"))) {
            EXPECT_TRUE(r.style & vbSystemModal) << r.style;
        }
    EXPECT_EQ(commandCount(), before);  // the generator heard nothing
    EXPECT_FALSE(exists(QDir(bench->folder()).relativeFilePath(report(p, 0))));
}

}  // namespace
}  // namespace tarvo::radiated::e2e

namespace tarvo::radiated::e2e {
namespace {

TEST_F(PlanRuns, ThePlanWindowEditsStepsFillsTemplatesAndOffersToResumeAPlanStoppedPartWay) {
    shell::PlanWindow w;
    w.fillFromTemplate(model::PlanTemplate::Iso11452_4, {QStringLiteral("Var/Bci.tsa")});
    ASSERT_EQ(w.plan().steps.size(), 3u);
    EXPECT_EQ(w.plan().standard, QStringLiteral("ISO 11452-4"));
    EXPECT_TRUE(w.stepLines()[2].contains(QStringLiteral("probe at 750 mm (automotive test) - waiting")))
        << w.stepLines()[2].toStdString();
    // the third step moved up, edited, the first removed
    w.list(QStringLiteral("lstSteps"))->setListIndex(2);
    w.button(QStringLiteral("cmdUp"))->fire(Event::Click);
    EXPECT_EQ(w.plan().steps[1].title, QStringLiteral("probe at 750 mm"));
    w.textBox(QStringLiteral("tbStepTitle"))->setText(QStringLiteral("far"));
    w.button(QStringLiteral("cmdApply"))->fire(Event::Click);
    EXPECT_EQ(w.plan().steps[1].title, QStringLiteral("far"));
    w.list(QStringLiteral("lstSteps"))->setListIndex(0);
    w.button(QStringLiteral("cmdRemove"))->fire(Event::Click);
    ASSERT_EQ(w.plan().steps.size(), 2u);
    EXPECT_EQ(w.plan().steps[0].title, QStringLiteral("far"));
    const QString file = path(QStringLiteral("Plans/bci.plan"));
    ASSERT_TRUE(w.savePlan(file));
    const model::PlanRead read = model::readTestPlan(file);
    ASSERT_TRUE(read.plan) << read.problem.toStdString();
    EXPECT_EQ(*read.plan, w.plan());

    // a state that says step 2 was running when the program went: the plan offers to resume there
    model::PlanState s = model::freshState(*read.plan);
    s.steps[0].state = StepState::Done;
    s.steps[0].verdict = QStringLiteral("GO");
    s.steps[1].state = StepState::Running;
    ASSERT_TRUE(model::writePlanState(model::planStatePath(file), s));
    shell::PlanWindow again;
    ASSERT_TRUE(again.openPlan(file));
    EXPECT_TRUE(again.stepLines()[0].endsWith(QStringLiteral("done, GO")));
    dialogs.whenText(QStringLiteral("Resume at step 2")).answer(vbCancel);
    EXPECT_FALSE(again.runPlan());
    EXPECT_EQ(countHolding(QStringLiteral("Resume at step 2, the finished steps' results kept?")), 1);
    EXPECT_EQ(again.runner(), nullptr);
}

TEST(PlanArguments, PlanAndNoPromptsAreTakenOutOfTheLaunchersArguments) {
    QStringList args{QStringLiteral("/LOG"), QStringLiteral("--plan"), QStringLiteral("Plans/x.plan"),
                     QStringLiteral("--no-prompts")};
    const shell::PlanArguments a = shell::takePlanArguments(args);
    EXPECT_EQ(a.planPath, QStringLiteral("Plans/x.plan"));
    EXPECT_TRUE(a.noPrompts);
    EXPECT_EQ(args, QStringList{QStringLiteral("/LOG")});
    EXPECT_EQ(shell::stoppingAnswer(vbYesNoCancel), vbCancel);
    EXPECT_EQ(shell::stoppingAnswer(vbYesNo), vbNo);
    EXPECT_EQ(shell::stoppingAnswer(vbAbortRetryIgnore), vbAbort);
    EXPECT_EQ(shell::stoppingAnswer(vbOKOnly), vbOK);
}

}  // namespace
}  // namespace tarvo::radiated::e2e
