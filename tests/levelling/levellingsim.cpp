/*
 * Plays whole sweeps against a simulated response and records, for each point, how it ended and
 * what it cost in settings and readings. Both entry points go through sweep(), which walks
 * positions and points, carries the generator's level and the last kept level along, and hands
 * each point to a callback. The stepped callback runs one of the tick loops; the computed one
 * follows the decisions of PointLevelling and enters the same tick loop when told to fall back.
 * The settling window is shared by all points of a sweep, so whether it is emptied between points
 * affects where a point ends.
 */
#include "levellingsim.h"

#include "automotive/run/levelrules.h"
#include "conducted/run/levelsteps.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "radiated/run/runrules.h"

#include <algorithm>
#include <cmath>

namespace tarvo::levellingsim {

namespace {

// Bounds a tick loop that neither settles nor leaves the range. When the ticks run out the loop
// returns without calling end(), so the result keeps its default ending, Stuck. A tick may take
// two readings, so this does not bound the readings.
constexpr int MostTicks = 400;

// One point on the bench: what the generator holds, and the counts.
struct PointRun {
    const Response& response;
    int position;
    int point;
    // Starts as what the point before left at the generator and goes back to sweep() when the
    // point is done.
    float atGen;
    PointResult r;
    float start = 0;      // the level the point starts from (the stepped levelling's start)
    bool chosen = false;  // a level other than the start went out for this point

    // Counts before it asks, so the response sees reading numbers from 1. The response gets atGen,
    // the level rounded for the generator, not the finer level the stepped loop computes with.
    // Readings that a tick throws away count here too, and one of them may be firstReading.
    Reading read() {
        ++r.readings;
        const Reading x = response(position, point, atGen, r.readings);
        r.highestForward = std::max(r.highestForward, x.forwardDbm);
        if (r.readings == 1) r.firstReading = x.value;
        if (chosen) r.highestSentReading = std::max(r.highestSentReading, x.value);
        return x;
    }
    // A level to the generator, which takes whole tenths.
    void send(float level) {
        // Compared in whole tenths, so sending the start level itself does not count as a choice.
        // Once set, the flag stays set even if a later level returns to the start.
        if (model::wholeTenths(level) != model::wholeTenths(start)) chosen = true;
        ++r.settings;
        atGen = model::wholeTenths(level);
        r.highestLevel = std::max(r.highestLevel, atGen);
    }
    // Fills in the outcome only; the counters and maxima gathered by read() and send() stay. The
    // level may be a computed one that was never sent, as when a step leads out of range.
    void end(Ending e, float level, float reading, int overshoots) {
        r.ending = e;
        r.level = level;
        r.reading = reading;
        r.overshoots = overshoots;
    }
};

// The stepped levelling's state that outlives a tick.
struct SteppedState {
    float curLevel = 0;    // the level last computed (may lie past the generator's limit)
    int overshoots = 0;    // conducted probe and automotive
    bool discard = false;  // radiated and stripline: the tick after a coarse step or a new frequency reads twice
    // Owned by sweep(), which sets it before any tick runs.
    model::LevelWindow* window = nullptr;
};

// Both limits belong to the range: with a maximum of 10 dBm, 10.0 passes and 10.1 does not.
bool outOfRange(const Setup& s, float level) { return level > s.genMaxDbm || level < s.genMinDbm; }

// ---- each application's tick, as its run has it -----------------------------------------------------------

void radiatedTicks(const Setup& s, PointRun& p, SteppedState& st) {
    const float tolerance = s.tolerance;
    for (int tick = 0; tick < MostTicks; ++tick) {
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, 0);
        if (st.discard) {
            // The first of the two readings is dropped: the level or the frequency has just
            // changed, and only the second one is judged.
            p.read();
            st.discard = false;
        }
        const float m = p.read().value;
        float settled = 0;
        auto correct = [&] {
            const radiated::LevelStep step = radiated::RadLevelStep(m, s.target);
            // A coarse step makes the next tick read twice; a fine step leaves the next tick with
            // a single reading.
            if (step.coarse) st.discard = true;
            st.curLevel = st.curLevel + step.db;
        };
        if (m < s.target) {
            correct();
            // Only the sent level is capped; curLevel keeps the full sum. With a maximum of 10, a
            // level of 9.5 and a step of 1, 10 goes out while curLevel is 10.5, and unless the
            // window settles the next tick ends out of range before it reads.
            const float send = model::MinOf(st.curLevel, s.genMaxDbm);
            if (st.window->Push(send, &settled)) return p.end(Ending::HigherOfPair, settled, m, 0);
            p.send(send);
            continue;
        }
        if (radiated::withinWindow(m, s.target, tolerance)) return p.end(Ending::InBand, st.curLevel, m, 0);
        correct();
        if (st.window->Push(st.curLevel, &settled)) return p.end(Ending::HigherOfPair, settled, m, 0);
        p.send(st.curLevel);
    }
}

void conductedCalTicks(const Setup& s, PointRun& p, SteppedState& st) {
    // The same expression as in Setup::rule(), so the stepped and the computed levelling share one
    // upper edge.
    const float upper = float(double(s.target) + double(s.tolerance));
    // On a settled pair curLevel becomes the higher level, which is why the callers can end the
    // point with curLevel.
    auto settle = [&] {
        float higher = 0;
        if (!st.window->Push(st.curLevel, &higher)) return false;
        st.curLevel = higher;
        return true;
    };
    for (int tick = 0; tick < MostTicks; ++tick) {
        // Matters for the start level alone: later levels have passed the same check at the bottom
        // of the loop.
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, 0);
        const float m = p.read().value;
        if (m >= s.target && m <= upper) return p.end(Ending::InBand, st.curLevel, m, 0);
        st.curLevel = float(double(st.curLevel) + double(conducted::CondLevelStep(m, s.target).db));
        // This goes out before the window and the range are asked, and the send at the end of the
        // loop repeats it. A reading that is too high therefore counts two settings when the point
        // goes on, and one when it ends here.
        if (m > upper) p.send(st.curLevel);  // a level too high comes down at once
        if (settle()) return p.end(Ending::HigherOfPair, st.curLevel, m, 0);
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, 0);
        p.send(st.curLevel);
    }
}

// Levels on the probe with the point's table level as ceiling. The band runs from a lower edge
// that depends on the overshoots so far up to the target itself, both edges included.
void conductedProbeTicks(const Setup& s, PointRun& p, SteppedState& st) {
    const float table = s.tableLevel(p.point);
    auto settle = [&] {
        float higher = 0;
        if (!st.window->Push(st.curLevel, &higher)) return false;
        st.curLevel = higher;
        return true;
    };
    for (int tick = 0; tick < MostTicks; ++tick) {
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, st.overshoots);
        const float m = p.read().value;
        const float t = conducted::currentProbeTarget(s.target, qint16(st.overshoots));
        auto graded = [&] {
            const conducted::LevelStep step = conducted::CondLevelStepGraded(m, s.target, st.curLevel, table, 0);
            st.curLevel = float(double(st.curLevel) + double(step.db));
        };
        if (m < t) {
            // Three cases for a reading that is too low: under the table level a graded step, over
            // it back to the table level, exactly on it the end at the ceiling. With a table level
            // of -5, a level of -4.8 is set to -5, and if the next reading is still too low the
            // point ends there, unless the window settled first.
            if (st.curLevel < table) {
                graded();
            } else if (st.curLevel > table) {
                st.curLevel = table;
            } else {
                return p.end(Ending::AtCeiling, st.curLevel, m, st.overshoots);
            }
            if (settle()) return p.end(Ending::HigherOfPair, st.curLevel, m, st.overshoots);
            if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, st.overshoots);
            p.send(st.curLevel);
            continue;
        }
        if (m > s.target) {
            graded();
            if (settle()) return p.end(Ending::HigherOfPair, st.curLevel, m, st.overshoots);
            if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, st.overshoots);
            p.send(st.curLevel);
            // Counted after the send, so a point that ends in this branch reports its overshoots
            // without this one. The next tick takes its lower edge from the new count.
            ++st.overshoots;
            continue;
        }
        return p.end(Ending::InBand, st.curLevel, m, st.overshoots);
    }
}

long tenths(float level) { return std::lround(double(level) * 10.0); }

// Serves both the table making and the closed loop. They differ only in how a low reading is
// raised: the closed loop also keeps the forward power under its limit, while the way down is the
// same for both.
void automotiveTicks(const Setup& s, PointRun& p, SteppedState& st, bool closedLoop) {
    const float amperes = s.target / 50.0f;
    // The limit function is called for the closed loop only, so a calibration's Setup may leave it
    // empty; calling an empty std::function throws. The 0 used otherwise never takes part in a
    // decision.
    const float limitDbm = closedLoop ? s.forwardLimitDbm(p.point) : 0;
    const float limitW = model::DbmToWatt(limitDbm);
    for (int tick = 0; tick < MostTicks; ++tick) {
        // Read before the range check, unlike in the other loops, so an out-of-range ending still
        // counts one reading here.
        const Reading x = p.read();
        const float m = x.value;
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, st.overshoots);
        const automotive::TargetWindow win =
            automotive::targetWindow(amperes, qint16(st.overshoots), s.tolerance, s.toleranceOption);
        float highest = 0;
        // a level above the generator's maximum stops the run (the power limit of the settings)
        auto sendOrStop = [&] {
            if (st.curLevel > s.genMaxDbm) {
                p.end(Ending::OutOfRange, st.curLevel, 0, st.overshoots);
                return false;
            }
            p.send(st.curLevel);
            return true;
        };
        if (m < win.lower) {
            automotive::LevelStep step;
            if (closedLoop) {
                step = x.forwardDbm < limitDbm ? automotive::levelStepPower(m, s.target, limitW, x.forwardDbm)
                                               : automotive::LevelStep{};
                const float next = automotive::levelAfterCappedRise(st.curLevel, step.db, limitDbm, x.forwardDbm);
                // A rise must change the level by at least a tenth as rounded, or the generator
                // would stay where it is and the loop would repeat itself. From -10.0 to a capped
                // -9.97 both round to -100 tenths, so there is no room.
                const bool room = x.forwardDbm < limitDbm && (step.db <= 0 || tenths(next) > tenths(st.curLevel));
                if (!room) return p.end(Ending::AtPowerLimit, st.curLevel, m, st.overshoots);
                // Assigned only after the check for room, so an ending at the power limit keeps
                // the level in use and not the refused one.
                st.curLevel = next;
            } else {
                st.curLevel += automotive::levelStepTo(m, s.target).db;
            }
            if (st.window->Push(st.curLevel, &highest)) return p.end(Ending::HigherOfPair, highest, m, st.overshoots);
            if (!sendOrStop()) return;
            continue;
        }
        if (m > win.upper) {
            st.curLevel += automotive::levelStepTo(m, s.target).db;
            if (st.window->Push(st.curLevel, &highest)) return p.end(Ending::HigherOfPair, highest, m, st.overshoots);
            if (!sendOrStop()) return;
            // Not reached when the point ends in this branch. The next tick asks for its window
            // with the raised count.
            ++st.overshoots;
            continue;
        }
        return p.end(Ending::InBand, st.curLevel, m, st.overshoots);
    }
}

void striplineTicks(const Setup& s, PointRun& p, SteppedState& st) {
    for (int tick = 0; tick < MostTicks; ++tick) {
        if (outOfRange(s, st.curLevel)) return p.end(Ending::OutOfRange, st.curLevel, 0, 0);
        if (st.discard) {
            p.read();
            st.discard = false;
        }
        const float m = p.read().value;
        if (m >= s.target && m <= s.target + s.tolerance) return p.end(Ending::InBand, st.curLevel, m, 0);
        const automotive::LevelStep step = automotive::levelStepTo(m, s.target);
        if (step.coarse) st.discard = true;
        st.curLevel += step.db;
        // The window sees the capped level while curLevel keeps the full sum, so a level past the
        // maximum is caught by the range check of the next tick.
        const float v = std::min(st.curLevel, s.genMaxDbm);
        float highest = 0;
        if (st.window->Push(v, &highest)) return p.end(Ending::HigherOfPair, highest, m, 0);
        p.send(m < s.target ? v : st.curLevel);
    }
}

// Runs the point on from whatever state it is given, so it serves a fresh point and a fallback
// alike. On return the ending is in p.r, or still Stuck if the ticks ran out.
void steppedTicks(const Setup& s, PointRun& p, SteppedState& st) {
    switch (s.stepped) {
        case Stepped::Radiated: return radiatedTicks(s, p, st);
        case Stepped::ConductedCal: return conductedCalTicks(s, p, st);
        case Stepped::ConductedProbe: return conductedProbeTicks(s, p, st);
        case Stepped::AutomotiveCal: return automotiveTicks(s, p, st, false);
        case Stepped::AutomotiveClosedLoop: return automotiveTicks(s, p, st, true);
        case Stepped::Stripline: return striplineTicks(s, p, st);
    }
}

// ---- where each run starts a point -----------------------------------------------------------------------

// The level the stepped levelling starts a point from: the radiated calibration starts each position
// 20 dB under the last level (at least 1 dB over the generator's lowest, plus the 1 dB of the position
// change), the conducted and automotive calibrations 1 dB over the start level, the closed loops from
// their table level; later points of a calibration go on from the level the point before kept.
float steppedStart(const Setup& s, int point, const std::optional<float>& previous, float lastKept) {
    switch (s.stepped) {
        case Stepped::ConductedProbe: return s.tableLevel(point);  // the probe mode "N"
        case Stepped::AutomotiveClosedLoop: return s.tableLevel(point) - 6.0f;
        case Stepped::Radiated:
            // With a minimum of -40 and a last level of -10 this gives max(-39, -30) + 1 = -29. At
            // the very first point the last level is the minimum itself, and the result is -38. An
            // empty previous also follows a failed point, not just a new position.
            if (!previous) return std::max(s.genMinDbm + 1.0f, lastKept - 20.0f) + 1.0f;
            return *previous;
        case Stepped::ConductedCal:
        case Stepped::AutomotiveCal: return previous ? *previous : s.genMinDbm + 1.0f;
        case Stepped::Stripline: return previous ? *previous : std::max(s.genMinDbm + 1.0f, lastKept - 20.0f);
    }
    return s.genMinDbm;
}

// A new frequency empties the settling window in the radiated and automotive runs; the conducted run
// never empties it.
bool windowEmptiedAtNewFrequency(Stepped s) { return s != Stepped::ConductedCal && s != Stepped::ConductedProbe; }

// Names the two levellings whose loops look at the discard flag; the others ignore it.
bool discardsAtNewFrequency(Stepped s) { return s == Stepped::Radiated || s == Stepped::Stripline; }

template <class LevelPoint>
SweepResult sweep(const Setup& s, const Response& response, LevelPoint levelPoint) {
    SweepResult out;
    // One window for the whole sweep, so where it is not emptied a level from an earlier point can
    // still pair with one from the next.
    model::LevelWindow window;
    // Outlives the position, unlike previous: the next position's start is worked out from it.
    // Failed points leave it unchanged.
    float lastKept = s.genMinDbm;
    float atGen = s.genMinDbm;
    for (int pos = 1; pos <= s.positions; ++pos) {
        std::vector<PointResult> results;
        std::optional<float> previous;
        for (int i = 0; i < s.points; ++i) {
            if (windowEmptiedAtNewFrequency(s.stepped)) window.Reset();
            const float start = steppedStart(s, i, previous, lastKept);
            // Positions count from 1 and points from 0. The empty braces give a fresh result,
            // whose ending is Stuck until end() is called.
            PointRun p{response, pos, i, atGen, {}, start};
            SteppedState st;
            st.window = &window;
            st.discard = discardsAtNewFrequency(s.stepped);
            levelPoint(p, st, start);
            atGen = p.atGen;
            results.push_back(p.r);
            if (p.r.ending == Ending::OutOfRange || p.r.ending == Ending::Stuck) {
                previous.reset();  // the range box: the operator's Retry starts again from the start level
            } else {
                previous = p.r.level;
                lastKept = p.r.level;
            }
        }
        out.points.push_back(std::move(results));
    }
    return out;
}

}  // namespace

const char* endingName(Ending e) {
    switch (e) {
        case Ending::InBand: return "in band";
        case Ending::HigherOfPair: return "higher of pair";
        case Ending::AtCeiling: return "at ceiling";
        case Ending::AtPowerLimit: return "at power limit";
        case Ending::OutOfRange: return "out of range";
        case Ending::Stuck: return "stuck";
    }
    return "";
}

model::AcceptanceRule Setup::rule() const {
    switch (stepped) {
        case Stepped::Radiated:
        case Stepped::ConductedCal:
        case Stepped::Stripline:
            return model::AcceptanceRule::fixed({target, float(double(target) + double(tolerance))});
        // The bands for 0, 1 and 4 overshoots, from the same function the probe's tick asks with
        // its running count. Only the lower edge moves; the target stays the upper one.
        case Stepped::ConductedProbe:
            return {{conducted::currentProbeTarget(target, 0), target},
                    {conducted::currentProbeTarget(target, 1), target},
                    {conducted::currentProbeTarget(target, 4), target}};
        case Stepped::AutomotiveCal:
        case Stepped::AutomotiveClosedLoop: {
            auto band = [&](int overshoots) {
                const automotive::TargetWindow w =
                    automotive::targetWindow(target / 50.0f, qint16(overshoots), tolerance, toleranceOption);
                return model::Band{w.lower, w.upper};
            };
            return {band(0), band(1), band(4)};
        }
    }
    return {};
}

// The table and forward-limit functions are called only for the levellings that use them, so other
// setups can leave them empty.
model::LevelLimits Setup::limits(int point) const {
    model::LevelLimits l;
    l.genMinDbm = genMinDbm;
    l.genMaxDbm = genMaxDbm;
    if (stepped == Stepped::ConductedProbe) l.ceilingDbm = tableLevel(point);
    if (stepped == Stepped::AutomotiveClosedLoop) {
        l.forwardLimitDbm = forwardLimitDbm(point);
        l.firstLevelAtMostDbm = tableLevel(point);
    }
    return l;
}

int SweepResult::settings() const {
    int n = 0;
    for (const auto& pos : points)
        for (const PointResult& r : pos) n += r.settings;
    return n;
}

int SweepResult::readings() const {
    int n = 0;
    for (const auto& pos : points)
        for (const PointResult& r : pos) n += r.readings;
    return n;
}

SweepResult steppedSweep(const Setup& s, const Response& response) {
    return sweep(s, response, [&s](PointRun& p, SteppedState& st, float start) {
        st.curLevel = start;
        // A start the generator already holds costs no setting. After a pair has settled the
        // generator may hold the other level of the two, and then the kept one is sent here.
        if (model::wholeTenths(start) != p.atGen) p.send(start);
        steppedTicks(s, p, st);
    });
}

SweepResult computedSweep(const Setup& s, const Response& response) {
    // Lives outside the callback so that what one point teaches is there for the points after it.
    model::LevelMemory memory;
    return sweep(s, response, [&](PointRun& p, SteppedState& st, float start) {
        model::PointLevelling point(s.levelled, s.rule(), s.limits(p.point), memory, p.position, p.point, start);
        point.confirmSettling(s.confirmSettling);
        // Both flags are needed: paced has no effect without confirmSettling.
        point.limitEndProven(s.confirmSettling && s.paced);
        point.instrumentsPace(s.confirmSettling && s.paced);
        // The point run still holds the stepped start, so a computed first level that differs from
        // it in whole tenths counts as a chosen level.
        if (point.firstLevel() != p.atGen) p.send(point.firstLevel());
        // Each pass takes one reading and acts on one decision. The cases that go on use continue;
        // the endings break out of the switch and reach the break below it, which leaves the loop.
        for (;;) {
            const Reading x = p.read();
            const model::LevelDecision d = point.take(x.value, x.forwardDbm);
            using model::LevelAction;
            switch (d.action) {
                case LevelAction::Set: p.send(d.level); continue;
                case LevelAction::ReadAgain:
                case LevelAction::ReadAfterSettling: continue;
                case LevelAction::SettleSlower:
                    if (s.slowerSettling) s.slowerSettling();
                    continue;
                case LevelAction::Accept: p.end(Ending::InBand, d.level, x.value, point.overshoots()); break;
                case LevelAction::AcceptHigherOfPair:
                    p.end(Ending::HigherOfPair, d.level, x.value, point.overshoots());
                    break;
                case LevelAction::AcceptAtCeiling:
                    p.end(Ending::AtCeiling, d.level, x.value, point.overshoots());
                    break;
                case LevelAction::EndAtPowerLimit:
                    p.end(Ending::AtPowerLimit, d.level, x.value, point.overshoots());
                    break;
                case LevelAction::FallBack:
                    // the stepped tick goes on from here: the level sent last, the overshoots so far
                    p.r.fellBack = true;
                    p.r.reason = d.reason;
                    st.curLevel = p.atGen;
                    st.overshoots = point.overshoots();
                    // sweep() sets this flag for a new frequency, but the point has been read at
                    // least once by now, so the first stepped tick need not drop a reading. The
                    // readings and settings of the fallback add to the same result.
                    st.discard = false;
                    steppedTicks(s, p, st);
                    break;
            }
            break;
        }
        // A failed point has no level worth keeping, so nothing is remembered for it.
        if (p.r.ending == Ending::OutOfRange || p.r.ending == Ending::Stuck) return;
        model::LevelFigure f = point.figure();
        // The figure may belong to another level than the one kept. The response is then asked
        // directly, with reading number 0, so that this look-up does not add to the point's
        // readings.
        if (p.r.fellBack || f.levelDbm != p.r.level) {
            // what the stepped levelling kept: its level and the reading there
            const Reading there = p.response(p.position, p.point, model::wholeTenths(p.r.level), 0);
            f = {p.r.level, model::readingDb(there.value), 0, there.forwardDbm};
        }
        memory.remember(p.position, p.point, f);
    });
}

}  // namespace tarvo::levellingsim
