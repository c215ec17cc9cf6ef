/*
 * Computes where a watched test point's level starts and how far each reading moves it. The start
 * functions switch on climbsFromUnder; the reading functions share levelForReading, which converts
 * an amplitude ratio to dB and rounds down to a tenth. levelDownAtArrival applies the downward
 * half at once to the store's level, while stepFromReading only returns the step for its caller to
 * apply.
 */
#include "runcore/newfrequency.h"

#include "runcore/calibrationpace.h"
#include "runcore/eutwatch.h"
#include "runcore/runcontext.h"
#include "runcore/runresults.h"
#include "runcore/unusablereading.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>

namespace tarvo::runcore {

namespace {

constexpr float Tenth = 0.1f;

}  // namespace

float newFrequencyStartDbm(float levelBeforeDbm, float genMinDbm) {
    // From -10 dBm the start is -35 dBm, but with a generator minimum of -30 it is -30.
    return std::max(genMinDbm, levelAsSent(levelBeforeDbm - NewFrequencyUnderDb));
}

float closedLoopStartDbm(const RunContext& ctx, float pointBeforeDbm, float ownStartDbm) {
    if (!climbsFromUnder(ctx)) return ownStartDbm;
    return std::min(ownStartDbm, newFrequencyStartDbm(pointBeforeDbm, ctx.settings().GenMinLevel));
}

bool climbsFromUnder(const RunContext& ctx) { return ctx.eut().on(); }

qint16 windowOvershoots(const RunContext& ctx, qint16 overshoots) {
    // Zero overshoots become 1 while the EUT is watched; a higher count stays.
    return climbsFromUnder(ctx) ? std::max<qint16>(overshoots, 1) : overshoots;
}

driverlink::Outcome levelDownAtArrival(RunContext& ctx, driverlink::RunHooks& run,
                                       const driverlink::MeterReading& reading, const model::Band& window) {
    // A reference into the store: assigning it below changes the run's level in force before the
    // command goes out.
    float& level = ctx.store().CurLevel;
    const float genMin = ctx.settings().GenMinLevel;
    std::optional<float> down;
    switch (useOf(reading)) {
        case ReadingUse::Ended: return driverlink::Outcome::RunEnded;
        case ReadingUse::Unusable: return driverlink::Outcome::Done;
        case ReadingUse::OverRange: down = levelBelowOverRange(level, genMin); break;
        case ReadingUse::Value: down = levelDownForReading(level, reading.legacy(), window); break;
    }
    if (!down) return driverlink::Outcome::Done;
    // the point's readings noted as its levelling notes them (a level read over range is not sent again)
    (void)takeLevellingReading(ctx, run, reading, false);
    level = std::max(*down, genMin);
    const driverlink::Outcome sent = ctx.link().setLevel(level);
    ctx.eut().fieldStoodOver();  // from the moment the field came down
    return sent;
}

bool startsEachFrequencyUnder(const RunContext& ctx, bool calibrating) {
    return calibrating ? pacedCalibration(ctx, true) : climbsFromUnder(ctx);
}

float firstPointStartDbm(const RunContext& ctx, float startLevelDbm) {
    return climbsFromUnder(ctx) ? ctx.settings().GenMinLevel : startLevelDbm;
}

float levelForReading(float levelDbm, float measured, float target) {
    // Both quantities must be above zero. A reading of 5 at -20 dBm with target 10 gives -13.98,
    // rounded down to -14.0.
    const double level = double(levelDbm) + 20.0 * std::log10(double(target) / double(measured));
    return float(std::floor(level * 10.0 + 1e-6) / 10.0);
}

std::optional<float> levelDownForReading(float levelDbm, float measured, const model::Band& band) {
    // Written as a negated comparison so that a NaN reading also gives no step down.
    if (!(measured > band.upper)) return std::nullopt;
    return std::min(levelForReading(levelDbm, measured, band.lower), levelAsSent(levelDbm - Tenth));
}

StartStep stepFromReading(float levelDbm, float measured, const model::Band& band, float noValueRiseDb) {
    if (!(measured > 0)) return {noValueRiseDb, noValueRiseDb >= LargeClimbDb};
    if (const std::optional<float> down = levelDownForReading(levelDbm, measured, band)) {
        const float db = *down - levelDbm;
        return {db, -db >= LargeClimbDb};
    }
    if (measured >= band.lower) return {};
    float db = levelForReading(levelDbm, measured, band.lower) - levelDbm;
    // With the lower edge at 10, a reading of 5 at -20 dBm asks for 6 dB and is cut to 5. A climb
    // of 3.5 becomes 2.5 and so no longer counts as large, while exactly 3 is left whole and does.
    if (db > LargeClimbDb) db = levelForReading(levelDbm, measured, band.lower) - ClimbUnderDb - levelDbm;
    // Rounding down can leave no climb at all: 9.99 against 10 at -20 dBm gives 0, which would
    // stall the levelling, so at least a tenth is added.
    db = std::max(Tenth, float(std::round(double(db) * 10.0) / 10.0));
    return {db, db >= LargeClimbDb};
}

}  // namespace tarvo::runcore
