// The automotive run object: attaching it to its window, the hooks the driver link calls, the
// phase of a run, and the small steps the parts of the run share.
#include "automotive/run/autorun.h"
#include "runcore/breakpoint.h"
#include "runcore/interlock.h"

#include "automotive/panel/autopanel.h"
#include "automotive/run/levelrules.h"
#include "charts/readoutframes.h"
#include "charts/windowchart.h"
#include "driverlink/procedures.h"
#include "model/conversions.h"
#include "model/levelling.h"
#include "model/runsteps.h"
#include "model/tablesearch.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "windows/breakpointrows.h"

#include <QTime>

#include <cmath>

namespace tarvo::automotive {

using namespace driverlink;

const QStringList& automotiveRunControls() {
    static const QStringList names{
        "cmdExec",        "cmdPause",       "cmdRF",         "cmdMeasures",   "cmdFreqSpinUp", "cmdFreqSpinDw",
        "cmdLevelSpinUp", "cmdLevelSpinDw", "lbTemp",        "frSelMeasure",  "frStatusMis",   "frMonitor",
        "lbMonitorMeas",  "frRvs",          "lbRevMeas",     "frFwd",         "lbFwdMeas",     "lbCurrLevel",
        "lbCurrFreq",     "frSetupTable",   "frGrid",        "shDot",         "lbDot",         "frMakeData",
        "tbMakeMonitor",  "tbMakeLevel",    "tbMakeFreq",    "cmdMakeExec",   "cmdMakePause",  "pctGraph",
        "pctGrLin",       "lbGrY",          "lbGrX",         "lbGrVmY",       "pctUnitChart",  "pctLinMarker",
        "lnLinBreak",     "lnReference",    "lnLinCursor",   "lbStatus",      "cmdMakeChart",  "pctLogMarker",
        "lbMrkr",         "cmdMod",         "tbMakeForward", "tbMakeReverse", "SSTMain",       "lbPM",
        "lbUv",           "lbHx750",        "lbFwdCoupling", "lbRevCoupling", "lbAtt",         "lbGenName",
        "lbAmpliName",    "lbDevice",       "lbGenerale",    "frComponents",  "pctComponents", "mnuViewRoot",
        "mnuView",
    };
    return names;
}

AutoRun::AutoRun(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls)
    : QObject(&window), w_(&window), link_(link), calls_(calls), ctx_(window, model::App::Automotive) {
    setObjectName(QStringLiteral("AutoRun"));
}

AutoRun* AutoRun::attach(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls) {
    auto* run = new AutoRun(window, link, calls);
    run->attachHandlers();
    return run;
}

charts::WindowChart* AutoRun::chart() const { return charts::WindowChart::of(*w_); }

void AutoRun::redrawChart() {
    if (auto* c = chart()) {
        c->SetGraphYScale();
        c->ChangeFrequency();
    }
}

AutoRun* AutoRun::of(Form& window) { return window.findChild<AutoRun*>(QStringLiteral("AutoRun")); }

void AutoRun::attachHandlers() {
    Form& w = *w_;
    if (auto* t = w.timer(QStringLiteral("TimerContinue"))) t->setInterval(10);
    w.onClick(QStringLiteral("cmdExec"), [this] { cmdExecClick(); });
    w.onGotFocus(QStringLiteral("cmdExec"), [this](int) { cmdExecGotFocus(); });
    w.onClick(QStringLiteral("cmdPause"), [this] { cmdPauseClick(); });
    w.onClick(QStringLiteral("cmdMakePause"), [this] { setPause(); });
    w.onClick(QStringLiteral("cmdMakeExec"), [this] { cmdMakeExecClick(); });
    w.onClick(QStringLiteral("cmdRF"), [this] { cmdRFClick(); });
    w.onClick(QStringLiteral("cmdMod"), [this] { cmdModClick(); });
    w.onClick(QStringLiteral("cmdMeasures"), [this] { cmdMeasuresClick(); });
    w.onClick(QStringLiteral("cmdCW"), [this] { cmdCWClick(); });
    w.onClick(QStringLiteral("cmdFreqSpinUp"), [this] {
        AutoStepFrequency(1);
        runcore::lastCommand(AutoSetFreq(store().CurFreq));
    });
    w.onClick(QStringLiteral("cmdFreqSpinDw"), [this] {
        AutoStepFrequency(-1);
        runcore::lastCommand(AutoSetFreq(store().CurFreq));
    });
    w.onClick(QStringLiteral("cmdLevelSpinUp"), [this] {
        AutoStepLevel(1);
        runcore::lastCommand(AutoSetLevel(store().CurLevel));
    });
    w.onClick(QStringLiteral("cmdLevelSpinDw"), [this] {
        AutoStepLevel(-1);
        runcore::lastCommand(AutoSetLevel(store().CurLevel));
    });
    // the break-point rows: a frequency entered refreshes the scan panel as well
    windows::attachBreakPointRows(
        w, []() -> model::TestSettings& { return store().AutoSettings; }, [this] { AutoShowScanParameters(*w_); });
    w.onTimer(QStringLiteral("TimerDwell"), [this] { TimerDwell(); });
    w.onTimer(QStringLiteral("TimerContinue"), [this] { TimerContinue(); });
    w.onTimer(QStringLiteral("TimerProbe"), [this] { TimerProbe(); });
    w.onTimer(QStringLiteral("TimerLoggin"), [] {});
    w.onTimer(QStringLiteral("TimerFieldMeter"),
              [this] { w_->timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false); });
    w.setKeyPreview(true);
    w.onWindowKeyPress([this](EventArgs& a) {
        if (a.keyAscii == 32) spaceBar();
    });

    auto method = [&w](const char* name, std::function<void()> fn) {
        w.registerMethod(QString::fromLatin1(name), [fn](const QVariantList&) {
            fn();
            return QVariant();
        });
    };
    method("EseguiScansione", [this] { EseguiScansione(); });
    method("AbilitaControlliAttuali", [this] { AbilitaControlliAttuali(); });
    method("setPause", [this] { setPause(); });
    method("saveSweepCal", [this] { saveSweepCal(); });
    method("AbortTest", [this] {
        if (auto* b = w_->button(QStringLiteral("cmdExec"))) b->click();
    });
    w.registerMethod(QStringLiteral("SetStatus"), [this](const QVariantList& args) {
        SetStatus(args.value(0).toString());
        return QVariant();
    });
}

QString AutoRun::runTitle() const {
    const QString& title = store().AutoStandardTitle;
    return title.isEmpty() ? standardTitle(store().AutoDisplay.MethodOption) : title;
}

// ---- hooks ------------------------------------------------------------------------------------------

bool AutoRun::isRunOn() const { return ctx_.isOn(); }

void AutoRun::abortForExit() {
    // As the Abort does: the run's timers stop, RF goes off (confirmed by its status; a failure takes
    // the communication-error path, which ends the run), and the run ends with the window unlocked.
    // A calibration keeps what Abort Cal keeps: the "_Aborted" table of its points and its report,
    // written once RF is off.
    GlobalStore& g = store();
    g.AbortRequest = kTrue;
    for (runcore::StepTimer t : {runcore::StepTimer::Dwell, runcore::StepTimer::Probe, runcore::StepTimer::Continue})
        ctx_.arm(t, false);
    if (runcore::ended(AutoRFOFF())) return;
    if (!ctx_.isOn()) return;
    const bool tableMade = calibrating() && keepAbortedTable();
    AutoEndRun();
    if (tableMade) g.AutoSettings.TableName.set(QStringLiteral("None"));
}

bool AutoRun::isTableLevelRun() const {
    const GlobalStore& g = store();
    return model::AutoIsTableLevelRun(g.TestMethod, calibrating(), isSet(g.CurrentProbeRun));
}

void AutoRun::unlockControls() { AutoLockFormControls(true, store().KeepEnabledNames); }

void AutoRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(*w_, store().AutoDisplay, shown); }

// ---- shared steps -----------------------------------------------------------------------------------

float AutoRun::tableLevelAt(int index) const {
    const GlobalStore& g = store();
    qint16 flag = 0;
    const int i = std::clamp(index, 0, model::TablePoints - 1);
    return float(model::AutoUnpackTableWord(g.AutoTableData.Levels[std::size_t(i)], flag, g.AutoSettings.GenMinLevel)) /
           10.0f;
}

float AutoRun::nextLevelAt(int index) const {
    const model::TestSettings& s = store().AutoSettings;
    return AutoNextLevel(tableLevelAt(index), s.PeakConservation != 0, s.ModIndex, s.Depth);
}

void AutoRun::setForwardPowerLimit(int index) {
    const GlobalStore& g = store();
    const int i = std::clamp(index, 0, model::TablePoints - 1);
    st_.FwdPowerLimitW = forwardPowerLimitWatts(g.AutoSettings, g.AutoTableData.ForwardDbm[std::size_t(i)]);
    st_.FwdPowerLimitDbm = float(model::RadWattToDbm(st_.FwdPowerLimitW));
}

float AutoRun::freqInForce() const { return cwPoint_ >= 0 ? cwFreq_ : store().CurFreq; }

bool AutoRun::percentStep() const { return store().AutoSettings.StepInPercent != 0; }

float AutoRun::readPowerMeter() {
    const float value = AutoReadPowerMeter();
    GlobalStore& g = store();
    g.AutoForwardReading = autom().autoFwdDbm();
    g.AutoReverseReading = autom().autoRevDbm();
    return value;
}

float AutoRun::readFieldMeter() {
    const float value = AutoReadFieldMeter();
    // A reply in another unit gives no value; the reply tells it apart from a reading of 0 V/m.
    st_.MeterUnitFault =
        toFlag(value == NoValue && parseFieldReply(store().MeterReplyText, false).kind == FieldKind::UnitWrong);
    return value;
}

// A break point (runcore's stop), the sweep's start level sent again when asked. False when the run
// ended on the way.
bool AutoRun::breakPoint(bool sendStartLevel) {
    return runcore::stopAtBreakPoint(ctx_, sendStartLevel ? std::function<float()>(AutoStartLevel) : nullptr);
}

// The interlock found open before a step reads or levels: already told by the RF on that followed the
// last level sent, or told now by a query. The run pauses there with RF off (a calibration was paused
// by the report itself). True when the caller stops: paused, or the run ended on the way.
bool AutoRun::stopsForInterlock() {
    return runcore::stepStopsForInterlock(ctx_, *this, runcore::interlockReported(ctx_));
}

void AutoRun::beginRunClock() { runStartMs_ = Clock::instance().nowMs(); }

float AutoRun::elapsedSeconds() const {
    // The monotonic clock: a run that passes midnight keeps its elapsed time.
    return float(Clock::instance().nowMs() - runStartMs_) / 1000.0f;
}

// ---- the start of a sweep or a stripline test -------------------------------------------------------------

namespace {

// The frequency of point `index` of a table: start x (1 + step/100)^index.
float tablePointFreq(const model::AutoTable& t, int index) {
    return float(double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, index));
}

}  // namespace

// A start holds no CW point and has measured no frequency yet.
void AutoRun::resetRunPosition() {
    ctx_.holdsCw = false;
    cwPoint_ = -1;
    store().NextFreq = 0;
}

// The level table that fits the set-up into AutoTableData (with the wait cursor meanwhile); false when
// none fits: the run has ended.
bool AutoRun::findMatchingTable() {
    GlobalStore& g = store();
    w_->setCursor(Qt::WaitCursor);
    const bool found = model::AutoFindMatchingTable(g.AutoSettings, g.AutoTableData, g.TableExt, g.TestMethod,
                                                    g.AutoDisplay.MethodOption);
    w_->unsetCursor();
    if (!found) AutoEndRun();
    return found;
}

// The run starts on the table point of its start frequency: TableIndex is that point and the start
// frequency becomes the point's own.
void AutoRun::startOnTablePoint() {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    g.TableIndex = model::AutoTableIndexOf(g.AutoTableData, s.StartFreq);
    s.StartFreq = tablePointFreq(g.AutoTableData, g.TableIndex);
}

// The run is on: no meter unit fault yet, the phase stepping, START (and MAKE while a table is made)
// reading "Abort".
void AutoRun::showRunOn() {
    st_.MeterUnitFault = kFalse;
    ctx_.setPhase(RunPhase::Stepping);
    w_->button(QStringLiteral("cmdExec"))->setCaption(QStringLiteral("Abort Test"));
    if (isSet(store().MakingTable)) w_->button(QStringLiteral("cmdMakeExec"))->setCaption(QStringLiteral("Abort Cal"));
}

// One pass of events, then both pause buttons take a pause.
void AutoRun::offerPause() {
    DoEventsOnce();
    w_->button(QStringLiteral("cmdPause"))->setEnabled(true);
    w_->button(QStringLiteral("cmdMakePause"))->setEnabled(true);
}

// ---- the instruments a run takes into its settings ------------------------------------------------------

void takeInstrument(const model::Instrument& instrument, const InstrumentFields& fields) {
    fields.driver->set(instrument.FileName);
    fields.name->set(instrument.InstrName);
    fields.bus->set(instrument.BusType);
    *fields.comPort = instrument.ComPNum;
    *fields.busAddr = float(instrument.BusAddr);
}

}  // namespace tarvo::automotive
