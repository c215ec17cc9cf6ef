// The start of one radiated scan (a single test, each multi-scan row, each calibration position): the
// refusals, the instruments' checks and error report, the generator's link and device check, the
// running state, the first point and the common tail; the tables of all multi-scan rows; the manual
// step buttons.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/formops.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/tablesearch.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "runcore/firstdwell.h"
#include "shell/infodialog.h"
#include "store/store.h"

namespace tarvo::radiated {

namespace {

const QString CrLf = QStringLiteral("\r\n");

bool tableHasFrequency(const model::RadTable& t, float f) {
    return t.StartFreq > 0 && t.StartFreq <= f && f <= t.StopFreq;
}

// The message of an instrument the scan needs and nobody chose: G the generator, F the field meter.
QString notSelectedText(char role) {
    return role == 'G' ? QStringLiteral("Generator is not selected") : QStringLiteral("Field Meter is not selected");
}

}  // namespace

// The run's scan did not start: the window back to idle without a run to end.
void RadRun::abandonScan() {
    GlobalStore& g = store();
    shell::takeBackReportHeader();  // the test never switched RF on: no report is left
    driverlink::LockFormControls(w_, true, g.KeepEnabledNames);
    g.MeasureActive = kFalse;
    ctx_.endSweep();
    g.MultiScanRunning = kFalse;
    g.MultiScanRow = 0;
    if (isSet(g.MakingTable)) {
        g.MakingTable = kFalse;
        g.MakeTableStart = kFalse;
        state_.CalPosition = 0;
    }
    g.RadSettings = g.RadSettingsSaved;
    setPhase(RunPhase::Idle);
}

void RadRun::EnableFreqSpin(bool visible) {
    setVisible(QStringLiteral("cmdFreqSpinUp"), visible);
    setVisible(QStringLiteral("cmdFreqSpinDw"), visible);
}

void RadRun::EnableLevelSpin(bool visible) {
    setVisible(QStringLiteral("cmdLevelSpinUp"), visible);
    setVisible(QStringLiteral("cmdLevelSpinDw"), visible);
}

void RadRun::manualControlsOff() {
    EnableFreqSpin(false);
    EnableLevelSpin(false);
    setEnabled(QStringLiteral("cmdRF"), false);
    setEnabled(QStringLiteral("cmdMod"), false);
    ShowRFState();
    ShowModState();
    setEnabled(QStringLiteral("cmdMeasures"), false);
}

// One instrument check: G generator, P power meter, F field meter. False ends the start (the window
// has been given back).
bool RadRun::checkInstrument(const model::InstrumentPtr& inst, char role, QString& report) {
    model::TestSettings& s = store().RadSettings;
    if (!inst) {
        if (role == 'P') return true;
        MsgBox(notSelectedText(role), vbOKOnly, DefaultMsgTitle);
        abandonScan();
        return false;
    }
    if (!model::CheckInstrumentRange(*inst, s)) {
        const int answer = MsgBox(inst->InstrName + QStringLiteral(" not support the frequency range selected.") +
                                      CrLf + QStringLiteral("do you want to continue however?"),
                                  vbYesNo | vbInformation, DefaultMsgTitle);
        if (answer != vbYes) {
            abandonScan();
            return false;
        }
    }
    if (role == 'G') {
        s.GenDriver.set(inst->FileName);
        s.GenName.set(inst->InstrName);
        s.GenBusType.set(inst->BusType);
        s.GenComPort = inst->ComPNum;
        s.GenBusAddr = inst->BusAddr;
    } else {
        s.MeterDriver.set(inst->FileName);
        s.MeterName.set(inst->InstrName);
        s.MeterBusType.set(inst->BusType);
        s.MeterComPort = inst->ComPNum;
        s.MeterBusAddr = inst->BusAddr;
        if (role == 'P') s.MeterKind = 1;
    }
    const driverlink::InstrumentView view = driverlink::viewOf(inst.get());
    const QString result = driverlink::rad().checkChosenInstrument(&view, false);
    if (!result.isEmpty()) report += CrLf + result;
    return true;
}

// START asks for no table and no test information when an instrument the scan needs is not chosen: the
// generator, and the field meter of a closed-loop test that levels on the field (as StartScan checks
// each scan).
bool RadRun::instrumentsChosen() {
    const model::TestSettings& s = store().RadSettings;
    const model::InstrumentSet& set = model::instruments();
    const bool fieldMeterNeeded = !isTableLevelRun() && !s.StandardMode && s.MeterKind == 0;
    const char role = !set.SelGenerator ? 'G' : fieldMeterNeeded && !set.SelFieldMeter ? 'F' : 0;
    if (!role) return true;
    MsgBox(notSelectedText(role), vbOKOnly, DefaultMsgTitle);
    return false;
}

void RadRun::StartScan() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    const model::InstrumentSet& set = model::instruments();
    // 1. the snapshot the meter readers use, and the dwell of this scan (a multi-scan row brings its own)
    g.RunSettings = s;
    g.RunDisplay = g.RadDisplay;
    RadSetDwellTimer(w_);
    g.DwellTicksLeft = g.DwellTicks;
    const bool tableRun = isTableLevelRun();
    // 2. and 3. refusals
    if (!s.CWOn && s.StartFreq >= s.StopFreq) {
        MsgBox(QString(11, QLatin1Char(' ')) + QStringLiteral("Cannot Start Test:") + QChar(13) +
                   QStringLiteral("START Freq. HIGHER Then STOP Freq"),
               vbExclamation, QStringLiteral("STARTING TEST"));
        abandonScan();
        return;
    }
    if (s.CWOn) {
        if (s.CWTime <= 0) s.CWTime = 30;
        if (s.CWFreq < 0) {
            MsgBox(QStringLiteral(" Cannot Start Test:") + QChar(13) + QStringLiteral("C.W. Frequency NOT Specified"),
                   vbExclamation, QStringLiteral("STARTING TEST"));
            abandonScan();
            return;
        }
    }
    // 4. and 5. the instruments of the method (a CW start checks them here too, before the link)
    QString report;
    charts::WindowChart* chart = charts::WindowChart::of(w_);
    if (tableRun) {
        if (!s.CWOn) {
            instrdialogs::SetMousePointer(2);
            const bool found = model::FindCalTable(s, g.RadTableData);
            instrdialogs::SetMousePointer(0);
            if (!found) {
                unlock();
                RadEndRun(true);
                return;
            }
        }
        if (!checkInstrument(set.SelGenerator, 'G', report) || !checkInstrument(set.SelPowerMeter, 'P', report)) return;
        if (g.MultiScanRow == 0) {
            if (chart) {
                chart->SetGraphYScale();
                chart->ChangeFrequency();
            }
        } else {
            charts::ClearTraces();
        }
        if (!s.CWOn) {
            g.TableIndex = model::RadTableIndexOf(g.RadTableData, s.StartFreq);
            s.StartFreq = float(g.RadTableData.pointFreq(g.TableIndex));
        }
        focus(QStringLiteral("cmdPause"));
        timer(QStringLiteral("TimerLoggin"), true);
    } else if (!s.StandardMode) {
        if (!checkInstrument(set.SelGenerator, 'G', report)) return;
        if (s.MeterKind == 0 && !checkInstrument(set.SelFieldMeter, 'F', report)) return;
        focus(QStringLiteral("cmdPause"));
        timer(QStringLiteral("TimerLoggin"), true);
    }
    g.RunSettings = s;
    // 6. the error report
    if (!report.isEmpty()) {
        driverlink::RadCommunicationError(QStringLiteral("Instruments error report"),
                                          report + CrLf + CrLf + QStringLiteral("Check your instruments setup.") +
                                              CrLf + QStringLiteral("Test will be stoped now."));
        return;
    }
    // 7. the generator's link and device check
    const QString genName = set.SelGenerator ? set.SelGenerator->InstrName : s.GenName.trimmed();
    const runcore::RunContext::StepMark linking = ctx_.mark();
    g.GenDriverOk = toFlag(driverlink::RadLinkGenerator(s.GenDriver.trimmed()) == 1);
    if (isSet(g.GenDriverOk)) g.GenDriverOk = toFlag(driverlink::RadChkDev() == 1);
    if (!isSet(g.GenDriverOk)) {
        if (!ctx_.failureToldSince(linking)) driverlink::RadCommunicationError(genName, QString());
        return;
    }
    // 8. the running state: the run is on from here (an exit ends it)
    ctx_.breakIndex = 0;
    setPhase(RunPhase::Stepping);
    setCaption(QStringLiteral("cmdExec"), QStringLiteral("Abort Test"));
    setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Abort Cal"));
    driverlink::services().yield();
    setEnabled(QStringLiteral("cmdPause"), true);
    driverlink::services().yield();
    focus(QStringLiteral("cmdPause"));
    driverlink::services().yield();
    // 9. the first point
    if (tableRun && !s.CWOn) {
        qint16 flag = 0;
        const int i = std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1);
        g.CurLevel =
            float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag, s.GenMinLevel)) / 10.0f;
        g.TableIndex = qint16(i + 1);
    } else {
        g.CurLevel = model::RadStartLevel(s, g.LastCalLevel);
    }
    g.CurFreq = s.StartFreq;
    setPhase(tableRun ? RunPhase::Dwelling : RunPhase::Levelling);
    // 10. the first frequency
    if (!s.CWOn) {
        if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
        runcore::holdFirstDwell(ctx_, tableRun);
        commonTail(tableRun);
        return;
    }
    if (s.MultiScan) ctx_.startCwTime(s.CWTime);
    if (tableRun) {
        // a CW row of a multi-scan run takes its own table (a single CW test replays the table START loaded)
        if (s.MultiScan && !model::FindCwCalTable(s, g.RadTableData)) {
            unlock();
            RadEndRun(true);
            return;
        }
        if (!tableHasFrequency(g.RadTableData, s.CWFreq)) {
            unlock();
            RadEndRun(true);
            MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
            if (auto* cw = w_.check(QStringLiteral("cmdCW"))) cw->setValue(0);
            return;
        }
        const int i = model::RadTableIndexOf(g.RadTableData, s.CWFreq);
        qint16 flag = 0;
        // the frequency held is the table's point: a continue after a pause sends it again with its level
        g.CurFreq = float(g.RadTableData.pointFreq(i));
        if (runcore::ended(driverlink::RadSetFreq(g.CurFreq))) return;
        runcore::holdFirstDwell(ctx_, true);
        g.CurLevel =
            float(model::RadUnpackTableWord(g.RadTableData.Words[std::size_t(i)], flag, s.GenMinLevel)) / 10.0f;
        if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
        if (runcore::ended(driverlink::Radsetmodul(0))) return;
        if (runcore::ended(driverlink::RadRFON())) return;
        if (set.SelPowerMeter && driverlink::RadReadFieldMeter() == driverlink::ReadFailed) return;
        setCaption(QStringLiteral("lbFwdMeas"), QStringLiteral("-----"));
        setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("-----"));
        driverlink::services().wait(200);
        timer(QStringLiteral("TimerDwell"), true);
    } else {
        g.CurFreq = s.CWFreq;
        if (runcore::ended(driverlink::RadSetFreq(s.CWFreq))) return;
        if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
        if (runcore::ended(driverlink::Radsetmodul(0))) return;
        if (runcore::ended(driverlink::RadRFON())) return;
    }
    setEnabled(QStringLiteral("cmdPause"), false);
    SetStatus(QStringLiteral("CW MODE"));
    commonTail(tableRun);
}

// 11. level, modulation (sent again) and RF on, one reading thrown away, the dwell or the levelling.
void RadRun::commonTail(bool tableRun) {
    GlobalStore& g = store();
    const model::InstrumentSet& set = model::instruments();
    if (runcore::ended(driverlink::RadSetLevel(g.CurLevel))) return;
    if (runcore::ended(driverlink::Radsetmodul(g.RadSettings.ModIndex))) return;
    if (runcore::ended(driverlink::RadRFON())) return;
    if (set.SelPowerMeter || (set.SelFieldMeter && isSet(g.MakingTable)))
        if (driverlink::RadReadFieldMeter() == driverlink::ReadFailed) return;
    setCaption(QStringLiteral("lbFwdMeas"), QStringLiteral("-----"));
    setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("-----"));
    driverlink::services().wait(200);
    runcore::beginFirstStep(ctx_, tableRun);
    if (tableRun) setEnabled(QStringLiteral("cmdCW"), false);
}

bool RadRun::CheckMultiscanTables() {
    GlobalStore& g = store();
    const model::TestSettings& s = g.RadSettings;
    bool ok = true;
    auto lineMessage = [](int row) {
        MsgBox(QStringLiteral(" Check Line ") + vb::Str(row) + QStringLiteral(" in MULTISCAN Setup"), vbExclamation,
               QStringLiteral("Checking Tables"));
    };
    for (int row = 1; row <= s.msRowCountClamped(); ++row) {
        const std::size_t i = std::size_t(row - 1);
        model::TestSettings rec = s;
        rec.StartFreq = s.MsStartFreq[i];
        rec.StopFreq = s.MsStopFreq[i];
        rec.StepFreq = s.MsStepFreq[i];
        rec.StepPercent = s.MsStepPercent[i];
        rec.Dwell = s.MsDwell[i];
        rec.ModIndex = s.MsModIndex[i];
        rec.Depth = s.MsDepth[i];
        rec.TableName = s.MsTableName[i];
        rec.TestLevel = s.MsTestLevel[i];
        rec.CWOn = s.MsCWOn[i];
        rec.CWFreq = s.MsCWFreq[i];
        if (rec.CWOn) {
            // a CW row is held at the level of its own table, not of the table loaded last
            if (!model::FindCwCalTable(rec, g.RadTableData)) {
                lineMessage(row);
                ok = false;
            } else if (!tableHasFrequency(g.RadTableData, rec.CWFreq)) {
                MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
                lineMessage(row);
                ok = false;
            }
        } else if (rec.StartFreq > 0 && !model::FindCalTable(rec, g.RadTableData)) {
            lineMessage(row);
            ok = false;
        }
    }
    if (!ok) unlock();
    return ok;
}

}  // namespace tarvo::radiated
