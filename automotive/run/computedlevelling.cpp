// The computed levelling of the automotive calibrations and closed loop, with the choice "Levelling =
// computed": each level of a point comes from model::PointLevelling (its first predicted from the points
// before, each correction from the measured response), accepted by the same band and rule as the stepped
// tick's; a point it gives back goes on with the stepped tick from the level sent last.
#include "automotive/run/parts.h"
#include "model/levellingchoices.h"
#include "runcore/outcome.h"

namespace tarvo::automotive {

namespace {

// One calibration position in an automotive run.
constexpr int kPosition = 1;

}  // namespace

void Levelling::beginRun() {
    point_.reset();
    memory_.clear();
    pointNo_ = 0;
    handedBack_ = false;
}

// A level of the computed levelling: the current levelling's tick asked the interlock already, the field
// levelling's sends its level as the stepped one does.
driverlink::Outcome Levelling::sendLevel(float level, bool field) {
    return field ? ctx_.link().setLevel(level) : sendTickLevel(level);
}

bool Levelling::computing() const { return ctx_.choices().levelling == model::LevellingMethod::Computed; }

void Levelling::rememberPoint(float level, float m, std::optional<float> fwdDbm) {
    if (!computing()) return;
    model::LevelFigure figure{level, model::readingDb(m), 0, fwdDbm};
    // a point the computed levelling accepted at the level it holds leaves its measured slope too
    if (point_ && point_->done() && point_->figure().levelDbm == level) figure = point_->figure();
    memory_.remember(kPosition, pointNo_, figure);
    point_.reset();
    handedBack_ = false;
}

bool Levelling::levelComputed(float m, std::optional<float> fwdDbm, const model::AcceptanceRule& rule,
                              const model::LevelLimits& limits, model::Levelled what) {
    if (!computing() || handedBack_) return false;
    GlobalStore& g = ctx_.store();
    if (!point_) {
        point_.emplace(what, rule, limits, memory_, kPosition, ++pointNo_, g.CurLevel);
        if (point_->firstLevel() != model::wholeTenths(g.CurLevel)) {
            // the predicted level goes out; the reading at the stepped start level is not needed
            const float from = g.CurLevel;
            g.CurLevel = point_->firstLevel();
            applyStep({g.CurLevel - from, std::abs(g.CurLevel - from) >= 3.0f});
            runcore::lastCommand(sendLevel(g.CurLevel, what == model::Levelled::StriplineField));
            return true;
        }
    }
    const model::LevelDecision d = point_->take(m, fwdDbm);
    const bool field = what == model::Levelled::StriplineField;
    using model::LevelAction;
    switch (d.action) {
        case LevelAction::Set: {
            const float from = g.CurLevel;
            g.CurLevel = d.level;
            applyStep({d.level - from, d.large});
            runcore::lastCommand(sendLevel(g.CurLevel, field));
            return true;
        }
        case LevelAction::ReadAgain: ctx_.arm(runcore::StepTimer::Probe); return true;
        case LevelAction::Accept:
        case LevelAction::AcceptAtCeiling:
        case LevelAction::AcceptHigherOfPair: {
            const bool pair = d.action == LevelAction::AcceptHigherOfPair;
            if (field) {
                acceptField(pair, d.level, m);
            } else if (pair) {
                acceptStep(true, d.level);
            } else {
                g.CurLevel = d.level;
                acceptStep(false, 0);
            }
            if (!field && g.testMethod() == model::TestMethod::BciClosedLoop) run_.points().recordClosedLoopPoint();
            return true;
        }
        case LevelAction::EndAtPowerLimit:
            g.CurLevel = d.level;
            stopAtPowerLimit();
            return true;
        case LevelAction::FallBack:
            // the stepped tick takes the point on from the level sent last, with the overshoots so far
            g.CurLevel = d.level;
            g.OvershootCount = qint16(point_->overshoots());
            point_.reset();
            handedBack_ = true;
            return false;
    }
    return true;
}

}  // namespace tarvo::automotive
