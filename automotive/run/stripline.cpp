// The stripline methods (5 the test from the level table, 6 its table making): their start with its
// own instrument checks, the step at the end of every dwell, the table level of the next step and the
// timed CW row of a multi-scan run.
#include "automotive/panel/autopanel.h"
#include "automotive/run/autorun.h"
#include "automotive/run/levelrules.h"
#include "charts/graphlib.h"
#include "driverlink/procedures.h"
#include "driverlink/storesettings.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/runsteps.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "runcore/firstdwell.h"
#include "runcore/recordpoint.h"

namespace tarvo::automotive {

using namespace driverlink;

namespace {

void enableTimer(Form& w, const char* name, bool on) {
    if (auto* t = w.timer(QLatin1String(name))) t->setEnabled(on);
}

// The number a power read-out shows ("-4.3 dBm" -> -4.3); nullopt for "-----" or nothing.
std::optional<float> readoutDbm(const Form& w, const char* name) {
    const auto* l = w.label(QLatin1String(name));
    QString text = l ? l->caption() : QString();
    text.remove(QStringLiteral("dBm"));
    text = model::fixedDecimal(text.trimmed());
    if (text.isEmpty() || text.startsWith(QLatin1String("---"))) return std::nullopt;
    return float(vb::Val(text));
}

}  // namespace

// A start refused after StartScan linked the generator: the run ends as every run does (RF off, the
// drivers told "EXIT", the window unlocked and offering START again).
void AutoRun::refuseStart() { AutoEndRun(); }

// ---- the start -------------------------------------------------------------------------------------------

void AutoRun::StartTest() {
    Form& w = *w_;
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const model::TestMethod method = g.testMethod();
    resetRunPosition();
    g.RunSettings = g.AutoSettings;
    g.RunDisplay = g.AutoDisplay;

    // 2: the sweep must run upwards, a CW run needs its frequency
    if (!isSet(s.CWOn) && s.StartFreq >= s.StopFreq) {
        MsgBox(QStringLiteral("           Cannot Start Test:") + QStringLiteral("\r\n") +
                   QStringLiteral("START Freq. HIGHER Then STOP Freq"),
               vbExclamation, QStringLiteral("STARTING TEST"));
        refuseStart();
        return;
    }
    if (isSet(s.CWOn)) {
        if (s.CWTime <= 0) s.CWTime = 30;
        if (s.CWFreq < 0) {
            MsgBox(QStringLiteral(" Cannot Start Test:") + QStringLiteral("\r\n") +
                       QStringLiteral("C.W. Frequency NOT Specified"),
                   vbExclamation, QStringLiteral("STARTING TEST"));
            refuseStart();
            return;
        }
    }
    // 3: the lock; each stripline start counts its dwell afresh
    AutoLockFormControls(false, g.KeepEnabledNames);
    g.DwellTicks = 0;
    g.DwellTicksLeft = 0;

    // 4-5: the table and the instruments
    QString problems;
    const model::InstrumentSet& set = model::instruments();
    struct Role {
        const model::InstrumentPtr* instrument;
        const char* missing;
        InstrumentFields fields;
    };
    const bool tableRun = method == model::TestMethod::Stripline || isTableLevelRun();
    if (!isSet(s.CWOn)) {
        if (!isSet(g.MakingTable) && !findMatchingTable()) return;
        std::vector<Role> roles{{&set.SelGenerator,
                                 "Generator is not selected",
                                 {&s.GenDriver, &s.GenName, &s.GenBusType, &s.GenComPort, &s.GenBusAddr}},
                                {&set.SelPowerMeter,
                                 "Power Meter is not selected",
                                 {&s.PmDriver, &s.PmName, &s.PmBusType, &s.PmComPort, &s.PmBusAddr}}};
        if (method == model::TestMethod::MakeStriplineTable)
            roles.push_back({&set.SelFieldMeter,
                             "Field Meter is not selected",
                             {&s.MeterDriver, &s.MeterName, &s.MeterBusType, &s.MeterComPort, &s.MeterBusAddr}});
        for (const Role& r : roles) {
            const model::InstrumentPtr& inst = *r.instrument;
            if (!inst) {
                MsgBox(QString::fromLatin1(r.missing));
                refuseStart();
                return;
            }
            if (!model::CheckInstrumentRange(*inst, s) &&
                MsgBox(inst->InstrName + QStringLiteral(" not support the frequency range selected.") +
                           QStringLiteral("\r\n") + QStringLiteral("do you want to continue however?"),
                       vbYesNo) == vbNo) {
                refuseStart();
                return;
            }
            takeInstrument(*inst, r.fields);
            const InstrumentView view = viewOf(inst.get());
            const QString problem = autom().checkChosenInstrument(&view, false);
            if (!problem.isEmpty()) problems += QStringLiteral("\r\n") + problem;
        }
        if (method == model::TestMethod::MakeStriplineTable) {
            if (auto* pause = w.button(QStringLiteral("cmdPause")); pause->enabled()) pause->setFocus();
            enableTimer(w, "TimerLoggin", true);
        }
        if (method == model::TestMethod::Stripline) {
            redrawChart();
            startOnTablePoint();
            if (auto* pause = w.button(QStringLiteral("cmdPause")); pause->enabled()) pause->setFocus();
            enableTimer(w, "TimerLoggin", true);
        }
    }
    if (!problems.isEmpty()) {
        AutoCommunicationError(QStringLiteral("Instruments error report"),
                               problems + QStringLiteral("\r\n\r\n") + QStringLiteral("Check your instruments setup.") +
                                   QStringLiteral("\r\n") + QStringLiteral("Test will be stoped now."));
        if (ctx_.isOn() || isSet(g.MeasureActive)) refuseStart();
        return;
    }
    // 6: the generator, linked and answering
    g.GenDriverOk = toFlag(AutoLinkGenerator() != 0);
    if (isSet(g.GenDriverOk)) g.GenDriverOk = toFlag(AutoChkDev() != 0);
    if (!isSet(g.GenDriverOk)) {
        AutoCommunicationError(s.GenName.value().trimmed(), QString());
        if (isSet(g.MeasureActive)) refuseStart();
        return;
    }
    // 7: the run is on
    ctx_.breakIndex = 0;
    showRunOn();
    offerPause();
    w.button(QStringLiteral("cmdPause"))->setFocus();

    // the test values of a stripline test: each multi-scan row's follow those of the rows before it
    if (method == model::TestMethod::Stripline) {
        st_.RecordBase = g.MultiScanRow > 1 ? int(g.StripTestValues.size()) : 0;
        if (st_.RecordBase == 0) g.StripTestValues.assign(1, StripTestValue{});
    }

    // 8-9: the first level and frequency
    if (tableRun) {
        g.CurLevel = nextLevelAt(g.TableIndex);
        const auto i = std::size_t(std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1));
        st_.TableNetPowerW = model::DbmDiffWatt(g.AutoTableData.ForwardDbm[i], g.AutoTableData.ReverseDbm[i]);
        ++g.TableIndex;
    } else {
        g.CurLevel = AutoStartLevel();
    }
    g.CurFreq = s.StartFreq;

    // 10-11: CW at its table point, or the sweep's first frequency; then level, modulation, RF (the
    // sends let the chain's timers run)
    const quint64 ticks = ticks_;
    if (isSet(s.CWOn)) {
        if (isSet(s.MultiScan)) ctx_.startCwTime(s.CWTime);
        if (tableRun) {
            const model::TableGrid grid = model::gridOf(g.AutoTableData);
            if (!(s.CWFreq >= grid.Start && s.CWFreq <= grid.Stop && grid.Start > 0)) {
                AutoEndRun();
                MsgBox(QStringLiteral("Cannot find related level"), vbCritical, DefaultMsgTitle);
                w.check(QStringLiteral("cmdCW"))->setValue(0);
                return;
            }
            const qint16 k = grid.indexOf(s.CWFreq);
            // the level table's point of the CW frequency; the stripline test takes its level step from it
            g.TableIndex = qint16(method == model::TestMethod::Stripline ? k : k + 1);
            cwPoint_ = k;
            cwFreq_ = grid.freqAt(s.CWFreq);
            g.CurLevel = nextLevelAt(k);
            if (runcore::ended(AutoSetFreq(cwFreq_))) return;
        } else if (runcore::ended(AutoSetFreq(s.CWFreq))) {
            return;
        }
        w.button(QStringLiteral("cmdPause"))->setEnabled(false);
        SetStatus(QStringLiteral("CW MODE"));
        ctx_.holdsCw = true;
    } else if (runcore::ended(AutoSetFreq(g.CurFreq))) {
        return;
    }
    runcore::holdFirstDwell(ctx_, tableRun);
    if (runcore::ended(AutoSetLevel(g.CurLevel))) return;
    if (runcore::ended(Autosetmodul(s.ModIndex))) return;
    if (runcore::ended(AutoRFON())) return;
    readPowerMeter();
    if (ctx_.runEnded()) return;
    w.label(QStringLiteral("lbFwdMeas"))->setCaption(QStringLiteral("-----"));
    w.label(QStringLiteral("lbRevMeas"))->setCaption(QStringLiteral("-----"));
    Wait(200);
    if (isTableLevelRun()) w.check(QStringLiteral("cmdCW"))->setEnabled(false);
    // the field levelling runs the first step of a levelled run (unless it has meanwhile)
    if (isTableLevelRun() || ticks_ == ticks) runcore::beginFirstStep(ctx_, isTableLevelRun());
}

// ---- the step at the end of a dwell ------------------------------------------------------------------------

void AutoRun::NextStep() {
    Form& w = *w_;
    GlobalStore& g = store();
    const model::TestSettings& s = g.AutoSettings;
    if (stopsForInterlock()) return;
    if (g.DwellTicksLeft > 0) {
        --g.DwellTicksLeft;
        return;
    }
    g.DwellTicksLeft = g.DwellTicks;
    ctx_.arm(runcore::StepTimer::Dwell, false);
    ctx_.arm(runcore::StepTimer::Continue, false);
    if (isSet(s.CWOn)) {
        // a pause request (the space bar, or the pause button after a continue) is taken between dwells
        if (isSet(g.PauseRequest))
            setPause();
        else
            MultiscanTiming();
        return;
    }
    g.LogFreqText = w.label(QStringLiteral("lbCurrFreq"))->caption();
    g.LogLevelText = w.label(QStringLiteral("lbCurrLevel"))->caption();

    if (g.testMethod() == model::TestMethod::Stripline) {
        DoEventsOnce();
        const float fwd = readoutDbm(w, "lbFwdMeas").value_or(model::NoReading);
        const std::optional<float> rev = readoutDbm(w, "lbRevMeas");
        runcore::PointRecording how = forwardAndReverse();
        how.units[2] = QStringLiteral("dBm");
        runcore::recordPoint(ctx_, {g.CurFreq, g.CurLevel, fwd, rev}, how);
        const int i = st_.RecordBase + g.TableIndex;
        if (i >= 0) {
            if (g.StripTestValues.size() <= std::size_t(i)) g.StripTestValues.resize(std::size_t(i) + 1);
            const float revDbm = rev.value_or(model::NoReading);
            g.StripTestValues[std::size_t(i)] = {g.CurFreq, g.CurLevel, fwd, revDbm,
                                                 float(model::RadWattToDbm(model::DbmDiffWatt(fwd, revDbm)))};
        }
    }

    g.NextFreq = g.CurFreq;
    g.CurFreq = model::nextSweepFreq(g.CurFreq, percentStep(), s.StepPercent, s.StepFreq);
    ++g.PointIndex;
    // the table making keeps the level the field levelling accepted
    if (calibrating()) AutoPlotMeasuredPoint(g.NextFreq, g.LastCalLevel);
    if (isTableLevelRun() && g.CurFreq <= s.StopFreq) {
        if (runcore::ended(AutoSetFreq(g.CurFreq))) return;
        ctx_.arm(runcore::StepTimer::Dwell, false);
        ctx_.arm(runcore::StepTimer::Continue, false);
    }
    // a break point of the stripline lies within the sweep
    const qint16 b = ctx_.breakIndex;
    if (model::breakPointReached(s, b, g.CurFreq) && s.BreakFreq[std::size_t(b)] >= s.StartFreq &&
        s.BreakFreq[std::size_t(b)] <= s.StopFreq)
        if (!breakPoint(!isTableLevelRun())) return;
    if (g.CurFreq > s.StopFreq) g.CurFreq = s.StopFreq;
    if (isSet(g.FwdRevTooLow) || isSet(g.PauseRequest))
        setPause();
    else
        ctx_.arm(runcore::StepTimer::Continue);
}

// ---- the table level of the next stripline step --------------------------------------------------------------

void AutoRun::striplineLevelStep() {
    GlobalStore& g = store();
    model::AutoTable& t = g.AutoTableData;
    g.TableIndex = qint16(std::clamp<int>(g.TableIndex, 0, model::TablePoints - 1));
    if (t.Levels[std::size_t(g.TableIndex)] == -18884 && g.TableIndex > 0) --g.TableIndex;
    const auto i = std::size_t(g.TableIndex);
    g.CurLevel = nextLevelAt(g.TableIndex);
    st_.TableNetPowerW = model::DbmDiffWatt(t.ForwardDbm[i], t.ReverseDbm[i]);
    const std::size_t wanted = std::size_t(st_.RecordBase + g.TableIndex + 1);
    if (g.StripTestValues.size() < wanted) g.StripTestValues.resize(wanted);
    ++g.TableIndex;
    // the step the sweep has gone on to is played at its own level, the last one on the stop frequency too
    runcore::lastCommand(AutoSetLevel(g.CurLevel));
}

// ---- the timed CW row ---------------------------------------------------------------------------------------

void AutoRun::MultiscanTiming() {
    GlobalStore& g = store();
    if (isSet(g.AutoSettings.MultiScan) && ctx_.cwTimeUp()) {
        AutoEndRun();
        return;
    }
    ctx_.arm(isTableLevelRun() ? runcore::StepTimer::Dwell : runcore::StepTimer::Probe);
}

}  // namespace tarvo::automotive
