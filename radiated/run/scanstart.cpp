// The start of one radiated scan (a single test, each multi-scan row, each calibration position): the
// refusals, the instruments' checks and error report, the generator's link and device check, the
// running state, the first point and the common tail; the tables of all multi-scan rows and the start
// of each row.
#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "driverlink/storesettings.h"
#include "driverlink/windowadapter.h"
#include "instrdialogs/formops.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/tablesearch.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "radiated/run/runrules.h"
#include "runcore/firstdwell.h"
#include "runcore/outcome.h"
#include "runcore/rowchecks.h"
#include "runcore/runresults.h"
#include "runcore/takegenerator.h"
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

// The level the table holds at its point `i` (dBm).
float tableLevelAt(const model::RadTable& t, int i, float genMinLevel) {
    qint16 flag = 0;
    return float(model::RadUnpackTableWord(t.Words[std::size_t(i)], flag, genMinLevel)) / 10.0f;
}

}  // namespace

// The run's scan did not start, as the box saying `why` told: the window back to idle without a run to
// end. A test whose earlier rows ran closes its report as stopped there; one that never switched RF on
// leaves no report.
void ScanStart::abandonScan(const QString& why) {
    GlobalStore& g = ctx_.store();
    runcore::noteFaultEnd(ctx_, why);
    runcore::takeBackReportOfTestNeverOn(ctx_);
    runcore::closeTestReport(ctx_, runcore::takeTestEnd(ctx_));
    runcore::clearProgressTitle(w_);
    unlock();
    g.MeasureActive = kFalse;
    ctx_.endSweep();
    g.MultiScanRunning = kFalse;
    g.MultiScanRow = 0;
    if (isSet(g.MakingTable)) {
        g.MakingTable = kFalse;
        g.MakeTableStart = kFalse;
        state().CalPosition = 0;
    }
    parts().pauseEnd.settingsBackFromRun();
    setPhase(RunPhase::Idle);
}

// One instrument check: G generator, P power meter, F field meter. False ends the start (the window
// has been given back).
bool ScanStart::checkInstrument(const model::InstrumentPtr& inst, char role, QString& report) {
    model::TestSettings& s = ctx_.settings();
    if (!inst) {
        if (role == 'P') return true;
        MsgBox(notSelectedText(role), vbOKOnly, DefaultMsgTitle);
        abandonScan(notSelectedText(role));
        return false;
    }
    if (!model::CheckInstrumentRange(*inst, s)) {
        const QString outOfRange = inst->InstrName + QStringLiteral(" not support the frequency range selected.");
        const int answer = MsgBox(outOfRange + CrLf + QStringLiteral("do you want to continue however?"),
                                  vbYesNo | vbInformation, DefaultMsgTitle);
        if (answer != vbYes) {
            abandonScan(outOfRange);
            return false;
        }
    }
    copyInstrument(*inst, s, role == 'G' ? InstrumentRole::Generator : InstrumentRole::Meter);
    if (role == 'P') s.MeterKind = 1;
    const driverlink::InstrumentView view = driverlink::viewOf(inst.get());
    const QString result = ctx_.link().checkChosenInstrument(&view, false);
    if (!result.isEmpty()) report += CrLf + result;
    return true;
}

// START asks for no table and no test information when an instrument the scan needs is not chosen: the
// generator, and the field meter of a closed-loop test that levels on the field (as StartScan checks
// each scan).
bool ScanStart::instrumentsChosen() {
    const model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    const bool fieldMeterNeeded = !run_.isTableLevelRun() && !s.StandardMode && s.MeterKind == 0;
    const char role = !set.SelGenerator ? 'G' : fieldMeterNeeded && !set.SelFieldMeter ? 'F' : 0;
    if (!role) return true;
    MsgBox(notSelectedText(role), vbOKOnly, DefaultMsgTitle);
    return false;
}

// A range the scan cannot run, or a CW hold without its frequency: told, and the scan abandoned.
bool ScanStart::refusedSettings() {
    model::TestSettings& s = ctx_.settings();
    if (!s.CWOn && s.StartFreq >= s.StopFreq) {
        const QString why = QStringLiteral("START Freq. HIGHER Then STOP Freq");
        MsgBox(QString(11, QLatin1Char(' ')) + QStringLiteral("Cannot Start Test:") + QChar(13) + why, vbExclamation,
               QStringLiteral("STARTING TEST"));
        abandonScan(why);
        return true;
    }
    if (!s.CWOn) return false;
    if (s.CWTime <= 0) s.CWTime = 30;
    if (s.CWFreq >= 0) return false;
    const QString why = QStringLiteral("C.W. Frequency NOT Specified");
    MsgBox(QStringLiteral(" Cannot Start Test:") + QChar(13) + why, vbExclamation, QStringLiteral("STARTING TEST"));
    abandonScan(why);
    return true;
}

// The instruments of the method (a CW start checks them here too, before the link) and, after them,
// their error report. False when the start ends here.
bool ScanStart::checkMethodInstruments(bool tableRun) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    QString report;
    if (tableRun) {
        if (!s.CWOn && !tableFound(false)) {
            unlock();
            parts().pauseEnd.RadEndRun(true);
            return false;
        }
        if (!checkInstrument(set.SelGenerator, 'G', report) || !checkInstrument(set.SelPowerMeter, 'P', report))
            return false;
        if (g.MultiScanRow == 0) {
            if (charts::WindowChart* chart = charts::WindowChart::of(w_)) {
                chart->SetGraphYScale();
                chart->drawForRun();
            }
        } else {
            charts::ClearTraces();
        }
        if (!s.CWOn) {
            g.TableIndex = model::RadTableIndexOf(g.RadTableData, s.StartFreq);
            s.StartFreq = float(g.RadTableData.pointFreq(g.TableIndex));
        }
        focusIfShown("cmdPause");
        setTimer("TimerLoggin", true);
    } else if (!s.StandardMode) {
        if (!checkInstrument(set.SelGenerator, 'G', report)) return false;
        if (s.MeterKind == 0 && !checkInstrument(set.SelFieldMeter, 'F', report)) return false;
        focusIfShown("cmdPause");
        setTimer("TimerLoggin", true);
    }
    g.RunSettings = s;
    if (report.isEmpty()) return true;
    ctx_.link().communicationError(QStringLiteral("Instruments error report"),
                                   report + CrLf + CrLf + QStringLiteral("Check your instruments setup.") + CrLf +
                                       QStringLiteral("Test will be stoped now."));
    return false;
}

// The generator taken (its link, its device check, RF off); a failure not told yet is told.
bool ScanStart::linkGenerator() {
    const model::TestSettings& s = ctx_.settings();
    const model::InstrumentSet& set = model::instruments();
    const QString genName = set.SelGenerator ? set.SelGenerator->InstrName : s.GenName.trimmed();
    const runcore::RunContext::StepMark linking = ctx_.mark();
    if (runcore::takeGenerator(ctx_)) return true;
    if (!ctx_.failureToldSince(linking)) ctx_.link().communicationError(genName, QString());
    return false;
}

// The running state: the run is on from here (an exit ends it).
void ScanStart::showRunning() {
    ctx_.breakIndex = 0;
    setPhase(RunPhase::Stepping);
    w_.setCaption(QStringLiteral("cmdExec"), QStringLiteral("Abort Test"));
    w_.setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Abort Cal"));
    driverlink::services().yield();
    w_.setEnabled(QStringLiteral("cmdPause"), true);
    driverlink::services().yield();
    focusIfShown("cmdPause");
    driverlink::services().yield();
}

void ScanStart::StartScan() {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    // 1. the snapshot the meter readers use, and the dwell of this scan (a multi-scan row brings its own)
    g.RunSettings = s;
    g.RunDisplay = ctx_.display();
    RadSetDwellTimer(w_);
    g.DwellTicksLeft = g.DwellTicks;
    const bool tableRun = run_.isTableLevelRun();
    // 2.-7. refusals, the instruments, the generator's link
    if (refusedSettings() || !checkMethodInstruments(tableRun) || !linkGenerator()) return;
    // 8. the running state
    showRunning();
    // 9. the first point (the computed levelling begins with nothing measured of this run)
    parts().levelling.beginRun();
    g.CurFreq = s.StartFreq;
    if (tableRun && !s.CWOn) {
        const int i = std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1);
        g.CurLevel = tableLevelAt(g.RadTableData, i, s.GenMinLevel);
        g.TableIndex = qint16(i + 1);
    } else if (s.CWOn) {
        g.CurLevel = model::RadStartLevel(s, g.LastCalLevel);
    } else {
        g.CurLevel = parts().levelling.firstPointLevel(model::RadStartLevel(s, g.LastCalLevel));
    }
    setPhase(tableRun ? RunPhase::Dwelling : RunPhase::Levelling);
    // 10. the first frequency
    if (s.CWOn) {
        startCwHold(tableRun);
        return;
    }
    if (runcore::ended(runcore::setUpFirstPoint(ctx_, {g.CurFreq, g.CurLevel, firstModulation(), tableRun}))) return;
    commonTail(tableRun);
}

// The modulation the first point comes on with: the settings', or off for a levelling on the carrier.
runcore::StartModulation ScanStart::firstModulation() {
    return parts().levelling.levelsOnCarrier() ? runcore::StartModulation::Off : runcore::StartModulation::Settings;
}

// A CW hold: its frequency and level, the modulation and RF; a table hold dwells at once.
void ScanStart::startCwHold(bool tableRun) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    driverlink::DriverLink& link = ctx_.link();
    ctx_.startCwHoldTime();  // a multi-scan row is held its CW time
    if (tableRun) {
        // a CW row of a multi-scan run takes its own table (a single CW test replays the table START loaded)
        if (s.MultiScan && !tableFound(true)) {
            unlock();
            parts().pauseEnd.RadEndRun(true);
            return;
        }
        if (!tableHasFrequency(g.RadTableData, s.CWFreq)) {
            runcore::noteFaultEnd(ctx_, QStringLiteral("Cannot find related level"));
            unlock();
            parts().pauseEnd.RadEndRun(true);
            MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
            if (auto* cw = w_.check(QStringLiteral("cmdCW"))) cw->setValue(0);
            return;
        }
        const int i = model::RadTableIndexOf(g.RadTableData, s.CWFreq);
        // the frequency held is the table's point: a continue after a pause sends it again with its level
        g.CurFreq = float(g.RadTableData.pointFreq(i));
        g.CurLevel = tableLevelAt(g.RadTableData, i, s.GenMinLevel);
        if (runcore::ended(runcore::setUpFirstPoint(ctx_, {g.CurFreq, g.CurLevel, firstModulation(), true}))) return;
        if (model::instruments().SelPowerMeter && link.fieldMeterReading().failed()) return;
        w_.setCaption(QStringLiteral("lbFwdMeas"), QStringLiteral("-----"));
        w_.setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("-----"));
        ctx_.link().waitSettled(200);
        setTimer("TimerDwell", true);
    } else {
        g.CurFreq = s.CWFreq;
        if (runcore::ended(runcore::setUpFirstPoint(ctx_, {s.CWFreq, g.CurLevel, firstModulation(), false}))) return;
    }
    w_.setEnabled(QStringLiteral("cmdPause"), false);
    run_.SetStatus(QStringLiteral("CW MODE"));
    commonTail(tableRun);
}

// 11. with the first point on (runcore::setUpFirstPoint), one reading thrown away, the dwell or the levelling.
void ScanStart::commonTail(bool tableRun) {
    GlobalStore& g = ctx_.store();
    driverlink::DriverLink& link = ctx_.link();
    const model::InstrumentSet& set = model::instruments();
    if (set.SelPowerMeter || (set.SelFieldMeter && isSet(g.MakingTable)))
        if (link.fieldMeterReading().failed()) return;
    w_.setCaption(QStringLiteral("lbFwdMeas"), QStringLiteral("-----"));
    w_.setCaption(QStringLiteral("lbRevMeas"), QStringLiteral("-----"));
    ctx_.link().waitSettled(200);
    runcore::beginFirstStep(ctx_, tableRun);
    if (tableRun) w_.setEnabled(QStringLiteral("cmdCW"), false);
}

bool ScanStart::tableFound(bool cwRow) {
    GlobalStore& g = ctx_.store();
    model::TestSettings& s = ctx_.settings();
    const runcore::RowChecks checks(ctx_);  // a multi-scan row's boxes name the row
    instrdialogs::SetMousePointer(2);
    const bool found = cwRow ? model::FindCwCalTable(s, g.RadTableData) : model::FindCalTable(s, g.RadTableData);
    instrdialogs::SetMousePointer(0);
    if (!found) runcore::noteRowRefused(ctx_);
    return found;
}

bool ScanStart::CheckMultiscanTables() {
    const bool ok = runcore::everyRowFits(ctx_, [this](model::TestSettings& row, int) { return rowFitsItsTable(row); });
    if (!ok) unlock();
    return ok;
}

bool ScanStart::rowFitsItsTable(model::TestSettings& row) {
    GlobalStore& g = ctx_.store();
    if (!row.CWOn) return !(row.StartFreq > 0) || model::FindCalTable(row, g.RadTableData);
    // a CW row is held at the level of its own table, not of the table loaded last
    if (!model::FindCwCalTable(row, g.RadTableData)) return false;
    if (tableHasFrequency(g.RadTableData, row.CWFreq)) return true;
    MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
    return false;
}

void ScanStart::timerStartTick() {
    GlobalStore& g = ctx_.store();
    setTimer("TimerStart", false);
    if (!isSet(g.MeasureActive)) return;
    LoadMultiscanRow(ctx_.settings(), g.MultiScanRow);
    state().NewRowTrace = true;
    if (g.MultiScanRow != 0) {
        model::AddTraceBreak(model::theTrace());
        charts::ClearTraces();
        runcore::nextResultPass(ctx_, g.MultiScanRow);
    }
    StartScan();
}

}  // namespace tarvo::radiated
