// A plan's steps in the conducted and the automotive windows: each step's settings file (saved by the
// lab with its instruments chosen) opened through the window's File > Open, its test started by START with
// the table its settings name, its report and results kept, as in the radiated window.
#include "model/results.h"
#include "model/testplan.h"
#include "shell/plan/planrunner.h"
#include "tests/runbenches/runbench.h"
#include "windows/settingsfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace tarvo::runbenches {
namespace {

struct WindowCase {
    App app;
    const char* settingsFile;
};
const WindowCase kWindows[] = {{App::Conducted, "Var/PlanStep.TSC"}, {App::Automotive, "Var/PlanStep.TSA"}};

// The window of `app` opened on its bench for a test, the lab's settings saved from it with its instruments
// chosen, modulated by `modulation` (its index, 0 "OFF"), as `settingsFile`; then a plan of steps on them with
// those titles run unattended to its end.
class PlanInAWindow {
protected:
    void openAndRun(App app, const char* settingsFile, qint16 modulation, const QStringList& titles) {
        bench = makeBench(app);
        bench->setUp();
        ASSERT_TRUE(bench->open(RunKind::Test));
        const windows::SettingsInUse inUse = windows::settingsInUse(app);
        inUse.settings.ModIndex = modulation;
        inUse.settings.Depth = 80;
        const QString file = bench->testBench().path(QLatin1String(settingsFile));
        ASSERT_TRUE(windows::saveAsPair(inUse, file, windows::displayFileNamedIn(inUse.settings)));
        plan.title = QStringLiteral("Plan %1").arg(QLatin1String(appName(app)));
        plan.eut = QStringLiteral("Controller X");
        plan.operatorName = QStringLiteral("J. Smith");
        for (const QString& title : titles)
            plan.steps.push_back({app, model::PlanRun::Test, QLatin1String(settingsFile), {}, title, {}});
        const QString planPath = bench->testBench().path(QStringLiteral("Plans/p.plan"));
        runner = std::make_unique<shell::PlanRunner>(planPath, plan, model::freshState(plan),
                                                     shell::PlanOptions{true, false});
        runner->start(0);
        ASSERT_TRUE(bench->runUntil([this] { return runner->ended(); }))
            << runner->progressText().toStdString() << "; " << bench->messages().join('|').toStdString();
    }
    void endBench() {
        runner.reset();
        if (bench) bench->tearDown();
    }
    std::unique_ptr<RunBench> bench;
    std::unique_ptr<shell::PlanRunner> runner;
    model::TestPlan plan;
};

class PlanInEachWindow : public ::testing::TestWithParam<WindowCase>, protected PlanInAWindow {
protected:
    void TearDown() override { endBench(); }
};

TEST_P(PlanInEachWindow, TwoStepsRunAsTestsStartedByHand) {
    // the lab's settings, modulated as an immunity test is (an unattended START with the modulation off stops
    // at its question where the method tests modulated only)
    ASSERT_NO_FATAL_FAILURE(openAndRun(GetParam().app, GetParam().settingsFile, 1, {"first", "second"}));
    for (int i = 0; i < 2; ++i) {
        const model::StepProgress& p = runner->state().steps[std::size_t(i)];
        EXPECT_EQ(p.state, model::StepState::Done) << i << ": " << p.why.toStdString();
        EXPECT_TRUE(QFileInfo::exists(p.report)) << p.report.toStdString();
        EXPECT_TRUE(
            p.report.endsWith(model::stepReportTitle(plan, plan.steps[std::size_t(i)]) + QStringLiteral(".txt")))
            << p.report.toStdString();
        EXPECT_TRUE(QFileInfo::exists(model::fileBesideReport(p.report, QStringLiteral("csv"))));
    }
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << bench->messages().join('|').toStdString();
    EXPECT_TRUE(bench->rfOffAtGenerator());
}

// A bulk-current-injection test unmodulated (CW), a modulation ISO 11452-4 tests with, runs unattended as a
// plan's step: the plan answers its START's modulation question for it, and the step is done.
class PlanInTheAutomotiveWindow : public ::testing::Test, protected PlanInAWindow {
protected:
    void TearDown() override { endBench(); }
};

TEST_F(PlanInTheAutomotiveWindow, ACwStepOfAMethodThatTestsCwRunsUnattended) {
    ASSERT_NO_FATAL_FAILURE(openAndRun(App::Automotive, "Var/PlanStep.TSA", 0, {"CW"}));
    const model::StepProgress& p = runner->state().steps[0];
    EXPECT_EQ(p.state, model::StepState::Done) << p.why.toStdString();
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << bench->messages().join('|').toStdString();
    EXPECT_TRUE(bench->rfOffAtGenerator());
}

INSTANTIATE_TEST_SUITE_P(Windows, PlanInEachWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(appName(info.param.app));
                         });

}  // namespace
}  // namespace tarvo::runbenches
