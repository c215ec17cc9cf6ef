// The automotive calibration: its start from the calibration panel (the table's name, the limit's
// frequency range, the overwrite question, the instrument checks), the preparation of a
// bulk-current-injection or stripline sweep, the end of the sweep that makes the table before the run
// ends, the abort that makes a table of the points so far, the offer to save the sweep, and the level a
// closed-loop step writes back into the table.
#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/windowchart.h"
#include "model/calhistory.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/benchfree.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runfiles.h"
#include "runcore/tablefolder.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>

namespace tarvo::automotive {

namespace {

// The extension of the table a calibration method makes.
QString tableExtensionOf(model::TestMethod method) {
    return method == model::TestMethod::MakeStriplineTable ? model::AutoStripTableExt : model::AutoBciTableExt;
}

}  // namespace

void Calibration::clearTableStart() {
    GlobalStore& g = ctx_.store();
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
    runcore::giveLabSettingsBack(ctx_);  // a start refused keeps the lab's settings
}

void Calibration::moveFocusToExec() {
    if (auto* exec = w_.button(QStringLiteral("cmdExec"))) exec->setFocus();
    // Without a focus change to report (another window active), the START runs as the focus would run it.
    if (isSet(ctx_.store().MakeTableStart)) run_.parts().start.cmdExecGotFocus();
}

// ---- the start ------------------------------------------------------------------------------------------

// The table's name, the limit's frequency range, the step unit and the overwrite question: true when
// one refuses the calibration (told).
bool Calibration::calibrationRefused(model::TestMethod method, const QString& text) {
    Form& w = w_;
    const GlobalStore& g = ctx_.store();
    const model::TestSettings& s = ctx_.settings();
    if (text.trimmed().isEmpty() || text.trimmed().toUpper() == QLatin1String("NONE")) {
        MsgBox(QStringLiteral("No table name selected"), vbOKOnly);
        return true;
    }
    const QString name = model::acceptTypedTableName(text, tableExtensionOf(method));
    if (name.isEmpty()) return true;
    if (method == model::TestMethod::MakeTable) {
        auto refuse = [&w](const char* message) {
            w.runClick(QStringLiteral("mnuView"), 0);
            w.tabStrip(QStringLiteral("SSTConfig"))->setTab(2);
            w.tabStrip(QStringLiteral("SSTSettings"))->setTab(0);
            MsgBox(QString::fromLatin1(message), vbExclamation, DefaultMsgTitle);
        };
        if (s.StartFreq < g.LimitData.MinFreq) {
            refuse("Calibration's Start Frequency must be equal or higher than Limit's Start Frequency.");
            return true;
        }
        if (s.StopFreq > g.LimitData.MaxFreq) {
            refuse("Calibration's Stop Frequency must be equal or lower than Limit's Stop Frequency.");
            return true;
        }
        // a table names the limit it is made at by the limit's file
        if (run_.parts().steps.limitInUseNotSaved(
                QStringLiteral("A table made now would name a limit it was not made at: save the limit before the "
                               "calibration.")))
            return true;
    }
    if ((method == model::TestMethod::MakeTable || method == model::TestMethod::MakeStriplineTable) &&
        s.StepInPercent == 0) {
        // an automotive table is a grid in percent: a sweep in MHz steps would make a table read wrongly
        MsgBox(QStringLiteral("Calibration needs the frequency step in %"), vbExclamation, DefaultMsgTitle);
        return true;
    }
    const QString path = runcore::calibrationTablePath(ctx_, name, tableExtensionOf(method));
    if (path.isEmpty()) return true;
    if (!runcore::runFilesWritable(ctx_, runcore::calibrationFiles(ctx_, path))) return true;
    if (!runcore::benchFree(ctx_, true)) return true;
    return QFileInfo(path).isFile() && MsgBox(text + QStringLiteral("  allready exists !   ") + QStringLiteral("\r\n") +
                                                  QStringLiteral(" Overwrite it?"),
                                              vbYesNo | vbExclamation, DefaultMsgTitle) != vbYes;
}

void Calibration::cmdMakeExecClick() {
    Form& w = w_;
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    if (ctx_.isOn()) {
        abortCalibration();
        return;
    }
    const model::TestMethod method = g.testMethod();
    const QString text = w.textBox(QStringLiteral("tbMakeFile"))->text();
    if (calibrationRefused(method, text)) return;
    runcore::holdLabSettings(ctx_);  // before the start names its table and sweeps unmodulated
    s.TableName.set(model::tableNameOf(text.trimmed(), tableExtensionOf(method)));
    g.TableChartDrawn = kFalse;
    g.MakingTable = kTrue;
    g.MakeTableStart = kTrue;
    g.OvershootCount = 0;
    run_.parts().steps.redrawChart();
    if (!CheckInstrumentsSelected(w, method) || !run_.parts().start.CheckInstrumentsRange(method)) {
        clearTableStart();
        return;
    }
    if (method == model::TestMethod::MakeTable) {
        AutoPrepareCalibration();
    } else if (method == model::TestMethod::MakeStriplineTable) {
        g.TargetLevel = s.TestLevel;
        AutoPrepareFieldCalibration();
    } else {
        clearTableStart();  // no calibration sweep for another method
    }
}

void Calibration::AutoPrepareCalibration() {
    Form& w = w_;
    GlobalStore& g = ctx_.store();
    if (!isSet(g.MakingTable)) return;
    st_.AutoCalibrating = 1;
    g.PointIndex = 0;
    st_.LastPointIndex = -1;
    st_.CalMonitor.assign(std::size_t(model::TablePoints), 0.0f);
    AutoFillCalVectorHead();
    ctx_.settings().CWOn = kFalse;
    w.check(QStringLiteral("cmdCW"))->setEnabled(false);
    ctx_.settings().ModIndex = 0;
    AutoShowScanParameters(w, run_.isRunOn());
    moveFocusToExec();
}

void Calibration::AutoPrepareFieldCalibration() {
    Form& w = w_;
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    if (!isSet(g.MakingTable)) return;
    s.MultiScan = kFalse;
    w.frame(QStringLiteral("frSettingsMeasure"), 5)->setEnabled(false);
    g.PointIndex = 0;
    st_.AutoCalibrating = 1;
    st_.LastPointIndex = -1;
    st_.CalMonitor.assign(std::size_t(model::TablePoints), 0.0f);
    g.LastCalLevel = s.GenMinLevel;
    AutoFillCalVectorRange();
    s.CWOn = kFalse;
    w.check(QStringLiteral("cmdCW"))->setEnabled(false);
    s.ModIndex = 0;
    w.combo(QStringLiteral("cbModName"))->setListIndex(0);
    auto* level = w.combo(QStringLiteral("cbLimit"));
    level->setText(model::fixedDecimal(vb::Format(vb::Val(model::fixedDecimal(level->text())), QStringLiteral("##0"))));
    w.textBox(QStringLiteral("tbFreqStart"))->setFocus();
    moveFocusToExec();
}

namespace {

// The settings' sweep into a calibration vector: start, stop and the step (the linear one when the
// linear-step flag is set and the percent flag is not, else the percent).
void fillCalVectorSweep(model::AutoCalVector& v, const model::TestSettings& s) {
    v.StartFreq = s.StartFreq;
    v.StopFreq = s.StopFreq;
    v.Step = s.CondStepInPercent != 0 && s.StepInPercent == 0 ? s.StepFreq : s.StepPercent;
}

}  // namespace

void Calibration::AutoFillCalVectorHead() {
    const model::TestSettings& s = ctx_.settings();
    model::AutoCalVector& v = st_.AutoCalVectorData;
    fillCalVectorSweep(v, s);
    v.LimitName.set(s.LimitFile.value());
    v.Device.set(s.DeviceName.value());
}

void Calibration::AutoFillCalVectorRange() {
    const model::TestSettings& s = ctx_.settings();
    model::AutoCalVector& v = st_.AutoCalVectorData;
    fillCalVectorSweep(v, s);
    v.TestLevel = s.TestLevel;
}

// ---- the end of the sweep --------------------------------------------------------------------------------

void Calibration::AutoNextPosition() {
    runcore::keepTableForItsMaking(ctx_);
    // the table, its report and the questions below wait for the disk and the operator with RF off; a
    // failure has ended the run and told the operator, and the table keeps what was measured
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    QString name = ctx_.settings().TableName.value();
    const bool tableWritten = AutoMakeCalibrationReport(name, false, 0);
    if (tableWritten) runcore::labTableIs(ctx_, name);
    if (auto* chart = run_.parts().steps.chart()) chart->ReDrawGraph();
    run_.parts().reports.finishCalibration(reportPath_, name, -1, tableWritten);
    if (!failed) {
        saveSweepCal();
        run_.endRun();
    }
    if (!tableWritten) forgetTableNotWritten();
    runcore::endTableMaking(ctx_);
    if (failed) return;
    MsgBox(QStringLiteral("Calibration Finished"), vbInformation, run_.parts().steps.runTitle());
}

// A table that could not be written is in use nowhere, in the window and at the next start of the program.
void Calibration::forgetTableNotWritten() {
    runcore::forgetTableNotWritten(ctx_);
    AutoShowTableName(w_);
}

void Calibration::saveSweepCal() {
    if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo | vbQuestion,
               QStringLiteral("Automotive")) == vbYes)
        w_.runClick(QStringLiteral("mnuFileChilds"), 7);
}

// ---- the abort -------------------------------------------------------------------------------------------------

void Calibration::abortCalibration() {
    Form& w = w_;
    if (runcore::askToFinish(ctx_, run_) != runcore::AbortAnswer::Finish) return;
    runcore::keepTableForItsMaking(ctx_);
    // RF the operator switched on in the pause goes off before the table; a failure has ended the run
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    const QColor background = QApplication::palette().color(QPalette::Window);
    for (const char* name : {"tbMakeMonitor", "lbMonitorMeas"})
        if (auto* c = w.find(QLatin1String(name)))
            c->setBackColor(RGB(background.red(), background.green(), background.blue()));
    run_.parts().controls.ShowFreqSpin(false);
    run_.parts().controls.ShowLevelSpin(false);
    w.check(QStringLiteral("cmdRF"))->setEnabled(false);
    w.check(QStringLiteral("cmdMod"))->setEnabled(false);
    run_.parts().controls.ShowRFState();
    run_.parts().controls.ShowModState();
    w.timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false);
    keepAbortedTable(runcore::askForAbortedTable(ctx_, measuredAPoint()));
    if (auto* chart = run_.parts().steps.chart()) chart->ReDrawGraph();
    if (!failed) run_.endRun();
    runcore::endTableMaking(ctx_);
}

bool Calibration::measuredAPoint() const {
    const model::TestMethod method = ctx_.store().testMethod();
    return (method == model::TestMethod::MakeTable || method == model::TestMethod::MakeStriplineTable) &&
           st_.LastPointIndex >= 0;
}

void Calibration::keepAbortedTable(runcore::AbortedTable wanted) {
    // a table of the points measured so far; none when no point was stored or the operator wants none (the
    // run's end closes its results)
    if (wanted == runcore::AbortedTable::None || !measuredAPoint()) return;
    const QString aborted = runcore::abortedTableName(ctx_);
    QString name = aborted;
    const bool written = AutoMakeCalibrationReport(name, true, st_.LastPointIndex);
    run_.parts().reports.finishCalibration(reportPath_, name, st_.LastPointIndex, written);
    // the table the calibration named was never made; the aborted one's is the lab's when the operator said so
    if (written) runcore::abortedTableWritten(ctx_, aborted, wanted);
}

}  // namespace tarvo::automotive
