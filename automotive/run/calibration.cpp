// The automotive calibration: its start from the calibration panel (the table's name, the limit's
// frequency range, the overwrite question, the instrument checks), the preparation of a
// bulk-current-injection or stripline sweep, the end of the sweep that makes the table before the run
// ends, the abort that makes a table of the points so far, the offer to save the sweep, and the level a
// closed-loop step writes back into the table.
#include "automotive/run/autorun.h"
#include "automotive/run/panel.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/units.h"
#include "runcore/runend.h"

#include <QApplication>
#include <QFileInfo>
#include <QPalette>

namespace tarvo::automotive {

using namespace driverlink;

namespace {

QString withoutNuls(QString text) {
    text.remove(QChar(0));
    return text;
}

}  // namespace

void AutoRun::clearTableStart() {
    GlobalStore& g = store();
    g.MakingTable = kFalse;
    g.MakeTableStart = kFalse;
}

void AutoRun::moveFocusToExec() {
    if (auto* exec = w_->button(QStringLiteral("cmdExec"))) exec->setFocus();
    // Without a focus change to report (another window active), the START runs as the focus would run it.
    if (isSet(store().MakeTableStart)) cmdExecGotFocus();
}

// ---- the start ------------------------------------------------------------------------------------------

void AutoRun::cmdMakeExecClick() {
    Form& w = *w_;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    if (w.button(QStringLiteral("cmdExec"))->caption().contains(QLatin1String("Abort"))) {
        abortCalibration();
        return;
    }
    const qint32 method = g.TestMethod;
    const QString text = w.textBox(QStringLiteral("tbMakeFile"))->text();
    const QString name = text.trimmed();
    if (name.isEmpty() || name.toUpper() == QLatin1String("NONE")) {
        MsgBox(QStringLiteral("No table name selected"), vbOKOnly);
        return;
    }
    if (!model::acceptFileStem(QStringLiteral("Table"), name)) return;
    if (method == 4) {
        auto refuse = [&w](const char* message) {
            w.runClick(QStringLiteral("mnuView"), 0);
            w.tabStrip(QStringLiteral("SSTConfig"))->setTab(2);
            w.tabStrip(QStringLiteral("SSTSettings"))->setTab(0);
            MsgBox(QString::fromLatin1(message), vbExclamation, DefaultMsgTitle);
        };
        if (s.StartFreq < g.LimitData.MinFreq) {
            refuse("Calibration's Start Frequency must be equal or higher than Limit's Start Frequency.");
            return;
        }
        if (s.StopFreq > g.LimitData.MaxFreq) {
            refuse("Calibration's Stop Frequency must be equal or lower than Limit's Stop Frequency.");
            return;
        }
    }
    if ((method == 4 || method == 6) && s.StepInPercent == 0) {
        // an automotive table is a grid in percent: a sweep in MHz steps would make a table read wrongly
        MsgBox(QStringLiteral("Calibration needs the frequency step in %"), vbExclamation, DefaultMsgTitle);
        return;
    }
    const QString ext = method == 6 ? model::AutoStripTableExt : model::AutoBciTableExt;
    const QString path = files::resolveNoCase(model::tableFolderOf(s) + name + QLatin1Char('.') + ext);
    if (QFileInfo(path).isFile() && MsgBox(text + QStringLiteral("  allready exists !   ") + QStringLiteral("\r\n") +
                                               QStringLiteral(" Overwrite it?"),
                                           vbYesNo | vbExclamation, DefaultMsgTitle) != vbYes)
        return;
    s.TableName.set(text);
    g.TableChartDrawn = kFalse;
    g.MakingTable = kTrue;
    g.MakeTableStart = kTrue;
    g.OvershootCount = 0;
    redrawChart();
    if (!CheckInstrumentsSelected(w, method) || !CheckInstrumentsRange(method)) {
        clearTableStart();
        return;
    }
    if (method == 4) {
        AutoPrepareCalibration();
    } else if (method == 6) {
        g.TargetLevel = s.TestLevel;
        AutoPrepareFieldCalibration();
    } else {
        clearTableStart();  // no calibration sweep for another method
    }
}

void AutoRun::AutoPrepareCalibration() {
    Form& w = *w_;
    GlobalStore& g = store();
    if (!isSet(g.MakingTable)) return;
    st_.AutoCalibrating = 1;
    g.PointIndex = 0;
    st_.LastPointIndex = -1;
    AutoFillCalVectorHead();
    g.AutoSettings.CWOn = kFalse;
    w.check(QStringLiteral("cmdCW"))->setEnabled(false);
    g.AutoSettings.ModIndex = 0;
    AutoShowScanParameters(w);
    moveFocusToExec();
}

void AutoRun::AutoPrepareFieldCalibration() {
    Form& w = *w_;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    if (!isSet(g.MakingTable)) return;
    s.MultiScan = kFalse;
    w.frame(QStringLiteral("frSettingsMeasure"), 5)->setEnabled(false);
    g.PointIndex = 0;
    st_.AutoCalibrating = 1;
    st_.LastPointIndex = -1;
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

void AutoRun::AutoFillCalVectorHead() {
    const model::TestSettings& s = store().AutoSettings;
    model::AutoCalVector& v = st_.AutoCalVectorData;
    fillCalVectorSweep(v, s);
    v.LimitName.set(s.LimitFile.value());
    v.Device.set(s.DeviceName.value());
}

void AutoRun::AutoFillCalVectorRange() {
    const model::TestSettings& s = store().AutoSettings;
    model::AutoCalVector& v = st_.AutoCalVectorData;
    fillCalVectorSweep(v, s);
    v.TestLevel = s.TestLevel;
}

// ---- the end of the sweep --------------------------------------------------------------------------------

void AutoRun::AutoNextPosition() {
    GlobalStore& g = store();
    // the table, its report and the questions below wait for the disk and the operator with RF off; a
    // failure has ended the run and told the operator, and the table keeps what was measured
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    g.AutoSettings.ModIndex = 1;
    QString name = g.AutoSettings.TableName.value();
    const bool tableWritten = AutoMakeCalibrationReport(name, false, 0);
    if (tableWritten) g.AutoSettings.TableName.set(name);
    if (auto* chart = charts::WindowChart::of(*w_)) chart->ReDrawGraph();
    if (!failed) {
        saveSweepCal();
        AutoEndRun();
    }
    // after the end of the run, which gives the set-up of its start back
    if (!tableWritten) forgetTableNotWritten();
    if (failed) return;
    MsgBox(QStringLiteral("Calibration Finished"), vbInformation, runTitle());
}

// A table that could not be written is in use nowhere, in the window and at the next start of the program.
void AutoRun::forgetTableNotWritten() {
    runcore::forgetTableNotWritten(store().AutoSettings);
    AutoShowTableName(*w_);
    calls_.SaveDefaultSettings();
}

void AutoRun::saveSweepCal() {
    if (MsgBox(QStringLiteral("Would you like to save this sweep?"), vbYesNo | vbQuestion,
               QStringLiteral("Automotive")) == vbYes)
        w_->runClick(QStringLiteral("mnuFileChilds"), 7);
}

// ---- the abort -------------------------------------------------------------------------------------------------

void AutoRun::abortCalibration() {
    Form& w = *w_;
    GlobalStore& g = store();
    g.AbortRequest = kTrue;
    // a run paused already stays paused (setPause would continue it while the question is asked)
    const bool pausedHere = !isSet(g.TestPaused);
    if (pausedHere) setPause();
    if (MsgBox(QStringLiteral("Sure you want \r   to FINISH?"), vbOKCancel | vbQuestion, DefaultMsgTitle) != vbOK) {
        g.AbortRequest = kFalse;
        if (pausedHere && ctx_.isOn()) setPause();
        return;
    }
    if (ctx_.runEnded()) return;  // the run ended while the question was open
    // RF the operator switched on in the pause goes off before the table; a failure has ended the run
    const bool failed = runcore::ended(runcore::fieldOffFirst(ctx_));
    const QColor background = QApplication::palette().color(QPalette::Window);
    for (const char* name : {"tbMakeMonitor", "lbMonitorMeas"})
        if (auto* c = w.find(QLatin1String(name)))
            c->setBackColor(RGB(background.red(), background.green(), background.blue()));
    ShowFreqSpin(false);
    ShowLevelSpin(false);
    w.check(QStringLiteral("cmdRF"))->setEnabled(false);
    w.check(QStringLiteral("cmdMod"))->setEnabled(false);
    ShowRFState();
    ShowModState();
    w.timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false);
    const bool tableMade = keepAbortedTable();
    if (auto* chart = charts::WindowChart::of(w)) chart->ReDrawGraph();
    if (!failed) AutoEndRun();
    // the end of the run gives the set-up back; the table it named was never made
    if (tableMade) g.AutoSettings.TableName.set(QStringLiteral("None"));
}

bool AutoRun::keepAbortedTable() {
    GlobalStore& g = store();
    // a table of the points measured so far; none when no point was stored
    if ((g.TestMethod != 4 && g.TestMethod != 6) || st_.LastPointIndex < 0) return false;
    QString name = withoutNuls(g.AutoSettings.TableName.value()).trimmed() + QStringLiteral("_Aborted");
    AutoMakeCalibrationReport(name, true, st_.LastPointIndex);
    return true;
}

// ---- a level written back into the table -------------------------------------------------------------------------

void AutoRun::AutoStoreMeasuredLevel(float level) {
    GlobalStore& g = store();
    const int p = g.TableIndex - 2;
    if (p < 0 || p >= model::TablePoints) return;
    qint16& word = g.AutoTableData.Levels[std::size_t(p)];
    const qint16 stored = model::TableWordOver(word, level, g.AutoSettings.GenMinLevel);
    qint16 flag = 0;
    model::AutoUnpackTableWord(stored, flag, g.AutoSettings.GenMinLevel);
    word = stored;
    if (flag == kTrue) st_.TableCorrected = kTrue;  // the level differs from the table's
}

}  // namespace tarvo::automotive
