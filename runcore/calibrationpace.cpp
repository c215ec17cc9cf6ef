#include "runcore/calibrationpace.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "runcore/slowsettling.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::runcore {

namespace {

forms::Timer* dwellTimer(RunContext& ctx) { return ctx.form().timer(QLatin1String(timerName(StepTimer::Dwell))); }

}  // namespace

bool pacedCalibration(const RunContext& ctx, bool calibrating) {
    return calibrating && ctx.choices().instrumentsPace() && confirmsSettling(ctx);
}

bool pacePoint(RunContext& ctx, bool calibrating) {
    const bool paced = pacedCalibration(ctx, calibrating);
    if (ctx.link().interlockOverlapped() != paced) ctx.link().setInterlockOverlap(paced);
    return paced;
}

void openComputedPoint(RunContext& ctx, model::PointLevelling& point, bool calibrating) {
    confirmSettling(ctx, point);
    point.instrumentsPace(pacePoint(ctx, calibrating));
}

void paceCalibrationWait(RunContext& ctx, bool calibrating) {
    if (!pacedCalibration(ctx, calibrating)) return;
    forms::Timer* dwell = dwellTimer(ctx);
    if (!dwell) return;
    const int paced = std::max(1, ctx.link().settledWaitMs(0));
    if (!ctx.pacedDwell || dwell->interval() != ctx.pacedDwell->pacedMs)
        ctx.pacedDwell = RunContext::PacedDwell{dwell->interval(), paced};
    ctx.pacedDwell->pacedMs = paced;
    dwell->setInterval(paced);
    ctx.store().DwellTicksLeft = 0;
}

bool firstReadingCounts(const RunContext& ctx, bool calibrating) {
    return ctx.store().CoarseStep == 1 && pacedCalibration(ctx, calibrating);
}

void endPacedWait(RunContext& ctx) {
    if (!ctx.pacedDwell) return;
    forms::Timer* dwell = dwellTimer(ctx);
    if (dwell && dwell->interval() == ctx.pacedDwell->pacedMs) dwell->setInterval(ctx.pacedDwell->prescribedMs);
    ctx.pacedDwell.reset();
}

}  // namespace tarvo::runcore
