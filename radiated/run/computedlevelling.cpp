// The computed levelling of a radiated calibration and closed-loop test, with the choice "Levelling =
// computed": each level of a point comes from model::PointLevelling (its first predicted from the points
// levelled before, at a new position from the previous position at that frequency; in a paced
// constant-field calibration a point nothing before predicts, from the lab's previous calibration of the
// same name and grid; each correction from the measured response), accepted in the window the stepped
// tick accepts. A point it gives back (near saturation, a response that is not monotonic, a level out of
// the generator's range, a level another hand sent) is levelled on by the stepped tick from the level
// sent last. With "CarrierLevelling = on" a modulated closed-loop test levels the unmodulated carrier
// and dwells with the modulation on.
#include "model/levelling.h"
#include "model/levellingchoices.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "radiated/run/parts.h"
#include "radiated/run/previouscalibration.h"
#include "radiated/run/runrules.h"
#include "runcore/calibrationpace.h"
#include "runcore/newfrequency.h"
#include "runcore/outcome.h"
#include "runcore/slowsettling.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

constexpr int ProbeCoarseMs = 1500;

}  // namespace

void FieldLevelling::beginRun() {
    computedOn_ = ctx_.choices().levelling == model::LevellingMethod::Computed;
    previous_ = predictsFromPrevious() ? readPreviousCalibration(ctx_.settings()) : model::PriorCalibration{};
    forgetPoints();
}

// A paced constant-field calibration (a constant-power one replays the first position's levels).
bool FieldLevelling::predictsFromPrevious() const {
    return computedOn_ && runcore::pacedCalibration(ctx_, run_.state().CalPosition > 0) &&
           ctx_.settings().CalMethod != 0;
}

// The previous calibration disagreed with the bench: no point of this run is predicted from it.
void FieldLevelling::dropPrevious() {
    previous_ = {};
    memory_.takePrior({});
}

void FieldLevelling::forgetPoints() {
    memory_.clear();
    memory_.takePrior(previous_);
    point_.reset();
    pointIndex_ = -1;
    handedBack_ = false;
}

bool FieldLevelling::levelsTestPoints() const {
    return run_.state().CalPosition == 0 && !isSet(ctx_.store().MakingTable) && !run_.isTableLevelRun();
}

bool FieldLevelling::climbsFromUnder() const { return levelsTestPoints() && runcore::climbsFromUnder(ctx_); }

bool FieldLevelling::levelsOnCarrier() const {
    return ctx_.choices().carrierLevelling && levelsTestPoints() && ctx_.settings().ModIndex != 0;
}

int FieldLevelling::positionOfPoint() const { return std::max<int>(1, run_.state().CalPosition); }

// The point of the frequency held, opened when it is new: its band is the stepped tick's window above the
// target. True when it was opened.
bool FieldLevelling::openPoint(int position, float steppedStartDbm) {
    const GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (point_ && position == pointPosition_ && g.PointIndex == pointIndex_ && g.CurFreq == pointFreq_) return false;
    const float target = levellingTarget(s, isSet(g.MakingTable));
    const float upper = float(double(target) + double(levellingTolerance(s)));
    const model::LevelLimits limits{s.GenMinLevel, s.GenMaxLevel, std::nullopt, std::nullopt, std::nullopt};
    point_.emplace(model::Levelled::RadiatedField, model::AcceptanceRule::fixed({target, upper}), limits, memory_,
                   position, g.PointIndex, model::wholeTenths(steppedStartDbm));
    runcore::openComputedPoint(ctx_, *point_, state().CalPosition > 0);
    pointPosition_ = position;
    pointIndex_ = g.PointIndex;
    pointFreq_ = g.CurFreq;
    handedBack_ = false;
    return true;
}

float FieldLevelling::pointStartLevel(int position, float steppedStartDbm) {
    if (!computing()) return steppedStartDbm;
    openPoint(position, steppedStartDbm);
    return point_->firstLevel();
}

float FieldLevelling::firstPointLevel(float steppedStartDbm) {
    if (climbsFromUnder()) steppedStartDbm = runcore::firstPointStartDbm(ctx_, steppedStartDbm);
    return pointStartLevel(positionOfPoint(), steppedStartDbm);
}

std::optional<float> FieldLevelling::nextPointStart() {
    if (!computing() || run_.isTableLevelRun() || ctx_.runEnded()) return std::nullopt;
    // the later positions of a constant-power calibration replay the first position's levels
    if (!ctx_.settings().CalMethod && state().CalPosition > 1) return std::nullopt;
    return pointStartLevel(positionOfPoint(), ctx_.store().CurLevel);
}

driverlink::Outcome FieldLevelling::sendNextPoint(float mhz) {
    if (state().CalPosition > 0) return runcore::sendPointWithStart(ctx_, mhz, nextPointStart());
    const driverlink::Outcome sent = ctx_.eut().nextFrequencyFromUnder(ctx_, mhz, levelsTestPoints());
    if (runcore::ended(sent)) return sent;
    if (const driverlink::Outcome read = readAtArrival(); runcore::ended(read)) return read;
    GlobalStore& g = ctx_.store();
    const std::optional<float> first = nextPointStart();
    if (!first || *first == model::wholeTenths(g.CurLevel)) return sent;
    g.CurLevel = *first;
    return ctx_.link().setLevel(*first);
}

bool FieldLevelling::computedTick(float reading) {
    if (!computing() || run_.isTableLevelRun()) return false;
    GlobalStore& g = ctx_.store();
    if (openPoint(positionOfPoint(), g.CurLevel) && point_->firstLevel() != model::wholeTenths(g.CurLevel)) {
        // the predicted first level; this reading was taken at the stepped start
        g.CurLevel = point_->firstLevel();
        runcore::lastCommand(ctx_.link().setLevel(g.CurLevel));
        return true;
    }
    if (handedBack_ || point_->done()) return false;
    // a level another hand sent (a continue after a pause, the operator's step) is the stepped tick's
    if (point_->levelSent() != model::wholeTenths(g.CurLevel)) {
        handedBack_ = true;
        return false;
    }
    if (reading > 0) g.TargetLevel = levellingTarget(ctx_.settings(), isSet(g.MakingTable));
    const std::optional<model::LevelDecision> taken = runcore::pointTakes(ctx_, run_, *point_, reading);
    if (!taken) return true;  // the step stopped for the interlock
    const model::LevelDecision& d = *taken;
    if (point_->priorDisagrees()) dropPrevious();
    using model::LevelAction;
    switch (d.action) {
        case LevelAction::Set:
            if (auto* monitor = w_.find(QStringLiteral("tbMakeMonitor"))) monitor->setBackColor(tarvo::QBColor(12));
            if (d.large) {
                g.CoarseStep = -1;  // the next tick throws one reading away, after the coarse wait
                setTimerInterval("TimerProbe", ctx_.link().settledIntervalMs(ProbeCoarseMs));
            }
            g.CurLevel = d.level;
            runcore::lastCommand(ctx_.link().setLevel(d.level));
            return true;
        case LevelAction::ReadAgain: setTimer("TimerProbe", true); return true;
        case LevelAction::ReadAfterSettling: runcore::readAfterSettleTime(ctx_, runcore::StepTimer::Probe); return true;
        case LevelAction::SettleSlower: runcore::settleSlower(ctx_, run_, runcore::StepTimer::Probe); return true;
        case LevelAction::Accept:
        case LevelAction::AcceptHigherOfPair:
        case LevelAction::AcceptAtCeiling: {
            if (d.level != model::wholeTenths(g.CurLevel)) {
                g.CurLevel = d.level;
                const runcore::RunContext::StepMark step = ctx_.mark();
                if (runcore::ended(ctx_.link().setLevel(d.level)) || ctx_.runEnded(step)) return true;
            }
            settleAt(d.level, d.action == LevelAction::Accept ? model::LevellingOutcome::InTolerance
                                                              : model::LevellingOutcome::OutOfTolerance);
            return true;
        }
        case LevelAction::EndAtPowerLimit:  // no forward-power limit in a radiated run
        case LevelAction::FallBack: break;
    }
    handedBack_ = true;
    g.CurLevel = point_->levelSent();
    return false;
}

void FieldLevelling::rememberPoint(float level, float reading) {
    if (!computing() || run_.isTableLevelRun()) return;
    model::LevelFigure figure{model::wholeTenths(level), model::readingDb(reading), 0, std::nullopt};
    // a point the computed levelling accepted leaves its measured slope too
    if (point_ && !handedBack_ && point_->done() && point_->figure().levelDbm == figure.levelDbm)
        figure = point_->figure();
    memory_.remember(positionOfPoint(), ctx_.store().PointIndex, figure);
}

}  // namespace tarvo::radiated
