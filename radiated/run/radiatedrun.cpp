// The radiated run over its window: the parts it owns, the handlers it attaches to them, the public
// methods it registers, the driver link's hooks.
#include "radiated/run/radiatedrun.h"

#include "charts/readoutframes.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "platform/forms/form.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/parts.h"
#include "runcore/eutwatch.h"
#include "runcore/interlock.h"
#include "runcore/runcontrols.h"
#include "runcore/saturationstage.h"
#include "store/store.h"

namespace tarvo::radiated {

const QStringList& radRunControlNames() {
    static const QStringList names = {
        "cmdExec",        "cmdPause",       "cmdRF",        "cmdMeasures",  "cmdFreqSpinUp", "cmdFreqSpinDw",
        "cmdLevelSpinUp", "cmdLevelSpinDw", "cmdMod",       "frSelMeasure", "frStatusMis",   "frMonitor",
        "lbMonitorMeas",  "frRvs",          "lbRevMeas",    "frFwd",        "lbFwdMeas",     "lbCurrLevel",
        "lbCurrFreq",     "frSetupTable",   "frGrid",       "shDot",        "lbDot",         "frMakeData",
        "tbMakeMonitor",  "tbMakeLevel",    "tbMakeFreq",   "cmdMakeExec",  "cmdMakePause",  "pctGraph",
        "pctGrLin",       "lbGrY",          "lbGrX",        "lbGrVmY",      "pctUnitChart",  "pctLinMarker",
        "lnLinBreak",     "lnReference",    "lnLinCursor",  "SSTMain",      "SSTSettings",   "SSTConfig",
        "lbStatus",       "cmdMakeChart",   "pctLogMarker", "lbMrkr",       "mnuViewRoot",   "mnuView"};
    return names;
}

// Each part takes references to the context and the window while it is constructed, so ctx_ must
// be ready before parts_. Members are initialised in the order the class declares them, whatever
// the order of this list, so keep that declaration order.
RadRun::RadRun(Form& window, RadWindowCalls& calls)
    : calls_(calls), ctx_(window, model::App::Radiated), parts_(std::make_unique<RadRunParts>(*this)) {
    // The window's calls are captured by reference and must outlive each use of this hook.
    ctx_.saveDefaultSettings = [&calls] { calls.SaveDefaultSettings(); };
}

// Defined here, where RadRunParts is a complete type: the unique_ptr needs that to delete the
// parts.
RadRun::~RadRun() = default;

// Ties the window's buttons and timers to the parts, then registers the methods called by name.
// The handlers hold references to this run, its context and its parts, so the run must stay alive
// and in place for as long as the window can call them.
void RadRun::attach() {
    Form& w = window();
    RadRunParts& p = *parts_;
    runcore::RunContext& ctx = ctx_;  // the start, the step chain, pause and continue each run as one step
    w.onClick(QStringLiteral("cmdExec"), ctx.asStep([&p] { p.start.cmdExecClick(); }));
    w.onGotFocus(QStringLiteral("cmdExec"), [&p](int) { p.start.cmdExecGotFocus(); });
    w.onClick(QStringLiteral("cmdPause"), ctx.asStep([&p] { p.pauseEnd.cmdPauseClick(); }));
    // a calibration's Abort Cal and Pause are taken between its steps; the saturation test hears both
    const auto saturationTestOn = [&ctx] { return runcore::saturationTestRuns(ctx); };
    w.onClick(QStringLiteral("cmdMakeExec"), ctx.betweenSteps([&p] { p.calStart.cmdMakeExecClick(); }, saturationTestOn,
                                                              runcore::RunContext::HeldAct::WhileOn));
    w.onClick(QStringLiteral("cmdMakePause"),
              ctx.betweenSteps([&p] { p.calStart.cmdMakePauseClick(); }, saturationTestOn));
    // From here to the level buttons the handlers are attached bare, not as steps of the run.
    w.onClick(QStringLiteral("cmdMakeChart"), [&p] { p.calStart.cmdMakeChartClick(); });
    w.onClick(QStringLiteral("cmdMakeFile"), [&p] { p.calStart.cmdMakeFileClick(); });
    w.onClick(QStringLiteral("cmdMeasures"), [&p] { p.manual.cmdMeasuresClick(); });
    w.onClick(QStringLiteral("cmdRF"), [&p] { p.manual.cmdRFClick(); });
    w.onClick(QStringLiteral("cmdMod"), [&p] { p.manual.cmdModClick(); });
    w.onClick(QStringLiteral("cmdFreqSpinUp"), [&p] { p.manual.freqSpin(1); });
    w.onClick(QStringLiteral("cmdFreqSpinDw"), [&p] { p.manual.freqSpin(-1); });
    w.onClick(QStringLiteral("cmdLevelSpinUp"), [&p] { p.manual.levelSpin(1); });
    w.onClick(QStringLiteral("cmdLevelSpinDw"), [&p] { p.manual.levelSpin(-1); });
    // The interlock is asked before the tick. When it stops the point, the tick is skipped, so the
    // point held is neither recorded nor left for the next frequency.
    w.onTimer(QStringLiteral("TimerDwell"), ctx.asStep([&context = ctx, &p, this] {
        if (!runcore::pacedPointStopsForInterlock(context, *this)) p.steps.timerDwellTick();
    }));
    w.onTimer(QStringLiteral("TimerProbe"), ctx.asStep([&p] { p.levelling.timerProbeTick(); }));
    w.onTimer(QStringLiteral("TimerContinue"), ctx.asStep([&p] { p.steps.timerContinueTick(); }));
    // This tick also begins the later rows of a multi-scan: RadEndRun only switches the timer on
    // through nextRow, so the next row starts from the event loop and not from inside the ending
    // of the row before.
    w.onTimer(QStringLiteral("TimerStart"), ctx.asStep([&p] { p.scan.timerStartTick(); }));
    w.onTimer(QStringLiteral("TimerFieldMeter"), [&p] { p.manual.timerFieldMeterTick(); });
    w.onTimer(QStringLiteral("TimerLoggin"), [] {});  // its Enabled state is the flag
    runcore::EutWatch::attachControls(w, ctx);

    // A method called by name has no result: the caller gets an empty QVariant whatever happened.
    // The function is copied into the registered handler, so it outlives this call.
    auto method = [&w](const char* name, std::function<void(const QVariantList&)> fn) {
        w.registerMethod(QLatin1String(name), [fn](const QVariantList& args) {
            fn(args);
            return QVariant();
        });
    };
    // The step is wrapped once, at registration, and the handler keeps it; a call by name thus
    // runs as one step, like the button and timer handlers wrapped above.
    method("EseguiScansione", [step = ctx.asStep([this] { EseguiScansione(); })](const QVariantList&) { step(); });
    method("AbilitaControlliAttuali", [this](const QVariantList&) { AbilitaControlliAttuali(); });
    method("setPause", [step = ctx.asStep([this] { setPause(); })](const QVariantList&) { step(); });
    method("AbortTest", [this](const QVariantList&) { AbortTest(); });
    // A missing argument counts as false, so a bare call disables the tabs. Below, a bare
    // SetStatus blanks the status and a bare InitGridEUT takes 16.
    method("EnableControl", [this](const QVariantList& a) { EnableControl(!a.isEmpty() && a.first().toBool()); });
    method("SetStatus", [this](const QVariantList& a) { SetStatus(a.isEmpty() ? QString() : a.first().toString()); });
    method("InitGridEUT", [&w](const QVariantList& a) { InitGridEUT(w, a.isEmpty() ? 16 : a.first().toInt()); });
    method("RadShowScanParameters", [&w](const QVariantList&) { RadShowScanParameters(w); });
    p.calStart.calViewShown(state_.CalViewShown);  // the View button offers the view not shown
}

// ---- public methods --------------------------------------------------------------------------------

void RadRun::EseguiScansione() { parts_->start.EseguiScansione(); }

// Only a run still in Starting falls back to Idle here. In a later phase the controls are unlocked
// and the phase is left alone, as a run under way goes to Idle through its own ending.
void RadRun::AbilitaControlliAttuali() {
    unlockControls();
    if (phase() == RunPhase::Starting) ctx_.setPhase(RunPhase::Idle);
}

void RadRun::setPause() { parts_->pauseEnd.setPause(); }

// Takes the path of cmdExec, which serves both START and Abort, so the effect depends on the run's
// state. An exit uses abortForExit instead, which asks none of the operator's questions.
void RadRun::AbortTest() { parts_->start.cmdExecClick(); }

void RadRun::EnableControl(bool enable) {
    window().setEnabled(QStringLiteral("SSTConfig"), enable);
    window().setEnabled(QStringLiteral("SSTSettings"), enable);
}

// Both elements of lbStatus get the same text here; windowBackToIdle later gives them different
// ones, the test's in 0 and the calibration's in 1.
void RadRun::SetStatus(const QString& text) {
    for (int i = 0; i <= 1; ++i) window().setCaption(QStringLiteral("lbStatus"), text, i);
}

void RadRun::calibrationViewShown(CalView view) { parts_->calStart.calViewShown(view); }

// ---- the driver link's hooks -----------------------------------------------------------------------

bool RadRun::isRunOn() const { return ctx_.isOn(); }
bool RadRun::isPaused() const { return ctx_.isPaused(); }
bool RadRun::holdsSettings() const { return ctx_.holdsSettings(); }

void RadRun::abortForExit() { parts_->pauseEnd.abortForExit(); }

// The answer rests on the calibration position as well as the settings, and RadEndRun sets that
// position back to 0. Ask again when it is needed and do not keep an earlier answer across the end
// of a run.
bool RadRun::isTableLevelRun() const { return model::RadIsTableLevelRun(state_.CalPosition, ctx_.settings()); }

// Passing true ends the whole run: a multi-scan does not go on to its next row. A call made while
// RadEndRun is already under way returns at once.
void RadRun::endRun() { parts_->pauseEnd.RadEndRun(true); }

void RadRun::unlockControls() { driverlink::LockFormControls(window(), true, ctx_.store().KeepEnabledNames); }

void RadRun::holdForExitQuestion() { runcore::holdForExitQuestion(ctx_, *this); }

// Called without an argument, so the choice is the default, AbortedTable::LabTable.
void RadRun::makeTableAnyway() { parts_->positions.makeTableAnyway(); }

void RadRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(window(), ctx_.display(), shown); }

// A step of the run stops on a reading its meter refused (a test pauses, a calibration stops); the
// saturation test's readings keep the meter fault's path.
bool RadRun::takesRefusedReading() const {
    // False in a pause, when the meter timer may still be reading the field: a refused reading
    // there has no step to stop.
    return ctx_.isOn() && !ctx_.isPaused() && !isSet(ctx_.store().SatTestRunning);
}

// ---- what the parts share ------------------------------------------------------------------------------

void RunPart::setTimerInterval(const char* name, int ms) {
    // A timer name the window does not have is passed over silently, so a misspelt name shows up
    // only as an interval that never changes.
    if (auto* t = w_.timer(QLatin1String(name))) t->setInterval(ms);
}

void RunPart::focusIfShown(const char* name) {
    auto* c = w_.find(QLatin1String(name));
    if (c && c->enabled() && c->visible()) c->setFocus();
}

}  // namespace tarvo::radiated
