#include "runcore/runcontrols.h"

#include "driverlink/clientbox.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "store/store.h"

namespace tarvo::runcore {

namespace {

const QString kBlanks20(20, QLatin1Char(' '));

void setEnabled(Form& w, const QString& name, bool on, int index = -1) {
    if (forms::Control* c = w.find(name, index)) c->setEnabled(on);
}

void setCaption(Form& w, const QString& name, const QString& text) {
    if (forms::Control* c = w.find(name)) c->setCaption(text);
}

void setVisible(Form& w, const QString& name, bool on) {
    if (forms::Control* c = w.find(name)) c->setVisible(on);
}

// "ON" in the box is on; "OFF" and an empty box are off.
void showState(Form& w, const QString& button, const QString& box, const QString& on, const QString& off) {
    const bool isOn = driverlink::clientBoxes().box(box).text().contains(QLatin1String("ON"));
    if (auto* toggle = w.check(button)) toggle->setValue(isOn ? 1 : 0);
    setCaption(w, button, isOn ? on : off);
}

void status(const PauseRules& rules, const QString& text) {
    if (rules.setStatus) rules.setStatus(text);
}

}  // namespace

QString pausedStatusText() { return QStringLiteral("   S T O P P E D    (pause) ") + kBlanks20; }

void ShowRFState(Form& w) {
    showState(w, QStringLiteral("cmdRF"), QStringLiteral("TxtRFOnOFF"), QStringLiteral("RF ON"),
              QStringLiteral("RF OFF"));
}

void ShowModState(Form& w) {
    showState(w, QStringLiteral("cmdMod"), QStringLiteral("TxtModOnOff"), QStringLiteral("MOD ON"),
              QStringLiteral("MOD OFF"));
}

void showFreqSpin(Form& w, bool show) {
    setVisible(w, QStringLiteral("cmdFreqSpinUp"), show);
    setVisible(w, QStringLiteral("cmdFreqSpinDw"), show);
}

void showLevelSpin(Form& w, bool show) {
    setVisible(w, QStringLiteral("cmdLevelSpinUp"), show);
    setVisible(w, QStringLiteral("cmdLevelSpinDw"), show);
}

void enableControls(Form& w, const std::vector<ControlRef>& controls, bool enable) {
    for (const auto& [name, index] : controls) setEnabled(w, name, enable, index);
}

void pauseRun(RunContext& ctx, const PauseRules& rules) {
    Form& w = ctx.form();
    GlobalStore& g = ctx.store();
    if (rules.beforePause) rules.beforePause();
    const bool calibrating = isSet(g.MakingTable);
    const bool withLog = !calibrating && !isSet(g.AbortRequest);
    if (!calibrating) setEnabled(w, QStringLiteral("TimerLoggin"), false);
    if (withLog && rules.prepareEventLog) rules.prepareEventLog();
    // The pause goes on either way: a failed RF off has ended the run and told the operator.
    if ((rules.rfOffInEveryPause || calibrating || withLog) && rules.link) (void)rules.link->rfOff();
    if (withLog && rules.showEventLog) rules.showEventLog();
    g.TestPaused = kTrue;
    status(rules, pausedStatusText());
    setEnabled(w, QStringLiteral("TimerDwell"), false);
    setEnabled(w, QStringLiteral("TimerProbe"), false);
    setCaption(w, QStringLiteral("cmdPause"), QStringLiteral("Continue"));
    setCaption(w, QStringLiteral("cmdMakePause"), QStringLiteral("Continue"));
    setEnabled(w, QStringLiteral("cmdPause"), false);
    setEnabled(w, QStringLiteral("cmdExec"), false);
    showFreqSpin(w, true);
    showLevelSpin(w, true);
    setEnabled(w, QStringLiteral("cmdRF"), true);
    setEnabled(w, QStringLiteral("cmdMod"), true);
    setEnabled(w, QStringLiteral("cmdMeasures"), rules.measureWhilePaused);
    ShowRFState(w);
    ShowModState(w);
}

bool continueRun(RunContext& ctx, const PauseRules& rules) {
    Form& w = ctx.form();
    GlobalStore& g = ctx.store();
    driverlink::DriverLink* link = rules.link;
    const RunContext::StepMark step = ctx.mark();
    auto ended = [&] { return ctx.runEnded(step); };
    // An open interlock is told once (by the query itself) and the run stays paused: the operator
    // closes the interlock and continues again.
    if (link && link->checkILok()) return false;
    if (ended()) return false;
    if (link && link->genClear() == driverlink::Outcome::RunEnded) return false;
    if (rules.rfOnRightAfterClear && link && link->rfOn() == driverlink::Outcome::RunEnded) return false;
    g.TestPaused = kFalse;
    setCaption(w, QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    setCaption(w, QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    setEnabled(w, QStringLiteral("cmdPause"), true);
    setEnabled(w, QStringLiteral("cmdExec"), true);
    if (!rules.continueStatus.isEmpty()) status(rules, rules.continueStatus);
    showFreqSpin(w, false);
    showLevelSpin(w, false);
    setEnabled(w, QStringLiteral("cmdRF"), false);
    setEnabled(w, QStringLiteral("cmdMod"), false);
    if (!rules.rfOnRightAfterClear) {
        if (rules.resumeBeforeRf) rules.resumeBeforeRf();
        if (ended()) return false;
        if (link && link->rfOn() == driverlink::Outcome::RunEnded) return false;
    }
    ShowRFState(w);
    ShowModState(w);
    setEnabled(w, QStringLiteral("cmdMeasures"), false);
    if (rules.resumeAfterStates) rules.resumeAfterStates();
    if (ended()) return false;
    if (!isSet(g.MakingTable)) {
        if (forms::Control* pause = w.find(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
        setEnabled(w, QStringLiteral("TimerLoggin"), true);
        setCaption(w, QStringLiteral("lbMonitorMeas"), QStringLiteral("-----"));
    }
    setEnabled(w, QStringLiteral("TimerFieldMeter"), false);
    setEnabled(w, QStringLiteral("TimerContinue"), true);
    g.PauseRequest = kFalse;
    return true;
}

void pressPause(const RunContext& ctx, driverlink::RunHooks& run) {
    if (ctx.isPaused())
        run.setPause();
    else
        store().PauseRequest = kTrue;
}

void offerContinueOnPauseButton(const RunContext& ctx) {
    if (ctx.isPaused() && !isSet(ctx.store().MakingTable)) setEnabled(ctx.form(), QStringLiteral("cmdPause"), true);
}

qint32 startDelaySeconds(bool boxTicked, const QString& text) {
    if (!boxTicked) return 0;
    const double seconds = vb::Val(model::fixedDecimal(text.trimmed()));
    if (!(seconds > 0)) return 0;
    return vb::CLng(seconds);
}

}  // namespace tarvo::runcore
