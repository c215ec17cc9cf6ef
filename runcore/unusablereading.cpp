/*
 * Decides what a run does with a meter reading it may not be able to level on, and remembers at
 * which generator levels the present point gave a value or read over range. takeLevellingReading
 * notes a reading and tells its caller to level, go down or stop; levelUnderOverRange then keeps a
 * wanted level below the lowest one that read over range. Both work on ctx.pointReadings, reached
 * through pointReadings() so that a new point starts empty, and their stops with a message go
 * through stopStep.
 */
#include "runcore/unusablereading.h"

#include "platform/forms/dialogs.h"
#include "runcore/outcome.h"
#include "runcore/runresults.h"
#include "runcore/slowsettling.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>

namespace tarvo::runcore {

namespace {

QString shownReply(const driverlink::MeterReading& reading) {
    if (reading.result == driverlink::MeterReading::Result::OverRange) return QStringLiteral("OVER RANGE");
    return reading.reply.trimmed();
}

QString meterName(const QString& meter) { return meter.isEmpty() ? QStringLiteral("power meter") : meter; }

// The second line of a stop's box: what became of the run.
QString stopLine(bool calibration) {
    return calibration ? QStringLiteral("The calibration is stopped.")
                       : QStringLiteral("The test is paused; Continue measures the point again.");
}

// A level as the generator takes it, in whole tenths of a dB.
long tenths(float levelDbm) { return std::lround(double(levelDbm) * 10.0); }

// The readings of the point the run holds now; those of another point are forgotten.
RunContext::PointReadings& pointReadings(RunContext& ctx) {
    RunContext::PointReadings& p = ctx.pointReadings;
    const int pass = ctx.progress().pass();
    const int done = ctx.progress().done();
    const float freq = ctx.link().lastSentFrequency();
    // Pass, points done and frequency together identify the point, so a step repeated with all
    // three unchanged keeps its readings.
    if (p.pass == pass && p.pointsDone == done && p.freqMhz == freq) return p;
    p = {};
    p.pass = pass;
    p.pointsDone = done;
    p.freqMhz = freq;
    return p;
}

// Files the reading under CurLevel, so it must run before the level is changed. Ended and Unusable
// readings store nothing.
void noteLevelRead(RunContext& ctx, ReadingUse use, const QString& meter) {
    const float level = ctx.store().CurLevel;
    RunContext::PointReadings& p = pointReadings(ctx);
    if (use == ReadingUse::Value) {
        p.lastValueDbm = level;
        p.highestValueDbm = std::max(p.highestValueDbm.value_or(level), level);
    } else if (use == ReadingUse::OverRange && (!p.overRangeDbm || level < *p.overRangeDbm)) {
        p.overRangeDbm = level;
        p.overRangeMeter = meter;
    }
}

// The step stops on a reading it cannot level on: a test pauses (RF off, one box, the continue plays
// the step again), a calibration stops (the communication-error routine with the same text).
void stopStep(RunContext& ctx, driverlink::RunHooks& run, const QString& text, bool calibration) {
    const QString firstLine = text.section(QStringLiteral("\r\n"), 0, 0);
    if (calibration) {
        addResultEvent(ctx, QStringLiteral("Reading"), firstLine);
        ctx.link().communicationError(ctx.messageTitle(), text);
        return;
    }
    // Marked before the RF goes off, since the run can end during rfOff() or while the box is
    // open; the checks after each keep an ended run from being paused or replayed.
    const RunContext::StepMark step = ctx.mark();
    if (ended(ctx.link().rfOff()) || ctx.runEnded(step)) return;
    addResultEvent(ctx, QStringLiteral("Reading"), firstLine);
    MsgBox(text, vbOKOnly | vbExclamation, ctx.messageTitle());
    if (ctx.runEnded(step)) return;
    ctx.replayStep = true;
    if (!ctx.isPaused()) run.setPause();
}

}  // namespace

ReadingUse useOf(const driverlink::MeterReading& reading) {
    using Result = driverlink::MeterReading::Result;
    switch (reading.result) {
        case Result::Value: return ReadingUse::Value;
        case Result::OverRange: return ReadingUse::OverRange;
        // A failed reading is told apart from an unusable one so that takeLevellingReading stops
        // without a second message.
        case Result::Failed: return ReadingUse::Ended;
        case Result::NoValue:
        case Result::Refused: break;
    }
    return ReadingUse::Unusable;
}

// None once the level is at the minimum; a step that would pass below the minimum lands on it, so
// stepping down always ends.
std::optional<float> levelBelowOverRange(float level, float genMinLevel) {
    if (level <= genMinLevel) return std::nullopt;
    return std::max(level - OverRangeStepDb, genMinLevel);
}

// A lower level is only returned, not sent: the caller has to set it and read again. With
// levelKept, or at the generator's minimum, over range stops the step as an unusable reading does.
LevellingReading takeLevellingReading(RunContext& ctx, driverlink::RunHooks& run,
                                      const driverlink::MeterReading& reading, bool calibration, bool levelKept) {
    using Next = LevellingReading::Next;
    noteLevelRead(ctx, useOf(reading), reading.meter);
    // Anything but a value is passed on as 0.
    noteLevelledReading(ctx, useOf(reading) == ReadingUse::Value ? reading.legacy() : 0);
    switch (useOf(reading)) {
        case ReadingUse::Ended: return {Next::Stop};
        case ReadingUse::Value: return {Next::Level};
        case ReadingUse::OverRange:
            if (levelKept) break;
            if (const std::optional<float> lower =
                    levelBelowOverRange(ctx.store().CurLevel, ctx.settings().GenMinLevel))
                return {Next::LevelDown, *lower};
            break;
        case ReadingUse::Unusable: break;
    }
    stopForUnusableReading(ctx, run, reading, calibration);
    return {Next::Stop};
}

// Returns the wanted level if it is under the over-range one, otherwise a level halfway between
// the highest good level and that ceiling; none means the step has been stopped.
std::optional<float> levelUnderOverRange(RunContext& ctx, driverlink::RunHooks& run, float wanted,
                                         const LevellingTarget& target, bool calibration) {
    const RunContext::PointReadings& p = pointReadings(ctx);
    if (!p.overRangeDbm || tenths(wanted) < tenths(*p.overRangeDbm)) return wanted;
    const long ceiling = tenths(*p.overRangeDbm);
    // Without any value read at this point, the ceiling stands in, which leads to the stop below.
    const long read = p.lastValueDbm ? tenths(*p.lastValueDbm) : ceiling;
    // One tenth of a dB under the ceiling is the closest level there is, so a value read there
    // leaves nothing to try.
    if (read >= ceiling - 1) {
        stopStep(ctx, run, overRangeBelowTargetText(p.overRangeMeter, *p.overRangeDbm, target, calibration),
                 calibration);
        return std::nullopt;
    }
    // The check above leaves read at least two tenths under the ceiling, so the clamp's bounds are
    // in order.
    const long highest = std::clamp(p.highestValueDbm ? tenths(*p.highestValueDbm) : read, read, ceiling - 1);
    // Over range at -10.0 and highest value at -12.0 dBm give -120 + 20 / 2 = -110, so -11.0 dBm.
    // The halving rounds down, which keeps the result under the ceiling even when the gap is one
    // tenth.
    return float(double(highest + (ceiling - highest) / 2) / 10.0);
}

bool pointReadOverRange(RunContext& ctx) { return pointReadings(ctx).overRangeDbm.has_value(); }

// The text before the line break must make sense alone, as stopStep logs only that as the event.
QString overRangeBelowTargetText(const QString& meter, float overRangeDbm, const LevellingTarget& target,
                                 bool calibration) {
    return QStringLiteral("The meter \"") + meterName(meter) + QStringLiteral("\" reads over range from the level ") +
           QString::number(double(overRangeDbm), 'f', 1) +
           QStringLiteral(" dBm on: no level under it reaches the target ") +
           QString::number(double(target.value), 'f', 2) + QLatin1Char(' ') + target.unit + QStringLiteral(".\r\n") +
           stopLine(calibration);
}

QString unusableReadingText(const driverlink::MeterReading& reading, bool calibration) {
    const QString what = calibration ? QStringLiteral("the calibration") : QStringLiteral("the test");
    return QStringLiteral("The meter \"") + meterName(reading.meter) + QStringLiteral("\" gave a reading ") + what +
           QStringLiteral(" cannot take: \"") + shownReply(reading) + QStringLiteral("\"\r\n") + stopLine(calibration);
}

void stopForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading,
                            bool calibration) {
    stopStep(ctx, run, unusableReadingText(reading, calibration), calibration);
}

// For a test only: it takes the pausing branch of stopStep, whose box offers Continue.
void pauseForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading) {
    stopStep(ctx, run, unusableReadingText(reading, false), false);
}

}  // namespace tarvo::runcore
