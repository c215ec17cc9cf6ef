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

class PlanInEachWindow : public ::testing::TestWithParam<WindowCase> {
protected:
    void SetUp() override {
        bench = makeBench(GetParam().app);
        bench->setUp();
    }
    void TearDown() override {
        runner.reset();
        if (bench) bench->tearDown();
    }
    std::unique_ptr<RunBench> bench;
    std::unique_ptr<shell::PlanRunner> runner;
};

TEST_P(PlanInEachWindow, TwoStepsRunAsTestsStartedByHand) {
    const App app = GetParam().app;
    ASSERT_TRUE(bench->open(RunKind::Test));
    // the lab's settings, modulated as an immunity test is (an unattended START with the modulation off stops
    // at its question), saved from the window with its instruments chosen
    const windows::SettingsInUse inUse = windows::settingsInUse(app);
    inUse.settings.ModIndex = 1;
    inUse.settings.Depth = 80;
    const QString file = bench->testBench().path(QLatin1String(GetParam().settingsFile));
    ASSERT_TRUE(windows::saveAsPair(inUse, file, windows::displayFileNamedIn(inUse.settings)));
    model::TestPlan plan;
    plan.title = QStringLiteral("Plan %1").arg(QLatin1String(appName(app)));
    plan.eut = QStringLiteral("Controller X");
    plan.operatorName = QStringLiteral("J. Smith");
    for (const char* title : {"first", "second"})
        plan.steps.push_back(
            {app, model::PlanRun::Test, QLatin1String(GetParam().settingsFile), {}, QLatin1String(title), {}});
    const QString planPath = bench->testBench().path(QStringLiteral("Plans/p.plan"));
    runner =
        std::make_unique<shell::PlanRunner>(planPath, plan, model::freshState(plan), shell::PlanOptions{true, false});
    runner->start(0);
    ASSERT_TRUE(bench->runUntil([this] { return runner->ended(); }))
        << runner->progressText().toStdString() << "; " << bench->messages().join('|').toStdString();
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

INSTANTIATE_TEST_SUITE_P(Windows, PlanInEachWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(appName(info.param.app));
                         });

}  // namespace
}  // namespace tarvo::runbenches
