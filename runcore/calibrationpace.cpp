/*
 * Shortens a calibration point's wait to what is left of the settle time and spares its row a
 * reading already in hand. Opening a point matches the link's interlock overlap to the pace. The
 * wait then borrows the Dwell timer, whose own interval stays in ctx.pacedDwell until endPacedWait
 * restores it. An acceptance leaves its setting in ctx.acceptedAt for the row to ask about once.
 */
#include "runcore/calibrationpace.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"
#include "store/store.h"

#include <algorithm>
#include <utility>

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
    point.limitEndProven(calibrating && confirmsSettling(ctx));
    point.instrumentsPace(pacePoint(ctx, calibrating));
    point.newFrequencyStart(startsEachFrequencyUnder(ctx, calibrating));
}

void paceCalibrationWait(RunContext& ctx, bool calibrating) {
    if (!pacedCalibration(ctx, calibrating)) return;
    forms::Timer* dwell = dwellTimer(ctx);
    if (!dwell) return;
    const int paced = std::max(1, ctx.link().settledWaitMs(0));
    // A second wait before the restore finds the paced interval still on the timer and must not
    // take it for the prescribed one: after 3000 ms paced to 40, a wait of 25 changes only
    // pacedMs.
    if (!ctx.pacedDwell || dwell->interval() != ctx.pacedDwell->pacedMs)
        ctx.pacedDwell = RunContext::PacedDwell{dwell->interval(), paced};
    ctx.pacedDwell->pacedMs = paced;
    dwell->setInterval(paced);
    ctx.store().DwellTicksLeft = 0;
}

bool firstReadingCounts(const RunContext& ctx, bool calibrating) {
    return ctx.store().CoarseStep == 1 && pacedCalibration(ctx, calibrating);
}

namespace {

bool acceptsAtLevelRead(const model::PointLevelling& point, const model::LevelDecision& decision) {
    const bool accepts =
        decision.action == model::LevelAction::Accept || decision.action == model::LevelAction::AcceptAtCeiling;
    return accepts && model::wholeTenths(decision.level) == model::wholeTenths(point.levelSent());
}

}  // namespace

void noteAcceptance(RunContext& ctx, const model::PointLevelling& point, const model::LevelDecision& decision) {
    // Any other decision clears what an earlier acceptance left.
    ctx.acceptedAt = acceptsAtLevelRead(point, decision) ? settingInForce(ctx) : std::nullopt;
}

bool rowReadingInHand(RunContext& ctx, bool calibrating) {
    // Taken out before the checks, so a refused answer uses it up too.
    const std::optional<RunContext::AcceptedAt> accepted = std::exchange(ctx.acceptedAt, std::nullopt);
    // Tested for a value first, since two empty optionals compare equal.
    return accepted && pacedCalibration(ctx, calibrating) && accepted == settingInForce(ctx);
}

driverlink::Outcome sendPointWithStart(RunContext& ctx, float mhz, std::optional<float> startDbm) {
    float& held = ctx.store().CurLevel;
    // From -12.0 held, a start of -14.5 goes out before the frequency, one of -10.0 after it.
    const bool moves = startDbm && *startDbm != model::wholeTenths(held);
    const bool lower = moves && *startDbm < held;
    if (lower) {
        held = *startDbm;
        if (const driverlink::Outcome sent = ctx.link().setLevel(held); ended(sent)) return sent;
    }
    if (const driverlink::Outcome sent = ctx.eut().nextFrequency(ctx, mhz); ended(sent) || !moves || lower) return sent;
    // Reached only for a higher level once the frequency is out; until then CurLevel keeps the old
    // one.
    held = *startDbm;
    return ctx.link().setLevel(held);
}

void endPacedWait(RunContext& ctx) {
    if (!ctx.pacedDwell) return;
    forms::Timer* dwell = dwellTimer(ctx);
    // An interval set anew during the wait stays; the note is dropped either way.
    if (dwell && dwell->interval() == ctx.pacedDwell->pacedMs) dwell->setInterval(ctx.pacedDwell->prescribedMs);
    ctx.pacedDwell.reset();
}

}  // namespace tarvo::runcore
