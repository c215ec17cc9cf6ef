// A plan's steps in the conducted and the automotive windows: each step's settings file (saved by the
// lab with its instruments chosen) opened through the window's File > Open, its test started by START with
// the table its settings name, its report and results kept, as in the radiated window; a conducted
// multi-scan step's CW row ending after its CW time with no operator.
#include "model/results.h"
#include "model/settingsload.h"
#include "model/testplan.h"
#include "platform/files/vbnum.h"
#include "shell/plan/planrunner.h"
#include "tests/runbenches/runbench.h"
#include "windows/settingsfiles.h"

#include <QFileInfo>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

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
        ASSERT_NO_FATAL_FAILURE(openWithSettings(app, settingsFile, modulation));
        std::vector<Step> steps;
        for (const QString& title : titles) steps.push_back({QLatin1String(settingsFile), title});
        runPlan(app, steps);
    }
    // The window of `app` opened on its bench for a test, the lab's settings saved from it with its instruments
    // chosen, modulated by `modulation`, as `settingsFile`.
    void openWithSettings(App app, const char* settingsFile, qint16 modulation) {
        bench = makeBench(app);
        bench->setUp();
        ASSERT_TRUE(bench->open(RunKind::Test));
        const windows::SettingsInUse inUse = windows::settingsInUse(app);
        inUse.settings.ModIndex = modulation;
        inUse.settings.Depth = 80;
        const QString file = bench->testBench().path(QLatin1String(settingsFile));
        ASSERT_TRUE(windows::saveAsPair(inUse, file, windows::displayFileNamedIn(inUse.settings)));
    }
    // A plan of these steps (a settings file and a title each) run unattended to its end, within `boundMs` of
    // clock time.
    struct Step {
        QString settingsFile, title;
    };
    void runPlan(App app, const std::vector<Step>& steps, qint64 boundMs = testsupport::kRunBoundMs) {
        plan.title = QStringLiteral("Plan %1").arg(QLatin1String(appName(app)));
        plan.eut = QStringLiteral("Controller X");
        plan.operatorName = QStringLiteral("J. Smith");
        for (const Step& step : steps)
            plan.steps.push_back({app, model::PlanRun::Test, step.settingsFile, {}, step.title, {}});
        const QString planPath = bench->testBench().path(QStringLiteral("Plans/p.plan"));
        runner = std::make_unique<shell::PlanRunner>(planPath, plan, model::freshState(plan),
                                                     shell::PlanOptions{true, false});
        runner->start(0);
        ASSERT_TRUE(bench->runUntil([this] { return runner->ended(); }, boundMs))
            << runner->progressText().toStdString() << " (" << runcore::phaseName(bench->phase()) << "); "
            << bench->messages().join('|').toStdString();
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

// A conducted multi-scan step run unattended whose third row is CW (the multi-scan dialog leaves a CW row without
// a dwell of its own): the CW row holds RF on at its frequency for the CW time its dialog takes (or, with none
// set, the 30 s the dialog shows), then RF goes off at the generator before the row after it sets anything; that
// row and the plan's next step run and the plan ends, every step done.
struct CwRowCase {
    const char* name;
    qint16 cwTime;  // the rows' CW time, s (-1: none)
    qint64 heldMs;  // how long the CW row holds
};
const CwRowCase kCwRows[] = {{"ItsCwTime", 3, 3000}, {"NoCwTimeSet", -1, 30000}};

class PlanInTheConductedWindow : public ::testing::TestWithParam<CwRowCase>, protected PlanInAWindow {
protected:
    void TearDown() override { endBench(); }
    static constexpr float kCwMhz = 20;
    // Rows 10-11 and 11-12 MHz, the CW row at 20 MHz, then 12-13 MHz, each from the bench's table.
    static void setRows(model::TestSettings& s, qint16 cwTime) {
        s.MultiScan = kTrue;
        s.MsRowCount = 4;
        s.StepInPercent = 1;  // the step type of the tables in use: the bench's table steps in percent
        s.CWTime = cwTime;
        const float starts[] = {10, 11, 0, 12};
        for (std::size_t i = 0; i < 4; ++i) {
            const bool cw = i == 2;
            s.MsStartFreq[i] = cw ? -1 : starts[i];
            s.MsStopFreq[i] = cw ? -1 : starts[i] + 1;
            s.MsStepPercent[i] = 1;
            s.MsStepFreq[i] = 1;
            s.MsDwell[i] = cw ? -1 : 200;
            s.MsTestLevel[i] = 10;
            s.MsModIndex[i] = 1;
            s.MsDepth[i] = 80;
            s.MsCWOn[i] = cw ? kTrue : kFalse;
            s.MsCWFreq[i] = cw ? kCwMhz : -1;
            s.MsTableName[i].set(s.TableName.value());
        }
    }
};

// When the generator first and last stood at a frequency with RF on (the first stay there only).
struct FirstStay {
    double mhz = 0;
    std::optional<qint64> from;
    qint64 to = 0;
    bool left = false;
    void at(qint64 nowMs, const std::optional<testbench::GeneratorState>& g) {
        const bool there = g && g->rfOn && std::abs(g->freqMhz - mhz) < 0.5;
        if (left || (!there && !from)) return;
        if (!there) {
            left = true;
            return;
        }
        if (!from) from = nowMs;
        to = nowMs;
    }
};

TEST_P(PlanInTheConductedWindow, ACwRowEndsAfterItsCwTimeAndTheRowsAndStepsAfterItRun) {
    ASSERT_NO_FATAL_FAILURE(openWithSettings(App::Conducted, "Var/PlanStep.TSC", 1));
    model::TestSettings rows = windows::settingsInUse(App::Conducted).settings;
    setRows(rows, GetParam().cwTime);
    ASSERT_TRUE(model::CondSaveTestSettings(bench->testBench().path(QStringLiteral("Var/Rows.TSC")), rows));
    FirstStay cw;
    cw.mhz = kCwMhz;
    bench->onClockMove([&](qint64 nowMs) { cw.at(nowMs, bench->testBench().generatorState()); });
    ASSERT_NO_FATAL_FAILURE(runPlan(App::Conducted,
                                    {{QStringLiteral("Var/Rows.TSC"), QStringLiteral("rows")},
                                     {QStringLiteral("Var/PlanStep.TSC"), QStringLiteral("single")}},
                                    30 * 60 * 1000));
    bench->onClockMove({});
    for (std::size_t i = 0; i < 2; ++i) {
        const model::StepProgress& p = runner->state().steps[i];
        EXPECT_EQ(p.state, model::StepState::Done) << i << ": " << p.why.toStdString();
    }
    EXPECT_EQ(runner->exitStatus(), shell::PlanAllGo) << bench->messages().join('|').toStdString();
    // the CW row held its time with RF on, and not longer, on the clock (its frequency seen at each move of the
    // clock within it)
    ASSERT_TRUE(cw.from) << "the CW row never held RF on at its frequency";
    EXPECT_GE(cw.to - *cw.from, GetParam().heldMs);
    EXPECT_LE(cw.to - *cw.from, GetParam().heldMs + 500);
    // then RF off at the generator, before the next row's first frequency (on the table's grid by 12 MHz)
    const QStringList commands = bench->testBench().simulatorCommands();
    const auto frequencyAt = [&](qsizetype i) {
        return commands[i].startsWith(QLatin1String("#SCFR ")) ? vb::Val(commands[i].mid(6)) : -1.0;
    };
    qsizetype held = -1, next = -1;
    for (qsizetype i = 0; i < commands.size() && next < 0; ++i) {
        const double mhz = frequencyAt(i);
        if (held < 0 && std::abs(mhz - kCwMhz) < 0.5)
            held = i;
        else if (held >= 0 && mhz > 0)
            next = i;
    }
    ASSERT_GE(held, 0);
    ASSERT_GT(next, held) << "the row after the CW row never ran";
    EXPECT_NEAR(frequencyAt(next), 12, 0.1);
    const QStringList between = commands.mid(held, next - held);
    EXPECT_TRUE(std::any_of(between.begin(), between.end(), [](const QString& c) {
        return c.startsWith(QLatin1String("#SRFO OFF"));
    })) << between.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(bench->rfOffAtGenerator());
}

INSTANTIATE_TEST_SUITE_P(CwRows, PlanInTheConductedWindow, ::testing::ValuesIn(kCwRows),
                         [](const ::testing::TestParamInfo<CwRowCase>& info) { return std::string(info.param.name); });

INSTANTIATE_TEST_SUITE_P(Windows, PlanInEachWindow, ::testing::ValuesIn(kWindows),
                         [](const ::testing::TestParamInfo<WindowCase>& info) {
                             return std::string(appName(info.param.app));
                         });

}  // namespace
}  // namespace tarvo::runbenches
