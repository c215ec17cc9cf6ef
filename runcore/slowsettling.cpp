#include "runcore/slowsettling.h"

#include "platform/forms/controls.h"
#include "platform/forms/form.h"
#include "runcore/calibrationpace.h"
#include "runcore/interlock.h"
#include "runcore/runresults.h"

#include <algorithm>

namespace tarvo::runcore {

namespace {

constexpr int MinSlowerMs = 100;  // a settle time of 0 found too short becomes this

void armIn(RunContext& ctx, StepTimer timer, int ms) {
    if (forms::Timer* t = ctx.form().timer(QLatin1String(timerName(timer)))) t->setInterval(std::max(1, ms));
    ctx.arm(timer);
}

}  // namespace

bool confirmsSettling(const RunContext& ctx) {
    return ctx.choices().levelling == model::LevellingMethod::Computed && ctx.link().settling().onConfirmation();
}

void confirmSettling(RunContext& ctx, model::PointLevelling& point) { point.confirmSettling(confirmsSettling(ctx)); }

std::optional<model::LevelDecision> pointTakes(RunContext& ctx, driverlink::RunHooks& run, model::PointLevelling& point,
                                               float reading, std::optional<float> forwardDbm) {
    if (ctx.rfOffsSeen != ctx.link().rfOffs()) {
        ctx.rfOffsSeen = ctx.link().rfOffs();
        point.rfWentOff();
    }
    if (point.valueWent(reading) && readingStopsForInterlock(ctx, run)) return std::nullopt;
    const model::LevelDecision decision = point.take(reading, forwardDbm);
    noteAcceptance(ctx, point, decision);
    return decision;
}

void readAfterSettleTime(RunContext& ctx, StepTimer timer) {
    armIn(ctx, timer, ctx.link().settling().settleMs.value_or(0));
}

void settleSlower(RunContext& ctx, driverlink::RunHooks& run, StepTimer timer) {
    if (readingStopsForInterlock(ctx, run)) return;
    const int was = ctx.link().settling().settleMs.value_or(0);
    if (was >= model::LevellingChoices::MostSettleMs) {
        // nothing longer to give: the instruments need more than the program can wait, and the point reads
        // again a whole settle time on
        addResultEvent(ctx, model::kSettlingEvent, model::settlingBeyondLongestText(was));
        armIn(ctx, timer, was);
        return;
    }
    const int now = std::min(model::LevellingChoices::MostSettleMs, std::max(MinSlowerMs, was * 2));
    ctx.link().lengthenSettleTime(now);
    addResultEvent(ctx, model::kSettlingEvent, model::slowerSettlingText(was, now));
    armIn(ctx, timer, now);
}

QStringList calibrationChoicesLines(const RunContext& ctx) {
    return model::levellingReportLines(
        ctx.choices(), true, {ctx.link().settling().settleMs, model::settlingEndedOf(model::theResults()).neededMore});
}

}  // namespace tarvo::runcore
