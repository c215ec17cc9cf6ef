// The computed levelling of the automotive calibrations and closed loop, with the choice "Levelling =
// computed": each level of a point comes from model::PointLevelling (its first predicted from the points
// before, each correction from the measured response), accepted by the same band and rule as the stepped
// tick's; a point it gives back goes on with the stepped tick from the level sent last.
#include "automotive/run/levelrules.h"
#include "automotive/run/parts.h"
#include "model/levelling.h"
#include "model/levellingchoices.h"
#include "runcore/calibrationpace.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"

namespace tarvo::automotive {

namespace {

// One calibration position in an automotive run.
constexpr int kPosition = 1;

// The computed levelling predicts the points of the run, of test method `method`.
bool predictsPoints(const AutoRun& run, const runcore::RunContext& ctx, model::TestMethod method) {
    return ctx.choices().computed() && !run.isTableLevelRun() && ctx.store().testMethod() == method;
}

}  // namespace

void ComputedLevelling::beginRun() {
    computed_.begin();
    pointNo_ = 0;
}

void ComputedLevelling::rememberPoint(float level, float m, std::optional<float> fwdDbm) {
    if (ctx_.choices().computed()) computed_.remember(kPosition, pointNo_, level, m, fwdDbm);
}

ComputedLevelling::PointInputs ComputedLevelling::pointInputs() const {
    const GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    model::LevelLimits limits{s.GenMinLevel, s.GenMaxLevel, std::nullopt, std::nullopt, std::nullopt};
    if (g.testMethod() == model::TestMethod::MakeStriplineTable) {
        const float upper = float(double(g.TargetLevel) + double(s.Toller));
        return {model::Levelled::StriplineField, model::AcceptanceRule::fixed({g.TargetLevel, upper}), limits};
    }
    // the current window of the limit at the step's frequency, by the overshoots so far (the probe reading
    // x 50 ohm)
    const float limitAmperes = model::LimitAt(g.LimitData, run_.parts().steps.freqInForce()) / 1000.0f;
    auto band = [&](qint16 overshoots) {
        const TargetWindow w =
            targetWindow(limitAmperes, overshoots, g.LimitData.Tolerance, toleranceOptionOf(g.LimitData));
        return model::Band{w.lower, w.upper};
    };
    // the closed loop's levels stay under its forward-power limit, its first under the table level
    if (g.testMethod() == model::TestMethod::BciClosedLoop && !run_.parts().steps.calibrating()) {
        limits.forwardLimitDbm = st_.FwdPowerLimitDbm;
        limits.firstLevelAtMostDbm = g.TableLevel;
    }
    // with the EUT watched the closed loop levels into the window its first overshoot opens, from the start
    return {model::Levelled::AutomotiveCurrent,
            {band(run_.parts().current.climbsFromUnder() ? 1 : 0), band(1), band(4)},
            limits};
}

float ComputedLevelling::openComputedPoint() {
    const float held = ctx_.store().CurLevel;
    const PointInputs in = pointInputs();
    model::PointLevelling& point = computed_.open(in.what, in.rule, in.limits, kPosition, ++pointNo_, held);
    runcore::openComputedPoint(ctx_, point, run_.parts().steps.calibrating());
    const float first = point.firstLevel();
    if (first != model::wholeTenths(held)) applyStep({first - held, std::abs(first - held) >= 3.0f});
    return first;
}

std::optional<float> ComputedLevelling::calibrationPointStart() {
    if (!predictsPoints(run_, ctx_, model::TestMethod::MakeTable) &&
        !predictsPoints(run_, ctx_, model::TestMethod::MakeStriplineTable))
        return std::nullopt;
    return openComputedPoint();
}

void ComputedLevelling::predictNextPoint() {
    if (!predictsPoints(run_, ctx_, model::TestMethod::BciClosedLoop)) return;
    GlobalStore& g = ctx_.store();
    const float first = openComputedPoint();
    if (first == model::wholeTenths(g.CurLevel)) return;
    g.CurLevel = first;
    runcore::lastCommand(ctx_.link().setLevel(first));
}

bool ComputedLevelling::levelComputed(float m, std::optional<float> fwdDbm) {
    if (!ctx_.choices().computed() || computed_.handedBack()) return false;
    GlobalStore& g = ctx_.store();
    const model::Levelled what = pointInputs().what;
    if (!computed_.inHand()) {
        const float first = openComputedPoint();
        if (first != model::wholeTenths(g.CurLevel)) {
            // the predicted level goes out; the reading at the stepped start level is not needed
            g.CurLevel = first;
            runcore::lastCommand(sendTickLevel(first));
            return true;
        }
    }
    model::PointLevelling& point = *computed_.inHand();
    const std::optional<model::LevelDecision> taken = runcore::pointTakes(ctx_, run_, point, m, fwdDbm);
    if (!taken) return true;  // the step stopped for the interlock
    const model::LevelDecision& d = *taken;
    const bool field = what == model::Levelled::StriplineField;
    using model::LevelAction;
    switch (d.action) {
        case LevelAction::Set: {
            const float from = g.CurLevel;
            g.CurLevel = d.level;
            applyStep({d.level - from, d.large});
            runcore::lastCommand(sendTickLevel(g.CurLevel));
            return true;
        }
        case LevelAction::ReadAgain: ctx_.arm(runcore::StepTimer::Probe); return true;
        case LevelAction::ReadAfterSettling: runcore::readAfterSettleTime(ctx_, runcore::StepTimer::Probe); return true;
        case LevelAction::SettleSlower: runcore::settleSlower(ctx_, run_, runcore::StepTimer::Probe); return true;
        case LevelAction::Accept:
        case LevelAction::AcceptAtCeiling:
        case LevelAction::AcceptHigherOfPair: {
            const bool pair = d.action == LevelAction::AcceptHigherOfPair;
            if (field) {
                run_.parts().field.acceptField(pair, d.level, m);
            } else if (pair) {
                run_.parts().current.acceptStep(true, d.level);
            } else {
                g.CurLevel = d.level;
                run_.parts().current.acceptStep(false, 0);
            }
            if (!field && g.testMethod() == model::TestMethod::BciClosedLoop)
                run_.parts().points.recordClosedLoopPoint();
            return true;
        }
        case LevelAction::EndAtPowerLimit:
            g.CurLevel = d.level;
            run_.parts().current.stopAtPowerLimit();
            return true;
        case LevelAction::FallBack:
            // the stepped tick takes the point on from the level sent last, with the overshoots so far
            g.CurLevel = d.level;
            g.OvershootCount = qint16(point.overshoots());
            computed_.drop(true);
            return false;
    }
    return true;
}

}  // namespace tarvo::automotive
