// Pausing and continuing a radiated run on the shared rules, the end of a run with the next multi-scan
// row, the end an exit asks for, and the measurement log.
#include "charts/graphlib.h"
#include "model/leveltables.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "runcore/interlock.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "shell/eventlog.h"
#include "store/store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>

#include <algorithm>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

}  // namespace

void PauseAndEnd::cmdPauseClick() { runcore::pressPause(ctx_, run_); }

// Where the radiated pause differs from the other two: the event log opens before RF goes off, the run
// is paused (its phase, the time) first of all, RF goes off in every pause (also while the abort question waits)
// and a levelled run's meter timer reads the field in the pause; the continue
// sends the table level of the frequency in force again right after "CLEAR" and keeps the field
// read-out as it was.
runcore::PauseRules PauseAndEnd::pauseRules() {
    runcore::PauseRules rules;
    rules.link = &ctx_.link();
    rules.rfOffInEveryPause = true;
    rules.measureWhilePaused = true;
    rules.rfOnRightAfterClear = true;
    rules.readsFieldInPause = !run_.isTableLevelRun();
    rules.blanksMonitorAtContinue = false;
    rules.pausedStatus = QString(20, QLatin1Char(' ')) + QStringLiteral("   S T O P P E D    (pause) ");
    rules.setStatus = [this](const QString& text) { run_.SetStatus(text); };
    rules.beforePause = [this] {
        ctx_.notePause();
        setPhase(RunPhase::Paused);
    };
    rules.prepareEventLog = [this] {
        shell::EventLogWindow* log = shell::LogUi();
        log->InitLoggin(&w_, isSet(ctx_.store().FwdRevTooLow)
                                 ? QStringLiteral("Difference between Forward value and Reverse value is too low.")
                                 : QString());
        log->showForm();
    };
    rules.afterClear = [this] { resendTableLevel(); };
    return rules;
}

void PauseAndEnd::setPause() {
    if (!ctx_.isPaused()) {
        const runcore::RunContext::StepMark step = ctx_.mark();
        runcore::pauseRun(ctx_, pauseRules());
        if (ctx_.failureToldSince(step)) return;
        // A CW hold has one frequency: stepping it would leave the CW frequency (and a multi-scan CW row,
        // whose range is unset, would send -1 MHz, which the generator refuses and the run ends on).
        if (ctx_.settings().CWOn) runcore::showFreqSpin(w_, false);
        return;
    }
    if (!runcore::continueRun(ctx_, pauseRules())) {
        runcore::offerContinueOnPauseButton(ctx_);  // refused by the open interlock
        return;
    }
    if (runcore::levelHeldPointAgain(ctx_)) return;
    if (ctx_.settings().CWOn) ctx_.giveCwPausedTimeBack();
    // the step in force is played again in every case (a pause is taken before a step records)
    (void)runcore::replayAtContinue(ctx_);
    setPhase(RunPhase::Dwelling);
}

// A run that takes its levels from the table goes on at the table level of the frequency in force (a
// level stepped by hand in the pause goes, a frequency stepped by hand stays).
void PauseAndEnd::resendTableLevel() {
    if (!run_.isTableLevelRun()) return;
    GlobalStore& g = ctx_.store();
    const int i = std::clamp<int>(model::RadTableIndexOf(g.RadTableData, g.CurFreq), 0, model::TablePoints - 1);
    qint16 flag = 0;
    g.CurLevel =
        float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag, ctx_.settings().GenMinLevel)) /
        10.0f;
    if (runcore::ended(ctx_.link().setFreq(g.CurFreq))) return;
    if (runcore::ended(ctx_.link().setLevel(g.CurLevel))) return;
    g.TableIndex = qint16(std::min(i + 1, model::TablePoints - 1));
}

void PauseAndEnd::abortForExit() {
    // As the operator's Abort, without its questions: RF off (confirmed by the link), the run's timers
    // off, the window unlocked and the run ended. A calibration keeps the vector saved after its last
    // finished position; the position under way is not saved and no table is made. The saturation test of
    // a finished calibration stops at once (the exit takes RF off) and its table is made.
    if (runcore::stopSaturationTestForExit(ctx_)) return;
    GlobalStore& g = ctx_.store();
    g.AbortRequest = kTrue;
    runcore::noteOperatorAbort(ctx_);
    g.SatTestRunning = kFalse;
    for (const char* t : {"TimerDwell", "TimerProbe", "TimerContinue", "TimerStart", "TimerFieldMeter"})
        setTimer(t, false);
    runcore::goesOn(ctx_.link().rfOff());
    unlock();
    RadEndRun(true);
}

void PauseAndEnd::RadEndRun(bool stopRows) {
    if (ending_) return;  // a failure met while ending (RF off) ends nothing twice
    ending_ = true;
    auto done = qScopeGuard([this] { ending_ = false; });
    GlobalStore& g = ctx_.store();
    setPhase(RunPhase::Ending);
    const runcore::TestEnd how = runcore::takeTestEnd(ctx_);
    // No step of the run acts while it ends (the messages below let the event loop run).
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerContinue", "TimerFieldMeter"}) setTimer(t, false);
    runcore::goesOn(runcore::fieldOffFirst(ctx_));
    runcore::takeBackReportOfTestNeverOn(ctx_);
    if (auto* rev = w_.find(QStringLiteral("lbRevMeas"))) rev->setBackColor(0xFFFFFF);
    if (nextRow(stopRows)) {
        runcore::runTimeGoesOn(ctx_);  // the next row: the run goes on
        return;
    }
    runcore::clearProgressTitle(w_);
    runcore::endRunTime(ctx_);  // before the box: the time its report and its progress state
    MsgBox(QStringLiteral("Test Finished"), vbInformation | vbOKOnly, g.RunMsgTitle);
    if (!isSet(g.MakingTable)) {
        if (model::DebugLogOn) writeMeasurementLog();
        ctx_.link().exitDrivers();
        runcore::closeTestReport(ctx_, how);
    } else if (how.kind != runcore::TestEndKind::Finished) {
        runcore::closeTestReport(ctx_, how);  // a calibration's results follow its report, else they close here
    }
    // the chart keeps the run's picture until the next start
    g.MultiScanRunning = kFalse;
    state().CalPosition = 0;
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    windowBackToIdle();
}

// A multi-scan run goes on to its next row unless told to stop: true when it does.
bool PauseAndEnd::nextRow(bool stopRows) {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (!s.MultiScan) return false;
    if (!stopRows && g.MultiScanRow < s.msRowCountClamped() - 1) {
        ++g.MultiScanRow;
        model::AddTraceBreak(model::theTrace());
        charts::ClearTraces();
        setTimer("TimerStart", true);
        setPhase(RunPhase::Stepping);  // on to the next row: the run stays on
        return true;
    }
    g.MultiScanRow = 0;
    return false;
}

// The run's controls back as before the start, its settings restored, the run idle.
void PauseAndEnd::windowBackToIdle() {
    GlobalStore& g = ctx_.store();
    w_.setCaption(QStringLiteral("lbStatus"), QStringLiteral("   End Of TEST"), 0);
    w_.setCaption(QStringLiteral("lbStatus"), QStringLiteral("End Of Calibration"), 1);
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerContinue", "TimerFieldMeter"}) setTimer(t, false);
    runcore::runControlsAfterEnd(w_);
    w_.setEnabled(QStringLiteral("cmdCW"), true);
    w_.setEnabled(QStringLiteral("optdBm"), true, 0);
    settingsBackFromRun();
    const bool multiScan = ctx_.settings().MultiScan;
    w_.setVisible(QStringLiteral("lbNewMultiscan"), multiScan);
    if (multiScan) ShowSettings(w_);
    setTimer("TimerLoggin", false);
    g.MeasureActive = kFalse;
    g.TestPaused = kFalse;
    ctx_.endSweep();
    g.PauseRequest = kFalse;
    setPhase(RunPhase::Idle);
    RadShowScanParameters(w_);
}

// The settings the run started with (a multi-scan row's undone), and the lab's in place of what a
// calibration changed for its own sweep.
void PauseAndEnd::settingsBackFromRun() {
    ctx_.settings() = ctx_.store().RadSettingsSaved;
    if (runcore::giveLabSettingsBack(ctx_))
        if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->selectWithoutClick(ctx_.settings().ModIndex);
}

// The measured values of the run in Temp, named after the report: Reports/Title.txt gives
// Temp/Title.fnl.
void PauseAndEnd::writeMeasurementLog() {
    GlobalStore& g = ctx_.store();
    if (g.TestLogFile.isEmpty()) g.TestLogFile = files::programPath(QStringLiteral("\\Reports\\LOG.txt"));
    const QFileInfo report(g.TestLogFile);
    QString base = report.fileName();
    if (base.endsWith(QLatin1String(".txt"))) base.chop(4);
    const QString path =
        files::programPath(QStringLiteral("\\Temp")) + QLatin1Char('/') + base + QStringLiteral(".fnl");
    const QStringList& lines = state().RunDataLines;
    const bool dbm = w_.option(QStringLiteral("optdBm"), 0) && w_.option(QStringLiteral("optdBm"), 0)->value();
    const QDateTime now = QDateTime::currentDateTime();
    QString text = QStringLiteral("Ostrel Fendra - ") + QLocale::system().toString(now.date(), QLocale::ShortFormat) +
                   QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss")) + CrLf + CrLf +
                   QStringLiteral("Test Measurements value ") + CrLf + lines.value(dbm ? 0 : 1) + CrLf;
    for (int i = 2; i < lines.size(); ++i) text += lines[i] + CrLf;
    model::DebugAppendToFile(QDir::cleanPath(path), text, false);
}

}  // namespace tarvo::radiated
