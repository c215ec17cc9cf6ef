#include "runcore/runresults.h"

#include "charts/chartlegend.h"
#include "driverlink/replies.h"
#include "model/numtext.h"
#include "model/runtimes.h"
#include "model/textfiles.h"
#include "platform/forms/form.h"
#include "runcore/recordpoint.h"
#include "shell/eventlog.h"
#include "shell/pdfreport.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::runcore {

namespace {

void showRunProgress(RunContext& ctx) { showProgress(ctx.form(), ctx.progress()); }

// The read-out's timer shows the time again while the run is on its way; a run back at rest however it
// ended (its progress never finished: a test that never switched RF on) stops it.
void tickProgress(RunContext& ctx) {
    if (ctx.phase() == RunPhase::Idle) {
        keepProgressTicking(ctx.form(), ctx.progress(), false);
        return;
    }
    showRunProgress(ctx);
}

void beginProgress(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes,
                   std::optional<qint64> startMs = std::nullopt) {
    ctx.form().onTimer(QStringLiteral("TimerProgress"), [&ctx] { tickProgress(ctx); });
    ctx.progress().begin(kind, std::move(passes), startMs);
    showRunProgress(ctx);
}

// The run recorded a point or an event beyond the statement of its levelling choices its results begin
// with.
bool recordedAnything(const model::RunResults& results) {
    return !results.points().empty() || results.events().size() > 1;
}

// The parts of a test's range its passes take: the multi-scan rows, or its sweep once for each pass (a
// second sweep); none for a calibration.
std::vector<model::TestSpan> testSpansOf(const RunContext& ctx, PassKind kind, int passes) {
    if (!ctx.testReportOpen) return {};
    return kind == PassKind::Row ? model::rowSpans(ctx.settings()) : model::sweepSpans(ctx.settings(), passes);
}

ResultPointWatcher& pointWatcher() {
    static ResultPointWatcher watcher;
    return watcher;
}

}  // namespace

void beginResults(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes) {
    ctx.testReportOpen = !isSet(ctx.store().MakingTable);
    ctx.testSpans = testSpansOf(ctx, kind, int(passes.size()));
    ctx.endNoted.reset();
    // the run's own time, begun at its START or its information's Done (an ended one is an earlier run's)
    if (!model::runTimes().begun() || model::runTimes().ended()) shell::beginTestTime();
    model::theResults().begin(model::runTimes().startMs());
    model::theResults().addEvent({.at = {},
                                  .kind = model::kLevellingEvent,
                                  .freq = {},
                                  .level = {},
                                  .text = model::levellingStatementLine(ctx.choices(), !ctx.testReportOpen)});
    beginProgress(ctx, kind, std::move(passes), model::runTimes().startMs());
}

void beginStageProgress(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes) {
    beginProgress(ctx, kind, std::move(passes));
}

void stagePointDone(RunContext& ctx) {
    if (!ctx.progress().begun()) return;
    ctx.progress().pointDone();
    showRunProgress(ctx);
}

void nextResultPass(RunContext& ctx, int index) {
    if (!ctx.progress().begun()) return;
    ctx.progress().startPass(index);
    showRunProgress(ctx);
}

float levelAsSent(float dbm) { return model::numberShown(driverlink::levelItemText(dbm)); }

float frequencyAsSent(float mhz) { return model::numberShown(driverlink::frequencyText(mhz)); }

void watchResultPoints(ResultPointWatcher watcher) { pointWatcher() = std::move(watcher); }

int sweepOfPoint(const RunContext& ctx) {
    const RunProgress& p = ctx.progress();
    return p.begun() && p.kind() == PassKind::Sweep && p.passes() > 1 ? p.pass() + 1 : 0;
}

void addResultPoint(RunContext& ctx, model::ResultPoint point) {
    if (!model::theResults().begun()) return;
    point.freq = frequencyAsSent(point.freq);
    point.level = levelAsSent(point.level);
    point.sweep = sweepOfPoint(ctx);
    if (pointWatcher()) pointWatcher()(point);
    model::theResults().addPoint(std::move(point));
    if (!ctx.progress().begun()) return;
    ctx.progress().pointDone();
    showRunProgress(ctx);
}

namespace {

void addEventAt(const QString& kind, const QString& text, float freqMhz, std::optional<float> levelDbm,
                model::ResultTime at = {}) {
    if (!model::theResults().begun()) return;
    model::theResults().addEvent({.at = at,
                                  .kind = kind,
                                  .freq = frequencyAsSent(freqMhz),
                                  .level = levelDbm ? std::optional<float>(levelAsSent(*levelDbm)) : std::nullopt,
                                  .text = text});
}

}  // namespace

void addResultEvent(RunContext& ctx, const QString& kind, const QString& text, std::optional<float> freqMhz) {
    const GlobalStore& g = ctx.store();
    addEventAt(kind, text, freqMhz.value_or(g.CurFreq), g.CurLevel);
}

void addResultEventAtGenerator(RunContext& ctx, const QString& kind, const QString& text,
                               std::optional<float> freqMhz) {
    addEventAt(kind, text, freqMhz.value_or(ctx.link().lastSentFrequency()), ctx.link().lastSentLevel());
}

void addRunEndEvent(RunContext& ctx, const QString& kind, const QString& text, float freqMhz) {
    const model::RunTimes& times = model::runTimes();
    addEventAt(kind, text, freqMhz, ctx.link().lastSentLevel(),
               times.ended() ? model::theResults().timeAt(times.endMs()) : model::ResultTime{});
}

float pausedAtFrequency(const RunContext& ctx) {
    return ctx.eut().nogoPauseFrequency().value_or(ctx.link().lastSentFrequency());
}

void noteResultsPaused(RunContext& ctx) {
    addResultEventAtGenerator(ctx, QStringLiteral("Pause"), {}, pausedAtFrequency(ctx));
    if (!ctx.progress().begun()) return;
    ctx.progress().pause();
    showRunProgress(ctx);
}

void noteResultsContinued(RunContext& ctx) {
    addResultEventAtGenerator(ctx, QStringLiteral("Continue"), {});
    if (!ctx.progress().begun()) return;
    ctx.progress().resume();
    showRunProgress(ctx);
}

QString finishResults(RunContext& ctx, QString reportPath, std::optional<model::LevelTable> levelTable) {
    // A report whose appends were given up has told the operator why (a full disk, a folder that takes
    // nothing): no results file goes beside it, and it is no report to make a PDF of.
    if (model::AppendGivenUp(reportPath)) reportPath.clear();
    if (ctx.progress().begun()) {
        ctx.progress().finish();
        showRunProgress(ctx);
        clearProgressTitle(ctx.form());
    }
    // a calibration's table at the frequencies its points were sent at
    if (levelTable)
        for (model::LevelTablePoint& p : levelTable->points) p.freq = frequencyAsSent(p.freq);
    shell::LastRun& last = shell::lastRun();
    last.reportPath = reportPath;
    last.chart = charts::chartPicture(ctx.form());
    last.levelTable = std::move(levelTable);
    last.endLine.clear();
    ++last.runsEnded;
    const model::RunResults& results = model::theResults();
    if (reportPath.isEmpty() || !results.begun() || !recordedAnything(results)) return {};
    const QString path = model::fileBesideReport(reportPath, QStringLiteral("csv"));
    // A report that could not be written has told the operator why (a full disk, a folder that takes
    // nothing): the results file beside it fails for the same reason and is not told a second time.
    if (!QFileInfo::exists(reportPath)) return model::writeResultsCsv(results, path) ? path : QString();
    return model::saveResultsCsv(results, path) ? path : QString();
}

QString monitorName(const QString& unit) {
    const QString u = unit.trimmed();
    if (u == QLatin1String("V/m")) return QStringLiteral("Field");
    if (u == QLatin1String("V") || u == QLatin1String("dBuV")) return QStringLiteral("Voltage");
    if (u == QLatin1String("A") || u == QLatin1String("mA") || u == QLatin1String("dBuA"))
        return QStringLiteral("Current");
    return QStringLiteral("Monitor");
}

std::vector<model::ResultReading> resultReadings(const RecordedPoint& p, const std::array<QString, 3>& units) {
    std::vector<model::ResultReading> r;
    const auto add = [&r](const QString& name, const QString& unit, std::optional<float> value) {
        if (value || !unit.trimmed().isEmpty()) r.push_back({name, unit.trimmed(), value});
    };
    add(QStringLiteral("Forward"), units[0], p.forward);
    add(QStringLiteral("Reverse"), units[1], p.reverse);
    // a monitor column only for a monitor read: a reading line's unit alone (the stripline test's "dBm",
    // shown "-----" in its line) makes no column of empty cells
    const std::optional<float> monitor = p.monitorInLine ? p.monitorInLine : p.monitor;
    if (monitor) add(monitorName(units[2]), units[2], monitor);
    return r;
}

}  // namespace tarvo::runcore
