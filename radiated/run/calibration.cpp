// The radiated calibration: its start and abort on cmdMakeExec, its pause, the name of the table to
// make, the continue timer that moves every sweep to its next point, the end of each position with the
// vector saved for a resume, and the filling of positions not measured.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "model/calvector.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tracefile.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/runrules.h"
#include "radiated/run/tablemaking.h"
#include "runcore/runend.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

QString oldVectorPath() { return files::programPath(QStringLiteral("\\Temp\\OLDVECT.OVT")); }

QString tableVectorPath() {
    return files::programPath(QStringLiteral("\\Temp\\") +
                              model::RadTableName(QStringLiteral(".VEC"), store().RadSettings));
}

// Writes the vector and its level file whole; false with the failure in `err`.
bool writeVector(const QString& path, files::FileError& err) {
    return model::RadSaveCalVector(path, store().RadCalVectorData, store().RadCalLevelsData, &err);
}

// Writes the vector; a failure is told, naming the file by its path.
bool saveVector(const QString& path) {
    files::FileError err;
    if (writeVector(path, err)) return true;
    model::showFileNotSaved(path, err);
    return false;
}

QString levelText(float testLevel) { return model::fixedDecimal(vb::FormatSingle(testLevel, QStringLiteral("##0"))); }

}  // namespace

void RadRun::cmdMakeExecClick() {
    GlobalStore& g = store();
    // While the saturation test runs the button only stops it (its caption already reads "Start Cal").
    if (isSet(g.SatTestRunning)) {
        g.SatTestRunning = kFalse;
        return;
    }
    if (caption(QStringLiteral("cmdMakeExec")).contains(QLatin1String("Abort"), Qt::CaseInsensitive))
        abortCalibration();
    else
        startCalibration();
}

// True when the calibration start is refused (every message told).
bool RadRun::calibrationRefused() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    const model::InstrumentSet& set = model::instruments();
    const QString name = text(QStringLiteral("tbMakeFile"));
    if (name.trimmed().isEmpty() || name.trimmed().toUpper() == QLatin1String("NONE")) {
        MsgBox(QStringLiteral("No table name selected"), vbOKOnly, DefaultMsgTitle);
        return true;
    }
    if (!model::acceptFileStem(QStringLiteral("Table"), name.trimmed())) return true;
    if (!sweepFitsTable(s)) {
        MsgBox(QStringLiteral("Too many STEPs!") + CrLf + QStringLiteral("Reduce the RANGE or increase STEP value"),
               vbCritical, DefaultMsgTitle);
        return true;
    }
    s.TablePath.set(s.TablePath.trimmed());
    const QString existing = files::resolveNoCase(s.TablePath.trimmed() + name.trimmed() + QStringLiteral(".Fac"));
    if (QFileInfo(existing).isFile()) {
        const int answer =
            MsgBox(name + QStringLiteral("  allready exists !   ") + CrLf + QStringLiteral(" Overwrite it?"),
                   vbOKCancel | vbExclamation, DefaultMsgTitle);
        if (answer != vbOK) return true;
    }
    s.TableName.set(name);
    MsgBox(QStringLiteral("Be aware set limit will be multiplied by ") + model::CStrSystem(CalFieldFactor) +
               QStringLiteral(" during calibration."),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
    QString report;
    auto rangeRefused = [&](const model::Instrument& i) {
        if (model::CheckInstrumentRange(i, s)) return false;
        return MsgBox(i.InstrName + QStringLiteral(" not support the frequency range selected.") + CrLf +
                          QStringLiteral("do you want to continue however?"),
                      vbYesNo | vbInformation, DefaultMsgTitle) != vbYes;
    };
    auto deviceTest = [&](const model::InstrumentPtr& i) {
        const driverlink::InstrumentView view = driverlink::viewOf(i.get());
        const QString result = driverlink::rad().checkChosenInstrument(&view, false);
        if (!result.isEmpty()) report += CrLf + result;
    };
    if (!set.SelGenerator) {
        MsgBox(QStringLiteral("Generator is not selected.") + CrLf +
                   QStringLiteral("It is necessary to produce the field."),
               vbOKOnly | vbExclamation, DefaultMsgTitle);
        return true;
    }
    if (rangeRefused(*set.SelGenerator)) return true;
    s.GenDriver.set(set.SelGenerator->FileName);
    s.GenName.set(set.SelGenerator->InstrName);
    s.GenBusType.set(set.SelGenerator->BusType);
    s.GenComPort = set.SelGenerator->ComPNum;
    s.GenBusAddr = set.SelGenerator->BusAddr;
    deviceTest(set.SelGenerator);
    if (!set.SelFieldMeter) {
        MsgBox(QStringLiteral("Field Meter is not selected.") + CrLf +
                   QStringLiteral("It is necessary for the calibration of the field."),
               vbOKOnly, DefaultMsgTitle);
        return true;
    }
    if (rangeRefused(*set.SelFieldMeter)) return true;
    s.MeterDriver.set(set.SelFieldMeter->FileName);
    s.MeterName.set(set.SelFieldMeter->InstrName);
    s.MeterBusType.set(set.SelFieldMeter->BusType);
    s.MeterComPort = set.SelFieldMeter->ComPNum;
    s.MeterBusAddr = set.SelFieldMeter->BusAddr;
    s.MeterKind = 0;
    deviceTest(set.SelFieldMeter);
    if (set.SelPowerMeter) {
        if (rangeRefused(*set.SelPowerMeter)) return true;
        s.PmDriver.set(set.SelPowerMeter->FileName);
        s.PmName.set(set.SelPowerMeter->InstrName);
        s.PmBusType.set(set.SelPowerMeter->BusType);
        s.PmComPort = set.SelPowerMeter->ComPNum;
        s.PmBusAddr = set.SelPowerMeter->BusAddr;
        g.RunSettings = s;
        g.RunDisplay = g.RadDisplay;
        const driverlink::InstrumentView view = driverlink::viewOf(set.SelPowerMeter.get());
        const QString result = driverlink::rad().testDevice(driverlink::TestKind::Meter2, view, false);
        if (!result.isEmpty()) report += CrLf + result;
    } else if (g.RadDisplay.SatTest) {
        const int answer = MsgBox(QStringLiteral("You have chosen to take the test amplifier saturation") + CrLf +
                                      QStringLiteral("but no power meter has been selected,") + CrLf +
                                      QStringLiteral("do you want to continue without saturation test?"),
                                  vbYesNo | vbInformation, DefaultMsgTitle);
        if (answer != vbYes) return true;
    }
    if (!report.isEmpty()) {
        driverlink::RadCommunicationError(QStringLiteral("Instruments error report"),
                                          report + CrLf + CrLf + QStringLiteral("Check your instruments setup.") +
                                              CrLf + QStringLiteral("Calibration will be stoped now."));
        return true;
    }
    return false;
}

void RadRun::startCalibration() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    if (calibrationRefused()) return;
    // the display: the field in V/m, the monitor read-out with the field trace's colour
    charts::WindowChart* chart = charts::WindowChart::of(w_);
    if (auto* vm = w_.option(QStringLiteral("optdBm"), 1)) vm->setValue(true);
    if (auto* dbm = w_.option(QStringLiteral("optdBm"), 0)) dbm->setEnabled(false);
    if (chart) chart->setoptdBm();
    setEnabled(QStringLiteral("frMonitor"), true);
    setEnabled(QStringLiteral("lbMonitorMeas"), true);
    if (auto* dot = w_.shape(QStringLiteral("shDotCol"), 3)) dot->setFillColor(g.RadDisplay.TraceStyles[3].Color);
    // the point grid, rebuilt when the set-up differs from the table in use
    const float start = float(vb::Val(model::fixedDecimal(text(QStringLiteral("tbFreqStart")))));
    const float stop = float(vb::Val(model::fixedDecimal(text(QStringLiteral("tbFreqStop")))));
    const float step = float(vb::Val(model::fixedDecimal(text(QStringLiteral("tbFreqStep")))));
    if (start != g.RadTableData.StartFreq || stop != g.RadTableData.StopFreq || step != g.RadTableData.Step) {
        g.RadTableData.StartFreq = 0;
        calls_.InitMakeSetupGrid();
    }
    g.MakingTable = kTrue;
    g.MakeTableStart = kTrue;
    g.TableChartDrawn = kFalse;
    state_.CalPointCount = 1;
    charts::SetVMRefLevel(w_, s.TestLevel * CalFieldFactor);
    g.TargetLevel = levellingTarget(s, true);
    if (chart) chart->ChangeFrequency();
    ResumeUnfinishedTable();
}

void RadRun::abortCalibration() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    g.AbortRequest = kTrue;
    if (!caption(QStringLiteral("cmdPause")).startsWith(QLatin1String("Continue"))) setPause();
    if (MsgBox(QStringLiteral("Sure you want ") + QChar(13) + QStringLiteral("   to FINISH?"), vbOKCancel | vbQuestion,
               QStringLiteral("ABORT CAL")) != vbOK) {
        g.AbortRequest = kFalse;
        setPause();
        return;
    }
    // RF the operator switched on in the pause goes off before the table; a failure has ended the run
    if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
    if (isSet(g.MakingTable)) {
        if (MsgBox(QStringLiteral("Make a table anyway?"), vbOKCancel | vbQuestion,
                   QStringLiteral("ABORT Calibrate")) == vbOK)
            makeTableAnyway();
        InitGridEUT(w_, s.Positions);
    }
    if (auto* dbm = w_.option(QStringLiteral("optdBm"), 0)) {
        dbm->setEnabled(true);
        dbm->setValue(false);
    }
    if (auto* vm = w_.option(QStringLiteral("optdBm"), 1)) {
        vm->setEnabled(true);
        vm->setValue(true);
    }
    manualControlsOff();
    timer(QStringLiteral("TimerFieldMeter"), false);
    unlock();
    RadEndRun(true);
}

void RadRun::makeTableAnyway() {
    ShowFillingStatus(state_.CalPosition - 1);
    makeTableFromVector();
}

// The table of the vector, which is written first: a vector that cannot be written makes no table.
void RadRun::makeTableFromVector() {
    if (saveVector(tableVectorPath()))
        makeTableByMethod();
    else
        tableNotWritten();
}

void RadRun::makeTableByMethod() {
    const int positions = store().RadSettings.Positions;
    if (store().RadSettings.CalMethod)
        RadMakeTable(positions);
    else
        RadMakeTableConstPower(positions);
}

void RadRun::cmdMakePauseClick() { setPause(); }

void RadRun::cmdMakeChartClick() {
    GlobalStore& g = store();
    if (caption(QStringLiteral("cmdMakeChart")) == QLatin1String("View Data")) {
        setCaption(QStringLiteral("cmdMakeChart"), QStringLiteral("View Chart"));
        setVisible(QStringLiteral("pctGraph"), false);
        setVisible(QStringLiteral("pctSetupTable"), true);
        return;
    }
    setCaption(QStringLiteral("cmdMakeChart"), QStringLiteral("View Data"));
    setVisible(QStringLiteral("pctGraph"), true);
    setVisible(QStringLiteral("pctSetupTable"), false);
    if (isSet(g.SweepActive)) g.TableChartDrawn = kTrue;
    if (!isSet(g.TableChartDrawn)) {
        if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
            chart->SetGraphYScale();
            chart->ChangeFrequency();
        }
        g.TableChartDrawn = kTrue;
    }
}

void RadRun::cmdMakeFileClick() {
    CommonDialog& d = w_.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Calibrations"));
    d.Filter = QStringLiteral("Table Files (*.Fac)|*.Fac");
    d.FilterIndex = 1;
    d.DialogTitle = QStringLiteral("Save FILE TABLE as");
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = QStringLiteral("Fac");
    d.FileName = text(QStringLiteral("tbMakeFile")) + QStringLiteral(".Fac");
    if (!d.ShowSave()) return;
    const QString name = model::StripExtension(d.FileTitle).trimmed();
    if (name.isEmpty()) return;
    QString present = text(QStringLiteral("tbMakeFile")).left(8);
    while (present.endsWith(QLatin1Char(' '))) present.chop(1);
    if (present == name) {
        MsgBox(QStringLiteral("Files cannot have the same name"), vbInformation | vbOKOnly, DefaultMsgTitle);
        return;
    }
    setText(QStringLiteral("tbMakeFile"), name + QStringLiteral("  "));
}

// ---- the next point, or the end of a sweep -----------------------------------------------------------

void RadRun::timerContinueTick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    timer(QStringLiteral("TimerContinue"), false);
    if (ctx_.runEnded()) return;  // a late tick
    // A CW hold of a test has no stop frequency to reach (a multi-scan CW row holds -1 there): a
    // continue after a pause takes the hold up again at the frequency held.
    if (s.CWOn && r.CalPosition == 0) {
        if (runcore::ended(driverlink::Radsetmodul(0))) return;
        setPhase(isTableLevelRun() ? RunPhase::Dwelling : RunPhase::Levelling);
        runcore::lastCommand(driverlink::RadSetFreq(g.CurFreq));
        return;
    }
    if (g.NextFreq < s.StopFreq) {
        if (runcore::ended(driverlink::Radsetmodul(0))) return;
        setPhase(isTableLevelRun() ? RunPhase::Dwelling : RunPhase::Levelling);
        if (s.CWOn) {
            if (runcore::ended(driverlink::RadSetFreq(s.CWFreq))) return;
        } else {
            ++r.CalPointCount;
            if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
        }
    } else {
        const model::RadCalVector& v = g.RadCalVectorData;
        if (r.CalPosition == 1 && !s.CalMethod) {
            // the saturation check of a constant-power calibration at its highest level
            driverlink::services().yield();
            int highest = -10000;
            float freqAtHighest = v.StartFreq, f = v.StartFreq;
            for (int i = 0; i < model::TablePoints; ++i) {
                if (v.GenLevels[std::size_t(i)] > highest) {
                    highest = v.GenLevels[std::size_t(i)];
                    freqAtHighest = f;
                }
                if (f > v.StopFreq) break;
                f = v.StepInPercent ? float(double(f) + double(f) * double(v.Step) * 0.01)
                                    : float(double(f) + double(v.Step));
            }
            if (g.RadDisplay.SatTest && model::instruments().SelPowerMeter)
                RadSaturationPoint(std::min(freqAtHighest, v.StopFreq), float(highest) / 10.0f);
        }
        if (r.CalPosition > 0) {
            CalibrationStep();
        } else {
            unlock();
            RadEndRun(!s.MultiScan);
        }
    }
    if (!s.CalMethod && r.CalPosition > 1 && !ctx_.runEnded()) {
        const int i = std::clamp<int>(g.PointIndex, 0, model::TablePoints - 1);
        g.CurLevel = float(g.RadCalVectorData.GenLevels[std::size_t(i)]) / 10.0f;
        runcore::lastCommand(driverlink::RadSetLevel(g.CurLevel));
    }
}

// ---- the end of a position ---------------------------------------------------------------------------

void RadRun::CalibrationStep() {
    if (state_.CalPosition < store().RadSettings.Positions)
        nextPosition();
    else
        lastPosition();
}

void RadRun::nextPosition() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    RadRunState& r = state_;
    // 1.-3. the finished position: saved for a resume, its dot green
    g.RadCalVectorData.PositionsDone = r.CalPosition;
    files::FileError vectorErr;
    if (!writeVector(oldVectorPath(), vectorErr)) {
        // A calibration that could not be kept for a resume goes no further, as a table or report that
        // cannot be written is not made: RF off first, the file named, the window given back.
        if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
        model::showFileNotSaved(oldVectorPath(), vectorErr);
        endCalibrationAtPosition();
        return;
    }
    SetDoneDot(w_, r.CalPosition - 1, s.Positions);
    r.CalLastPointCount = r.CalPointCount;
    r.CalPointCount = 1;
    g.PointIndex = 0;
    // 4.-6. RF off, the first frequency and level of the next position
    if (runcore::ended(driverlink::RadRFOFF())) return;
    g.CurFreq = g.NextFreq = s.StartFreq;
    if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
    // The later positions of a constant-power calibration replay the first position's levels, from
    // the first point on.
    g.CurLevel =
        !s.CalMethod ? float(g.RadCalVectorData.GenLevels[0]) / 10.0f : model::RadStartLevel(s, g.LastCalLevel) + 1.0f;
    if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
    ++r.CalPosition;
    // 7. the generator's RF item emptied
    if (isSet(g.GenDriverOk)) {
        driverlink::ClientBox& rf = driverlink::rad().boxes().box(QStringLiteral("TxtRFOnOFF"));
        rf.setText(QString());
        const int err = rf.poke();
        if (err == 286) {
            driverlink::RadCommunicationError(
                model::instruments().SelGenerator ? model::instruments().SelGenerator->InstrName : s.GenName.trimmed(),
                QString());
            return;
        }
    }
    driverlink::services().yield();
    // 8.-9. the operator moves the probe; no timer acts meanwhile
    ctx_.breakIndex = 0;
    const bool logging = timerOn(QStringLiteral("TimerLoggin"));
    if (logging) timer(QStringLiteral("TimerLoggin"), false);
    const bool probing = timerOn(QStringLiteral("TimerProbe"));
    if (probing) {
        timer(QStringLiteral("TimerProbe"), false);
        driverlink::services().yield();
    }
    setPhase(RunPhase::WaitingMove);
    SetDots(w_, r.CalPosition - 1, s.Positions);
    if (MsgBox(QStringLiteral("Move to position ") + vb::Str(r.CalPosition), vbOKCancel | vbInformation,
               QStringLiteral("Calibrate")) != vbOK) {
        const int finish =
            MsgBox(QStringLiteral("Are You Sure you ") + QChar(13) + QChar(13) + QStringLiteral("  want to finish  ?"),
                   vbOKCancel | vbQuestion, QStringLiteral("ABORT Calibrate"));
        if (finish == vbOK) {
            if (runcore::ended(runcore::fieldOffFirst(ctx_))) return;
            if (MsgBox(QStringLiteral("Make a table anyway?"), vbOKCancel | vbQuestion,
                       QStringLiteral("ABORT Calibrate")) == vbOK)
                makeTableAnyway();
            endCalibrationAtPosition();
            return;
        }
    }
    if (ctx_.runEnded()) return;  // the run ended while the box was open
    // 12.-15. the start delay, the timers back, RF on, the chart redrawn, levelling the first point
    setPhase(RunPhase::Starting);
    startDelay();
    if (logging) timer(QStringLiteral("TimerLoggin"), true);
    if (probing) timer(QStringLiteral("TimerProbe"), true);
    SetDots(w_, r.CalPosition - 1, s.Positions);
    if (runcore::ended(driverlink::RadRFON())) return;
    if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
        chart->SetGraphYScale();
        chart->ChangeFrequency();
    }
    driverlink::services().wait(1000);
    r.ClearTracesPending = true;
    timer(QStringLiteral("TimerProbe"), true);
    model::ResetLevelWindow();
    model::ResetTrace(model::theTrace());
    setPhase(RunPhase::Levelling);
}

// The calibration ends between two positions: the dots back, the window given back, the run ended.
void RadRun::endCalibrationAtPosition() {
    const model::TestSettings& s = store().RadSettings;
    InitGridEUT(w_, s.Positions);
    state_.CalPosition = 0;
    unlock();
    setText(QStringLiteral("cbLimit"), levelText(s.TestLevel));
    RadEndRun(false);
}

void RadRun::lastPosition() {
    GlobalStore& g = store();
    RadRunState& r = state_;
    const int positions = g.RadSettings.Positions;
    SetDoneDot(w_, r.CalPosition - 1, positions);
    r.CalLastPointCount = r.CalPointCount;
    if (positions <= model::CalPositionsMax) ShowFillingStatus(r.CalPosition);
    unlock();
    const float testLevel = g.RadSettings.TestLevel;
    RadEndRun(true);
    setPhase(RunPhase::MakingTable);
    makeTableFromVector();
    setText(QStringLiteral("cbLimit"), levelText(testLevel));
    InitGridEUT(w_, g.RadSettings.Positions);
    setPhase(RunPhase::Idle);
}

void RadRun::ShowFillingStatus(int firstRow) {
    GlobalStore& g = store();
    fillUnmeasuredPositions(g.RadCalVectorData, g.RadCalLevelsData, firstRow, state_.CalPosition,
                            [this](int row) { SetStatus(QStringLiteral("Filling Pos:") + vb::Str(row + 1)); });
    SetStatus(QStringLiteral("FILLED"));
}

}  // namespace tarvo::radiated
