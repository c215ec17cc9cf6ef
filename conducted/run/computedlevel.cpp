/*
 * Turns a step's levelling request into an acceptance rule and level limits, and opens one point
 * on them. startPoint comes first; remember then files that point's outcome in the memory handed
 * to later points, and does nothing without a point.
 */
#include "conducted/run/computedlevel.h"

#include "conducted/run/levelsteps.h"

namespace tarvo::conducted {

namespace {

model::AcceptanceRule ruleOf(const ConductedLevelling& how) {
    const float t = how.testLevel;
    // A test level of 3 with a tolerance of 0.5 gives a band from 3 to 3.5.
    if (!how.probe) return model::AcceptanceRule::fixed({t, float(double(t) + double(how.tolerance))});
    // the probe's target comes down after overshoots; the test level stays the band's top
    const qint16 first = how.windowOpen ? 1 : 0;
    return {{currentProbeTarget(t, first), t}, {currentProbeTarget(t, 1), t}, {currentProbeTarget(t, 4), t}};
}

model::LevelLimits limitsOf(const ConductedLevelling& how) {
    model::LevelLimits l{how.genMinDbm, how.genMaxDbm, std::nullopt, std::nullopt, std::nullopt};
    if (how.probe) l.ceilingDbm = how.tableLevel;  // the table level is never passed
    return l;
}

}  // namespace

bool ComputedLevel::startPoint(int index, float freq, float steppedStartDbm, const ConductedLevelling& how) {
    // A step played again keeps its point and any fall-back already made; resetting here would
    // restart the computed levelling.
    if (point_ && index == index_ && freq == freq_) return false;
    const model::Levelled levelled =
        how.probe ? model::Levelled::ConductedProbeCurrent : model::Levelled::ConductedVoltage;
    point_.emplace(levelled, ruleOf(how), limitsOf(how), memory_, 1, index, steppedStartDbm);
    index_ = index;
    freq_ = freq;
    fellBack_ = false;
    return true;
}

void ComputedLevel::remember(float levelDbm, float reading) {
    if (!point_) return;
    model::LevelFigure f = point_->figure();
    // The point's own figure stands only if it finished without a fall-back at this level in
    // tenths; otherwise the caller's level and reading replace it.
    if (fellBack_ || !point_->done() || f.levelDbm != model::wholeTenths(levelDbm))
        f = {model::wholeTenths(levelDbm), model::readingDb(reading), 0, std::nullopt};
    memory_.remember(1, index_, f);
}

}  // namespace tarvo::conducted
