// TarvoFendra itself with `--plan`, offscreen, with no operator: a plan of steps without prompts runs to
// its end and the program exits with the plan's status; a plan file with a bad line is refused by its line
// number and nothing runs; killed (SIGKILL) during step 3 and started again with the same plan, it resumes
// at step 3, steps 1 and 2's files as they were and the generator's RF off after the kill; cut off with its
// drivers (the generator's field left on), the step started again switches RF off before it sets anything.
//
// The window's instruments are chosen once in this process (the bench's generator, coupler pair and field
// probe, kept in Var by the window's close), as a lab chooses them once by hand.
#include "tests/radiated_e2e/radbench.h"
#include "tests/support/eutchannels.h"
#include "tests/support/killbeforerename.h"

#include "model/eutmonitoring.h"
#include "model/reportnumber.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "model/testplan.h"
#include "shell/infodialog.h"
#include "shell/tests/pdfreadback.h"
#include "windows/settingsfiles.h"

#include <QDate>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <csignal>

namespace tarvo::radiated::e2e {
namespace {

using model::PlanStep;
using model::StepState;

class PlanProgram : public RadBench {
protected:
    void SetUp() override {
        RadBench::SetUp();
        if (HasFatalFailure()) return;
        writeFlatTable(QStringLiteral("TA"), -30);
        QDir().mkpath(path(QStringLiteral("Plans")));
        // the program beside the bench's drivers, so that its program folder is the bench's
        const QString program = path(QStringLiteral("TarvoFendra"));
        ASSERT_TRUE(QFile::copy(QStringLiteral(TARVO_PROGRAM_DIR "/TarvoFendra"), program));
        QFile::setPermissions(program, QFile::permissions(program) | QFileDevice::ExeOwner);
        RadSetup r;
        r.start = 80;
        r.stop = 81;
        r.positions = 4;
        r.meterKind = 1;
        r.tableName = QStringLiteral("TA");
        r.dwell = 100;
        writeSettings(r);
        // the lab's instruments chosen in the window, its settings saved, its list kept by its close
        open();
        chooseBench(true);
        ASSERT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/RadDefault.tst")), store().RadSettings));
        ASSERT_EQ(model::SaveDisplaySetting(windows::displayFileNamedIn(store().RadSettings), store().RadDisplay), 0);
        QWidget* frame = window->parentWidget() ? window->parentWidget() : window;
        frame->close();
        QApplication::processEvents();
    }
    void TearDown() override {
        if (program.state() != QProcess::NotRunning) {
            program.kill();
            program.waitForFinished(5000);
        }
        RadBench::TearDown();
    }

    // A settings file of the lab's beside the default one over `start`..`stop` MHz, the simulated EUT
    // watched through its check program.
    QString watchedSettings(const QString& name, float start, float stop) {
        model::TestSettings s = store().RadSettings;
        s.StartFreq = start;
        s.StopFreq = stop;
        const QString file = QStringLiteral("Var/") + name + QStringLiteral(".tst");
        EXPECT_TRUE(model::RadSaveTestSettings(path(file), s));
        EXPECT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(path(file)),
                                              testsupport::checkProgramMonitoring(*bench)));
        return file;
    }
    // The settings of a step of a few seconds' sweep, its five points a second apart: long enough for
    // what a case does while it measures.
    QString longerSettings() {
        model::TestSettings longer = store().RadSettings;
        longer.StopFreq = 83;
        longer.Dwell = 1000;
        EXPECT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/Longer.tst")), longer));
        return QStringLiteral("Var/Longer.tst");
    }
    // Waits until the first step's test runs: its report begun, the field on.
    void waitForTheFirstStepsField() {
        QElapsedTimer waited;
        waited.start();
        while (!(exists(report(0)) && rfOnAtSimulator()) && waited.elapsed() < 120000 &&
               program.state() == QProcess::Running)
            QThread::msleep(20);
        ASSERT_TRUE(exists(report(0)) && rfOnAtSimulator()) << "the step's test never ran";
    }
    QString writePlan(int steps, const QByteArray& badLine = {}, const QStringList& settings = {}) {
        model::TestPlan p;
        p.title = QStringLiteral("Unattended");
        p.eut = QStringLiteral("Controller X");
        p.operatorName = QStringLiteral("bench");
        for (int i = 0; i < steps; ++i)
            p.steps.push_back({model::App::Radiated,
                               model::PlanRun::Test,
                               settings.value(i, QStringLiteral("Var/RadDefault.tst")),
                               QStringLiteral("TA"),
                               QStringLiteral("step %1").arg(i + 1),
                               {}});
        plan = p;
        const QString file = path(QStringLiteral("Plans/unattended.plan"));
        QByteArray bytes = model::testPlanBytes(p);
        if (!badLine.isEmpty()) bytes.insert(int(bytes.indexOf("[Step 1]")), badLine + "\r\n");
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return QStringLiteral("Plans/unattended.plan");
    }
    // Starts the program on the plan; `killBefore`: it is killed at the rename that would put the file
    // whose path holds it in place (with `killAfter`, the first such rename after one of a file whose path
    // holds that).
    void start(const QString& planFile, const QString& killBefore = {}, const QString& killAfter = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (!killBefore.isEmpty()) {
            env.insert(QStringLiteral("LD_PRELOAD"),
                       testsupport::preloadPath(QStringLiteral(TARVO_KILL_BEFORE_RENAME)));
            env.insert(QStringLiteral("TARVO_KILL_BEFORE"), killBefore);
            env.insert(QStringLiteral("TARVO_KILL_AFTER"), killAfter);
        }
        launch(program, planFile, env);
    }
    // The program `p` on the plan, unattended, offscreen, in the bench's folder.
    void launch(QProcess& p, const QString& planFile,
                QProcessEnvironment env = QProcessEnvironment::systemEnvironment()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        p.setProcessEnvironment(env);
        p.setWorkingDirectory(bench->folder());
        p.start(path(QStringLiteral("TarvoFendra")),
                {QStringLiteral("--plan"), planFile, QStringLiteral("--no-prompts")});
        ASSERT_TRUE(p.waitForStarted(10000));
    }
    // The report of one run: its header and its end lines once each.
    void expectOneRunIn(const QString& reportFile) {
        const QByteArray bytes = fileBytes(reportFile);
        EXPECT_EQ(bytes.count("Generator:"), 1) << bytes.toStdString();
        EXPECT_EQ(bytes.count("Elapsed Time:"), 1) << bytes.toStdString();
    }
    // Waits for the program's end; its exit code, -1 when it did not end within the bound.
    int exitCode(int boundMs = 240000) {
        if (!program.waitForFinished(boundMs)) return -1;
        errors += QString::fromLocal8Bit(program.readAllStandardError());
        return program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
    }
    std::optional<model::PlanState> state() const {
        return model::readPlanState(model::planStatePath(path(QStringLiteral("Plans/unattended.plan"))), plan);
    }
    QString report(int step) const {
        return QStringLiteral("Reports/") + model::stepReportTitle(plan, plan.steps[std::size_t(step)]) +
               QStringLiteral(".txt");
    }

    // A power cut of the PC: the program and its drivers stop at once (none of them can switch RF off), the
    // generator, powered on its own, keeps what it was set to.
    void powerCut() {
        const qint64 pid = program.processId();
        ASSERT_GT(pid, 0);  // never 0: the whole process group
        const QList<qint64> drivers = benchPrograms("TarvoQ51");
        ASSERT_FALSE(drivers.isEmpty()) << "no generator driver runs";
        ::kill(pid_t(pid), SIGSTOP);
        for (qint64 driver : drivers) ::kill(pid_t(driver), SIGKILL);
        ::kill(pid_t(pid), SIGKILL);
        program.waitForFinished(5000);
    }
    // The bench's programs of that name running now.
    QList<qint64> benchPrograms(const QByteArray& name) const {
        QList<qint64> found;
        for (qint64 member : testbench::groupMembers(bench->processGroup())) {
            QFile comm(QStringLiteral("/proc/%1/comm").arg(member));
            if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name) found << member;
        }
        return found;
    }

    QProcess program;
    model::TestPlan plan;
    QString errors;
};

TEST_F(PlanProgram, TwoStepsWithoutPromptsRunWithNoOperatorAndExit0) {
    start(writePlan(2));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(exists(report(i))) << report(i).toStdString();
        EXPECT_TRUE(exists(model::fileBesideReport(report(i), QStringLiteral("csv"))));
    }
    EXPECT_TRUE(exists(QStringLiteral("Reports/Unattended.pdf")));
    EXPECT_FALSE(rfOnAtSimulator());
}

TEST_F(PlanProgram, AStepWhoseEutFailsEndsTheProgramWithStatus1) {
    ASSERT_TRUE(bench->set(QStringLiteral("eut.quantity"), QStringLiteral("field")));
    ASSERT_TRUE(
        bench->set(QStringLiteral("eut.susceptibility"), QStringLiteral("80:40, 84:40, 85:0.3, 95:0.3, 100:40")));
    ASSERT_TRUE(bench->set(QStringLiteral("eut.recovery-ms"), QStringLiteral("0")));
    start(writePlan(
        2, {}, {watchedSettings(QStringLiteral("Quiet"), 80, 82), watchedSettings(QStringLiteral("Dip"), 86, 88)}));
    EXPECT_EQ(exitCode(), 1) << errors.toStdString();
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->steps[0].verdict, QStringLiteral("GO"));
    EXPECT_EQ(s->steps[1].verdict, QStringLiteral("NOGO"));
}

TEST_F(PlanProgram, ABenchFaultInAStepWithNoPromptsEndsTheProgramWithStatus2AfterRfOffKeepingTheFinishedStep) {
    // step 2 measures long enough for the fault to come while it runs
    start(writePlan(3, {}, {QStringLiteral("Var/RadDefault.tst"), longerSettings()}));
    QElapsedTimer waited;
    waited.start();
    auto firstDone = [this] {
        const std::optional<model::PlanState> s = state();
        return s && s->steps[0].state == StepState::Done;
    };
    while (!firstDone() && waited.elapsed() < 120000 && program.state() == QProcess::Running) QThread::msleep(20);
    ASSERT_TRUE(firstDone());
    const testsupport::FileSnapshot first =
        snapshot({report(0), model::fileBesideReport(report(0), QStringLiteral("csv"))});
    ASSERT_EQ(first.size(), 2);
    ASSERT_TRUE(bench->set(QStringLiteral("generator.refuse"), QStringLiteral("CFR,CLV")));
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    EXPECT_TRUE(rfOffAtGenerator());
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_TRUE(unchanged(first));
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->steps[1].state, StepState::Failed);
    EXPECT_TRUE(errors.contains(QStringLiteral("step 2 failed"))) << errors.toStdString();
}

// A step's report lost while its test runs: a link laid at it (the lab moved the report to a share and
// linked it back), or the report removed. The report takes no line more (nothing is written through the
// link; a report removed is not begun again with its end lines only), yet what the step measured is kept,
// its results file whole beside the report saying which file lost lines. The step is not done: its line
// on the standard error names the report it lost, the plan's summary names the lost report (and its report
// has the step's section when its report is there), and the program ends with status 2. A copy moved
// outside stays as it was.
TEST_F(PlanProgram, AStepWhoseReportLostItsLinesMidRunKeepsItsResultsAndIsNotDone) {
    struct Case {
        const char* name;
        bool linked;  // false: removed
    };
    const Case cases[] = {{"a link laid at it", true}, {"removed", false}};
    const QString planFile = writePlan(1, {}, {longerSettings()});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (const QString& f : {report(0), model::fileBesideReport(report(0), QStringLiteral("csv")),
                                 model::planStatePath(QStringLiteral("Plans/unattended.plan"))})
            QFile::remove(path(f));
        errors.clear();
        start(planFile);
        const QString txt = path(report(0));
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStepsField());
        QTemporaryDir share;
        const QString moved = share.path() + QStringLiteral("/moved.txt");
        if (c.linked) {
            ASSERT_TRUE(QFile::rename(txt, moved));
            ASSERT_TRUE(QFile::link(moved, txt));
        } else {
            ASSERT_TRUE(QFile::remove(txt));
        }
        const std::optional<QByteArray> movedBytes = files::readFileWhole(moved);

        EXPECT_EQ(exitCode(), 2) << errors.toStdString();
        const QString named = QDir::toNativeSeparators(txt);
        EXPECT_TRUE(errors.contains(
            QStringLiteral("step 1 failed: The run did not write all its files: its report \"") + named))
            << errors.toStdString();
        const std::optional<model::PlanState> s = state();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->steps[0].state, StepState::Failed);
        EXPECT_TRUE(s->steps[0].why.contains(named)) << s->steps[0].why.toStdString();
        // what the step measured, kept beside its report
        model::RunResults kept;
        QString why;
        ASSERT_TRUE(model::readResultsFile(path(model::fileBesideReport(report(0), QStringLiteral("csv"))), kept, &why))
            << why.toStdString();
        EXPECT_GT(kept.points().size(), std::size_t(1));
        EXPECT_TRUE(std::any_of(kept.events().begin(), kept.events().end(), [&](const model::ResultEvent& e) {
            return e.kind == model::kNotWrittenEvent && e.text.contains(named);
        }));
        if (c.linked) {
            EXPECT_EQ(files::readFileWhole(moved), movedBytes) << "written through the link";
            EXPECT_TRUE(QFileInfo(txt).isSymLink());
        } else {
            EXPECT_FALSE(QFileInfo::exists(txt)) << "begun again: " << fileBytes(report(0)).toStdString();
        }
        EXPECT_FALSE(rfOnAtSimulator());
        if (!pdfreadback::havePoppler()) continue;
        const QString text = pdfreadback::tool(QStringLiteral("pdftotext"),
                                               {path(QStringLiteral("Reports/Unattended.pdf")), QStringLiteral("-")})
                                 .simplified();
        // a report removed has no section: the summary says why
        if (c.linked) {
            EXPECT_TRUE(text.contains(QStringLiteral("Step 1: Unattended - step 1"))) << "no section of the step";
        }
        EXPECT_TRUE(text.contains(QStringLiteral("failed: The run did not write all its files"))) << text.toStdString();
    }
}

// A radiated multi-scan step (the first of its rows started on the window's start timer, as each next row is)
// runs unattended as a test started by hand, alone and after a single-scan step: the program ends with status
// 0 (never by a crash), the step done, its report holding its run once, whole, its results both rows' points.
// The next start of the program finds no run it stopped: the report stays as it was.
TEST_F(PlanProgram, ARadiatedMultiScanStepRunsUnattendedAloneAndAfterASingleScanStep) {
    model::TestSettings rows = store().RadSettings;
    setRows(rows, {{80, 81, "TA", 10}, {81, 82, "TA", 10}}, 30);
    rows.MsDwell[0] = rows.MsDwell[1] = 200;
    const QString multiScan = QStringLiteral("Var/MultiScan.tst");
    ASSERT_TRUE(model::RadSaveTestSettings(path(multiScan), rows));
    struct Case {
        const char* name;
        QStringList settings;
    };
    const Case cases[] = {{"alone", {multiScan}},
                          {"after a single-scan step", {QStringLiteral("Var/RadDefault.tst"), multiScan}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QDir(path(QStringLiteral("Reports"))).removeRecursively();
        QFile::remove(path(QStringLiteral("Plans/unattended.plan.state")));
        errors.clear();
        const QString planFile = writePlan(int(c.settings.size()), {}, c.settings);
        start(planFile);
        EXPECT_EQ(exitCode(), 0) << errors.toStdString();
        const int last = int(c.settings.size()) - 1;
        const std::optional<model::PlanState> s = state();
        ASSERT_TRUE(s);
        EXPECT_EQ(s->steps[std::size_t(last)].state, StepState::Done) << s->steps[std::size_t(last)].why.toStdString();
        expectOneRunIn(report(last));
        model::RunResults results;
        ASSERT_TRUE(
            model::readResultsFile(path(model::fileBesideReport(report(last), QStringLiteral("csv"))), results));
        ASSERT_FALSE(results.points().empty());
        EXPECT_LT(results.points().front().freq, 80.5);
        EXPECT_GT(results.points().back().freq, 81.5);
        EXPECT_FALSE(rfOnAtSimulator());

        const testsupport::FileSnapshot kept = snapshot({report(last)});
        ASSERT_EQ(kept.size(), 1);
        start(planFile);  // the plan has run to its end: it does not run again
        EXPECT_EQ(exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(unchanged(kept)) << fileBytes(report(last)).toStdString();
    }
}

// ---- two programs on one program folder ----------------------------------------------------------------

// The same plan started twice on one folder: the second program is refused before anything of it runs
// (no window, no RF), its line naming the plan's state the first holds, and ends with status 2; the first
// runs on to its end with status 0, its step's report holding its own header and end lines once each, its
// results every point it measured.
TEST_F(PlanProgram, TheSamePlanStartedTwiceOnOneFolderIsRefusedBeforeRfNamingTheStateTheFirstHolds) {
    const QString planFile = writePlan(1, {}, {longerSettings()});
    start(planFile);
    ASSERT_NO_FATAL_FAILURE(waitForTheFirstStepsField());

    QProcess second;
    launch(second, planFile);
    ASSERT_TRUE(second.waitForFinished(60000));
    const QString told = QString::fromLocal8Bit(second.readAllStandardError());
    EXPECT_EQ(second.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(second.exitCode(), 2) << told.toStdString();
    const QString stateFile =
        QDir::toNativeSeparators(path(model::planStatePath(QStringLiteral("Plans/unattended.plan"))));
    EXPECT_TRUE(told.contains(
        QStringLiteral("its state \"%1\" is held by another program running on this folder").arg(stateFile)))
        << told.toStdString();
    EXPECT_FALSE(told.contains(QStringLiteral(": starts"))) << told.toStdString();

    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    expectOneRunIn(report(0));
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->steps[0].state, StepState::Done);
}

// A window test and a plan step of the same title, each on its own program on one folder: whichever runs
// first holds the report, results and facts of that title, and the other does not start, before RF, told
// by the file it would have written (the plan by its line and status 2, the window by its box). The run
// that holds them ends whole: its report holds its header and end lines once each, its results every point.
TEST_F(PlanProgram, AWindowTestAndAPlanStepOfOneTitleNeverWriteEachOthersFiles) {
    const QString planFile = writePlan(1, {}, {longerSettings()});
    const QString title = model::stepReportTitle(plan, plan.steps[0]);
    const QString named = QDir::toNativeSeparators(path(report(0)));
    const QString held =
        QStringLiteral("its report \"%1\" is held by another program running on this folder").arg(named);
    open();

    {
        SCOPED_TRACE("the window's test first");
        dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Would you like to use this setting for the test?")).answer(vbNo);
        click(QStringLiteral("cmdExec"));
        shell::InfoDialog* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr) << messages().join(QStringLiteral(" | ")).toStdString();
        info->textBox(QStringLiteral("tbTitle"))->setText(title);
        infoDone();
        ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 3 || idle(); }));
        ASSERT_FALSE(idle()) << messages().join(QStringLiteral(" | ")).toStdString();
        const int commands = commandCount();
        start(planFile);
        EXPECT_EQ(exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("step 1 (\"step 1\"): ") + held)) << errors.toStdString();
        EXPECT_FALSE(errors.contains(QStringLiteral(": starts"))) << errors.toStdString();
        EXPECT_EQ(commandCount(), commands) << "the plan's program spoke to the generator";
        ASSERT_TRUE(runUntil([this] { return idle(); }));
        expectOneRunIn(report(0));
        model::RunResults kept;
        QString why;
        ASSERT_TRUE(model::readResultsFile(path(model::fileBesideReport(report(0), QStringLiteral("csv"))), kept, &why))
            << why.toStdString();
        EXPECT_EQ(kept.points().size(), model::theResults().points().size());
    }
    {
        SCOPED_TRACE("the plan's step first");
        errors.clear();
        for (const QString& f :
             {report(0), model::fileBesideReport(report(0), QStringLiteral("csv")), model::testFactsPath(report(0)),
              model::planStatePath(QStringLiteral("Plans/unattended.plan"))})
            QFile::remove(path(f));
        start(planFile);
        ASSERT_NO_FATAL_FAILURE(waitForTheFirstStepsField());
        const int boxes = int(messages().size());
        store().RadDisplay.TitleName.set(title);
        click(QStringLiteral("cmdExec"));
        const QStringList told = messages().mid(boxes);
        ASSERT_EQ(told.size(), 1) << told.join(QStringLiteral(" | ")).toStdString();
        EXPECT_TRUE(told.first().startsWith(QStringLiteral("The test does not start: ") + held))
            << told.first().toStdString();
        EXPECT_TRUE(idle());
        EXPECT_EQ(shell::existingInfoUi(), nullptr) << "the test information was asked for";
        EXPECT_EQ(exitCode(), 0) << errors.toStdString();
        expectOneRunIn(report(0));
    }
}

TEST_F(PlanProgram, APlanWithABadLineIsRefusedByItsLineNumberAndNothingRuns) {
    const int before = commandCount();
    start(writePlan(2, "Colour = red"));
    EXPECT_EQ(exitCode(), 2);
    EXPECT_TRUE(errors.contains(QStringLiteral("line 5"))) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("Colour"))) << errors.toStdString();
    EXPECT_FALSE(exists(report(0)));
    EXPECT_FALSE(exists(QStringLiteral("Plans/unattended.plan.state")));
    EXPECT_EQ(commandCount(), before);  // the generator heard nothing
}

TEST_F(PlanProgram, KilledDuringStep3ItResumesAtStep3WithSteps1And2KeptAndRfWasOffAfterTheKill) {
    // step 3 measures long enough to be killed while its field is on
    const QString short_ = QStringLiteral("Var/RadDefault.tst");
    start(writePlan(4, {}, {short_, short_, longerSettings(), short_}));
    QElapsedTimer waited;
    waited.start();
    auto inStep3 = [this] {
        const std::optional<model::PlanState> s = state();
        return s && s->steps[2].state == StepState::Running;
    };
    while (!inStep3() && waited.elapsed() < 180000 && program.state() == QProcess::Running) QThread::msleep(50);
    ASSERT_TRUE(inStep3()) << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    // well into its sweep: the field on
    QElapsedTimer on;
    on.start();
    while (!rfOnAtSimulator() && on.elapsed() < 10000) QThread::msleep(20);
    ASSERT_TRUE(rfOnAtSimulator());
    const testsupport::FileSnapshot done =
        snapshot({report(0), report(1), model::fileBesideReport(report(0), QStringLiteral("csv")),
                  model::fileBesideReport(report(1), QStringLiteral("csv"))});
    ASSERT_EQ(done.size(), 4);
    if (const qint64 pid = program.processId(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
    program.waitForFinished(5000);
    // the generator's driver switches RF off once the program is gone
    QElapsedTimer off;
    off.start();
    while (rfOnAtSimulator() && off.elapsed() < 20000) QThread::msleep(50);  // a bound, not a pace
    EXPECT_FALSE(rfOnAtSimulator());
    const std::optional<model::PlanState> killed = state();
    ASSERT_TRUE(killed);
    EXPECT_TRUE(killed->partWay());
    EXPECT_EQ(killed->firstNotDone(), 2);

    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("resumed at step 3"))) << errors.toStdString();
    EXPECT_TRUE(unchanged(done));
    const std::optional<model::PlanState> after = state();
    ASSERT_TRUE(after);
    EXPECT_EQ(after->firstNotDone(), 4);
    EXPECT_EQ(after->steps[0], killed->steps[0]);
    EXPECT_TRUE(exists(report(3)));
}

// Killed with its drivers while its step's field is on (a power cut of the PC: the generator keeps RF on at
// the step's frequency), the plan started again takes the generator with RF off before it sets anything: the
// first setting the generator hears after the cut is RF off, and the step runs again, its field on after it.
TEST_F(PlanProgram, CutOffWithItsDriversMidStepTheStepStartedAgainSwitchesRfOffBeforeItSetsAnything) {
    start(writePlan(1, {}, {longerSettings()}));
    waitForTheFirstStepsField();
    powerCut();
    ASSERT_TRUE(rfOnAtSimulator()) << "the generator lost its field with the program";
    const QStringList cut = generatorCommands();

    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    QStringList settings;  // what the generator was set to after the cut, in order
    for (const QString& command : generatorCommands().mid(cut.size()))
        if (command.startsWith(QLatin1String("#S"))) settings << command;
    ASSERT_FALSE(settings.isEmpty());
    EXPECT_EQ(settings.first(), QStringLiteral("#SRFO OFF*"))
        << "set with RF on before RF off: " << settings.mid(0, 6).join(' ').toStdString();
    EXPECT_TRUE(settings.contains(QStringLiteral("#SRFO ON*"))) << "the step did not run again";
    EXPECT_FALSE(rfOnAtSimulator());
}

// The temporaries of writes killed before their rename in the program's Reports folder whose name begins
// with `prefix` (".Unattended.").
QStringList temporariesIn(const QString& reports, const QString& prefix) {
    QStringList found;
    for (const QString& name : QDir(reports).entryList(QDir::Files | QDir::Hidden))
        if (name.startsWith(prefix) && name.contains(QStringLiteral(".tmp-"))) found << name;
    return found;
}

// Killed after its last step at each rename of its report (its CSV, its facts before and after they take
// the report's number, the counter that gives it, its PDF), the plan's state says every step done and its
// report not made. The next start (unattended) makes the report from the finished step and exits with
// the step's status: no step runs again (the generator hears nothing, the step's files stay as they
// were), the temporaries of the killed write are gone, and the report has the number the killed run gave
// it, or, when no file kept that number, a new one, the given one void in the register with its reason.
// Then the plan has run to its end, report and all.
TEST_F(PlanProgram, KilledBeforeItsReportWasWholeTheNextStartMakesItWithoutRunningAStepAndAccountsForItsNumber) {
    const QString year = QString::number(QDate::currentDate().year());
    struct Case {
        const char* killedBefore;
        const char* after;   // the kill comes after this file was put in place
        int number;          // the sequence of the report's number
        const char* voided;  // the register's row of the number given first; none: no row
    };
    const Case cases[] = {
        {"/Unattended.csv", "", 1, nullptr},
        {"/Unattended.facts", "", 1, nullptr},
        {"/ReportNumber.txt", "", 1, nullptr},
        {"/Unattended.facts", "/ReportNumber.txt", 2, "void: no report holds it"},
        {"/Unattended.pdf", "", 1, nullptr},
    };
    const QString planFile = writePlan(1);
    const QString reports = path(QStringLiteral("Reports"));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.killedBefore) + " after " + c.after);
        ASSERT_TRUE(QDir(reports).removeRecursively());
        QFile::remove(path(QStringLiteral("Plans/unattended.plan.state")));
        errors.clear();
        start(planFile, QString::fromLatin1(c.killedBefore), QString::fromLatin1(c.after));
        ASSERT_TRUE(program.waitForFinished(240000));
        ASSERT_EQ(program.exitStatus(), QProcess::CrashExit)
            << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
        const std::optional<model::PlanState> killed = state();
        ASSERT_TRUE(killed);
        EXPECT_TRUE(killed->ranToItsEnd());
        EXPECT_FALSE(killed->reportMade);
        EXPECT_FALSE(temporariesIn(reports, QStringLiteral(".")).isEmpty());
        QStringList stepFiles;
        for (const char* ext : {"txt", "csv", "facts"})
            stepFiles << model::fileBesideReport(report(0), QLatin1String(ext));
        const testsupport::FileSnapshot step = snapshot(stepFiles);
        ASSERT_EQ(step.size(), stepFiles.size());
        const int before = commandCount();

        start(planFile);
        EXPECT_EQ(exitCode(), 0) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("its report is made from them"))) << errors.toStdString();
        EXPECT_EQ(commandCount(), before);  // the generator heard nothing
        EXPECT_TRUE(unchanged(step));
        EXPECT_TRUE(exists(QStringLiteral("Reports/Unattended.pdf")));
        EXPECT_TRUE(exists(QStringLiteral("Reports/Unattended.csv")));
        EXPECT_EQ(temporariesIn(reports, QStringLiteral(".Unattended.")), QStringList());
        const std::optional<model::PlanState> made = state();
        ASSERT_TRUE(made);
        EXPECT_TRUE(made->reportMade);
        EXPECT_EQ(made->steps, killed->steps);
        const QString number = model::reportNumberText(QStringLiteral("TR"), year.toInt(), c.number);
        EXPECT_EQ(model::readTestFacts(path(QStringLiteral("Reports/Unattended.facts"))).facts.reportNumber, number);
        const QString first = model::reportNumberText(QStringLiteral("TR"), year.toInt(), 1);
        const QByteArray register_ = fileBytes(QStringLiteral("Reports/issued.csv"));
        if (c.voided)
            EXPECT_TRUE(register_.contains((first + QStringLiteral(",\"") + QLatin1String(c.voided)).toUtf8()))
                << register_.toStdString();
        else
            EXPECT_FALSE(register_.contains(first.toUtf8())) << register_.toStdString();
        if (pdfreadback::havePoppler()) {
            const QString text = pdfreadback::tool(
                QStringLiteral("pdftotext"), {path(QStringLiteral("Reports/Unattended.pdf")), QStringLiteral("-")});
            EXPECT_TRUE(text.contains(QStringLiteral("End of report ") + number)) << text.right(300).toStdString();
        }
    }
    // made: the plan has run to its end and is not run again
    errors.clear();
    start(planFile);
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("has run to its end"))) << errors.toStdString();
}

// Killed at the rename of its state after its report's PDF was put in place, the plan leaves its state's
// temporary beside it; the next start removes it (saying so on the standard error) and makes the report from
// the finished step, its state whole again.
TEST_F(PlanProgram, AStateKilledMidWriteAfterItsPdfLeavesNoTemporaryAfterTheNextStart) {
    const QString planFile = writePlan(1);
    start(planFile, QStringLiteral("/unattended.plan.state"), QStringLiteral("/Unattended.pdf"));
    ASSERT_TRUE(program.waitForFinished(240000));
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit)
        << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    const QString plans = path(QStringLiteral("Plans"));
    const QStringList left = temporariesIn(plans, QStringLiteral(".unattended.plan.state."));
    ASSERT_EQ(left.size(), 1) << "the kill left no temporary of the state";
    ASSERT_TRUE(exists(QStringLiteral("Reports/Unattended.pdf")));

    start(planFile);
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(temporariesIn(plans, QStringLiteral(".")), QStringList());
    EXPECT_TRUE(errors.contains(QStringLiteral("removed %1, left by a write that never ended")
                                    .arg(QDir::toNativeSeparators(plans + QLatin1Char('/') + left.first()))))
        << errors.toStdString();
    const std::optional<model::PlanState> made = state();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->reportMade);
}

// A symbolic link where a plan's run would write a file, laid before the plan starts, stops the plan
// before anything of it runs: at a step's results or facts (a new title's, the first step's or a later
// one's), at the reports' folder, at the plan's state or its own report. The program says which link on
// the standard error and ends with status 2; the generator hears nothing, nothing of the plan is written
// and the files outside stay as they were.
TEST_F(PlanProgram, ALinkWhereThePlanWouldWriteStopsItBeforeAnythingRuns) {
    QTemporaryDir outsideDir;
    const QString outside = outsideDir.path();
    {
        QFile lab(outside + QStringLiteral("/lab.csv"));
        ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
        lab.write("the lab's own\r\n");
    }
    const QString planFile = writePlan(2);
    struct Case {
        const char* name;
        QString link;    // where the link is laid, relative to the program folder
        QString target;  // what it names, outside
    };
    const Case cases[] = {
        {"step 1's results", model::fileBesideReport(report(0), QStringLiteral("csv")), outside + "/lab.csv"},
        {"step 2's facts, dangling", model::fileBesideReport(report(1), QStringLiteral("facts")),
         outside + "/new.facts"},
        {"the plan's state", QStringLiteral("Plans/unattended.plan.state"), outside + "/new.state"},
        {"the plan's report", QStringLiteral("Reports/Unattended.pdf"), outside + "/new.pdf"},
        {"the reports' folder", QStringLiteral("Reports"), outside},
    };
    const int before = commandCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString link = path(c.link);
        if (c.link == QLatin1String("Reports")) {
            ASSERT_TRUE(QDir(link).removeRecursively());
        }
        ASSERT_TRUE(QFile::link(c.target, link));
        errors.clear();
        start(planFile);
        EXPECT_EQ(exitCode(), 2) << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("%1 is a symbolic link").arg(QDir::toNativeSeparators(link))))
            << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("nothing runs"))) << errors.toStdString();
        EXPECT_EQ(commandCount(), before);  // the generator heard nothing
        EXPECT_EQ(QDir(outside).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("lab.csv")});
        QFile lab(outside + QStringLiteral("/lab.csv"));
        EXPECT_TRUE(lab.open(QIODevice::ReadOnly));
        EXPECT_EQ(lab.readAll(), QByteArray("the lab's own\r\n"));
        ASSERT_TRUE(QFile::remove(link));
        ASSERT_TRUE(QDir().mkpath(path(QStringLiteral("Reports"))));
        EXPECT_FALSE(exists(report(0)));
        EXPECT_FALSE(exists(QStringLiteral("Plans/unattended.plan.state")));
    }
}

// A plan stopped part way (its report of the steps so far made), resumed and killed after its last step
// before its report was whole makes the report at its next start: the report its state had made is not
// the resumed run's.
TEST_F(PlanProgram, AResumedPlanKilledBeforeItsReportWasWholeMakesItAtItsNextStart) {
    const QString file = writePlan(2);
    plan.steps[1].prompt = QStringLiteral("Turn the EUT");  // unattended, the prompt stops the plan before step 2
    ASSERT_TRUE(model::writeTestPlan(path(file), plan));
    start(file);
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    const std::optional<model::PlanState> stopped = state();
    ASSERT_TRUE(stopped);
    EXPECT_TRUE(stopped->partWay());
    EXPECT_TRUE(stopped->reportMade);

    // the prompt taken out (the same steps: the state is still the plan's), it resumes at step 2
    plan.steps[1].prompt.clear();
    ASSERT_TRUE(model::writeTestPlan(path(file), plan));
    start(file, QStringLiteral("/Unattended.pdf"));
    ASSERT_TRUE(program.waitForFinished(240000));
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit);
    const std::optional<model::PlanState> killed = state();
    ASSERT_TRUE(killed);
    EXPECT_TRUE(killed->ranToItsEnd());
    EXPECT_FALSE(killed->reportMade);

    const int before = commandCount();
    errors.clear();
    start(file);
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("its report is made from them"))) << errors.toStdString();
    EXPECT_EQ(commandCount(), before);  // the generator heard nothing
    const std::optional<model::PlanState> made = state();
    ASSERT_TRUE(made);
    EXPECT_TRUE(made->reportMade);
}

// ---- what a start keeps of a step stopped short ------------------------------------------------------------

// The files in Reports whose names hold `what` ("partial results", "earlier attempt") and end in `extension`.
QStringList keptIn(const QString& reports, const QString& what, const QString& extension) {
    QStringList found;
    for (const QString& name : QDir(reports).entryList(QDir::Files, QDir::Name))
        if (name.contains(what) && name.endsWith(QLatin1Char('.') + extension)) found << name;
    return found;
}

// Killed mid-sweep (SIGKILL, RF on), the step leaves every point it measured in its results journal; the next
// start (unattended) names them as the step's partial results, "<title> partial results <date>.csv", which it
// keeps: the resumed step measures again into its own files, the killed attempt's report kept aside (closed by
// the start with how it ended), and the partial results are still there, as the journal held them, after the
// plan's end.
TEST_F(PlanProgram, KilledMidSweepTheNextStartKeepsThePointsMeasuredAsTheStepsPartialResults) {
    start(writePlan(1, {}, {longerSettings()}));
    const QString journal = path(model::resultsJournalPath(report(0)));
    model::RunResults measured;
    auto pointsMeasured = [&] {
        const std::optional<QByteArray> bytes = files::readFileWhole(journal);
        return bytes && model::parseResultsJournal(*bytes, measured) && measured.points().size() >= 2;
    };
    QElapsedTimer waited;
    waited.start();
    while (!pointsMeasured() && waited.elapsed() < 120000 && program.state() == QProcess::Running) QThread::msleep(20);
    ASSERT_TRUE(pointsMeasured()) << "no point of the step on the disk while it measured";
    ASSERT_TRUE(rfOnAtSimulator());
    if (const qint64 pid = program.processId(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
    program.waitForFinished(5000);
    const QByteArray killedReport = fileBytes(report(0));
    ASSERT_FALSE(killedReport.isEmpty());
    ASSERT_TRUE(model::parseResultsJournal(*files::readFileWhole(journal), measured));
    ASSERT_GE(measured.points().size(), std::size_t(2));

    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    const QString reports = path(QStringLiteral("Reports"));
    const QStringList partial =
        keptIn(reports, QStringLiteral("Unattended - step 1 partial results "), QStringLiteral("csv"));
    ASSERT_EQ(partial.size(), 1) << errors.toStdString();
    const QString kept = reports + QLatin1Char('/') + partial.first();
    EXPECT_TRUE(
        errors.contains(QStringLiteral("the run \"Unattended - step 1\" stopped before its end: the %1 points it "
                                       "measured are kept as its partial results %2")
                            .arg(measured.points().size())
                            .arg(QDir::toNativeSeparators(kept))))
        << errors.toStdString();
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(kept, read));
    EXPECT_EQ(read.points(), measured.points());
    EXPECT_FALSE(QFileInfo::exists(journal));
    // the resumed step: its own files, the killed attempt's report kept aside
    const QStringList earlier =
        keptIn(reports, QStringLiteral("Unattended - step 1 earlier attempt "), QStringLiteral("txt"));
    ASSERT_EQ(earlier.size(), 1) << errors.toStdString();
    // ... closed by the start that kept its points, with how it ended
    const QByteArray earlierReport = fileBytes(QStringLiteral("Reports/") + earlier.first());
    EXPECT_TRUE(earlierReport.startsWith(killedReport));
    EXPECT_TRUE(earlierReport.contains("\r\nTest stopped before its end at ")) << earlierReport.toStdString();
    EXPECT_TRUE(exists(model::fileBesideReport(report(0), QStringLiteral("csv"))));
    EXPECT_FALSE(rfOnAtSimulator());
    // the step's retry says where the attempt stopped short, as its report kept aside says, and where its
    // points are kept, naming what it left by their names in Reports
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->steps[0].retried.size(), 1);
    const QString retry = s->steps[0].retried[0];
    EXPECT_TRUE(retry.startsWith(QStringLiteral("it stopped short: Test stopped before its end at ")))
        << retry.toStdString();
    EXPECT_TRUE(retry.contains(QStringLiteral("its points are kept as its partial results \"") + partial.first()))
        << retry.toStdString();
    EXPECT_TRUE(retry.contains(QStringLiteral(" (its files kept aside as ")) && retry.contains(earlier.first()))
        << retry.toStdString();
    EXPECT_FALSE(retry.contains(QDir::toNativeSeparators(reports))) << retry.toStdString();
}

// Killed mid-sweep with its report lost (a power cut that left it empty: its lines never reached the disk,
// the journal's synced rows did), the step's next start keeps its points as its partial results and leaves the
// empty report as it is; the step's retry, in the plan's summary, says where the attempt stopped as those
// partial results record it, naming them, never that nothing it left says where.
TEST_F(PlanProgram, KilledMidSweepWithItsReportLostTheRetrySaysWhereItStoppedByItsPartialResults) {
    start(writePlan(1, {}, {longerSettings()}));
    const QString journal = path(model::resultsJournalPath(report(0)));
    model::RunResults measured;
    auto pointsMeasured = [&] {
        const std::optional<QByteArray> bytes = files::readFileWhole(journal);
        return bytes && model::parseResultsJournal(*bytes, measured) && measured.points().size() >= 2;
    };
    QElapsedTimer waited;
    waited.start();
    while (!pointsMeasured() && waited.elapsed() < 120000 && program.state() == QProcess::Running) QThread::msleep(20);
    ASSERT_TRUE(pointsMeasured()) << "no point of the step on the disk while it measured";
    if (const qint64 pid = program.processId(); pid > 0)
        ::kill(pid_t(pid), SIGKILL);  // never 0: the whole process group
    program.waitForFinished(5000);
    ASSERT_TRUE(model::parseResultsJournal(*files::readFileWhole(journal), measured));
    {
        QFile lost(path(report(0)));
        ASSERT_TRUE(lost.open(QIODevice::WriteOnly | QIODevice::Truncate));  // what the power cut left of it
    }

    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    const QString reports = path(QStringLiteral("Reports"));
    const QStringList partial =
        keptIn(reports, QStringLiteral("Unattended - step 1 partial results "), QStringLiteral("csv"));
    ASSERT_EQ(partial.size(), 1) << errors.toStdString();
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    ASSERT_EQ(s->steps[0].retried.size(), 1);
    const QString retry = s->steps[0].retried[0];
    const QString at = QString::number(double(measured.points().back().freq), 'f', 3) + QStringLiteral(" MHz");
    EXPECT_TRUE(retry.startsWith(QStringLiteral("it stopped short: Test stopped before its end at ") + at))
        << retry.toStdString();
    EXPECT_TRUE(retry.contains(QStringLiteral("its points are kept as its partial results \"") + partial.first()))
        << retry.toStdString();
    EXPECT_FALSE(retry.contains(QStringLiteral("nothing it left says where"))) << retry.toStdString();
}

// Killed after the step's last point, at the rename that would put its results in place (the state still
// says "running"), the step leaves its whole results as a temporary. The next start puts them in place, not
// removing them as a write that never ended, and the step run again keeps that attempt's report, results and
// facts aside ("<title> earlier attempt <date>.<ext>", byte for byte), never measuring over them: the start's
// line and the plan's last line name them, and the plan's summary gives them with the step's retry.
TEST_F(PlanProgram, KilledAfterItsLastPointTheStepsWholeResultsAreKeptAsideWhenItRunsAgain) {
    const QString planFile = writePlan(1);
    const QString csv = model::fileBesideReport(report(0), QStringLiteral("csv"));
    start(planFile, QStringLiteral("/") + QFileInfo(csv).fileName());
    ASSERT_TRUE(program.waitForFinished(240000));
    ASSERT_EQ(program.exitStatus(), QProcess::CrashExit)
        << QString::fromLocal8Bit(program.readAllStandardError()).toStdString();
    const QString reports = path(QStringLiteral("Reports"));
    const QStringList left = temporariesIn(reports, QStringLiteral(".") + QFileInfo(csv).fileName());
    ASSERT_EQ(left.size(), 1) << "the kill left no whole results";
    const QByteArray whole = fileBytes(QStringLiteral("Reports/") + left.first());
    model::RunResults results;
    ASSERT_TRUE(model::parseResultsCsv(whole, results));
    const QByteArray killedReport = fileBytes(report(0));
    ASSERT_FALSE(killedReport.isEmpty());

    errors.clear();
    start(planFile);
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    EXPECT_EQ(temporariesIn(reports, QStringLiteral(".Unattended - step 1")), QStringList());
    EXPECT_FALSE(errors.contains(QStringLiteral("left by a write that never ended"))) << errors.toStdString();
    const QStringList csvs =
        keptIn(reports, QStringLiteral("Unattended - step 1 earlier attempt "), QStringLiteral("csv"));
    const QStringList txts =
        keptIn(reports, QStringLiteral("Unattended - step 1 earlier attempt "), QStringLiteral("txt"));
    ASSERT_EQ(csvs.size(), 1) << errors.toStdString();
    ASSERT_EQ(txts.size(), 1) << errors.toStdString();
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/") + csvs.first()), whole);
    EXPECT_EQ(fileBytes(QStringLiteral("Reports/") + txts.first()), killedReport);
    EXPECT_EQ(keptIn(reports, QStringLiteral("partial results"), QStringLiteral("csv")), QStringList())
        << "the whole results kept twice";
    const QString keptCsv = QDir::toNativeSeparators(reports + QLatin1Char('/') + csvs.first());
    EXPECT_TRUE(errors.contains(QStringLiteral("step 1: the files of its earlier attempt are kept aside")) &&
                errors.contains(keptCsv))
        << errors.toStdString();
    EXPECT_TRUE(errors.contains(QStringLiteral("plan ended, exit status 0; earlier attempts' files kept aside: ")))
        << errors.toStdString();
    const std::optional<model::PlanState> s = state();
    ASSERT_TRUE(s);
    EXPECT_EQ(s->steps[0].state, StepState::Done);
    ASSERT_EQ(s->steps[0].retried.size(), 1);
    // the retry says the attempt's sweep ended whole (its whole results kept aside), never that it stopped
    // short, and names its files by their names in Reports
    const QString retry = s->steps[0].retried[0];
    EXPECT_TRUE(retry.startsWith(QStringLiteral(
        "its sweep ended whole, but the program stopped before the step was marked done (its files kept aside as ")))
        << retry.toStdString();
    EXPECT_TRUE(retry.contains(csvs.first()) && retry.contains(txts.first())) << retry.toStdString();
    EXPECT_FALSE(retry.contains(QDir::toNativeSeparators(reports))) << retry.toStdString();
    EXPECT_TRUE(exists(csv));
}

// A step failed by a bench fault keeps its report and results; the plan started again after the bench is
// mended runs the step again without replacing them: they are kept aside as the earlier attempt's, byte for
// byte, and named.
TEST_F(PlanProgram, APlanRestartedAfterAFailedStepKeepsTheEarlierAttemptsFilesAside) {
    start(writePlan(1, {}, {longerSettings()}));
    ASSERT_NO_FATAL_FAILURE(waitForTheFirstStepsField());
    ASSERT_TRUE(bench->set(QStringLiteral("generator.refuse"), QStringLiteral("CFR,CLV")));
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    const QStringList files{report(0), model::fileBesideReport(report(0), QStringLiteral("csv"))};
    const testsupport::FileSnapshot failed = snapshot(files);
    ASSERT_EQ(failed.size(), files.size());

    ASSERT_TRUE(bench->set(QStringLiteral("generator.refuse"), QString()));
    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 0) << errors.toStdString();
    const QString reports = path(QStringLiteral("Reports"));
    for (const QString& file : files) {
        const QString extension = QFileInfo(file).suffix();
        const QStringList kept = keptIn(reports, QStringLiteral("Unattended - step 1 earlier attempt "), extension);
        ASSERT_EQ(kept.size(), 1) << extension.toStdString() << ": " << errors.toStdString();
        EXPECT_EQ(fileBytes(QStringLiteral("Reports/") + kept.first()), failed.value(file)) << file.toStdString();
        EXPECT_TRUE(errors.contains(QDir::toNativeSeparators(reports + QLatin1Char('/') + kept.first())))
            << errors.toStdString();
        EXPECT_NE(fileBytes(file), failed.value(file)) << "the step run again wrote no file of its own";
    }
    EXPECT_TRUE(errors.contains(QStringLiteral("earlier attempts' files kept aside"))) << errors.toStdString();
}

// A step whose results file cannot be written at its end (a link laid at it mid-run: nothing is written
// through it) keeps its points in its results journal, as its box says on the standard error, and the step
// fails (exit 2); the next start, which refuses the plan for the link, keeps them as the step's partial results.
TEST_F(PlanProgram, AStepWhoseResultsCannotBeWrittenKeepsItsPointsInItsJournalAsItsBoxSays) {
    start(writePlan(1, {}, {longerSettings()}));
    ASSERT_NO_FATAL_FAILURE(waitForTheFirstStepsField());
    QTemporaryDir share;
    const QString outside = share.path() + QStringLiteral("/lab.csv");
    {
        QFile lab(outside);
        ASSERT_TRUE(lab.open(QIODevice::WriteOnly));
        lab.write("the lab's own\r\n");
    }
    const QString csv = path(model::fileBesideReport(report(0), QStringLiteral("csv")));
    ASSERT_TRUE(QFile::link(outside, csv));
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    const QString journal = path(model::resultsJournalPath(report(0)));
    EXPECT_TRUE(errors.contains(QStringLiteral("What the run measured is kept in its results journal \"%1\"")
                                    .arg(QDir::toNativeSeparators(journal))))
        << errors.toStdString();
    model::RunResults measured;
    ASSERT_TRUE(model::parseResultsJournal(fileBytes(model::resultsJournalPath(report(0))), measured));
    EXPECT_FALSE(measured.points().empty());
    EXPECT_EQ(files::readFileWhole(outside), std::optional<QByteArray>("the lab's own\r\n"));

    errors.clear();
    start(QStringLiteral("Plans/unattended.plan"));
    EXPECT_EQ(exitCode(), 2) << errors.toStdString();
    const QStringList partial = keptIn(path(QStringLiteral("Reports")),
                                       QStringLiteral("Unattended - step 1 partial results "), QStringLiteral("csv"));
    ASSERT_EQ(partial.size(), 1) << errors.toStdString();
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(path(QStringLiteral("Reports/") + partial.first()), read));
    EXPECT_EQ(read.points(), measured.points());
    EXPECT_FALSE(QFileInfo::exists(journal));
}

TEST_F(PlanProgram, AStateThatCannotBeTakenOrAFinishedPlanIsRefusedWithItsReasonAndNothingRuns) {
    start(writePlan(2));
    ASSERT_EQ(exitCode(), 0) << errors.toStdString();
    const QString stateFile = QStringLiteral("Plans/unattended.plan.state");
    const QByteArray written = fileBytes(stateFile);
    QStringList files{QStringLiteral("Reports/Unattended.pdf"), QStringLiteral("Reports/Unattended.csv"),
                      QStringLiteral("Reports/ReportNumber.txt")};
    for (int i = 0; i < 2; ++i)
        files << report(i) << model::fileBesideReport(report(i), QStringLiteral("csv"))
              << model::fileBesideReport(report(i), QStringLiteral("facts"));
    const testsupport::FileSnapshot finished = snapshot(files);
    ASSERT_EQ(finished.size(), files.size());
    model::TestPlan other = plan;
    other.steps[0].title = QStringLiteral("another");
    struct Case {
        const char* name;
        QByteArray state;
        const char* reason;
    };
    const Case cases[] = {
        {"as the plan's end left it", written, "has run to its end"},
        {"cut in half", written.left(written.size() / 2), "is not taken: it is cut short"},
        {"another plan's",
         QByteArray(written).replace(model::planKey(plan).toLatin1(), model::planKey(other).toLatin1()),
         "is not taken: it was written for other steps than the plan's (another plan's state"},
    };
    const int before = commandCount();
    for (const Case& c : cases) {
        QFile f(path(stateFile));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(c.state);
        f.close();
        errors.clear();
        start(QStringLiteral("Plans/unattended.plan"));
        EXPECT_EQ(exitCode(), 2) << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QString::fromUtf8(c.reason))) << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("nothing runs"))) << c.name << ": " << errors.toStdString();
        EXPECT_EQ(commandCount(), before) << c.name;  // the generator heard nothing
        EXPECT_TRUE(unchanged(finished)) << c.name;
        EXPECT_EQ(fileBytes(stateFile), c.state) << c.name;
    }
}

TEST_F(PlanProgram, AStepThatCannotRunIsToldByItsLineBeforeAnythingOfThePlanRuns) {
    struct Case {
        const char* name;
        QByteArray from, to;  // step 2's line as written, and as the case has it
        const char* why;
        QByteArray application = {};  // step 2's application, when not radiated
    };
    const Case cases[] = {
        {"a settings file not there", "Settings = Var/RadDefault.tst", "Settings = Var/Missing.tst", "is not there"},
        {"a calibration", "Run = test", "Run = calibration", "a plan runs tests"},
        // its START would ask "Warning, the modulation is off." with no operator to answer
        {"an unmodulated test", "Settings = Var/RadDefault.tst", "Settings = Var/Unmodulated.tst",
         "runs its sweep with the modulation OFF"},
        // it would hold RF on at its CW frequency until an operator aborts it
        {"a conducted single scan in CW", "Settings = Var/RadDefault.tst", "Settings = Var/CondCw.TSC",
         "runs in CW at 11.951 MHz, held until an operator aborts the test", "conducted"},
    };
    model::TestSettings unmodulated = store().RadSettings;
    unmodulated.ModIndex = 0;
    ASSERT_TRUE(model::RadSaveTestSettings(path(QStringLiteral("Var/Unmodulated.tst")), unmodulated));
    model::TestSettings condCw;
    model::setDefaultSettings(model::App::Conducted, condCw, {}, path(QStringLiteral("Calibrations/")));
    condCw.ModIndex = 1;
    condCw.Depth = 80;
    condCw.CWOn = -1;
    condCw.CWFreq = 11.951f;
    ASSERT_TRUE(model::CondSaveTestSettings(path(QStringLiteral("Var/CondCw.TSC")), condCw));
    const int before = commandCount();
    for (const Case& c : cases) {
        const QString file = writePlan(2);
        QByteArray bytes = fileBytes(file);
        if (!c.application.isEmpty())
            bytes.replace(bytes.indexOf("Application = radiated", bytes.indexOf("[Step 2]")),
                          int(qstrlen("Application = radiated")), "Application = " + c.application);
        const qsizetype at = bytes.indexOf(c.from, bytes.indexOf("[Step 2]"));
        ASSERT_GT(at, 0) << c.name;
        bytes.replace(at, c.from.size(), c.to);
        QFile f(path(file));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
        f.close();
        const int line = int(bytes.left(at).count('\n')) + 1;
        errors.clear();
        start(file);
        EXPECT_EQ(exitCode(), 2) << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QStringLiteral("unattended.plan, line %1: step 2 (\"step 2\")").arg(line)))
            << c.name << ": " << errors.toStdString();
        EXPECT_TRUE(errors.contains(QLatin1String(c.why))) << c.name << ": " << errors.toStdString();
        EXPECT_EQ(commandCount(), before) << c.name;  // the generator heard nothing
        EXPECT_FALSE(exists(report(0))) << c.name;
        EXPECT_FALSE(exists(QStringLiteral("Reports/ReportNumber.txt"))) << c.name;
        EXPECT_FALSE(exists(QStringLiteral("Plans/unattended.plan.state"))) << c.name;
    }
}

}  // namespace
}  // namespace tarvo::radiated::e2e
