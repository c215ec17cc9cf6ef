#include "runcore/unusablereading.h"

#include "platform/forms/dialogs.h"
#include "runcore/outcome.h"
#include "runcore/runresults.h"
#include "store/store.h"

#include <algorithm>

namespace tarvo::runcore {

namespace {

QString shownReply(const driverlink::MeterReading& reading) {
    if (reading.result == driverlink::MeterReading::Result::OverRange) return QStringLiteral("OVER RANGE");
    return reading.reply.trimmed();
}

}  // namespace

ReadingUse useOf(const driverlink::MeterReading& reading) {
    using Result = driverlink::MeterReading::Result;
    switch (reading.result) {
        case Result::Value: return ReadingUse::Value;
        case Result::OverRange: return ReadingUse::OverRange;
        case Result::Failed: return ReadingUse::Ended;
        case Result::NoValue:
        case Result::Refused: break;
    }
    return ReadingUse::Unusable;
}

std::optional<float> levelBelowOverRange(float level, float genMinLevel) {
    if (level <= genMinLevel) return std::nullopt;
    return std::max(level - OverRangeStepDb, genMinLevel);
}

LevellingReading takeLevellingReading(RunContext& ctx, driverlink::RunHooks& run,
                                      const driverlink::MeterReading& reading, bool calibration, bool levelKept) {
    using Next = LevellingReading::Next;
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

QString unusableReadingText(const driverlink::MeterReading& reading, bool calibration) {
    const QString meter = reading.meter.isEmpty() ? QStringLiteral("power meter") : reading.meter;
    const QString what = calibration ? QStringLiteral("the calibration") : QStringLiteral("the test");
    const QString then = calibration ? QStringLiteral("The calibration is stopped.")
                                     : QStringLiteral("The test is paused; Continue measures the point again.");
    return QStringLiteral("The meter \"") + meter + QStringLiteral("\" gave a reading ") + what +
           QStringLiteral(" cannot take: \"") + shownReply(reading) + QStringLiteral("\"\r\n") + then;
}

void stopForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading,
                            bool calibration) {
    if (!calibration) {
        pauseForUnusableReading(ctx, run, reading);
        return;
    }
    addResultEvent(ctx, QStringLiteral("Reading"),
                   unusableReadingText(reading, true).section(QStringLiteral("\r\n"), 0, 0));
    ctx.link().communicationError(ctx.messageTitle(), unusableReadingText(reading, true));
}

void pauseForUnusableReading(RunContext& ctx, driverlink::RunHooks& run, const driverlink::MeterReading& reading) {
    const RunContext::StepMark step = ctx.mark();
    if (ended(ctx.link().rfOff()) || ctx.runEnded(step)) return;
    const QString text = unusableReadingText(reading, false);
    addResultEvent(ctx, QStringLiteral("Reading"), text.section(QStringLiteral("\r\n"), 0, 0));
    MsgBox(text, vbOKOnly | vbExclamation, ctx.messageTitle());
    if (ctx.runEnded(step)) return;
    ctx.replayStep = true;
    if (!ctx.isPaused()) run.setPause();
}

}  // namespace tarvo::runcore
