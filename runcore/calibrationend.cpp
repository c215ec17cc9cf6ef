#include "runcore/calibrationend.h"

#include "model/results.h"
#include "model/testending.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "runcore/slowsettling.h"

namespace tarvo::runcore {

namespace {

// Who ended a calibration short of its end: as noted (the window's exit, a fault), else the failure the link
// ends the run for, else the operator's Abort.
TestEnd shortEnd(RunContext& ctx) {
    if (ctx.endNoted) return *ctx.endNoted;
    const float at = pausedAtFrequency(ctx);
    const QString failure = ctx.link().failureEndingRun();
    if (!failure.isEmpty()) return {TestEndKind::StoppedByFault, at, oneLine(failure)};
    return {TestEndKind::AbortedByOperator, at, {}};
}

}  // namespace

QStringList calibrationReportEnd(RunContext& ctx, model::CalibrationEnd end) {
    ctx.calibrationEnding.reset();
    QStringList lines;
    if (end == model::CalibrationEnd::Aborted && !ctx.testSpans.empty()) {
        const TestEnd how = shortEnd(ctx);
        model::TestEnding ending;
        ending.how =
            model::calibrationEndText(model::runEndLine(how, QStringLiteral("Calibration")), ctx.testSpans.front());
        ending.atMhz = frequencyAsSent(how.freqMhz);
        ending.untested = model::untestedText(ctx.testSpans, ctx.progress().pass(), *ending.atMhz, model::theResults());
        ending.calibration = true;
        lines << ending.how;
        if (!ending.untested.isEmpty()) lines << ending.untestedLine();
        ctx.calibrationEnding = ending;
    }
    return lines + calibrationChoicesLines(ctx);
}

bool takeCalibrationEnding(RunContext& ctx) {
    if (!ctx.calibrationEnding) return false;
    const model::TestEnding ending = *ctx.calibrationEnding;
    ctx.calibrationEnding.reset();
    if (!ending.untested.isEmpty()) addRunEndEvent(ctx, model::kNotCalibratedEvent, ending.untested, *ending.atMhz);
    addRunEndEvent(ctx, model::kEndEvent, ending.how, *ending.atMhz);
    return true;
}

}  // namespace tarvo::runcore
