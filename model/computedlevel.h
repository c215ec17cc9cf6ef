#pragma once
// The computed levelling: a choice beside the stepped levelling of the three runs ("Levelling: stepped |
// computed", off by default). It accepts a point by the band and rule the stepped levelling uses, but it
// reaches the band by computing each level from the measured response instead of stepping 0.1 dB at a
// time:
// - the first level of a point is predicted: at a new position from the level the previous position
//   reached at that frequency (moved by the gain difference the two positions showed at the previous
//   point; at a position's first point, where nothing shows how this position differs, 20 dB under the
//   band by the previous position's gain and never above the stepped levelling's start, from where it
//   climbs), else the previous point's level moved by the change of the measured gain, else (the first
//   point of a run) the stepped levelling's start level, from which the first reading gives a measured
//   step;
//   a point nothing of the run predicts may take its gain from the lab's previous calibration of the
//   same grid (PriorCalibration), aiming under the band, as the bench may have changed meanwhile;
// - it aims where the stepped levelling would end, so the two make the same table within a tenth of a
//   dB: half a generator step inside the edge of the band the stepped levelling comes from (the lower
//   edge from below, the upper from above; a band that opens after an overshoot from above), and at the
//   stepped levelling's own start level when that is predicted to read in the band, and its reading
//   decides, as the stepped levelling's does (at the instruments' pace a start predicted near the band
//   keeps the prediction only where its reading shows the steps end there too, else it reads the start:
//   a prediction a few tenths off would take the point elsewhere in a wide band);
// - a band that opens only after an overshoot has a limit at its single value (the automotive current,
//   the conducted probe's current): the levelling comes up under it with a cushion that shrinks as it
//   nears it and, from near it, passes it by the fewest tenths that do, so no level it sends puts the
//   quantity more than the stepped levelling's one step above the limit;
// - a reading with no value (the probe reads nothing yet, as at the first point of a run) climbs in the
//   stepped levelling's large no-value rises, which do not count against `MostSettings`, and the first
//   reading with a value is computed on from there;
// - each correction is the distance to the aim in dB divided by the slope measured at this point (the
//   reading's change per dB of level), so an amplifier near compression gets the larger step it needs; a
//   climb of more than 3 dB on a slope not measured at the point takes the slope as at least 1, so it
//   comes short of the band rather than over it;
// - it gives the point back to the stepped levelling ("fall back") near saturation (a slope under
//   `MinSlope`), when the response is not monotonic (a higher level read lower, or a reading rose more
//   than `MaxSlope` dB per dB: a reading that jumped), when a computed level lies outside the
//   generator's range, and when it has not converged after `MostSettings` settings.
// Pure arithmetic on readings and levels: the run sends, reads and waits; everything is in the levelled
// quantity's unit (V/m, V, the probe current x 50 ohm) and in dBm, and levels are whole tenths of a dB,
// as the generator takes them.
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::model {

// ---- what is levelled: the differences of the applications as data -------------------------------------

enum class Levelled {
    RadiatedField,          // a radiated calibration or closed-loop test on the field probe, V/m
    ConductedVoltage,       // a conducted calibration on the monitor, V
    ConductedProbeCurrent,  // a conducted test levelled on the current-monitoring probe, V on 150 ohm
    AutomotiveCurrent,      // bulk current injection on the limit, the probe current x 50 ohm
    StriplineField,         // a stripline calibration on the field probe, V/m
};

struct LevelledProfile {
    Levelled levelled;
    const char* name;       // "radiated field" ...
    const char* unit;       // "V/m", "V", "A x 50 ohm"
    float noReadingStepDb;  // the stepped levelling's rise for a reading that gives no value
    float largestRiseDb;    // the largest rise one computed setting makes
};
const LevelledProfile& profileOf(Levelled levelled);

// ---- the band a point is accepted in --------------------------------------------------------------------

// Readings from `lower` to `upper`, both included, in the levelled quantity's unit.
struct Band {
    float lower = 0;
    float upper = 0;
    bool holds(float reading) const { return reading >= lower && reading <= upper; }
    bool operator==(const Band&) const = default;
};

// The band of the stepped levelling by the overshoots of the point so far: the automotive limit window
// and the conducted current-probe target are a single value until the point first reads above it and
// open after that (further after four overshoots); the others are the same band throughout. The run
// fills it from its own rule, so the band stays where the stepped levelling has it.
struct AcceptanceRule {
    Band beforeOvershoot;
    Band afterOvershoot;
    Band afterFourOvershoots;
    Band at(int overshoots) const;
    static AcceptanceRule fixed(Band band) { return {band, band, band}; }
};

// Where levels may go.
struct LevelLimits {
    float genMinDbm = -200;
    float genMaxDbm = 200;
    // A level never passes it; a reading below the band at it ends the point there (the conducted
    // current-probe run's table level).
    std::optional<float> ceilingDbm;
    // A rise never takes the forward power past it; a reading below the band with no room left ends the
    // point at its level (the automotive closed loop).
    std::optional<float> forwardLimitDbm;
    // The first level of a point never passes it: where a forward-power limit applies, the closed loop's
    // table level (the forward power the calibration saw there), since a gain predicted from the
    // points before does not know this point's forward power.
    std::optional<float> firstLevelAtMostDbm;
};

// ---- what a point leaves for the next ones ----------------------------------------------------------------

// The level a point was accepted at, its reading (dB of the levelled quantity) and the response's slope
// measured there (dB of reading per dB of level; 0 when none was measured); the forward power when read.
struct LevelFigure {
    float levelDbm = 0;
    float readingDb = 0;
    float slope = 0;
    std::optional<float> forwardDbm;
    float gainDb() const { return readingDb - levelDbm; }
};

// What the lab's previous calibration of the same name and grid measured: by calibration position
// (1-based) and point index, the gain (dB of reading less dBm of level) it reached each point with.
class PriorCalibration {
public:
    void add(int position, int point, float levelDbm, float readingDb);
    // The gain at the point: at this position, else at the nearest position that measured the point (the
    // lower of two as near); nothing where no position measured it.
    std::optional<float> gainDb(int position, int point) const;
    bool empty() const { return gains_.empty(); }

private:
    std::map<int, std::map<int, float>> gains_;  // position -> point -> gain
};

// The figures of the points levelled so far, by calibration position (1-based; 1 where a run has one)
// and point index along the sweep.
class LevelMemory {
public:
    void remember(int position, int point, const LevelFigure& figure);
    std::optional<LevelFigure> at(int position, int point) const;
    // The figure of the nearest point before `point` at this position; nothing at a position's first point.
    std::optional<LevelFigure> previousAt(int position, int point) const;
    // The gain (dB of reading less dBm of level) expected at the point: from the previous position at
    // this point, else from the previous points of this position; nothing before the first point of a
    // run.
    std::optional<float> predictedGainDb(int position, int point) const;
    // A position's first point, predicted from the positions before it at that point, which says nothing
    // of how this position differs from them.
    bool opensPosition(int position, int point) const;
    // An earlier position measured the point: a prediction there comes from the same frequency.
    bool measuredAtEarlierPosition(int position, int point) const;
    // The slope measured nearest before the point (this position, else the previous), else 1.
    float slopeBefore(int position, int point) const { return measuredSlopeBefore(position, point).value_or(1.0f); }
    std::optional<float> measuredSlopeBefore(int position, int point) const;
    // The forward power the predicted level would give, from the figure the prediction started from.
    std::optional<float> predictedForwardDbm(int position, int point, float levelDbm) const;
    // The lab's previous calibration, consulted only where the run's own figures predict nothing.
    void takePrior(PriorCalibration prior) { prior_ = std::move(prior); }
    // The gain the previous calibration gives at a point that nothing of the run predicts; nothing else.
    std::optional<float> priorGainDb(int position, int point) const;
    // The run's figures and the previous calibration forgotten.
    void clear() {
        figures_.clear();
        prior_ = {};
    }

    // The gain change between two points that a prediction carries on to the next is held within this
    // (a resonance between two points is not extrapolated further).
    static constexpr float MostTrendDb = 1.0f;

private:
    std::optional<LevelFigure> source(int position, int point) const;
    std::map<int, std::map<int, LevelFigure>> figures_;  // position -> point -> figure
    PriorCalibration prior_;
};

// ---- one point -------------------------------------------------------------------------------------------

enum class LevelAction {
    Set,                 // send `level` and read again
    ReadAgain,           // the band opened with this reading: read once more at the same level (a reading the
                         // next confirmed is accepted in the band it opened at once)
    Accept,              // the reading lies in the band: the point is levelled at `level`
    AcceptHigherOfPair,  // two levels one tenth apart read below and above the band: the higher, as the
                         // stepped levelling settles on it
    AcceptAtCeiling,     // at the ceiling with the reading below the band, as the stepped levelling keeps it
    ReadAfterSettling,   // the reading may not have settled: read once more at the same level a further
                         // settle time on before it is used
    SettleSlower,        // the second reading moved: the instruments settle slower than the settle time; the
                         // point reads once more at `level` a longer settle time on, and is levelled again
                         // from there
    EndAtPowerLimit,     // no room for a rise under the forward-power limit: the point ends at `level`
    FallBack,            // the stepped levelling takes the point on from the level sent last (`level`)
};

enum class FallBackReason { None, NoValue, NearSaturation, NotMonotonic, BeyondGenerator, NoConvergence };

struct LevelDecision {
    LevelAction action = LevelAction::Set;
    float level = 0;     // dBm: to send (Set), or the point's level
    bool large = false;  // a change of 3 dB or more: the run gives it the stepped levelling's coarse wait
    FallBackReason reason = FallBackReason::None;
};

const char* actionName(LevelAction action);
const char* reasonName(FallBackReason reason);

class PointLevelling {
public:
    // A point at `position`/`point` whose stepped levelling would start at `steppedStartDbm` (the previous
    // point's level, or the run's start level): its first level is predicted from `memory`; without a
    // prediction the stepped start level is sent and the first reading gives the step.
    PointLevelling(Levelled levelled, const AcceptanceRule& rule, const LevelLimits& limits, const LevelMemory& memory,
                   int position, int point, float steppedStartDbm);

    // With the settling on confirmation no level is set and no point accepted (nor given back) on a
    // reading that the next one, a settle time on at the same level, has not confirmed: every reading, a
    // reading with no value too, waits for its second (ReadAfterSettling), and the point acts on the later
    // of two that agree, whatever the probe did before, wherever the reading lies and however it came. A
    // reading at a level the point came back to has its second in the confirmed reading taken there
    // before, with RF on since (agreesWithConfirmed): where the two agree it is acted on at once, else it
    // waits for its own second. Two agree where the second moved by no more than `ConfirmDb`, or by no more than `SettledShare` of
    // the way the first had come since the reading before the last setting and no more than `StillDb` (or
    // half the band, where that is less). Where the second reading moved the instruments settle slower than
    // the settle time (SettleSlower): the readings so far are forgotten, and the point reads once more a
    // longer settle time on, which in turn waits for its own second. A point's first reading comes from the
    // previous point's at the same position, else from no field (RF was off while the probe was placed).
    // Off by default.
    void confirmSettling(bool on) { confirmSettling_ = on; }
    // RF went off since the point's last reading (an interlock opening, a pause): a reading waiting for its
    // second is dropped, as evidence of nothing, no reading before confirms one after, and the next reading
    // comes from no field.
    void rfWentOff();
    // A reading with no value where the point's last reading, or the one it holds, had one: what RF cut
    // by an interlock opening looks like (the run asks before it lets the point take it).
    bool valueWent(float reading) const;
    // What the probe showed before the frequency and level in force (the run's last reading at another, 0:
    // none; the run gives it with each reading, the point keeps it across its own settings): with the
    // settling on confirmation a reading that is still that one, to its last digit, shows nothing of the
    // setting in force. A probe that holds its output between updates
    // shows the value from before until it updates, so such a reading is not acted on, nor does it confirm
    // another: the point reads again a settle time on (ReadAfterSettling), and where a later reading at the
    // setting shows it the probe took longer than the settle time (SettleSlower). After `MostUnshownReadings`
    // such readings the setting is taken to change nothing the probe shows (the same field to its last digit).
    void probeShowed(float reading) { shown_ = reading; }
    // The instruments' pace of a calibration (before the first reading), where every level costs two
    // readings a settle time apart: a point whose stepped start is predicted to read within
    // `StartNearBandDb` of a fixed band keeps its predicted first level only where the first reading acted
    // on there shows the stepped levelling would end at it too (provesSteppedEnd); a reading that does not,
    // unless it lies out of the band on the side the steps come from (the steps pass that level on their
    // way), sends the point to its stepped start, read as the stepped levelling reads it, and levelled on
    // from there. Off by default.
    void instrumentsPace(bool on);
    // A calibration's point under a limit its steps end under, with the settling on confirmation (where every
    // level costs two readings a settle time apart, at either pace): its predicted first level aims
    // `PacedLimitCushionDb` under the limit, where the steps end, and a reading that shows they end there is
    // accepted without the crossing (provesEndUnderLimit). Before instrumentsPace; off by default.
    void limitEndProven(bool on);
    // The new frequency's start (runcore/newfrequency.h), after limitEndProven and instrumentsPace; off by
    // default. A first level predicted from the trend of the points before (no earlier position measured
    // this frequency) goes no higher than the stepped start, the level the frequency comes in at: a
    // response that changed since the point before is read there first, and the point rises only on a
    // reading taken at its frequency. With the settling on confirmation a reading over a fixed band is
    // acted on at once, unconfirmed: the level comes down to where that reading puts the aim (by the slope
    // in hand, at least a tenth), and only a step up waits for a second reading; the reading is not kept
    // as one acted on (no slope is measured on it).
    void newFrequencyStart(bool on);

    // The level to send first.
    float firstLevel() const { return first_; }
    bool predicted() const { return predicted_; }
    // The point's first level came from the lab's previous calibration, and the point's first reading
    // with a value (or over range) lay more than PriorAgreementDb from what that calibration's gain says
    // of the level it was read at: the bench is not the one it measured (a damaged file, a faulty cable),
    // and the run drops it.
    bool priorDisagrees() const { return priorDisagrees_; }

    // The reading at the level sent last (0: no value; below 0: over range or a failure, which the
    // stepped levelling handles) and, where a forward-power limit applies, the forward power read with
    // it. After an Accept..., EndAtPowerLimit or FallBack the point takes no more readings.
    LevelDecision take(float reading, std::optional<float> forwardDbm = std::nullopt);

    // What the point leaves for the next ones (after it was accepted or ended).
    LevelFigure figure() const;
    int settings() const { return settings_; }  // levels sent, the first included
    int readings() const { return int(tried_.size()); }
    int overshoots() const { return overshoots_; }
    float levelSent() const { return sent_; }
    bool done() const { return done_; }

    // A slope below this is an amplifier near saturation; above MaxSlope a reading that jumped.
    static constexpr float MinSlope = 0.3f;
    static constexpr float MaxSlope = 1.5f;
    // A level change shorter than this does not measure a slope.
    static constexpr float SlopeBaseDb = 0.2f;
    // A reading this far (dB) under an earlier one at a lower level is a response that is not monotonic.
    static constexpr float JitterDb = 0.05f;
    static constexpr int MostSettings = 8;
    // A second reading a settle time on confirms the first where it moved by no more than StillDb (or half
    // the band, where that is less) and either by no more than SettledShare of the way the first had come
    // since the reading before the setting (a first-order probe had at most a ninth of that move left), or
    // by no more than ConfirmDb where it did not move on by more than FloorShare of that way: a first-order
    // probe that moves on by at most half its last move has at most as much left as it moved, while one
    // moving on by nearly all of it (a probe far slower than the settle time, however small its steps) may
    // have any amount left. A second reading that moved back against the way (noise, a last digit) agrees
    // within ConfirmDb.
    static constexpr float ConfirmDb = 0.01f;
    static constexpr float SettledShare = 0.1f;
    static constexpr float FloorShare = 0.5f;
    static constexpr float StillDb = 0.2f;
    // Readings that still show the value from before a setting (probeShowed) before the setting is taken to
    // change nothing the probe shows: a probe that updates its output up to nine settle times apart shows a
    // setting within them.
    static constexpr int MostUnshownReadings = 8;
    // A point lengthens the settle time at most this many times (from 100 ms the longest is reached).
    static constexpr int MostSlowerSettlings = 8;
    // Under a limit (a band that opens only after an overshoot) a reading this near it, with the slope
    // not measured yet, is passed by the fewest tenths that pass it (less than one step over); from further a rise aims under it by this
    // share of the distance left (at least half the reach), so a slope a little steeper than measured does
    // not carry the quantity over it; a predicted first level aims this far under it.
    static constexpr float CrossingReachDb = 0.3f;
    // ... and this near where the slope was measured (at this point or the points before).
    static constexpr float MeasuredCrossingReachDb = 2.0f;
    static constexpr float LimitCushionShare = 0.15f;
    static constexpr float PredictedCushionDb = 0.15f;
    // At the instruments' pace, where the steps end at the highest tenth under a limit (the band the
    // overshoot opens tops at it), a predicted first level aims this far under the limit, where they end,
    // and a reading that proves they end there is accepted without crossing the limit: the crossing and the
    // way back cost two more levels and their readings, each confirmed by a second.
    static constexpr float PacedLimitCushionDb = 0.03f;
    // The aim lies this many generator steps (of the reading, by the slope) inside the band's edge.
    static constexpr float EdgeSteps = 0.5f;
    // At the instruments' pace a predicted first level whose stepped start should read this near a fixed
    // band (outside it) has to show that the stepped levelling ends there too, else the stepped start is
    // read: the prediction of a response with a ripple may be a few tenths off, and a wide band would keep
    // the point there.
    static constexpr float StartNearBandDb = 0.5f;
    // A predicted first level shows the stepped levelling ends there where its reading, moved by this share
    // of one generator step (by the slope measured before), leaves the band: the slope here may be a
    // little flatter than before (an amplifier nearer compression), and a reading that would land on the
    // band's edge one step on is not taken for one beyond it.
    static constexpr float ProvenStepShare = 0.95f;
    // A first level predicted from the lab's previous calibration aims this far under the band's lower
    // edge (a cable or an amplifier may have changed since): it comes up from below, as the stepped
    // levelling does, and the first reading's correction does the rest. It is never above the stepped
    // start level by more than the largest rise one computed setting makes (the profile's), so a prior
    // that says too little of the bench's gain sends no more than a climbing step would.
    static constexpr float PriorUnderDb = 1.0f;
    // A position's first point comes on this far under the band's lower edge by the gain of the position
    // before (the stepped levelling's own distance under the level it last reached), and never above the
    // stepped levelling's start: no position of a field that is uniform to the standards' 6 dB puts it over
    // its band, and the computed climb from there takes one setting where the steps take many.
    static constexpr float PositionStartUnderDb = 20.0f;
    // A first reading this near what the previous calibration's gain says agrees with it.
    static constexpr float PriorAgreementDb = 3.0f;

private:
    enum class Approach { Unknown, FromBelow, FromAbove };
    struct Tried {
        float level;
        float reading;
        float readingDb;
        std::optional<float> forwardDbm;
    };
    // The first level from the run's own figures (predicted gain `gainDb`), or from the previous calibration.
    void predictFromRun(const LevelMemory& memory, int position, int point, float gainDb, float steppedStartDbm);
    // The first level that aims a reading at `aim` (dB) at the predicted gain, within the limits.
    float firstLevelFor(float aim, float gainDb, const LevelMemory& memory, int position, int point,
                        float steppedStartDbm, bool opensPosition) const;
    // Under a limit the steps cross by one step and come back under (the band the overshoot opens tops at the
    // limit): they end at the highest tenth that reads at or under it.
    bool endsUnderLimit() const;
    // A reading before any overshoot shows the steps end at its level: at or under the limit, in the band
    // the overshoot would open, and one generator step up (by ProvenStepShare of the slope) over the limit.
    bool provesEndUnderLimit(float reading) const;
    void predictFromPrior(float gainDb, float steppedStartDbm);
    // The highest first level the limits allow.
    float highestFirstLevel() const;
    LevelDecision finish(LevelAction action, float level, FallBackReason reason = FallBackReason::None);
    LevelDecision set(float level);
    float aimDb() const;
    // The point acts on a reading (confirmed, where the settling is on confirmation).
    LevelDecision act(float reading, std::optional<float> forwardDbm);
    // The second reading, a further settle time on, of the reading held: nothing where the two agree (the
    // point acts on the second), else SettleSlower with the second held in turn.
    std::optional<LevelDecision> confirm(float reading, std::optional<float> forwardDbm);
    // A reading at a level the point read and confirmed before (a level it came back to), RF on since,
    // that agrees with that confirmed reading: the two, at the same level and a settle time or more apart,
    // are a confirmed pair, and the point acts on this one at once.
    bool agreesWithConfirmed(float reading) const;
    // A reading over a fixed band, unconfirmed, takes the level down at once (newFrequencyStart).
    bool comesDownAtOnce(float reading) const;
    LevelDecision comeDown(float reading);
    // The reading waits for the next one at the same level.
    LevelDecision hold(float reading, std::optional<float> forwardDbm, LevelAction action);
    // The instruments settle slower than the settle time: the readings so far are forgotten, and `reading`
    // waits for its own second a longer settle time on.
    LevelDecision settleSlower(float reading, std::optional<float> forwardDbm);
    // The reading is still what the probe showed before the setting in force (probeShowed): it shows
    // nothing of that setting.
    bool showsNothingOfSetting(float reading) const { return shown_ > 0 && reading == shown_; }
    // A reading with a value at the setting in force, as the settling on confirmation takes it: nothing
    // where the point goes on to the pair's rule, else what the point does (a reading showing nothing of the
    // setting read again, or the first reading that shows it after such readings: the probe slower).
    std::optional<LevelDecision> takeUnshown(float reading, std::optional<float> forwardDbm);
    // From the first reading to the second the instruments were still moving (stillSettling).
    bool stillMoving(float first, float second) const;
    // The band's single value is a limit the levelling crosses by one step only (the band opens then).
    bool underLimit() const;
    // The rise from a reading `belowDb` under the limit at slope `slope`: within a step of it the stepped
    // levelling's tenth, else to a cushion under it.
    float riseUnderLimit(float belowDb, float slope) const;
    float crossingReachDb() const;
    // The slope a rise from `belowAimDb` under the aim goes by, `slope` the one in hand: at least 1 for a
    // climb longer than a large step on a slope not measured at this point.
    float climbSlope(float belowAimDb, float slope) const;
    float slopeNow() const;
    bool monotonic() const;
    std::optional<float> measuredSlope() const;
    std::optional<float> pairAbove(const Band& band) const;
    bool triedLevel(float level) const;

    const LevelledProfile& profile_;
    AcceptanceRule rule_;
    LevelLimits limits_;
    float steppedStart_ = 0;
    bool startNearBand_ = false;          // the stepped start is predicted to read near the fixed band
    bool proveFirst_ = false;             // the first reading acted on must show the stepped levelling ends at it
    std::optional<float> limitEndFirst_;  // the first level aimed where the steps end under a limit
    bool limitEndProven_ = false;         // on the confirmed settling: a reading that proves the end under the
                                          // limit is accepted without the crossing (provesEndUnderLimit)
    // The reading at the predicted first level shows the stepped levelling, from its start, ends at that
    // level: in the band, and one generator step on toward the start (by the slope measured before) it
    // would be out of the band on the side the steps come from.
    bool provesSteppedEnd(float reading) const;
    // The reading at the predicted first level leaves the point on the stepped levelling's way: out of the
    // band on the side its steps come from, which they pass on their way to the band.
    bool onSteppedWay(float reading) const;
    float first_ = 0;
    bool predicted_ = false;
    bool alongSweep_ = false;  // the first level predicted from the trend of this position's points before
    float slopeHint_ = 1;
    bool slopeHinted_ = false;  // the hint was measured at the points before
    Approach approach_ = Approach::Unknown;
    float sent_ = 0;
    int settings_ = 1;
    int climbs_ = 0;  // settings that rose on a reading with no value (and those before a slower settling)
    bool confirmSettling_ = false;
    bool downAtOnce_ = false;           // newFrequencyStart: a reading over a fixed band comes down unconfirmed
    std::optional<float> priorGainDb_;  // the previous calibration's gain the first level came from, until checked
    bool priorDisagrees_ = false;
    void checkPrior(float reading);
    std::optional<Tried> held_;  // a reading waiting for its second
    float before_ = 0;           // the reading before the last setting (0: no value, or no field)
    float last_ = 0;             // the last reading acted on
    float shown_ = 0;            // what the probe showed before the setting in force (0: not known)
    float lastTaken_ = 0;        // the last reading taken, acted on or not
    int unshown_ = 0;            // readings at the setting in force that still showed `shown_`
    int slower_ = 0;             // the settle time lengthened at this point
    int overshoots_ = 0;
    bool done_ = false;
    std::vector<Tried> tried_;      // the readings acted on: each the later of a confirmed pair, where confirming
    std::size_t confirmsFrom_ = 0;  // the first of them taken since RF last went off
    std::optional<LevelFigure> accepted_;
};

// ---- the points of a run ---------------------------------------------------------------------------------

// The computed levelling's points of one run: what the points levelled so far measured, and the point in
// hand, until the stepped levelling takes it on (handed back) or it is remembered.
class ComputedPoints {
public:
    // A run starts: nothing measured yet, no point in hand.
    void begin() {
        memory_.clear();
        point_.reset();
        handedBack_ = false;
    }
    // The point `point` at `position` opens, its stepped levelling starting at `steppedStartDbm`: its first
    // level is predicted from the points remembered.
    PointLevelling& open(Levelled levelled, const AcceptanceRule& rule, const LevelLimits& limits, int position,
                         int point, float steppedStartDbm);
    // The point in hand while the computed levelling levels it; none once handed back.
    PointLevelling* inHand() { return point_ && !handedBack_ ? &*point_ : nullptr; }
    bool handedBack() const { return handedBack_; }
    // The stepped levelling takes the point on from the level sent last.
    void handBack() { handedBack_ = true; }
    // No point in hand: the level in force is none of the computed levelling's (a level the generator could
    // not give, the 40 dB down after an over range).
    void drop(bool handedBack) {
        point_.reset();
        handedBack_ = handedBack;
    }
    // The point at `position`/`point` ended at `levelDbm` reading `reading` (and the forward power read with
    // it): what the next points predict from, the point's own figure (with its measured slope) where the
    // computed levelling accepted it at that level. No point is in hand after it.
    void remember(int position, int point, float levelDbm, float reading, std::optional<float> forwardDbm);

private:
    LevelMemory memory_;
    std::optional<PointLevelling> point_;
    bool handedBack_ = false;
};

// Two readings at one setting of the generator, a settle time apart: the probe was still on its way at the
// first (the rule of PointLevelling::confirmSettling), `before` the reading before the setting (0: none, or
// no field), `band` the band the point is accepted in (half its width bounds StillDb).
bool stillSettling(float first, float second, float before, const Band& band);

// ---- the stepped levelling's readings confirmed ----------------------------------------------------------

// Where the computed levelling on the confirmed settling gave a point back to the stepped levelling, the
// steps take their readings by the same rules (PointLevelling::confirmSettling): a reading is used only
// where the next one, a settle time on at the same setting, agrees with it (stillSettling), and where it
// shows the setting (a reading that is still what the probe showed before the setting is read again, up to
// PointLevelling::MostUnshownReadings times); where the second moved, or the setting showed only after such
// readings, the instruments settle slower than the settle time and the later reading waits for its own
// second.
class SteppedSettling {
public:
    // A setting of the generator: its frequency, its level and the RF offs the link counted before it.
    struct Setting {
        float freqMhz = 0;
        float levelDbm = 0;
        int rfOffs = 0;
        bool operator==(const Setting&) const = default;
    };
    enum class Verdict {
        Use,          // the reading is confirmed: the steps act on it
        ReadAgain,    // the next reading, a settle time on, confirms it (or shows the setting)
        SettleSlower  // the instruments settle slower: the next reading a longer settle time on
    };
    // A reading (0: no value) at `setting` of a point accepted in `band`, the probe having shown `shown`
    // before the frequency and level of the setting (0: nothing known).
    Verdict take(const Setting& setting, float reading, float shown, const Band& band);
    // The computed levelling acted on `reading` at `setting`, confirmed, and gave the point to the steps:
    // they act on it as it is.
    void confirmed(const Setting& setting, float reading);
    // A new run: nothing read yet.
    void clear() { *this = {}; }

private:
    // A reading at another setting than the last.
    void newSetting(const Setting& setting);
    std::optional<Setting> setting_;
    std::optional<float> held_;       // a reading waiting for its second
    std::optional<float> confirmed_;  // a reading the computed levelling confirmed, for the steps to use
    float before_ = 0;                // the last reading acted on before the setting
    float last_ = 0;                  // the last reading acted on
    int unshown_ = 0;                 // readings at the setting that still showed what the probe showed before
    int slower_ = 0;                  // times the settle time was lengthened at the setting
};

// A level as the generator takes it: the nearest whole tenth of a dB.
float wholeTenths(float levelDbm);
// dB of a reading of the levelled quantity (an amplitude: 20 log10).
float readingDb(float reading);

}  // namespace tarvo::model
