#include "runcore/runresults.h"

#include "charts/chartlegend.h"
#include "charts/eutmarks.h"
#include "driverlink/replies.h"
#include "model/filestowrite.h"
#include "model/methodrules.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/reportruns.h"
#include "model/runjournal.h"
#include "model/runtimes.h"
#include "model/testfacts.h"
#include "model/textfiles.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/calibrationend.h"
#include "runcore/recordpoint.h"
#include "shell/eventlog.h"
#include "shell/pdfreport.h"
#include "store/store.h"

#include <QDir>
#include <QFileInfo>

#include <cstdio>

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

// The parts of a run's range its passes take: the multi-scan rows, or its sweep once for each pass (a
// second sweep); a calibration's sweep at each of its positions.
std::vector<model::TestSpan> testSpansOf(const RunContext& ctx, PassKind kind, int passes) {
    if (!ctx.testReportOpen) return model::positionSpans(ctx.settings(), passes);
    return kind == PassKind::Row ? model::rowSpans(ctx.settings()) : model::sweepSpans(ctx.settings(), passes);
}

ResultPointWatcher& pointWatcher() {
    static ResultPointWatcher watcher;
    return watcher;
}

// The journal of the run: beside a test's report (a run appended to it: its own), by its calibration's table for
// a calibration (named by its end, its report has no name yet).
QString journalPathOf(const RunContext& ctx) {
    if (ctx.testReportOpen && !ctx.store().TestLogFile.isEmpty())
        return model::runFilesFor(ctx.store().TestLogFile, ctx.store().TestRunFiles).journal;
    return model::resultsJournalPath(
        model::reportPathOf(QStringLiteral("Calibration ") + ctx.settings().TableName.value().trimmed()));
}

// A test whose scans never get their set modulation begins its results saying what they get instead.
void addModulationNotApplied(const RunContext& ctx) {
    const model::ModulationRun run{ctx.app(), ctx.store().testMethod(), !ctx.testReportOpen,
                                   ctx.choices().carrierLevelling};
    const QString text = model::modulationNotAppliedEventText(
        ctx.settings(), model::modulationNotAppliedScans(ctx.settings(), run), modulationNameList());
    if (!text.isEmpty())
        model::theResults().addEvent(
            {.at = {}, .kind = model::kModulationEvent, .freq = {}, .level = {}, .text = text});
}

}  // namespace

void beginResults(RunContext& ctx, PassKind kind, std::vector<ProgressPass> passes) {
    ctx.testReportOpen = !isSet(ctx.store().MakingTable);
    ctx.calibrationResultsOpen.reset();
    if (!ctx.testReportOpen) ctx.calibrationResultsOpen = ctx.settings().TableName.value().remove(QChar(0)).trimmed();
    ctx.testSpans = testSpansOf(ctx, kind, int(passes.size()));
    ctx.endNoted.reset();
    ctx.calibrationEnding.reset();
    charts::clearEutMarks(ctx.form());  // a run, a calibration too, begins without the last test's EUT marks
    // the run's own time, begun at its START or its information's Done (an ended one is an earlier run's)
    if (!model::runTimes().begun() || model::runTimes().ended()) shell::beginTestTime();
    model::theResults().begin(model::runTimes().startMs());
    model::theResults().addEvent({.at = {},
                                  .kind = model::kLevellingEvent,
                                  .freq = {},
                                  .level = {},
                                  .text = model::levellingStatementLine(ctx.choices(), !ctx.testReportOpen)});
    addModulationNotApplied(ctx);
    model::runJournal().follow(journalPathOf(ctx), ctx.testSpans);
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

void stopStageProgress(RunContext& ctx) {
    if (!ctx.progress().begun()) return;
    ctx.progress().stop();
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
    ctx.frequencySendsAtRow = ctx.link().frequencySends();  // the point held has its row
    if (!model::theResults().begun()) return;
    point.freq = frequencyAsSent(point.freq);
    point.level = levelAsSent(point.level);
    point.sweep = sweepOfPoint(ctx);
    if (pointWatcher()) pointWatcher()(point);
    model::theResults().addPoint(std::move(point));
    model::runJournal().writeNewEntries();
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
    model::runJournal().writeNewEntries();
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

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What a box says is left of what the run measured when its results file could not be written: its journal
// (every entry in it) until the next start keeps it as the run's partial results, or only this program's
// memory until the next run or the program's end.
QString keptWhenResultsNotWritten(const QString& journalPath) {
    const QString pdf = QStringLiteral(
        " File > \"PDF report of the last run\" makes its PDF once the folder takes "
        "it, until the next run ends.");
    if (!journalPath.isEmpty())
        return QStringLiteral(
                   "What the run measured is kept in its results journal \"%1\": the program's next start "
                   "keeps it as the run's partial results.")
                   .arg(native(journalPath)) +
               pdf;
    return QStringLiteral(
               "What the run measured is in no file whole: this program holds it until the next run ends "
               "or the program closes.") +
           pdf;
}

// The results file of the run at `path` (beside its report, or a run's appended to it), written whole: its
// path, or empty when the run recorded nothing or the file could not be written (then named in `lost`, and told
// in its box unless the report itself was never written: its box told the reason already, and this file fails
// for the same one).
QString writeResultsBeside(const QString& path, bool reportWritten, QStringList& lost) {
    const model::RunResults& results = model::theResults();
    const bool recorded = results.begun() && model::recordedBeyondItsStatements(results);
    if (path.isEmpty() || !recorded) {
        model::runJournal().end(!recorded);  // nothing to keep, or kept by the journal alone
        return {};
    }
    files::FileError err;
    const bool written = model::writeResultsCsv(results, path, &err);
    const QString journalKept = model::runJournal().end(written);
    if (written) return path;
    lost << QStringLiteral("its results \"%1\" could not be written (%2)").arg(native(path), err.text());
    if (reportWritten)
        MsgBox(model::fileNotSavedText(path, err) + QStringLiteral("\r\n") + keptWhenResultsNotWritten(journalKept),
               vbOKOnly | vbExclamation, DefaultMsgTitle);
    return {};
}

}  // namespace

QString finishResults(RunContext& ctx, QString reportPath, std::optional<model::LevelTable> levelTable) {
    // A report whose appends were given up (its box told why: a full disk, a link laid at it) keeps what it
    // holds, and the run keeps the rest of its files: its results go beside it and it stays the last run's
    // report for the PDF. Its loss is said in the results and named among the run's lost files.
    QStringList lost;
    const QString reportLostWhy = model::appendGivenUpWhy(reportPath);
    if (!reportLostWhy.isEmpty()) {
        lost << QStringLiteral("its report \"%1\" lost its lines from the one that could not be written (%2)")
                    .arg(native(reportPath), reportLostWhy);
        addResultEventAtGenerator(ctx, model::kNotWrittenEvent, lost.last());
    }
    ctx.calibrationResultsOpen.reset();
    // a calibration that did not run to its end says so, and its progress stays short of its total
    const bool endedShort = takeCalibrationEnding(ctx);
    if (ctx.progress().begun()) {
        if (endedShort)
            ctx.progress().stop();
        else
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
    last.chartLines = charts::chartStatement();
    last.levelTable = std::move(levelTable);
    last.method = model::budgetMethodOf(ctx.app(), ctx.store().testMethod(), ctx.display().MethodOption);
    last.endLine.clear();
    ++last.runsEnded;
    const bool reportWritten = !reportLostWhy.isEmpty() || QFileInfo::exists(reportPath);
    const QString resultsPath =
        reportPath.isEmpty() ? QString() : model::runFilesFor(reportPath, ctx.store().TestRunFiles).results;
    const QString path = writeResultsBeside(resultsPath, reportWritten, lost);
    last.lostFiles = lost;
    return path;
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
