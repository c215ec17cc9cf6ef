// The radiated calibration's start and abort on cmdMakeExec with the refusals before it, its pause, the
// view of its chart or data, and the name of the table to make.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/storesettings.h"
#include "model/calvector.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "radiated/run/previouscalibration.h"
#include "radiated/run/runrules.h"
#include "radiated/run/tablemaking.h"
#include "runcore/benchfree.h"
#include "runcore/labsettings.h"
#include "runcore/outcome.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/runfiles.h"
#include "runcore/saturationstage.h"
#include "runcore/tablefolder.h"
#include "store/store.h"
#include "windows/boxrules.h"

#include <QFileInfo>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

// The files of its own a calibration writes in Temp: the vector it writes after each position, to be
// resumed from, the vector and the log its table is made with, each vector with its levels, and the
// figures of its saturation test.
std::vector<runcore::RunFile> radiatedCalibrationFiles(const model::TestSettings& s, bool saturationTest) {
    const QString resume = files::programPath(QStringLiteral("\\Temp\\OLDVECT.OVT"));
    const QString vector = calibrationVectorPath(s);
    std::vector<runcore::RunFile> files{
        {QStringLiteral("its resume vector"), resume},
        {QStringLiteral("its resume vector's levels"), model::calLevelsPath(resume)},
        {QStringLiteral("its calibration vector"), vector},
        {QStringLiteral("its calibration vector's levels"), model::calLevelsPath(vector)},
        {QStringLiteral("its table log"), files::programPath(QStringLiteral("\\Temp\\TABLE.LOG"))}};
    if (saturationTest) files.push_back({QStringLiteral("its saturation test's figures"), saturationFile()});
    return files;
}

}  // namespace

void CalibrationStart::cmdMakeExecClick() {
    // While the saturation test runs the button only stops it (its caption already reads "Start Cal").
    if (runcore::saturationTestRuns(ctx_)) {
        runcore::stopSaturationTest(ctx_);
        return;
    }
    if (ctx_.isOn())
        abortCalibration();
    else
        startCalibration();
}

// True when the calibration start is refused (every message told).
bool CalibrationStart::calibrationRefused() {
    model::TestSettings& s = ctx_.settings();
    const QString typed = w_.text(QStringLiteral("tbMakeFile"));
    if (typed.trimmed().isEmpty() || typed.trimmed().toUpper() == QLatin1String("NONE")) {
        MsgBox(QStringLiteral("No table name selected"), vbOKOnly, DefaultMsgTitle);
        return true;
    }
    const QString name = model::acceptTypedTableName(typed, model::RadTableExt);
    if (name.isEmpty()) return true;
    if (!sweepFitsTable(s)) {
        MsgBox(QStringLiteral("Too many STEPs!") + CrLf + QStringLiteral("Reduce the RANGE or increase STEP value"),
               vbCritical, DefaultMsgTitle);
        return true;
    }
    s.TablePath.set(s.TablePath.trimmed());
    const QString table = runcore::calibrationTablePath(ctx_, name, model::RadTableExt);
    if (table.isEmpty()) return true;
    if (!runcore::runFilesWritable(
            ctx_, runcore::calibrationFiles(ctx_, table, radiatedCalibrationFiles(s, ctx_.display().SatTest != 0))))
        return true;
    if (!runcore::benchFree(ctx_, true)) return true;
    const QString existing = files::resolveNoCase(table);
    if (QFileInfo(existing).isFile()) {
        const int answer =
            MsgBox(typed + QStringLiteral("  allready exists !   ") + CrLf + QStringLiteral(" Overwrite it?"),
                   vbOKCancel | vbExclamation, DefaultMsgTitle);
        if (answer != vbOK) return true;
    }
    s.TableName.set(name);
    MsgBox(QStringLiteral("Be aware set limit will be multiplied by ") + model::CStrSystem(CalFieldFactor) +
               QStringLiteral(" during calibration."),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
    QString report;
    if (instrumentsRefused(report)) return true;
    if (report.isEmpty()) return false;
    ctx_.link().communicationError(QStringLiteral("Instruments error report"),
                                   report + CrLf + CrLf + QStringLiteral("Check your instruments setup.") + CrLf +
                                       QStringLiteral("Calibration will be stoped now."));
    return true;
}

// The generator, the field meter and the power meter of the saturation test, each in range and taken
// into the settings, their device checks into `report`. True when the operator refused one.
bool CalibrationStart::instrumentsRefused(QString& report) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    driverlink::DriverLink& link = ctx_.link();
    auto rangeRefused = [&](const model::Instrument& i) {
        if (model::CheckInstrumentRange(i, s)) return false;
        return MsgBox(i.InstrName + QStringLiteral(" not support the frequency range selected.") + CrLf +
                          QStringLiteral("do you want to continue however?"),
                      vbYesNo | vbInformation, DefaultMsgTitle) != vbYes;
    };
    auto deviceTest = [&](const model::InstrumentPtr& i) {
        const driverlink::InstrumentView view = driverlink::viewOf(i.get());
        const QString result = link.checkChosenInstrument(&view, false);
        if (!result.isEmpty()) report += CrLf + result;
    };
    if (!set.SelGenerator) {
        MsgBox(QStringLiteral("Generator is not selected.") + CrLf +
                   QStringLiteral("It is necessary to produce the field."),
               vbOKOnly | vbExclamation, DefaultMsgTitle);
        return true;
    }
    if (rangeRefused(*set.SelGenerator)) return true;
    copyInstrument(*set.SelGenerator, s, InstrumentRole::Generator);
    deviceTest(set.SelGenerator);
    if (!set.SelFieldMeter) {
        MsgBox(QStringLiteral("Field Meter is not selected.") + CrLf +
                   QStringLiteral("It is necessary for the calibration of the field."),
               vbOKOnly, DefaultMsgTitle);
        return true;
    }
    if (rangeRefused(*set.SelFieldMeter)) return true;
    copyInstrument(*set.SelFieldMeter, s, InstrumentRole::Meter);
    s.MeterKind = 0;
    deviceTest(set.SelFieldMeter);
    if (set.SelPowerMeter) {
        if (rangeRefused(*set.SelPowerMeter)) return true;
        copyInstrument(*set.SelPowerMeter, s, InstrumentRole::PowerMeter2);
        g.RunSettings = s;
        g.RunDisplay = ctx_.display();
        const driverlink::InstrumentView view = driverlink::viewOf(set.SelPowerMeter.get());
        const QString result = link.testDevice(driverlink::TestKind::Meter2, view, false);
        if (!result.isEmpty()) report += CrLf + result;
    } else if (ctx_.display().SatTest) {
        const int answer = MsgBox(QStringLiteral("You have chosen to take the test amplifier saturation") + CrLf +
                                      QStringLiteral("but no power meter has been selected,") + CrLf +
                                      QStringLiteral("do you want to continue without saturation test?"),
                                  vbYesNo | vbInformation, DefaultMsgTitle);
        if (answer != vbYes) return true;
    }
    return false;
}

void CalibrationStart::startCalibration() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    // the lab's settings held before the start names its table and sweeps unmodulated
    runcore::holdLabSettings(ctx_);
    if (calibrationRefused()) {
        runcore::giveLabSettingsBack(ctx_);
        return;
    }
    // the display: the field in V/m, the monitor read-out with the field trace's colour
    charts::WindowChart* chart = charts::WindowChart::of(w_);
    if (auto* vm = w_.option(QStringLiteral("optdBm"), 1)) vm->setValue(true);
    if (auto* dbm = w_.option(QStringLiteral("optdBm"), 0)) dbm->setEnabled(false);
    if (chart) chart->setoptdBm();
    w_.setEnabled(QStringLiteral("frMonitor"), true);
    w_.setEnabled(QStringLiteral("lbMonitorMeas"), true);
    if (auto* dot = w_.shape(QStringLiteral("shDotCol"), 3)) dot->setFillColor(ctx_.display().TraceStyles[3].Color);
    // the point grid, rebuilt when the set-up differs from the table in use
    auto boxNumber = [this](const char* box) {
        return float(vb::Val(model::fixedDecimal(w_.text(QLatin1String(box)))));
    };
    const float start = boxNumber("tbFreqStart"), stop = boxNumber("tbFreqStop"), step = boxNumber("tbFreqStep");
    if (start != g.RadTableData.StartFreq || stop != g.RadTableData.StopFreq || step != g.RadTableData.Step) {
        g.RadTableData.StartFreq = 0;
        run_.calls().InitMakeSetupGrid();
    }
    g.MakingTable = kTrue;
    g.MakeTableStart = kTrue;
    g.TableChartDrawn = kFalse;
    state().CalPointCount = 1;
    charts::SetVMRefLevel(w_, s.TestLevel * CalFieldFactor);
    g.TargetLevel = levellingTarget(s, true);
    if (chart) chart->drawForRun();
    parts().resume.ResumeUnfinishedTable();
}

void CalibrationStart::abortCalibration() {
    GlobalStore& g = ctx_.store();
    if (runcore::askToFinish(ctx_, run_, {vbQuestion, QStringLiteral("ABORT CAL")}) != runcore::AbortAnswer::Finish)
        return;
    // the field read in the pause stops with the run: nothing of it reads a meter through its end
    setTimer("TimerFieldMeter", false);
    // RF the operator switched on in the pause goes off before the table; a failure has ended the run
    if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
    if (isSet(g.MakingTable)) {
        CalibrationPositions& positions = parts().positions;
        positions.makeTableAnyway(runcore::askForAbortedTable(ctx_, positions.measuredAPoint()));
        InitGridEUT(w_, ctx_.settings().Positions);
    }
    if (auto* dbm = w_.option(QStringLiteral("optdBm"), 0)) {
        dbm->setEnabled(true);
        dbm->setValue(false);
    }
    if (auto* vm = w_.option(QStringLiteral("optdBm"), 1)) {
        vm->setEnabled(true);
        vm->setValue(true);
    }
    parts().manual.manualControlsOff();
    unlock();
    parts().pauseEnd.RadEndRun(true);
}

void CalibrationStart::cmdMakePauseClick() {
    if (runcore::saturationTestRuns(ctx_))
        runcore::pressSaturationPause(ctx_, run_);
    else
        run_.setPause();
}

// The View button shows the calibration view not shown: the chart (its scales drawn once) or the data.
void CalibrationStart::cmdMakeChartClick() {
    GlobalStore& g = ctx_.store();
    const bool toChart = state().CalViewShown == CalView::Data;
    calViewShown(toChart ? CalView::Chart : CalView::Data);
    w_.setVisible(QStringLiteral("pctGraph"), toChart);
    w_.setVisible(QStringLiteral("pctSetupTable"), !toChart);
    if (!toChart) return;
    if (isSet(g.SweepActive)) g.TableChartDrawn = kTrue;
    if (!isSet(g.TableChartDrawn)) {
        if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
            chart->SetGraphYScale();
            chart->ChangeFrequency();
        }
        g.TableChartDrawn = kTrue;
    }
}

void CalibrationStart::calViewShown(CalView view) {
    state().CalViewShown = view;
    w_.setCaption(QStringLiteral("cmdMakeChart"),
                  view == CalView::Chart ? QStringLiteral("View Data") : QStringLiteral("View Chart"));
}

void CalibrationStart::cmdMakeFileClick() {
    CommonDialog& d = w_.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Calibrations"));
    d.Filter = QStringLiteral("Table Files (*.Fac)|*.Fac");
    d.FilterIndex = 1;
    d.DialogTitle = QStringLiteral("Save FILE TABLE as");
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = QStringLiteral("Fac");
    d.FileName = windows::proposedTableFile(w_, QStringLiteral("Fac"));
    if (!d.ShowSave() || model::tableNameOf(d.FileTitle, model::RadTableExt).trimmed().isEmpty()) return;
    windows::takeChosenTableName(w_, d.FileTitle, model::RadTableExt);
}

}  // namespace tarvo::radiated
