#include "model/computedlevel.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <utility>

namespace tarvo::model {

namespace {

// levelled, name, unit, rise for no value (the stepped levelling's), largest computed rise
const LevelledProfile kProfiles[] = {
    {Levelled::RadiatedField, "radiated field", "V/m", 5.0f, 20.0f},
    {Levelled::ConductedVoltage, "conducted voltage", "V", 10.0f, 20.0f},
    {Levelled::ConductedProbeCurrent, "conducted probe current", "V", 10.0f, 20.0f},
    {Levelled::AutomotiveCurrent, "automotive current", "A x 50 ohm", 10.0f, 20.0f},
    {Levelled::StriplineField, "stripline field", "V/m", 10.0f, 20.0f},
};

constexpr float Tenth = 0.1f;
constexpr float Half = 0.05f;  // half a tenth: levels closer than this are the same level
constexpr float LargeStepDb = 3.0f;
constexpr float Rounding = 1e-3f;  // a level within this of a limit is at it


// The largest whole tenth at or below `level`.
float tenthsDown(float levelDbm) { return float(std::floor(double(levelDbm) * 10.0 + 1e-3) / 10.0); }

}  // namespace

const LevelledProfile& profileOf(Levelled levelled) {
    for (const LevelledProfile& p : kProfiles)
        if (p.levelled == levelled) return p;
    return kProfiles[0];
}

float wholeTenths(float levelDbm) { return float(std::round(double(levelDbm) * 10.0) / 10.0); }

float readingDb(float reading) { return reading > 0 ? float(20.0 * std::log10(double(reading))) : -200.0f; }

Band AcceptanceRule::at(int overshoots) const {
    if (overshoots <= 0) return beforeOvershoot;
    return overshoots < 4 ? afterOvershoot : afterFourOvershoots;
}

const char* actionName(LevelAction action) {
    switch (action) {
        case LevelAction::Set: return "set";
        case LevelAction::ReadAgain: return "read again";
        case LevelAction::Accept: return "accept";
        case LevelAction::AcceptHigherOfPair: return "accept the higher of the pair";
        case LevelAction::AcceptAtCeiling: return "accept at the ceiling";
        case LevelAction::ReadAfterSettling: return "read again after settling";
        case LevelAction::SettleSlower: return "settle slower";
        case LevelAction::EndAtPowerLimit: return "end at the power limit";
        case LevelAction::FallBack: return "fall back";
    }
    return "";
}

const char* reasonName(FallBackReason reason) {
    switch (reason) {
        case FallBackReason::None: return "";
        case FallBackReason::NoValue: return "no value";
        case FallBackReason::NearSaturation: return "near saturation";
        case FallBackReason::NotMonotonic: return "not monotonic";
        case FallBackReason::BeyondGenerator: return "beyond the generator";
        case FallBackReason::NoConvergence: return "no convergence";
    }
    return "";
}

// ---- the memory of the points levelled --------------------------------------------------------------------

void LevelMemory::remember(int position, int point, const LevelFigure& figure) { figures_[position][point] = figure; }

std::optional<LevelFigure> LevelMemory::at(int position, int point) const {
    const auto pos = figures_.find(position);
    if (pos == figures_.end()) return std::nullopt;
    const auto it = pos->second.find(point);
    if (it == pos->second.end()) return std::nullopt;
    return it->second;
}

namespace {

// The nearest point before `point` that a position has, with its index; none at its first.
const std::pair<const int, LevelFigure>* before(const std::map<int, LevelFigure>& points, int point) {
    auto it = points.lower_bound(point);
    if (it == points.begin()) return nullptr;
    return &*std::prev(it);
}

}  // namespace

std::optional<LevelFigure> LevelMemory::previousAt(int position, int point) const {
    const auto here = figures_.find(position);
    if (here == figures_.end()) return std::nullopt;
    if (const auto* previous = before(here->second, point)) return previous->second;
    return std::nullopt;
}

std::optional<float> LevelMemory::predictedGainDb(int position, int point) const {
    const auto here = figures_.find(position);
    const std::pair<const int, LevelFigure>* previous = here == figures_.end() ? nullptr : before(here->second, point);
    // a new position: the previous position at this frequency, moved by the gain difference the two
    // positions showed at the previous point
    for (auto pos = figures_.lower_bound(position); pos != figures_.begin();) {
        --pos;
        const auto there = pos->second.find(point);
        if (there == pos->second.end()) continue;
        float gain = there->second.gainDb();
        if (previous) {
            const auto thenThere = pos->second.find(previous->first);
            if (thenThere != pos->second.end()) gain += previous->second.gainDb() - thenThere->second.gainDb();
        }
        return gain;
    }
    if (!previous) return std::nullopt;
    // along the sweep: the previous point's gain and the change it showed from the point before it
    float gain = previous->second.gainDb();
    if (const auto* earlier = before(here->second, previous->first))
        gain += std::clamp(previous->second.gainDb() - earlier->second.gainDb(), -MostTrendDb, MostTrendDb);
    return gain;
}

bool LevelMemory::measuredAtEarlierPosition(int position, int point) const {
    for (auto pos = figures_.begin(); pos != figures_.lower_bound(position); ++pos)
        if (pos->second.count(point) > 0) return true;
    return false;
}

bool LevelMemory::opensPosition(int position, int point) const {
    if (const auto here = figures_.find(position); here != figures_.end() && before(here->second, point)) return false;
    for (auto pos = figures_.begin(); pos != figures_.lower_bound(position); ++pos)
        if (pos->second.count(point) > 0) return true;
    return false;
}

std::optional<LevelFigure> LevelMemory::source(int position, int point) const {
    for (auto pos = figures_.lower_bound(position); pos != figures_.begin();) {
        --pos;
        if (const auto there = pos->second.find(point); there != pos->second.end()) return there->second;
    }
    return previousAt(position, point);
}

std::optional<float> LevelMemory::measuredSlopeBefore(int position, int point) const {
    const auto here = figures_.find(position);
    if (here != figures_.end()) {
        for (auto it = here->second.lower_bound(point); it != here->second.begin();) {
            --it;
            if (it->second.slope > 0) return it->second.slope;
        }
    }
    if (const auto src = source(position, point); src && src->slope > 0) return src->slope;
    return std::nullopt;
}

std::optional<float> LevelMemory::predictedForwardDbm(int position, int point, float levelDbm) const {
    const std::optional<LevelFigure> src = source(position, point);
    if (!src || !src->forwardDbm) return std::nullopt;
    return *src->forwardDbm + (levelDbm - src->levelDbm);
}

std::optional<float> LevelMemory::priorGainDb(int position, int point) const {
    if (predictedGainDb(position, point)) return std::nullopt;
    return prior_.gainDb(position, point);
}

// ---- the lab's previous calibration -----------------------------------------------------------------------

void PriorCalibration::add(int position, int point, float levelDbm, float readingDb) {
    gains_[position][point] = readingDb - levelDbm;
}

std::optional<float> PriorCalibration::gainDb(int position, int point) const {
    std::optional<float> gain;
    int nearest = 0;
    for (const auto& [pos, points] : gains_) {
        const auto it = points.find(point);
        if (it == points.end()) continue;
        if (gain && std::abs(pos - position) >= nearest) continue;  // the lower of two as near stays
        gain = it->second;
        nearest = std::abs(pos - position);
    }
    return gain;
}

// ---- one point ------------------------------------------------------------------------------------------

PointLevelling::PointLevelling(Levelled levelled, const AcceptanceRule& rule, const LevelLimits& limits,
                               const LevelMemory& memory, int position, int point, float steppedStartDbm)
    : profile_(profileOf(levelled)), rule_(rule), limits_(limits), steppedStart_(steppedStartDbm) {
    const std::optional<float> measured = memory.measuredSlopeBefore(position, point);
    slopeHint_ = measured.value_or(1.0f);
    slopeHinted_ = measured.has_value();
    first_ = steppedStartDbm;
    // with a ceiling (the conducted probe's table level) the stepped start is the table level, where
    // the point most often is already: no prediction does better
    if (!limits_.ceilingDbm) {
        if (const std::optional<float> gain = memory.predictedGainDb(position, point))
            predictFromRun(memory, position, point, *gain, steppedStartDbm);
        else if (const std::optional<float> prior = memory.priorGainDb(position, point))
            predictFromPrior(*prior, steppedStartDbm);
    }
    sent_ = first_;
    alongSweep_ = predicted_ && !priorGainDb_ && !memory.measuredAtEarlierPosition(position, point);
    // the probe comes to the point from the previous point's reading; to a position's first point from
    // no field, RF off while the probe was placed
    if (const std::optional<LevelFigure> previous = memory.previousAt(position, point))
        before_ = float(std::pow(10.0, double(previous->readingDb) / 20.0));
    last_ = before_;
}

void PointLevelling::predictFromRun(const LevelMemory& memory, int position, int point, float gainDb,
                                    float steppedStartDbm) {
    const Band band = rule_.at(0);
    const float atStart = steppedStartDbm + gainDb;  // the reading the stepped start level should give
    const bool fixedBand = rule_.at(1) == band && band.upper > band.lower;
    // the stepped levelling would keep its start level: so does this one, and its reading decides (under
    // a limit: a start that should read within a crossing under it)
    const bool keepsStart =
        underLimit() ? atStart <= readingDb(band.upper) && atStart >= readingDb(band.upper) - crossingReachDb()
                     : fixedBand && atStart >= readingDb(band.lower) && atStart <= readingDb(band.upper);
    if (keepsStart) return;
    startNearBand_ = fixedBand && atStart >= readingDb(band.lower) - StartNearBandDb &&
                     atStart <= readingDb(band.upper) + StartNearBandDb;
    // a position's first point: this position may need far less than the ones before, so it comes on
    // well under the band and climbs, as the stepped levelling does
    const bool opensPosition = memory.opensPosition(position, point);
    if (fixedBand)
        approach_ = atStart < readingDb(band.lower) || opensPosition ? Approach::FromBelow : Approach::FromAbove;
    predicted_ = true;
    // under a limit the prediction aims a cushion under it, and the first reading measures the rest
    const float aim = underLimit() ? readingDb(band.upper) - PredictedCushionDb : aimDb();
    first_ = firstLevelFor(aim, gainDb, memory, position, point, steppedStartDbm, opensPosition);
    // on the confirmed settling a point under a limit the steps end under aims where they end (limitEndProven)
    if (endsUnderLimit() && !opensPosition)
        limitEndFirst_ = firstLevelFor(readingDb(band.upper) - PacedLimitCushionDb, gainDb, memory, position, point,
                                       steppedStartDbm, false);
}

float PointLevelling::firstLevelFor(float aim, float gainDb, const LevelMemory& memory, int position, int point,
                                    float steppedStartDbm, bool opensPosition) const {
    if (opensPosition) aim = std::min(aim, readingDb(rule_.at(0).lower) - PositionStartUnderDb);
    float top = limits_.genMaxDbm;
    if (limits_.ceilingDbm) top = std::min(top, *limits_.ceilingDbm);
    float first = std::clamp(underLimit() ? tenthsDown(aim - gainDb) : wholeTenths(aim - gainDb), limits_.genMinDbm,
                             tenthsDown(top));
    // the predicted level stays under the forward-power limit as the source point's forward power says
    if (limits_.forwardLimitDbm) {
        const std::optional<float> fwd = memory.predictedForwardDbm(position, point, first);
        if (fwd && *fwd > *limits_.forwardLimitDbm)
            first = std::max(limits_.genMinDbm, tenthsDown(first - (*fwd - *limits_.forwardLimitDbm)));
    }
    if (limits_.firstLevelAtMostDbm) first = std::min(first, tenthsDown(*limits_.firstLevelAtMostDbm));
    if (opensPosition) first = std::min(first, steppedStartDbm);
    return first;
}

bool PointLevelling::endsUnderLimit() const {
    const Band band = rule_.at(0);
    return band.upper <= band.lower && !(rule_.at(1) == band) && rule_.at(1).upper <= band.upper;
}

bool PointLevelling::provesEndUnderLimit(float reading) const {
    const float limit = rule_.at(0).upper;
    if (overshoots_ > 0 || reading > limit || !rule_.at(1).holds(reading)) return false;
    return readingDb(reading) + ProvenStepShare * Tenth * slopeNow() > readingDb(limit);
}

void PointLevelling::instrumentsPace(bool on) {
    // at this pace a level costs a reading and its confirmation: the prediction goes out with the point,
    // and its reading shows whether it is where the stepped levelling ends, so a prediction a few tenths
    // off does not take the point elsewhere in the band
    if (!on || settings_ != 1 || !tried_.empty() || !startNearBand_) return;
    proveFirst_ = std::fabs(first_ - steppedStart_) >= Half;
}

void PointLevelling::limitEndProven(bool on) {
    // the crossing and the way back cost two more levels, each read twice
    if (!on || settings_ != 1 || !tried_.empty()) return;
    limitEndProven_ = endsUnderLimit();
    if (limitEndFirst_) first_ = sent_ = *limitEndFirst_;
}

void PointLevelling::newFrequencyStart(bool on) {
    if (!on || settings_ != 1 || !tried_.empty()) return;
    const Band band = rule_.at(0);
    downAtOnce_ = rule_.at(1) == band && band.upper > band.lower;
    if (alongSweep_ && first_ > steppedStart_ + Rounding)
        first_ = sent_ = std::max(limits_.genMinDbm, tenthsDown(steppedStart_));
}

bool PointLevelling::comesDownAtOnce(float reading) const {
    return downAtOnce_ && reading > rule_.at(overshoots_).upper;
}

LevelDecision PointLevelling::comeDown(float reading) {
    held_.reset();
    proveFirst_ = false;  // the level leaves the predicted one
    if (approach_ == Approach::Unknown) approach_ = Approach::FromAbove;
    const float fall = (aimDb() - readingDb(reading)) / std::max(slopeNow(), MinSlope);
    const float next = std::min(tenthsDown(sent_ + fall), wholeTenths(sent_ - Tenth));
    if (next < limits_.genMinDbm - Rounding)
        return finish(LevelAction::FallBack, sent_, FallBackReason::BeyondGenerator);
    if (settings_ - climbs_ >= MostSettings) return finish(LevelAction::FallBack, sent_, FallBackReason::NoConvergence);
    return set(next);
}

bool PointLevelling::provesSteppedEnd(float reading) const {
    const Band band = rule_.at(0);
    if (!band.holds(reading)) return false;
    const float step = ProvenStepShare * Tenth * slopeNow();
    if (first_ < steppedStart_) return readingDb(reading) + step > readingDb(band.upper);
    return readingDb(reading) - step < readingDb(band.lower);
}

bool PointLevelling::onSteppedWay(float reading) const {
    const Band band = rule_.at(0);
    return first_ < steppedStart_ ? reading > band.upper : reading < band.lower;
}

void PointLevelling::predictFromPrior(float gainDb, float steppedStartDbm) {
    // the previous calibration's gain may be off by what changed on the bench since: the first level aims
    // under the band and comes up into it from below
    const Band band = rule_.at(0);
    const float aim = readingDb(band.lower) - PriorUnderDb;
    const float climb = tenthsDown(steppedStartDbm + profile_.largestRiseDb);
    first_ = std::max(limits_.genMinDbm, std::min({tenthsDown(aim - gainDb), highestFirstLevel(), climb}));
    priorGainDb_ = gainDb;
    if (rule_.at(1) == band && band.upper > band.lower) approach_ = Approach::FromBelow;
    predicted_ = true;
}

float PointLevelling::highestFirstLevel() const {
    float top = limits_.genMaxDbm;
    if (limits_.ceilingDbm) top = std::min(top, *limits_.ceilingDbm);
    if (limits_.firstLevelAtMostDbm) top = std::min(top, *limits_.firstLevelAtMostDbm);
    return tenthsDown(top);
}

float PointLevelling::slopeNow() const {
    const std::optional<float> s = measuredSlope();
    return s && *s >= MinSlope && *s <= MaxSlope ? *s : slopeHint_;
}

bool PointLevelling::underLimit() const {
    const Band band = rule_.at(overshoots_);
    return band.upper <= band.lower && !(rule_.at(overshoots_ + 1) == band);
}

float PointLevelling::climbSlope(float belowAimDb, float slope) const {
    // an amplifier's response only flattens further up: on a slope measured elsewhere a long climb comes
    // short of the aim rather than over it
    if (belowAimDb > LargeStepDb && !measuredSlope()) return std::max(slope, 1.0f);
    return slope;
}

float PointLevelling::crossingReachDb() const {
    return slopeHinted_ || measuredSlope() ? MeasuredCrossingReachDb : CrossingReachDb;
}

float PointLevelling::riseUnderLimit(float belowDb, float slope) const {
    // near it: the fewest tenths that pass it, so it is passed by less than one step
    const float reach = crossingReachDb();
    if (belowDb <= reach) return float(std::floor(double(belowDb / slope) * 10.0 + 1.0) / 10.0);
    // further: to a cushion under it, from where the next crossing is near
    const float cushion = std::max(LimitCushionShare * belowDb, reach / 2);
    return std::max(Tenth, tenthsDown((belowDb - cushion) / slope));
}

float PointLevelling::aimDb() const {
    const Band band = rule_.at(overshoots_);
    if (band.upper <= band.lower) return readingDb(band.upper);  // a single value (under a limit: riseUnderLimit)
    const float lower = readingDb(band.lower), upper = readingDb(band.upper);
    const float edge = std::min(EdgeSteps * Tenth * slopeNow(), (upper - lower) / 2);
    // a band opened by an overshoot is reached from above, as the stepped levelling comes down into it
    const bool fromAbove = !(rule_.at(0) == band) || approach_ == Approach::FromAbove;
    return fromAbove ? upper - edge : lower + edge;
}

bool PointLevelling::monotonic() const {
    for (std::size_t i = 0; i < tried_.size(); ++i) {
        for (std::size_t j = i + 1; j < tried_.size(); ++j) {
            const Tried& a = tried_[i];
            const Tried& b = tried_[j];
            if (b.level > a.level + Half && b.readingDb < a.readingDb - JitterDb) return false;
            if (b.level < a.level - Half && b.readingDb > a.readingDb + JitterDb) return false;
        }
    }
    return true;
}

std::optional<float> PointLevelling::measuredSlope() const {
    if (tried_.size() < 2) return std::nullopt;
    const Tried& last = tried_.back();
    for (auto it = tried_.rbegin() + 1; it != tried_.rend(); ++it) {
        const float dx = last.level - it->level;
        if (std::fabs(dx) >= SlopeBaseDb) return (last.readingDb - it->readingDb) / dx;
    }
    return std::nullopt;
}

std::optional<float> PointLevelling::pairAbove(const Band& band) const {
    std::optional<float> below, above;
    for (const Tried& t : tried_) {
        if (t.reading < band.lower) below = below ? std::max(*below, t.level) : t.level;
        if (t.reading > band.upper) above = above ? std::min(*above, t.level) : t.level;
    }
    if (below && above && *above > *below && *above - *below < Tenth + Half) return above;
    return std::nullopt;
}

bool PointLevelling::triedLevel(float level) const {
    return std::any_of(tried_.begin(), tried_.end(),
                       [level](const Tried& t) { return std::fabs(t.level - level) < Half; });
}

LevelDecision PointLevelling::finish(LevelAction action, float level, FallBackReason reason) {
    done_ = true;
    LevelFigure f;
    f.levelDbm = level;
    for (auto it = tried_.rbegin(); it != tried_.rend(); ++it) {
        if (std::fabs(it->level - level) < Half) {
            f.readingDb = it->readingDb;
            f.forwardDbm = it->forwardDbm;
            break;
        }
    }
    if (const std::optional<float> s = measuredSlope(); s && *s > 0) f.slope = *s;
    if (!tried_.empty()) accepted_ = f;
    return {action, level, false, reason};
}

LevelDecision PointLevelling::hold(float reading, std::optional<float> forwardDbm, LevelAction action) {
    held_ = Tried{sent_, reading, readingDb(reading), forwardDbm};
    return {action, sent_, false, FallBackReason::None};
}

namespace {

// The share of a reading `db` dB is.
float shareOfDb(float db) { return float(std::pow(10.0, double(db) / 20.0) - 1.0); }

}  // namespace

bool stillSettling(float first, float second, float before, const Band& band) {
    if (first <= 0 || second <= 0) return (first > 0) != (second > 0);  // a value came or went
    const float moved = std::fabs(second - first);
    const float least = std::min(first, second);
    const float widthDb = std::max(Tenth, readingDb(band.upper) - readingDb(band.lower));
    if (moved > shareOfDb(std::min(PointLevelling::StillDb, widthDb / 2)) * least) return true;
    const float way = first - before;
    if (moved <= PointLevelling::SettledShare * std::fabs(way)) return false;
    // a small move: a last digit, noise, or a probe far slower than the settle time still on its way
    const bool onItsWay = (second - first) * way > 0;
    return moved > shareOfDb(PointLevelling::ConfirmDb) * least ||
           (onItsWay && moved > PointLevelling::FloorShare * std::fabs(way));
}

bool PointLevelling::stillMoving(float first, float second) const {
    return stillSettling(first, second, before_, rule_.at(overshoots_));
}

LevelDecision PointLevelling::settleSlower(float reading, std::optional<float> forwardDbm) {
    // the readings so far were taken before the instruments had settled: the point starts again at this
    // level, once the later reading has had its own second one, a longer settle time on
    ++slower_;
    tried_.clear();
    confirmsFrom_ = 0;
    approach_ = Approach::Unknown;
    climbs_ = settings_ - 1;
    return hold(reading, forwardDbm, LevelAction::SettleSlower);
}

std::optional<LevelDecision> PointLevelling::confirm(float reading, std::optional<float> forwardDbm) {
    const Tried first = *held_;
    held_.reset();
    if (!stillMoving(first.reading, reading) || slower_ >= MostSlowerSettlings) return std::nullopt;
    return settleSlower(reading, forwardDbm ? forwardDbm : first.forwardDbm);
}

std::optional<LevelDecision> PointLevelling::takeUnshown(float reading, std::optional<float> forwardDbm) {
    // past the most such readings the setting changes nothing the probe shows
    if (reading <= 0 || unshown_ >= MostUnshownReadings) return std::nullopt;
    if (showsNothingOfSetting(reading)) {
        // the probe may still hold its output from before the setting: this reading is no reading of it
        ++unshown_;
        held_.reset();
        return LevelDecision{LevelAction::ReadAfterSettling, sent_, false, FallBackReason::None};
    }
    if (std::exchange(unshown_, 0) == 0 || slower_ >= MostSlowerSettlings) return std::nullopt;
    // the setting showed later than the settle time: this first reading of it waits for its own second
    return settleSlower(reading, forwardDbm);
}

void PointLevelling::rfWentOff() {
    held_.reset();
    before_ = last_ = 0;
    confirmsFrom_ = tried_.size();
}

bool PointLevelling::agreesWithConfirmed(float reading) const {
    if (reading <= 0) return false;
    for (std::size_t i = confirmsFrom_; i < tried_.size(); ++i)
        if (std::fabs(tried_[i].level - sent_) < Half && !stillMoving(tried_[i].reading, reading)) return true;
    return false;
}

bool PointLevelling::valueWent(float reading) const {
    return reading == 0 && (last_ > 0 || (held_ && held_->reading > 0));
}

LevelDecision PointLevelling::set(float level) {
    const bool large = std::fabs(level - sent_) >= LargeStepDb - Half;
    before_ = last_;
    shown_ = lastTaken_;
    unshown_ = 0;
    sent_ = level;
    ++settings_;
    return {LevelAction::Set, level, large, FallBackReason::None};
}

void PointLevelling::checkPrior(float reading) {
    if (!priorGainDb_ || reading == 0) return;  // no value yet: the next reading tells
    priorDisagrees_ = reading < 0 || std::fabs(readingDb(reading) - (sent_ + *priorGainDb_)) > PriorAgreementDb;
    priorGainDb_.reset();
}

LevelDecision PointLevelling::take(float reading, std::optional<float> forwardDbm) {
    if (done_) return {LevelAction::FallBack, sent_, false, FallBackReason::NoConvergence};
    // over range or a failure: the stepped levelling's own paths
    if (reading < 0) {
        checkPrior(reading);
        return finish(LevelAction::FallBack, sent_, FallBackReason::NoValue);
    }
    if (confirmSettling_) {
        const std::optional<LevelDecision> unshown = takeUnshown(reading, forwardDbm);
        lastTaken_ = reading;
        if (unshown) return *unshown;
        if (comesDownAtOnce(reading)) return comeDown(reading);
        if (held_) {
            if (const std::optional<LevelDecision> slower = confirm(reading, forwardDbm)) return *slower;
        } else if (!agreesWithConfirmed(reading)) {
            return hold(reading, forwardDbm, LevelAction::ReadAfterSettling);
        }
    }
    return act(reading, forwardDbm);
}

LevelDecision PointLevelling::act(float reading, std::optional<float> forwardDbm) {
    checkPrior(reading);
    last_ = reading;
    Band band = rule_.at(overshoots_);
    float rise = 0;
    if (reading == 0) {
        rise = profile_.noReadingStepDb;  // no value: the stepped levelling's large rise, until it reads
        ++climbs_;
        proveFirst_ = false;  // the climb leaves the predicted level
    } else {
        tried_.push_back({sent_, reading, readingDb(reading), forwardDbm});
        if (std::exchange(proveFirst_, false) && !provesSteppedEnd(reading) && !onSteppedWay(reading))
            return set(steppedStart_);
        if (band.holds(reading) || (limitEndProven_ && provesEndUnderLimit(reading)))
            return finish(LevelAction::Accept, sent_);
        if (approach_ == Approach::Unknown)
            approach_ = reading < band.lower ? Approach::FromBelow : Approach::FromAbove;
        if (reading > band.upper) {
            ++overshoots_;
            const Band opened = rule_.at(overshoots_);
            // the band opened with this reading: the stepped levelling reads once more, which a confirmed
            // reading has done already
            if (!(opened == band) && opened.holds(reading))
                return confirmSettling_ ? finish(LevelAction::Accept, sent_)
                                        : LevelDecision{LevelAction::ReadAgain, sent_};
            band = opened;
        }
        if (const std::optional<float> higher = pairAbove(band))
            return finish(LevelAction::AcceptHigherOfPair, *higher);
        const std::optional<float> slope = measuredSlope();
        const float s = slope.value_or(slopeHint_);
        const bool notMonotonic = !monotonic() || (slope && *slope > MaxSlope);
        if (notMonotonic) return finish(LevelAction::FallBack, sent_, FallBackReason::NotMonotonic);
        if (s < MinSlope) return finish(LevelAction::FallBack, sent_, FallBackReason::NearSaturation);
        if (reading < band.lower && underLimit()) {
            rise = riseUnderLimit(readingDb(band.upper) - readingDb(reading), s);
        } else {
            rise = (aimDb() - readingDb(reading)) / climbSlope(aimDb() - readingDb(reading), s);
            // at least one tenth the way the reading asks
            rise = reading < band.lower ? std::max(rise, Tenth) : std::min(rise, -Tenth);
        }
    }
    rise = std::min(rise, profile_.largestRiseDb);
    float next = wholeTenths(sent_ + rise);
    if (rise > 0) {
        if (limits_.ceilingDbm) {
            if (sent_ >= *limits_.ceilingDbm - Half) return finish(LevelAction::AcceptAtCeiling, sent_);
            next = std::min(next, tenthsDown(*limits_.ceilingDbm));
        }
        if (limits_.forwardLimitDbm && forwardDbm) {
            const float room = *limits_.forwardLimitDbm - *forwardDbm;
            next = std::min(next, tenthsDown(sent_ + room));
            if (next < sent_ + Half) return finish(LevelAction::EndAtPowerLimit, sent_);
        }
    }
    if (next > limits_.genMaxDbm + Rounding || next < limits_.genMinDbm - Rounding)
        return finish(LevelAction::FallBack, sent_, FallBackReason::BeyondGenerator);
    // a level tried before is a loop, unless its reading lies in the band the overshoot opened (the level
    // under the limit after the crossing): it is set again and read, as the stepped levelling comes back
    const bool backIntoBand = std::any_of(tried_.begin(), tried_.end(), [&](const Tried& t) {
        return std::fabs(t.level - next) < Half && band.holds(t.reading);
    });
    if ((triedLevel(next) && !backIntoBand) || settings_ - climbs_ >= MostSettings)
        return finish(LevelAction::FallBack, sent_, FallBackReason::NoConvergence);
    return set(next);
}

// ---- the points of a run --------------------------------------------------------------------------------------

PointLevelling& ComputedPoints::open(Levelled levelled, const AcceptanceRule& rule, const LevelLimits& limits,
                                     int position, int point, float steppedStartDbm) {
    handedBack_ = false;
    return point_.emplace(levelled, rule, limits, memory_, position, point, steppedStartDbm);
}

void ComputedPoints::remember(int position, int point, float levelDbm, float reading, std::optional<float> forwardDbm) {
    LevelFigure figure{levelDbm, readingDb(reading), 0, forwardDbm};
    if (point_ && !handedBack_ && point_->done() && point_->figure().levelDbm == levelDbm) figure = point_->figure();
    memory_.remember(position, point, figure);
    drop(false);
}

// ---- the stepped levelling's readings confirmed ------------------------------------------------------------

void SteppedSettling::newSetting(const Setting& setting) {
    const bool rfWentOff = setting_ && setting.rfOffs != setting_->rfOffs;
    setting_ = setting;
    held_.reset();
    confirmed_.reset();
    before_ = rfWentOff ? 0 : last_;  // after RF off the probe comes from no field
    unshown_ = 0;
    slower_ = 0;
}

SteppedSettling::Verdict SteppedSettling::take(const Setting& setting, float reading, float shown, const Band& band) {
    if (!setting_ || !(*setting_ == setting)) newSetting(setting);
    if (std::exchange(confirmed_, std::nullopt) == reading) {
        last_ = reading;
        return Verdict::Use;
    }
    if (reading > 0 && unshown_ < PointLevelling::MostUnshownReadings) {
        if (shown > 0 && reading == shown) {
            ++unshown_;
            held_.reset();
            return Verdict::ReadAgain;
        }
        if (std::exchange(unshown_, 0) > 0 && slower_ < PointLevelling::MostSlowerSettlings) {
            ++slower_;
            held_ = reading;
            return Verdict::SettleSlower;
        }
    }
    if (!held_) {
        held_ = reading;
        return Verdict::ReadAgain;
    }
    const float first = *std::exchange(held_, std::nullopt);
    if (stillSettling(first, reading, before_, band) && slower_ < PointLevelling::MostSlowerSettlings) {
        ++slower_;
        held_ = reading;
        return Verdict::SettleSlower;
    }
    last_ = reading;
    return Verdict::Use;
}

void SteppedSettling::confirmed(const Setting& setting, float reading) {
    if (!setting_ || !(*setting_ == setting)) newSetting(setting);
    held_.reset();
    confirmed_ = reading;
}

LevelFigure PointLevelling::figure() const {
    if (accepted_) return *accepted_;
    LevelFigure f;
    f.levelDbm = sent_;
    if (!tried_.empty()) {
        f.readingDb = tried_.back().readingDb;
        f.forwardDbm = tried_.back().forwardDbm;
    }
    return f;
}

}  // namespace tarvo::model
