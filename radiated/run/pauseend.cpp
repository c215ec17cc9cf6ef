// Pausing and continuing a radiated run, the end of a run with the next multi-scan row, and the
// measurement log.
#include "charts/graphlib.h"
#include "driverlink/procedures.h"
#include "model/leveltables.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "runcore/interlock.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTime>

#include <cmath>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

float elapsedSeconds(float start) {
    const double now = QTime::currentTime().msecsSinceStartOfDay() / 1000.0;
    return float(std::fmod(std::fmod(now - double(start), 86400.0) + 86400.0, 86400.0));
}

}  // namespace

void RadRun::cmdPauseClick() { runcore::pressPause(ctx_, *this); }

void RadRun::setPause() {
    GlobalStore& g = store();
    if (ctx_.isPaused()) {
        // Continue. An open interlock is told once and the run stays paused.
        if (runcore::interlockRefusesContinue(ctx_)) return;
        // The pause's meter timer stops before RF goes on: its tick (RF button released) would switch
        // RF off again while the continue waits for the generator.
        timer(QStringLiteral("TimerFieldMeter"), false);
        if (runcore::ended(driverlink::RadGENCLEAR())) return;
        if (isTableLevelRun()) {
            const int i = std::clamp<int>(model::RadTableIndexOf(g.RadTableData, g.CurFreq), 0, model::TablePoints - 1);
            qint16 flag = 0;
            g.CurLevel = float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag,
                                                         g.RadSettings.GenMinLevel)) /
                         10.0f;
            if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
            if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
            g.TableIndex = qint16(std::min(i + 1, model::TablePoints - 1));
        }
        if (runcore::ended(driverlink::RadRFON())) return;
        if (g.RadSettings.CWOn) ctx_.giveCwPausedTimeBack();
        if (!isSet(g.MakingTable)) {
            focus(QStringLiteral("cmdPause"));
            timer(QStringLiteral("TimerLoggin"), true);
        }
        g.TestPaused = kFalse;
        setCaption(QStringLiteral("cmdPause"), QStringLiteral("Pause"));
        setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
        setEnabled(QStringLiteral("cmdPause"), true);
        setEnabled(QStringLiteral("cmdExec"), true);
        manualControlsOff();
        timer(QStringLiteral("TimerFieldMeter"), false);
        timer(QStringLiteral("TimerContinue"), true);
        g.PauseRequest = kFalse;
        g.FwdRevTooLow = kFalse;
        // the step in force is played again in every case (a pause is taken before a step records)
        (void)runcore::replayAtContinue(ctx_);
        setPhase(RunPhase::Dwelling);
        return;
    }
    // Pause: the operator gets the bench, RF off.
    if (!isSet(g.MakingTable)) {
        if (!isSet(g.AbortRequest)) {
            shell::EventLogWindow* log = shell::LogUi();
            log->InitLoggin(&w_, isSet(g.FwdRevTooLow)
                                     ? QStringLiteral("Difference between Forward value and Reverse value is too low.")
                                     : QString());
            log->showForm();
        }
        timer(QStringLiteral("TimerLoggin"), false);
    }
    g.TestPaused = kTrue;
    ctx_.notePause();
    setPhase(RunPhase::Paused);
    runcore::goesOn(driverlink::RadRFOFF());
    SetStatus(QString(20, QLatin1Char(' ')) + QStringLiteral("   S T O P P E D    (pause) "));
    timer(QStringLiteral("TimerDwell"), false);
    timer(QStringLiteral("TimerContinue"), false);
    timer(QStringLiteral("TimerProbe"), false);
    if (!isTableLevelRun()) timer(QStringLiteral("TimerFieldMeter"), true);
    setCaption(QStringLiteral("cmdPause"), QStringLiteral("Continue"));
    setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Continue"));
    setEnabled(QStringLiteral("cmdPause"), false);
    setEnabled(QStringLiteral("cmdExec"), false);
    // A CW hold has one frequency: stepping it would leave the CW frequency (and a multi-scan CW row,
    // whose range is unset, would send -1 MHz, which the generator refuses and the run ends on).
    EnableFreqSpin(!g.RadSettings.CWOn);
    EnableLevelSpin(true);
    setEnabled(QStringLiteral("cmdRF"), true);
    setEnabled(QStringLiteral("cmdMod"), true);
    setEnabled(QStringLiteral("cmdMeasures"), true);
    ShowRFState();
    ShowModState();
}

void RadRun::RadEndRun(bool stopRows) {
    if (ending_) return;  // a failure met while ending (RF off) ends nothing twice
    ending_ = true;
    auto done = qScopeGuard([this] { ending_ = false; });
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    setPhase(RunPhase::Ending);
    // No step of the run acts while it ends (the messages below let the event loop run).
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerContinue", "TimerFieldMeter"})
        timer(QLatin1String(t), false);
    runcore::goesOn(runcore::fieldOffFirst(ctx_));
    shell::takeBackReportHeader();  // a test that never switched RF on leaves no report
    if (auto* rev = w_.find(QStringLiteral("lbRevMeas"))) rev->setBackColor(0xFFFFFF);
    if (s.MultiScan) {
        if (!stopRows && g.MultiScanRow < s.msRowCountClamped() - 1) {
            ++g.MultiScanRow;
            model::AddTraceBreak(model::theTrace());
            charts::ClearTraces();
            timer(QStringLiteral("TimerStart"), true);
            setPhase(RunPhase::Stepping);  // on to the next row: the run stays on
            return;
        }
        g.MultiScanRow = 0;
    }
    g.TestStartTime = elapsedSeconds(g.TestStartTime);
    MsgBox(QStringLiteral("Test Finished"), vbInformation | vbOKOnly, g.RunMsgTitle);
    if (!isSet(g.MakingTable)) {
        if (model::DebugLogOn) writeMeasurementLog();
        driverlink::RadExitDrivers();
    }
    charts::ClearTraces();
    g.MultiScanRunning = kFalse;
    r.CalPosition = 0;
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    if (s.MultiScan) {
        setVisible(QStringLiteral("lbNewMultiscan"), true);
        ShowSettings(w_);
    } else {
        setVisible(QStringLiteral("lbNewMultiscan"), false);
    }
    setCaption(QStringLiteral("lbStatus"), QStringLiteral("   End Of TEST"), 0);
    setCaption(QStringLiteral("lbStatus"), QStringLiteral("End Of Calibration"), 1);
    for (const char* t : {"TimerProbe", "TimerDwell", "TimerContinue", "TimerFieldMeter"})
        timer(QLatin1String(t), false);
    setCaption(QStringLiteral("cmdExec"), QStringLiteral("Start Test"));
    setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    setCaption(QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    setEnabled(QStringLiteral("cmdPause"), false);
    setEnabled(QStringLiteral("cmdExec"), true);  // a run ended while paused left it disabled
    setEnabled(QStringLiteral("cmdCW"), true);
    setEnabled(QStringLiteral("optdBm"), true, 0);
    g.RadSettings = g.RadSettingsSaved;
    timer(QStringLiteral("TimerLoggin"), false);
    g.MeasureActive = kFalse;
    g.TestPaused = kFalse;
    ctx_.endSweep();
    g.PauseRequest = kFalse;
    setPhase(RunPhase::Idle);
    RadShowScanParameters(w_);
}

// The measured values of the run in Temp, named after the report: Reports/Title.txt gives
// Temp/Title.fnl.
void RadRun::writeMeasurementLog() {
    GlobalStore& g = store();
    if (g.TestLogFile.isEmpty()) g.TestLogFile = files::programPath(QStringLiteral("\\Reports\\LOG.txt"));
    const QFileInfo report(g.TestLogFile);
    QString base = report.fileName();
    if (base.endsWith(QLatin1String(".txt"))) base.chop(4);
    const QString path =
        files::programPath(QStringLiteral("\\Temp")) + QLatin1Char('/') + base + QStringLiteral(".fnl");
    const QStringList& lines = state_.RunDataLines;
    const bool dbm = w_.option(QStringLiteral("optdBm"), 0) && w_.option(QStringLiteral("optdBm"), 0)->value();
    const QDateTime now = QDateTime::currentDateTime();
    QString text = QStringLiteral("Ostrel Fendra - ") + QLocale::system().toString(now.date(), QLocale::ShortFormat) +
                   QLatin1Char(' ') + now.toString(QStringLiteral("HH:mm:ss")) + CrLf + CrLf +
                   QStringLiteral("Test Measurements value ") + CrLf + lines.value(dbm ? 0 : 1) + CrLf;
    for (int i = 2; i < lines.size(); ++i) text += lines[i] + CrLf;
    model::DebugAppendToFile(QDir::cleanPath(path), text, false);
}

}  // namespace tarvo::radiated
