// The conducted calibration: the name of the table to make, its start through the START path, its
// abort, which still makes a table of the points measured, and the end of its sweep; and the level a
// closed-loop test writes back into its table.
#include "charts/graphlib.h"
#include "conducted/panel/condpanel.h"
#include "conducted/run/conductedrun.h"
#include "instrdialogs/formops.h"
#include "model/calhistory.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "platform/files/programfolder.h"
#include "platform/forms/units.h"
#include "runcore/benchfree.h"
#include "runcore/labsettings.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runfiles.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "runcore/tablefolder.h"
#include "store/store.h"
#include "windows/boxrules.h"

#include <QFileInfo>

namespace tarvo::conducted {

namespace {

QString textOf(Form& w, const char* box) {
    const forms::TextBox* t = w.textBox(QLatin1String(box));
    return t ? t->text() : QString();
}

void setTextOf(Form& w, const char* box, const QString& text) {
    if (forms::TextBox* t = w.textBox(QLatin1String(box))) t->setText(text);
}

}  // namespace

// ---- the name of the table to make -----------------------------------------------------------------------

QString Calibration::askTableFileName(const QString& proposed) {
    return model::tableNameOf(askTableFile(proposed), model::CondTableExt);
}

QString Calibration::askTableFile(const QString& proposed) {
    CommonDialog& d = w_.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Calibrations"));
    d.Filter = QStringLiteral("Table Files (*.Fct)|*.Fct");
    d.FilterIndex = 1;
    d.DialogTitle = QStringLiteral("Save FILE TABLE as");
    d.Flags = 8194;
    d.DefaultExt = QStringLiteral("Fct");
    d.FileName = proposed;
    return d.ShowSave() ? d.FileTitle : QString();
}

void Calibration::makeFileClick() {
    const QString file = askTableFile(windows::proposedTableFile(w_, QStringLiteral("Fct")));
    if (model::tableNameOf(file, model::CondTableExt).trimmed().isEmpty()) {
        MsgBox(QStringLiteral("No File table name selected."), vbInformation, DefaultMsgTitle);
        return;
    }
    windows::takeChosenTableName(w_, file, model::CondTableExt);
}

// ---- start and abort --------------------------------------------------------------------------------------------

void Calibration::makeExecClick() {
    // while the saturation test runs the button only stops it
    if (runcore::saturationTestRuns(ctx_)) {
        runcore::stopSaturationTest(ctx_);
        return;
    }
    if (ctx_.isOn())
        abortCalibration();
    else
        startCalibration();
}

void Calibration::makePauseClick() {
    if (runcore::saturationTestRuns(ctx_))
        runcore::pressSaturationPause(ctx_, run_);
    else
        run_.setPause();
}

void Calibration::startCalibration() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const QString text = textOf(w_, "tbMakeFile");
    if (text.trimmed().isEmpty() || text.trimmed().toUpper() == QLatin1String("NONE")) {
        MsgBox(QStringLiteral("No table name selected"), vbOKOnly, DefaultMsgTitle);
        return;
    }
    const QString name = model::acceptTypedTableName(text, model::CondTableExt);
    if (name.isEmpty()) return;
    // the lab's settings held before the start names its table: a start refused or cancelled gives them back
    runcore::holdLabSettings(ctx_);
    state().CalTableNotWritten = false;
    s.TableName.set(name);
    const QString file = runcore::calibrationTablePath(ctx_, name, model::CondTableExt);
    if (file.isEmpty()) return giveLabSettingsBack();
    std::vector<runcore::RunFile> saturation;
    if (ctx_.display().SatTest != 0)
        saturation.push_back({QStringLiteral("its saturation test's figures"), saturationFile()});
    if (!runcore::runFilesWritable(ctx_, runcore::calibrationFiles(ctx_, file, saturation)))
        return giveLabSettingsBack();
    if (!runcore::benchFree(ctx_, true)) return giveLabSettingsBack();
    if (QFileInfo::exists(files::resolveNoCase(file))) {
        const int answer = MsgBox(
            text + QStringLiteral("  allready exists !   ") + QStringLiteral("\r\n") + QStringLiteral(" Overwrite it?"),
            vbOKCancel | vbExclamation, DefaultMsgTitle);
        if (answer != vbOK) return giveLabSettingsBack();
    }
    // a grid of more points than a table holds is refused before anything is armed
    if (!CondCheckStepCount()) return giveLabSettingsBack();
    g.TableChartDrawn = kFalse;
    g.MakingTable = kTrue;
    g.MakeTableStart = kTrue;
    // a refused start leaves nothing armed
    auto refuse = [this, &g] {
        g.MakingTable = kFalse;
        g.MakeTableStart = kFalse;
        giveLabSettingsBack();
    };
    if (!CheckInstrumentsSelected(w_, g.testMethod())) return refuse();
    if (!run_.parts().start.CheckInstrumentsRange()) return refuse();
    CondPrepareCalibration();
}

void Calibration::CondPrepareCalibration() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    if (!isSet(g.MakingTable)) return;
    g.CondCalibrating = 1;
    g.PointIndex = 0;
    g.LastPointIndex = -1;  // nothing stored yet: an abort now makes no table
    FillCalVectorHead();
    s.CWOn = 0;
    if (auto* cw = w_.find(QStringLiteral("cmdCW"))) cw->setEnabled(false);
    s.ModIndex = 0;  // the sweep runs unmodulated
    CondShowScanParameters(w_, state().CondScanRow, ctx_.isOn());
    // the START path starts the sweep when the focus reaches cmdExec; when it does not move there (it is
    // there already), the START runs here, exactly once all the same
    if (auto* exec = w_.find(QStringLiteral("cmdExec"))) exec->setFocus();
    if (isSet(g.MakingTable) && isSet(g.MakeTableStart)) run_.parts().start.execGotFocus();
}

void Calibration::FillCalVectorHead() {
    GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    model::CondCalVector& v = g.CondCalVectorData;
    v.StartFreq = s.StartFreq;
    v.StopFreq = s.StopFreq;
    v.Step = s.CondStepInPercent ? s.StepPercent : s.StepFreq;
    v.Device = s.DeviceName;
    v.StepType = s.CondStepInPercent;
    v.EnvImpedance = s.EnvImpedance;
    v.Kind.set(QStringLiteral("CND"));
}

void Calibration::abortCalibration() {
    GlobalStore& g = ctx_.store();
    if (runcore::askToFinish(ctx_, run_, {vbExclamation, DefaultMsgTitle}) != runcore::AbortAnswer::Finish) return;
    for (const char* name : {"tbMakeMonitor", "lbMonitorMeas"})
        if (auto* c = w_.find(QLatin1String(name))) c->setBackColor(vbWindowBackground);
    run_.parts().controls.disableManualControls();
    const bool tableMaking = g.testMethod() == model::TestMethod::MakeTable;
    if (tableMaking) runcore::keepTableForItsMaking(ctx_);
    // RF the operator switched on in the pause goes off before the table; a failure has ended the run
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    if (tableMaking) makeAbortedTable(runcore::askForAbortedTable(ctx_, measuredAPoint()));
    if (!failed) run_.parts().pauseEnd.CondEndRun();
    if (tableMaking) rememberMadeTable();
}

bool Calibration::measuredAPoint() const { return ctx_.store().LastPointIndex >= 0; }

bool Calibration::makeAbortedTable(runcore::AbortedTable wanted) {
    GlobalStore& g = ctx_.store();
    // nothing measured yet, or no table wanted: no table at all (the run's end closes its results)
    if (wanted == runcore::AbortedTable::None || !measuredAPoint()) return false;
    const QString name = runcore::abortedTableName(ctx_);
    const bool made = run_.parts().tables.CondMakeCalibrationReport(name, true, g.LastPointIndex);
    if (!state().CalTableNotWritten) runcore::abortedTableWritten(ctx_, name, wanted);
    finishCalibrationResults(name, g.LastPointIndex);
    if (!state().CalTableNotWritten) setTextOf(w_, "tbMakeFile", ctx_.settings().TableName.trimmed());
    return made;
}

// ---- the end of the sweep ------------------------------------------------------------------------------------------

void Calibration::CondNextPosition() {
    model::TestSettings& s = ctx_.settings();
    runcore::keepTableForItsMaking(ctx_);
    run_.parts().pauseEnd.CondEndRun();
    // the test that follows a calibration is modulated: "Int AM 1kHz"
    s.ModIndex = 1;
    if (auto* list = w_.combo(QStringLiteral("cbModName"))) list->setListIndex(s.ModIndex);
    setPhase(RunPhase::MakingTable);
    const QString name = s.TableName.value();
    run_.parts().tables.CondMakeCalibrationReport(name, false, 0);
    finishCalibrationResults(name, -1);
    setPhase(RunPhase::Idle);
    rememberMadeTable();
    MsgBox(QStringLiteral("Calibration Finished"), vbInformation, DefaultMsgTitle);
}

void Calibration::finishCalibrationResults(const QString& name, int lastIndex) {
    const TableMaking& tables = run_.parts().tables;
    // the results of a table not made give no table (the last run's PDF, a test's uniformity)
    runcore::finishResults(
        ctx_, tables.lastReportPath(),
        state().CalTableNotWritten ? std::nullopt : std::optional(tables.levelTable(name, lastIndex)));
}

void Calibration::giveLabSettingsBack() { runcore::giveLabSettingsBack(ctx_); }

// Once the calibration is over, whatever ended it: the lab's settings, naming the table it made (an aborted
// table has a name of its own) or, when it made none, the table they named before, so the next start of
// the program never offers a table that was not made; written again as the default settings with the
// modulation the calibration left. A table the calibration could not write leaves no table in use ("None",
// shown): the operator was told and chooses the table of the next test.
void Calibration::rememberMadeTable() {
    runcore::endTableMaking(ctx_);
    if (state().CalTableNotWritten) CondShowTableName(w_);
    calls().SaveDefaultSettings();
}

// ---- a calibration's point ---------------------------------------------------------------------------------------

void Calibration::CondPlotMeasuredPoint(float freq, float level, float first, float second) {
    GlobalStore& g = ctx_.store();
    const int p = g.PointIndex - 1;
    const int n = g.CondCalibrating;
    if (p < 0 || p >= model::TablePoints || n < 1 || n > model::CalPositionsMax) return;
    const auto i = std::size_t(p);
    model::CalBlocks& r = g.CondCalVectorData.Readings;
    const bool one = g.CalMeterKind == 1 || g.CalMeterKind == 2, two = g.CalMeterKind == 2;
    r[std::size_t(n - 1)][i] = model::tenthsOf(level);
    if (one) r[14][i] = model::tenthsOf(first);
    if (two) r[15][i] = model::tenthsOf(second);
    g.LastPointIndex = qint16(p);
    instrdialogs::SetGridCell(w_.grid(QStringLiteral("gridMakeTable"), 0), g.MeasuredValue, n, p + 1);
    runcore::RecordedPoint point{freq, level};
    if (one) point.forward = first;
    if (two) point.reverse = second;
    point.monitor = g.MeasuredValue;
    runcore::PointRecording how;
    how.chart = runcore::PointChart::LevelVoltagePowers;
    how.powers = g.CalMeterKind;
    how.units = {QString(), QString(), QStringLiteral("V")};
    how.toResults = false;  // its row has the powers' unit and the calibration's position
    runcore::recordPoint(ctx_, point, how);
    model::ResultPoint result{.at = {},
                              .freq = freq,
                              .level = level,
                              .readings = {},
                              .levelling = state().StepLevelling,
                              .row = 0,
                              .position = n};
    if (one) result.readings.push_back({QStringLiteral("Forward"), QStringLiteral("dBm"), first});
    if (two) result.readings.push_back({QStringLiteral("Reverse"), QStringLiteral("dBm"), second});
    // the voltage as its read-out gave it
    result.readings.push_back(
        {QStringLiteral("Voltage"), QStringLiteral("V"), float(model::prefixedAsShown(g.MeasuredValue))});
    runcore::addResultPoint(ctx_, result);
    if (freq >= ctx_.settings().StopFreq)
        for (int trace : {1, 2, 3}) charts::ClearTrace(trace);
}

}  // namespace tarvo::conducted
