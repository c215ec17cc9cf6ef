// The first step's timers and phase at the end of a start, on a window holding the step chain's
// timers: a table run's dwell begins (its CW hold's too), a levelled run leaves its first step to the
// levelling with the dwell and step timers resting, and a run paused while the start's commands ran
// stays paused with no dwell armed. The frequency command's dwell waits in a table run only.
#include "runcore/firstdwell.h"
#include "platform/forms/form.h"
#include "platform/forms/table.h"
#include "store/processstate.h"
#include "store/store.h"
#include "tests/support/wholerunbench.h"

#include <gtest/gtest.h>

#include <memory>

namespace tarvo::runcore {
namespace {

struct FirstStepCase {
    const char* name;
    bool tableRun;
    bool holdsCw;
    bool paused;
    RunPhase before;  // the phase the start set
    bool dwellArmed;
    RunPhase after;
};

class FirstStep : public ::testing::TestWithParam<FirstStepCase> {
protected:
    void SetUp() override {
        testsupport::ensureApplication();
        resetProcessState();
        window = std::make_unique<Form>(QStringLiteral("StepChain"));
        window->build({row::timer("TimerDwell"), row::timer("TimerProbe"), row::timer("TimerContinue")});
        ctx = std::make_unique<RunContext>(*window, model::App::Conducted);
        for (StepTimer t : {StepTimer::Dwell, StepTimer::Probe, StepTimer::Continue}) ctx->arm(t, false);
    }
    void TearDown() override { resetProcessState(); }

    std::unique_ptr<Form> window;
    std::unique_ptr<RunContext> ctx;
};

TEST_P(FirstStep, BeginsAtTheEndOfTheStart) {
    const FirstStepCase& c = GetParam();
    ctx->setPhase(c.before);
    ctx->holdsCw = c.holdsCw;
    store().TestPaused = c.paused ? kTrue : kFalse;
    beginFirstStep(*ctx, c.tableRun);
    EXPECT_EQ(ctx->armed(StepTimer::Dwell), c.dwellArmed);
    EXPECT_FALSE(ctx->armed(StepTimer::Continue));
    EXPECT_EQ(ctx->phase(), c.after) << phaseName(ctx->phase());
}

INSTANTIATE_TEST_SUITE_P(
    Starts, FirstStep,
    ::testing::Values(
        FirstStepCase{"TableRun", true, false, false, RunPhase::Dwelling, true, RunPhase::Dwelling},
        FirstStepCase{"TableCwHold", true, true, false, RunPhase::CwHold, true, RunPhase::CwHold},
        FirstStepCase{"TableRunPausedMeanwhile", true, false, true, RunPhase::Dwelling, false, RunPhase::Paused},
        FirstStepCase{"LevelledRun", false, false, false, RunPhase::Levelling, false, RunPhase::Levelling},
        FirstStepCase{"LevelledRunFromItsStep", false, false, false, RunPhase::Stepping, false, RunPhase::Levelling},
        FirstStepCase{"LevelledRunPausedMeanwhile", false, false, true, RunPhase::Levelling, false, RunPhase::Paused}),
    [](const ::testing::TestParamInfo<FirstStepCase>& info) { return std::string(info.param.name); });

TEST_F(FirstStep, TheFrequencyCommandsDwellWaitsInATableRunOnly) {
    for (const bool tableRun : {true, false}) {
        ctx->setPhase(RunPhase::Stepping);
        ctx->arm(StepTimer::Dwell);
        ctx->arm(StepTimer::Continue);
        holdFirstDwell(*ctx, tableRun);
        EXPECT_EQ(ctx->armed(StepTimer::Dwell), !tableRun) << tableRun;
        EXPECT_EQ(ctx->armed(StepTimer::Continue), !tableRun) << tableRun;
    }
}

}  // namespace
}  // namespace tarvo::runcore
