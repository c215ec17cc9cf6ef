/*
 * Decides, reading by reading, whether a levelling step may act on what the probe shows or has to
 * wait and read again. Computed points pass through pointTakes and stepped ones through
 * steppedReadingSettled. Both compare against ctx.shownBeforeSetting, which matches the setting in
 * force only once noteLevelledReading has seen a reading there. The settle time is kept by the
 * link, so a lengthening in settleSlower also stretches the later waits of readAfterSettleTime.
 */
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

// The interval is set before arming, so the wait runs on the new one; a settle time of 0, or none,
// becomes 1 ms.
void armIn(RunContext& ctx, StepTimer timer, int ms) {
    if (forms::Timer* t = ctx.form().timer(QLatin1String(timerName(timer)))) t->setInterval(std::max(1, ms));
    ctx.arm(timer);
}

}  // namespace

bool confirmsSettling(const RunContext& ctx) {
    return ctx.choices().computed() && ctx.link().settling().onConfirmation();
}

void confirmSettling(RunContext& ctx, model::PointLevelling& point) { point.confirmSettling(confirmsSettling(ctx)); }

std::optional<model::LevelDecision> pointTakes(RunContext& ctx, driverlink::RunHooks& run, model::PointLevelling& point,
                                               float reading, std::optional<float> forwardDbm) {
    if (ctx.rfOffsSeen != ctx.link().rfOffs()) {
        ctx.rfOffsSeen = ctx.link().rfOffs();
        point.rfWentOff();
    }
    // The order matters: the interlock is asked only when the value went, and a stop here leaves
    // before the point has taken the reading.
    if (point.valueWent(reading) && readingStopsForInterlock(ctx, run)) return std::nullopt;
    point.probeShowed(ctx.shownBeforeSetting);
    const model::LevelDecision decision = point.take(reading, forwardDbm);
    noteAcceptance(ctx, point, decision);
    const std::optional<RunContext::AcceptedAt> setting = settingInForce(ctx);
    if (decision.action == model::LevelAction::FallBack && reading >= 0 && setting)
        ctx.steppedSettling.confirmed(*setting, reading);  // the steps take the point on from this reading
    return decision;
}

void readAfterSettleTime(RunContext& ctx, StepTimer timer) {
    armIn(ctx, timer, ctx.link().settling().settleMs.value_or(0));
}

// For example, a level reads 3.0 then 3.1, and the next level reads 4.0: shownBeforeSetting
// becomes 3.1 and stays so while that level is read again. Levels equal in whole tenths count as
// one setting.
void noteLevelledReading(RunContext& ctx, float reading) {
    // RF off and on again at a frequency and level gives the field it gave before: no setting of its own
    const std::pair<float, float> setting{ctx.link().lastSentFrequency(),
                                          model::wholeTenths(ctx.link().lastSentLevel().value_or(0))};
    if (ctx.lastReadingSetting != setting) {
        ctx.shownBeforeSetting = ctx.lastLevelledReading;
        ctx.lastReadingSetting = setting;
    }
    ctx.lastLevelledReading = reading;
}

// Carries the count of RF offs, unlike the pair noteLevelledReading compares, so the same
// frequency and level after an RF off give a different value.
std::optional<RunContext::AcceptedAt> settingInForce(const RunContext& ctx) {
    const std::optional<float> level = ctx.link().lastSentLevel();
    if (!level) return std::nullopt;
    return RunContext::AcceptedAt{ctx.link().lastSentFrequency(), model::wholeTenths(*level), ctx.link().rfOffs()};
}

bool steppedReadingSettled(RunContext& ctx, driverlink::RunHooks& run, float reading, const model::Band& band,
                           StepTimer timer) {
    const std::optional<RunContext::AcceptedAt> setting = settingInForce(ctx);
    // Without confirmed settling, or before a level went out, the reading is used as it stands.
    if (!confirmsSettling(ctx) || !setting) return true;
    switch (ctx.steppedSettling.take(*setting, reading, ctx.shownBeforeSetting, band)) {
        case model::SteppedSettling::Verdict::Use: return true;
        case model::SteppedSettling::Verdict::ReadAgain: readAfterSettleTime(ctx, timer); return false;
        case model::SteppedSettling::Verdict::SettleSlower: settleSlower(ctx, run, timer); return false;
    }
    return true;
}

void settleSlower(RunContext& ctx, driverlink::RunHooks& run, StepTimer timer) {
    // Returns with the settle time unchanged and the timer not armed here.
    if (readingStopsForInterlock(ctx, run)) return;
    const int was = ctx.link().settling().settleMs.value_or(0);
    if (was >= model::LevellingChoices::MostSettleMs) {
        // nothing longer to give: the instruments need more than the program can wait, and the point reads
        // again a whole settle time on
        addResultEvent(ctx, model::kSettlingEvent, model::settlingBeyondLongestText(was));
        armIn(ctx, timer, was);
        return;
    }
    // From 0 or 30 ms this gives 100, from 80 ms 160; a doubling beyond the longest is cut to it.
    const int now = std::min(model::LevellingChoices::MostSettleMs, std::max(MinSlowerMs, was * 2));
    ctx.link().lengthenSettleTime(now);
    addResultEvent(ctx, model::kSettlingEvent, model::slowerSettlingText(was, now));
    armIn(ctx, timer, now);
}

// Reads the settle time from the link when called, so a lengthening after the call is missing from
// the lines.
QStringList calibrationChoicesLines(const RunContext& ctx) {
    return model::levellingReportLines(
        ctx.choices(), true, {ctx.link().settling().settleMs, model::settlingEndedOf(model::theResults()).neededMore});
}

}  // namespace tarvo::runcore
