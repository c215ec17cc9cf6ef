#include "runcore/runend.h"

#include "driverlink/replies.h"
#include "model/results.h"
#include "model/runtimes.h"
#include "model/testending.h"
#include "model/textfiles.h"
#include "runcore/calibrationend.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/rowchecks.h"
#include "runcore/runresults.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/pdfreport.h"
#include "store/store.h"

#include <QStringList>

namespace tarvo::runcore {

// ---- the run's time -------------------------------------------------------------------------------------

void endRunTime(RunContext& ctx) {
    // a pause's event log still open goes first, nothing written: no note comes after the end the report states
    shell::closeEventLog();
    shell::endTestTime();
    ctx.progress().stopTime(model::runTimes().endMs());
}

void runTimeGoesOn(RunContext& ctx) {
    shell::testTimeGoesOn();
    ctx.progress().timeGoesOn();
}

QDateTime runEndTime(RunContext& ctx) {
    if (!model::runTimes().ended()) endRunTime(ctx);
    return model::runTimes().endTime();
}

driverlink::Outcome fieldOffFirst(RunContext& ctx) {
    driverlink::DriverLink& link = ctx.link();
    const driverlink::Outcome rf = link.rfOff();
    endRunTime(ctx);  // the run ends with its RF off, before anything of its end
    if (ended(rf)) return driverlink::Outcome::RunEnded;
    return link.modOff();
}

driverlink::Outcome endRowFieldOff(RunContext& ctx) {
    if (ended(fieldOffFirst(ctx))) return driverlink::Outcome::RunEnded;
    runTimeGoesOn(ctx);  // the run goes on with its next row
    return driverlink::Outcome::Done;
}

void forgetTableNotWritten(RunContext& ctx) { labTableIs(ctx, QStringLiteral("None")); }

// ---- how a test ended -----------------------------------------------------------------------------------

void noteOperatorAbort(RunContext& ctx) {
    if (ctx.endNoted) return;
    // the unattended plan ends a run as the operator's Abort does, and says so
    if (const std::optional<QString> why = ctx.link().unattendedEnding())
        ctx.endNoted = TestEnd{TestEndKind::EndedByPlan, pausedAtFrequency(ctx), oneLine(*why)};
    else
        ctx.endNoted = TestEnd{TestEndKind::AbortedByOperator, pausedAtFrequency(ctx), {}};
}

void noteFaultEnd(RunContext& ctx, const QString& boxText) {
    if (ctx.endNoted) return;
    // a fault of a multi-scan row's start is the row's refusal, and says so
    const QString why = ctx.rowChecks ? ctx.rowChecks->refusal(boxText) : oneLine(boxText);
    ctx.endNoted = TestEnd{TestEndKind::StoppedByFault, pausedAtFrequency(ctx), why};
}

TestEnd takeTestEnd(RunContext& ctx) {
    if (ctx.endNoted) {
        const TestEnd noted = *ctx.endNoted;
        ctx.endNoted.reset();
        return noted;
    }
    const float freq = pausedAtFrequency(ctx);
    const QString failure = ctx.link().failureEndingRun();
    if (!failure.isEmpty()) return {TestEndKind::StoppedByFault, freq, oneLine(failure)};
    return {TestEndKind::Finished, freq, {}};
}

QString testEndLine(const TestEnd& end) { return model::runEndLine(end, QStringLiteral("Test")); }

QString oneLine(const QString& text) {
    const auto endsAPhrase = [](const QString& t) {
        return t.endsWith(QLatin1Char('.')) || t.endsWith(QLatin1Char(':'));
    };
    QString out;
    for (const QString& raw : QString(text).replace(QLatin1Char('\r'), QLatin1Char('\n')).split(QLatin1Char('\n'))) {
        const QString line = raw.simplified();
        if (line.isEmpty()) continue;
        if (!out.isEmpty()) out += endsAPhrase(out) ? QStringLiteral(" ") : QStringLiteral("; ");
        out += line;
    }
    return out;
}

// ---- the test's report ----------------------------------------------------------------------------------

void takeBackReportOfTestNeverOn(RunContext& ctx) {
    if (shell::reportHeaderPending()) ctx.testReportOpen = false;
    shell::takeBackReportHeader();
}

bool testReportOpen(const RunContext& ctx) { return ctx.testReportOpen; }

void closeTestReport(RunContext& ctx, const TestEnd& end) {
    shell::closeEventLog();  // a test that ends paused takes its pause's event log away, nothing written
    if (!ctx.testReportOpen) {
        closeCalibrationResults(ctx, end);  // a calibration's end that made no report of its own
        return;
    }
    ctx.testReportOpen = false;
    const QString line = testEndLine(end);
    const float endsAt = pausedAtFrequency(ctx);  // a test ended in a pause for a NOGO: where the EUT failed
    shell::LogUi()->EndTestLog(&ctx.form(), line);
    // one line for each point where the watched EUT failed, after the report's own lines
    if (!ctx.eut().nogoLines().isEmpty())
        model::AppendToFile(ctx.store().TestLogFile, ctx.eut().nogoLines().join(QStringLiteral("\r\n")), false);
    ctx.eut().end();
    const QString untested =
        end.kind == TestEndKind::Finished
            ? QString()
            : model::untestedText(ctx.testSpans, ctx.progress().pass(), frequencyAsSent(endsAt), model::theResults());
    if (!untested.isEmpty()) addRunEndEvent(ctx, model::kNotTestedEvent, untested, endsAt);
    addRunEndEvent(ctx, model::kEndEvent, line.isEmpty() ? model::kTestFinished : line, endsAt);
    if (end.kind != TestEndKind::Finished) ctx.progress().stop();
    finishResults(ctx, ctx.store().TestLogFile);
    shell::lastRun().endLine = line;
}

}  // namespace tarvo::runcore
