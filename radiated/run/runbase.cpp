// The radiated run over its window: the handlers it attaches, the public methods it registers, the
// driver link's hooks, and the small window operations the Parts share.
#include "charts/readoutframes.h"
#include "driverlink/procedures.h"
#include "driverlink/windowadapter.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/form.h"
#include "radiated/run/radiatedrun.h"
#include "store/store.h"

namespace tarvo::radiated {

// The list is built at the first call and kept until the program ends, so callers may hold the
// reference.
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

RadRun::RadRun(Form& window, RadWindowCalls& calls) : w_(window), calls_(calls), ctx_(window, model::App::Radiated) {}

RadRun::~RadRun() = default;

// The handlers capture this object, so it must live as long as the window can still call them.
void RadRun::attach() {
    Form& w = w_;
    w.onClick(QStringLiteral("cmdExec"), [this] { cmdExecClick(); });
    // Resuming a calibration gives cmdExec the focus in order to start it, so the button needs
    // this handler besides its click.
    w.onGotFocus(QStringLiteral("cmdExec"), [this](int) { cmdExecGotFocus(); });
    w.onClick(QStringLiteral("cmdPause"), [this] { cmdPauseClick(); });
    w.onClick(QStringLiteral("cmdMakeExec"), [this] { cmdMakeExecClick(); });
    w.onClick(QStringLiteral("cmdMakePause"), [this] { cmdMakePauseClick(); });
    w.onClick(QStringLiteral("cmdMakeChart"), [this] { cmdMakeChartClick(); });
    w.onClick(QStringLiteral("cmdMakeFile"), [this] { cmdMakeFileClick(); });
    w.onClick(QStringLiteral("cmdMeasures"), [this] { cmdMeasuresClick(); });
    w.onClick(QStringLiteral("cmdRF"), [this] { cmdRFClick(); });
    w.onClick(QStringLiteral("cmdMod"), [this] { cmdModClick(); });
    // The up and down buttons share one handler and differ only in the sign of the direction; the
    // level buttons below work the same way.
    w.onClick(QStringLiteral("cmdFreqSpinUp"), [this] { freqSpin(1); });
    w.onClick(QStringLiteral("cmdFreqSpinDw"), [this] { freqSpin(-1); });
    w.onClick(QStringLiteral("cmdLevelSpinUp"), [this] { levelSpin(1); });
    w.onClick(QStringLiteral("cmdLevelSpinDw"), [this] { levelSpin(-1); });
    w.onTimer(QStringLiteral("TimerDwell"), [this] { timerDwellTick(); });
    w.onTimer(QStringLiteral("TimerProbe"), [this] { timerProbeTick(); });
    w.onTimer(QStringLiteral("TimerContinue"), [this] { timerContinueTick(); });
    w.onTimer(QStringLiteral("TimerStart"), [this] { timerStartTick(); });
    w.onTimer(QStringLiteral("TimerFieldMeter"), [this] { timerFieldMeterTick(); });
    w.onTimer(QStringLiteral("TimerLoggin"), [] {});  // its Enabled state is the flag

    // Wraps a function without a result into the form registerMethod takes. A caller by name gets
    // an invalid QVariant back.
    auto method = [&w](const char* name, std::function<void(const QVariantList&)> fn) {
        w.registerMethod(QLatin1String(name), [fn](const QVariantList& args) {
            fn(args);
            return QVariant();
        });
    };
    method("EseguiScansione", [this](const QVariantList&) { EseguiScansione(); });
    method("AbilitaControlliAttuali", [this](const QVariantList&) { AbilitaControlliAttuali(); });
    method("setPause", [this](const QVariantList&) { setPause(); });
    method("AbortTest", [this](const QVariantList&) { AbortTest(); });
    // A call without arguments still has a defined effect: here it disables the tabs, SetStatus
    // clears the text and InitGridEUT lays out 16 positions.
    method("EnableControl", [this](const QVariantList& a) { EnableControl(!a.isEmpty() && a.first().toBool()); });
    method("SetStatus", [this](const QVariantList& a) { SetStatus(a.isEmpty() ? QString() : a.first().toString()); });
    method("InitGridEUT", [this](const QVariantList& a) { InitGridEUT(w_, a.isEmpty() ? 16 : a.first().toInt()); });
    method("RadShowScanParameters", [this](const QVariantList&) { RadShowScanParameters(w_); });
}

// ---- public methods --------------------------------------------------------------------------------

void RadRun::AbilitaControlliAttuali() {
    unlock();
    // Only a run that is still starting falls back to Idle. In any other phase the controls are
    // unlocked and the phase stays as it is.
    if (phase() == RunPhase::Starting) setPhase(RunPhase::Idle);
}

// Takes the same path as a click on cmdExec, so the operator's questions can appear; abortForExit
// is the way without them.
void RadRun::AbortTest() { cmdExecClick(); }

void RadRun::EnableControl(bool enable) {
    setEnabled(QStringLiteral("SSTConfig"), enable);
    setEnabled(QStringLiteral("SSTSettings"), enable);
}

void RadRun::SetStatus(const QString& text) {
    // The status label is a control array of two, and both elements show the same text.
    for (int i = 0; i <= 1; ++i) setCaption(QStringLiteral("lbStatus"), text, i);
}

// ---- the driver link's hooks -----------------------------------------------------------------------

bool RadRun::isRunOn() const { return ctx_.isOn(); }

void RadRun::abortForExit() {
    // As the operator's Abort, without its questions: RF off (confirmed by the link), the run's timers
    // off, the window unlocked and the run ended. A calibration keeps the vector saved after its last
    // finished position; the position under way is not saved and no table is made.
    GlobalStore& g = store();
    // The request is set before anything else is stopped, so code that looks at the flag while the
    // abort is under way already sees it.
    g.AbortRequest = kTrue;
    g.SatTestRunning = kFalse;
    // The timers stop before RF is switched off. A tick left pending could otherwise go on with
    // the sweep and send another frequency or level afterwards.
    for (const char* t : {"TimerDwell", "TimerProbe", "TimerContinue", "TimerStart", "TimerFieldMeter"})
        timer(QLatin1String(t), false);
    // The outcome is not tested here: the window is unlocked and the run ended in either case, so
    // that the exit can go on.
    runcore::goesOn(driverlink::RadRFOFF());
    unlock();
    RadEndRun(true);
}

// The answer depends on the calibration position as well as on the settings, so it can change
// while a calibration advances.
bool RadRun::isTableLevelRun() const { return model::RadIsTableLevelRun(state_.CalPosition, store().RadSettings); }

void RadRun::unlockControls() { unlock(); }

void RadRun::showReverseFrame(bool shown) { charts::ShowReverseFrame(w_, store().RadDisplay, shown); }

// ---- window operations -----------------------------------------------------------------------------

void RadRun::unlock() { driverlink::LockFormControls(w_, true, store().KeepEnabledNames); }

// A name or index the window does not have is passed over silently, here and in the helpers below.
// A misspelt control name therefore shows no error, only a missing effect.
void RadRun::setEnabled(const QString& name, bool on, int index) {
    if (auto* c = w_.find(name, index)) c->setEnabled(on);
}

void RadRun::setVisible(const QString& name, bool on, int index) {
    if (auto* c = w_.find(name, index)) c->setVisible(on);
}

void RadRun::setCaption(const QString& name, const QString& text, int index) {
    if (auto* c = w_.find(name, index)) c->setCaption(text);
}

// A missing control reads as an empty string, the same as an empty caption.
QString RadRun::caption(const QString& name, int index) const {
    const auto* c = w_.find(name, index);
    return c ? c->caption() : QString();
}

void RadRun::setText(const QString& name, const QString& text, int index) {
    // The name is tried as a text box, then as a combo box, and only then as a control with a
    // caption. text() looks in the same order, so it reads back what was written here.
    if (auto* box = w_.textBox(name, index))
        box->setText(text);
    else if (auto* combo = w_.combo(name, index))
        combo->setText(text);
    else if (auto* c = w_.find(name, index))
        c->setCaption(text);
}

QString RadRun::text(const QString& name, int index) const {
    if (const auto* box = w_.textBox(name, index)) return box->text();
    if (const auto* combo = w_.combo(name, index)) return combo->text();
    return caption(name, index);
}

void RadRun::timer(const QString& name, bool on) {
    if (auto* t = w_.timer(name)) t->setEnabled(on);
}

bool RadRun::timerOn(const QString& name) const {
    const auto* t = w_.timer(name);
    // A timer the window does not have counts as off.
    return t && t->enabled();
}

void RadRun::setInterval(const QString& name, int ms) {
    // Only the interval changes; starting or stopping the timer is left to timer().
    if (auto* t = w_.timer(name)) t->setInterval(ms);
}

void RadRun::focus(const QString& name) {
    auto* c = w_.find(name);
    // A control that is missing, disabled or hidden is left alone and the focus stays where it
    // was. Callers must enable and show a control before they focus it.
    if (c && c->enabled() && c->visible()) c->setFocus();
}

void RadRun::setPhase(RunPhase phase) { ctx_.setPhase(phase); }

// Reads a number back from a label: "12.5 V/m" with the unit "V/m" becomes "12.5" and then 12.5. A
// missing or empty label gives 0, which cannot be told from a real zero.
float RadRun::readoutNumber(const QString& label, const QString& unit) const {
    QString t = caption(label);
    // This must come before Val, which accepts only a point as decimal sign and would read "12,5"
    // as 12.
    model::FixDecimal(t);
    if (!unit.isEmpty()) t.remove(unit);
    return float(vb::Val(t.trimmed()));
}

}  // namespace tarvo::radiated
