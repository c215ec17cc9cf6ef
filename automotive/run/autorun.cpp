// The automotive run object: its parts, attaching it to its window (the run's controls, timers and
// methods by name), and the hooks the driver link calls.
#include "automotive/run/autorun.h"

#include "automotive/panel/autopanel.h"
#include "automotive/run/parts.h"
#include "charts/readoutframes.h"
#include "model/levelling.h"
#include "runcore/eutwatch.h"
#include "runcore/interlock.h"
#include "runcore/outcome.h"
#include "windows/breakpointrows.h"

namespace tarvo::automotive {

// The list is built at the first call and shared from then on, so the returned reference stays
// valid for callers that keep it.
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

// The window becomes the QObject parent and so deletes the run with itself. RunPart's constructor
// asks the run for its window, context and state, so w_ must be set before the parts are made.
AutoRun::AutoRun(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls)
    : QObject(&window),
      w_(&window),
      calls_(calls),
      ctx_(window, model::App::Automotive),
      parts_(std::make_unique<AutoRunParts>(*this, link)) {
    // AutoRun::of finds the run by this name; the two texts must stay the same.
    setObjectName(QStringLiteral("AutoRun"));
    // The function keeps a reference to calls, so that object has to live as long as the run.
    ctx_.saveDefaultSettings = [&calls] { calls.SaveDefaultSettings(); };
}

// Defined here, where parts.h makes AutoRunParts a complete type, because unique_ptr needs that to
// delete it.
AutoRun::~AutoRun() = default;

namespace {

// The run's controls and timers of the window, its key preview (the space bar) and its methods by name.
void attachHandlers(AutoRun& run) {
    // The handlers below hold plain references to the run. That works because the window owns it;
    // a run deleted earlier would leave them dangling.
    Form& w = run.window();
    // This period is fixed, while TimerDwell and TimerProbe get theirs from the settings in
    // AutoShowScanParameters.
    if (auto* t = w.timer(QStringLiteral("TimerContinue"))) t->setInterval(10);
    runcore::RunContext& ctx = run.context();  // the start, the step chain, pause and continue: one step each
    w.onClick(QStringLiteral("cmdExec"), ctx.asStep([&run] { run.parts().start.cmdExecClick(); }));
    w.onGotFocus(QStringLiteral("cmdExec"), [&run](int) { run.parts().start.cmdExecGotFocus(); });
    w.onClick(QStringLiteral("cmdPause"), ctx.asStep([&run] { run.parts().pauseEnd.cmdPauseClick(); }));
    // a calibration's Pause and Abort Cal are taken between its steps
    w.onClick(QStringLiteral("cmdMakePause"), ctx.betweenSteps([&run] { run.setPause(); }));
    w.onClick(QStringLiteral("cmdMakeExec"), ctx.betweenSteps([&run] { run.parts().calibration.cmdMakeExecClick(); },
                                                              {}, runcore::RunContext::HeldAct::WhileOn));
    w.onClick(QStringLiteral("cmdRF"), [&run] { run.parts().controls.cmdRFClick(); });
    w.onClick(QStringLiteral("cmdMod"), [&run] { run.parts().controls.cmdModClick(); });
    w.onClick(QStringLiteral("cmdMeasures"), [&run] { run.parts().controls.cmdMeasuresClick(); });
    w.onClick(QStringLiteral("cmdCW"), [&run] { run.parts().controls.cmdCWClick(); });
    w.onClick(QStringLiteral("cmdFreqSpinUp"), [&run] { run.parts().controls.stepFrequency(1); });
    w.onClick(QStringLiteral("cmdFreqSpinDw"), [&run] { run.parts().controls.stepFrequency(-1); });
    w.onClick(QStringLiteral("cmdLevelSpinUp"), [&run] { run.parts().controls.stepLevel(1); });
    w.onClick(QStringLiteral("cmdLevelSpinDw"), [&run] { run.parts().controls.stepLevel(-1); });
    // the break-point rows: a frequency entered refreshes the scan panel as well
    windows::attachBreakPointRows(
        w, [&ctx]() -> model::TestSettings& { return ctx.settings(); },
        [&run] { AutoShowScanParameters(run.window(), run.isRunOn()); });
    // The interlock is asked before the dwell step. When it stops the point, the sweep's
    // TimerDwell is not called for this tick.
    w.onTimer(QStringLiteral("TimerDwell"), ctx.asStep([&context = ctx, &run] {
        if (!runcore::pacedPointStopsForInterlock(context, run)) run.parts().sweep.TimerDwell();
    }));
    w.onTimer(QStringLiteral("TimerContinue"), ctx.asStep([&run] { run.parts().sweep.TimerContinue(); }));
    w.onTimer(QStringLiteral("TimerProbe"), ctx.asStep([&run] { run.parts().levelling.TimerProbe(); }));
    // The tick is given an empty handler, so it does nothing.
    w.onTimer(QStringLiteral("TimerLoggin"), [] {});
    // Switches itself off at its first tick. The timer needs no null test here, since it is the
    // one that fired.
    w.onTimer(QStringLiteral("TimerFieldMeter"),
              [&w] { w.timer(QStringLiteral("TimerFieldMeter"))->setEnabled(false); });
    // Key preview lets the window see a key before the focused control does, so the space bar
    // (character 32) works wherever the focus is.
    w.setKeyPreview(true);
    w.onWindowKeyPress([&run](EventArgs& a) {
        if (a.keyAscii == 32) run.parts().controls.spaceBar();
    });
    runcore::EutWatch::attachControls(w, ctx);

    // Adapts a plain function to the form's method signature: arguments are dropped and an empty
    // QVariant is returned. SetStatus is registered separately below because it needs its
    // argument.
    auto method = [&w](const char* name, std::function<void()> fn) {
        w.registerMethod(QString::fromLatin1(name), [fn](const QVariantList&) {
            fn();
            return QVariant();
        });
    };
    // The start of a scan and the pause are wrapped as steps, like the buttons cmdExec and
    // cmdPause; the other methods registered this way run directly.
    method("EseguiScansione", ctx.asStep([&run] { run.parts().start.EseguiScansione(); }));
    method("AbilitaControlliAttuali", [&run] { run.parts().start.AbilitaControlliAttuali(); });
    method("setPause", ctx.asStep([&run] { run.setPause(); }));
    method("saveSweepCal", [&run] { run.parts().calibration.saveSweepCal(); });
    // Aborting presses cmdExec, so it takes the same path, step wrapper included, as a click by
    // the user.
    method("AbortTest", [&w] {
        if (auto* b = w.button(QStringLiteral("cmdExec"))) b->click();
    });
    w.registerMethod(QStringLiteral("SetStatus"), [&run](const QVariantList& args) {
        // A call without arguments is allowed: value(0) then gives an empty QVariant, and the
        // status becomes an empty text.
        run.parts().steps.SetStatus(args.value(0).toString());
        return QVariant();
    });
}

}  // namespace

// The handlers are attached only after the constructor has finished, because they reach into the
// run's parts. The caller gets a pointer it must not delete, as the window owns the run.
AutoRun* AutoRun::attach(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls) {
    auto* run = new AutoRun(window, link, calls);
    attachHandlers(*run);
    return run;
}

// Gives null when no run has been attached to the window, so callers need to test the result.
AutoRun* AutoRun::of(Form& window) { return window.findChild<AutoRun*>(QStringLiteral("AutoRun")); }

// ---- hooks ------------------------------------------------------------------------------------------

void AutoRun::abortForExit() { parts_->pauseEnd.abortForExit(); }

// Combines the test method, whether a calibration is going on and the current-probe flag; the rule
// itself lies in the model.
bool AutoRun::isTableLevelRun() const {
    const GlobalStore& g = ctx_.store();
    return model::AutoIsTableLevelRun(g.TestMethod, parts_->steps.calibrating(), isSet(g.CurrentProbeRun));
}

void AutoRun::endRun() { parts_->pauseEnd.AutoEndRun(); }

// Passes the names in KeepEnabledNames along with the unlocking, so that list has to be up to date
// before this call.
void AutoRun::unlockControls() { parts_->lock.AutoLockFormControls(true, ctx_.store().KeepEnabledNames); }

// The calibration's Pause button and the registered method "setPause" both come through here, so
// they pause in the same way.
void AutoRun::setPause() { parts_->pauseEnd.setPause(); }

void AutoRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(*w_, ctx_.display(), shown); }

// A step of the run stops on a reading its meter refused (a test pauses, a calibration stops).
bool AutoRun::takesRefusedReading() const { return ctx_.isOn() && !ctx_.isPaused(); }

// ---- what every part holds --------------------------------------------------------------------------------

RunPart::RunPart(AutoRun& run) : run_(run), ctx_(run.context()), st_(run.state()), w_(run.window()) {}

// ---- the instruments a run takes into its settings ------------------------------------------------------

void takeInstrument(const model::Instrument& instrument, const InstrumentFields& fields) {
    // All five target pointers in fields are written without a null test, so the caller must fill
    // in every one. The bus address is stored as a float.
    fields.driver->set(instrument.FileName);
    fields.name->set(instrument.InstrName);
    fields.bus->set(instrument.BusType);
    *fields.comPort = instrument.ComPNum;
    *fields.busAddr = float(instrument.BusAddr);
}

}  // namespace tarvo::automotive
