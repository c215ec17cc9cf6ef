#include "runcore/calibrationend.h"

#include "model/calreport.h"
#include "model/results.h"
#include "model/testending.h"
#include "platform/files/programfolder.h"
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

// How and where the calibration ended short, with the sweep as set and the part of it not calibrated.
model::TestEnding shortEnding(RunContext& ctx, const TestEnd& how) {
    model::TestEnding ending;
    ending.how =
        model::calibrationEndText(model::runEndLine(how, QStringLiteral("Calibration")), ctx.testSpans.front());
    ending.atMhz = frequencyAsSent(how.freqMhz);
    ending.untested = model::untestedText(ctx.testSpans, ctx.progress().pass(), *ending.atMhz, model::theResults());
    ending.calibration = true;
    return ending;
}

// The report the table `name` would have had, by the time the calibration ended: its results beside it.
QString reportNotMadePath(RunContext& ctx, const QString& name) {
    const QDateTime when = runEndTime(ctx);
    return files::programPath(QStringLiteral("\\Reports")) + QLatin1Char('/') +
           model::calReportFileName(name, model::shortDateText(when.date()), model::clockTimeText(when.time()));
}

}  // namespace

QStringList calibrationReportEnd(RunContext& ctx, model::CalibrationEnd end) {
    ctx.calibrationEnding.reset();
    QStringList lines;
    if (end == model::CalibrationEnd::Aborted && !ctx.testSpans.empty()) {
        const model::TestEnding ending = shortEnding(ctx, shortEnd(ctx));
        lines << ending.how;
        if (!ending.untested.isEmpty()) lines << ending.untestedLine();
        ctx.calibrationEnding = ending;
    }
    return lines + calibrationChoicesLines(ctx);
}

void closeCalibrationResults(RunContext& ctx, const TestEnd& how) {
    // a calibration that ran to its end writes its results with its table, after its run's end
    if (!ctx.calibrationResultsOpen || how.kind == TestEndKind::Finished) return;
    if (!ctx.testSpans.empty()) ctx.calibrationEnding = shortEnding(ctx, how);
    finishResults(ctx, reportNotMadePath(ctx, *ctx.calibrationResultsOpen), std::nullopt);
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
