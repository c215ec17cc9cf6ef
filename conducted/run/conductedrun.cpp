// The conducted run on its window: the handlers of the run controls and timers, the window's public
// methods of the run, and the run hooks of the driver link; the work is its parts'.
#include "conducted/run/conductedrun.h"

#include "charts/readoutframes.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "runcore/eutwatch.h"
#include "runcore/interlock.h"
#include "runcore/saturationstage.h"
#include "store/store.h"

namespace tarvo::conducted {

RunPart::RunPart(ConductedRun& run) : run_(run), ctx_(run.context()), w_(run.context().form()) {}

CondRunState& RunPart::state() const { return run_.state(); }
CondWindowCalls& RunPart::calls() const { return run_.calls(); }

ConductedRun::ConductedRun(Form& window, CondWindowCalls& calls)
    : w_(window), calls_(calls), ctx_(window, model::App::Conducted) {
    ctx_.saveDefaultSettings = [&calls] { calls.SaveDefaultSettings(); };
}

void ConductedRun::attach() {
    attachHandlers();
    registerMethods();
}

void ConductedRun::attachHandlers() {
    RunStart& start = parts_.start;
    StepEngine& steps = parts_.steps;
    Calibration& cal = parts_.calibration;
    ManualControls& controls = parts_.controls;
    runcore::RunContext& ctx = ctx_;  // the start, the step chain, pause and continue each run as one step
    w_.onClick("cmdExec", ctx.asStep([&start] { start.execClick(); }));
    w_.onGotFocus("cmdExec", [&start](int) { start.execGotFocus(); });
    w_.onClick("cmdPause", ctx.asStep([this] { parts_.pauseEnd.pauseClick(); }));
    // a calibration's Pause and Abort Cal are taken between its steps; the saturation test hears both
    const auto saturationTestOn = [&ctx] { return runcore::saturationTestRuns(ctx); };
    w_.onClick("cmdMakePause", ctx.betweenSteps([&cal] { cal.makePauseClick(); }, saturationTestOn));
    w_.onClick("cmdMakeExec", ctx.betweenSteps([&cal] { cal.makeExecClick(); }, saturationTestOn,
                                               runcore::RunContext::HeldAct::WhileOn));
    w_.onClick("cmdMakeFile", [&cal] { cal.makeFileClick(); });
    w_.onClick("cmdMeasures", [&controls] { controls.measuresClick(); });
    w_.onClick("cmdRF", [&controls] { controls.rfClick(); });
    w_.onClick("cmdMod", [&controls] { controls.modClick(); });
    w_.onClick("cmdFreqSpinUp", [&controls] { controls.freqSpin(1); });
    w_.onClick("cmdFreqSpinDw", [&controls] { controls.freqSpin(-1); });
    w_.onClick("cmdLevelSpinUp", [&controls] { controls.levelSpin(1); });
    w_.onClick("cmdLevelSpinDw", [&controls] { controls.levelSpin(-1); });
    w_.onTimer("TimerDwell", ctx.asStep([this, &steps] {
        if (!runcore::pacedPointStopsForInterlock(ctx_, *this)) steps.dwellTick();
    }));
    w_.onTimer("TimerContinue", ctx.asStep([&steps] { steps.continueTick(); }));
    w_.onTimer("TimerProbe", ctx.asStep([this] { parts_.levelling.probeTick(); }));
    w_.onTimer("TimerLoggin", [] {});  // its Enabled state is the logging flag
    runcore::EutWatch::attachControls(w_, ctx);
}

void ConductedRun::registerMethods() {
    auto method = [this](const char* name, std::function<void()> fn) {
        w_.registerMethod(QLatin1String(name), [fn](const QVariantList&) {
            fn();
            return QVariant();
        });
    };
    method("EseguiScansione", ctx_.asStep([this] { EseguiScansione(); }));
    method("AbilitaControlliAttuali", [this] { AbilitaControlliAttuali(); });
    method("setPause", ctx_.asStep([this] { setPause(); }));
    method("AbortTest", [this] { AbortTest(); });
    w_.registerMethod(QStringLiteral("SetStatus"), [this](const QVariantList& a) {
        SetStatus(a.isEmpty() ? QString() : a.first().toString());
        return QVariant();
    });
}

void ConductedRun::SetStatus(const QString& text) {
    for (int i : {0, 1})
        if (auto* l = w_.label(QStringLiteral("lbStatus"), i)) l->setCaption(text);
}

void ConductedRun::AbortTest() { w_.runClick(QStringLiteral("cmdExec")); }

// ---- run hooks -------------------------------------------------------------------------------------------

bool ConductedRun::isRunOn() const { return ctx_.isOn(); }
bool ConductedRun::isPaused() const { return ctx_.isPaused(); }
bool ConductedRun::holdsSettings() const { return ctx_.holdsSettings(); }

bool ConductedRun::isTableLevelRun() const {
    const GlobalStore& g = ctx_.store();
    return model::CondIsTableLevelRun(g.CondCalibrating != 0, isSet(g.CurrentProbeRun));
}

void ConductedRun::unlockControls() { driverlink::LockFormControls(w_, true, ctx_.store().KeepEnabledNames); }

void ConductedRun::setDWell2StepEnabled(bool on) { calls_.setDWell2StepEnabled(on); }

void ConductedRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(w_, ctx_.display(), shown); }

// A step of the run stops on a reading its meter refused (a test pauses, a calibration stops).
bool ConductedRun::takesRefusedReading() const { return ctx_.isOn() && !ctx_.isPaused(); }

}  // namespace tarvo::conducted
