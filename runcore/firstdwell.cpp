#include "runcore/firstdwell.h"

#include "store/store.h"

namespace tarvo::runcore {

void holdFirstDwell(RunContext& ctx, bool tableRun) {
    if (!tableRun) return;
    ctx.arm(StepTimer::Dwell, false);
    ctx.arm(StepTimer::Continue, false);
}

void beginFirstStep(RunContext& ctx, bool tableRun) {
    const bool paused = isSet(store().TestPaused);
    if (tableRun && !paused) {
        ctx.arm(StepTimer::Dwell);
        return;
    }
    ctx.arm(StepTimer::Dwell, false);
    ctx.arm(StepTimer::Continue, false);
    ctx.followSend(tableRun);
}

}  // namespace tarvo::runcore
