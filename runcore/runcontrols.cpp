#include "runcore/runcontrols.h"

#include "driverlink/clientbox.h"
#include "driverlink/replies.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/dialogs.h"
#include "runcore/calibrationpace.h"
#include "runcore/interlock.h"
#include "runcore/outcome.h"
#include "runcore/runend.h"
#include "runcore/runresults.h"
#include "runcore/saturationstage.h"
#include "shell/eventlog.h"
#include "store/store.h"

#include <algorithm>
#include <cmath>

namespace tarvo::runcore {

namespace {

const QString kBlanks20(20, QLatin1Char(' '));

// "ON" in the box is on; "OFF" and an empty box are off.
void showState(Form& w, const QString& button, const QString& box, const QString& on, const QString& off) {
    const bool isOn = driverlink::clientBoxes().box(box).text().contains(QLatin1String("ON"));
    if (auto* toggle = w.check(button)) toggle->setValue(isOn ? 1 : 0);
    w.setCaption(button, isOn ? on : off);
}

// The level the generator holds, as its read-out shows it ("-30.0 dBm"; empty before any level was sent).
QString heldLevelText(const RunContext& ctx) {
    const std::optional<float> level = ctx.link().lastSentLevel();
    return level ? driverlink::levelReadout(*level) : QString();
}

void status(const PauseRules& rules, const QString& text) {
    if (rules.setStatus) rules.setStatus(text);
}

// How often a step paused within looks whether the operator has continued (the window's events run
// between).
constexpr double kStepPausePollMs = 50;

// The frequency and level a pause held, sent again with RF off (the operator may have stepped the frequency
// or the level, or switched RF on, by hand), and the run's frequency and level in force as they were: a
// step's paused within (RunContext::StepPause, the level of its next send) or a calibration's
// (RunContext::CalibrationHold). False when the run ended.
template <class Held>
bool heldFieldBack(RunContext& ctx, const Held& held) {
    ctx.store().CurFreq = held.curFreq;
    ctx.store().CurLevel = held.curLevel;
    const RunContext::StepMark step = ctx.mark();
    if (ctx.link().rfIsOn() && (ended(ctx.link().rfOff()) || ctx.runEnded(step))) return false;
    if (ended(ctx.link().setFreq(held.freqMhz)) || ctx.runEnded(step)) return false;
    return !held.levelDbm || (!ended(ctx.link().setLevel(*held.levelDbm)) && !ctx.runEnded(step));
}

// The pause taken within a step that takes its own pauses (its own, or the Abort Test's question's): the
// step's frequency (the one of the point it goes to next, where it moves on to one) and the level it sends
// next or holds (the step is played again once it goes on).
RunContext::StepPause stepPauseHere(const RunContext& ctx, std::optional<float> nextLevelDbm) {
    return {.freqMhz = ctx.stepFreqMhz.value_or(ctx.link().lastSentFrequency()),
            .levelDbm = nextLevelDbm,
            .curFreq = ctx.store().CurFreq,
            .curLevel = ctx.store().CurLevel,
            .phase = ctx.phase()};
}

// The readings the event log was given are the point's at the level the generator holds: the field has
// not moved since the point was read (a search's step, its threshold or least level left at the point).
bool readingsAtLevelHeld(const RunContext& ctx) { return !ctx.stepPause && !ctx.eut().fieldMovedAfterReading(); }

// What a calibration holds as it pauses: the generator's frequency and level, the run's in force, and
// whether the point held has its row (no frequency went out since the run's last row).
RunContext::CalibrationHold holdOf(const RunContext& ctx) {
    const driverlink::DriverLink& link = ctx.link();
    return {.freqMhz = link.lastSentFrequency(),
            .levelDbm = link.lastSentLevel(),
            .curFreq = ctx.store().CurFreq,
            .curLevel = ctx.store().CurLevel,
            .recorded = ctx.frequencySendsAtRow == link.frequencySends()};
}

// A point of the sweep comes after the one read last: a CW hold stays on its point, a sweep ends with the
// point at its stop frequency.
bool pointLeftInSweep(const RunContext& ctx) {
    return ctx.settings().CWOn != 0 || ctx.store().NextFreq < ctx.settings().StopFreq;
}

// The pause of a step stopped in it, taken back without a continue: RF stays off (off again where the
// operator switched it on by hand), the operator's controls of the pause go and the pause buttons read
// "Pause" again; the progress's time runs on until the step says how it ended.
void pauseTakenBack(RunContext& ctx) {
    Form& w = ctx.form();
    GlobalStore& g = ctx.store();
    w.setEnabled(QStringLiteral("TimerFieldMeter"), false);
    shell::closeEventLog();
    if (ctx.link().rfIsOn()) goesOn(ctx.link().rfOff());  // the step ends with RF off whatever this answers
    g.TestPaused = kFalse;
    g.PauseRequest = kFalse;
    w.setCaption(QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    w.setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    manualControlsOff(w);
    if (!ctx.progress().begun()) return;
    ctx.progress().resume();
    showProgress(w, ctx.progress());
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
    w.setVisible(QStringLiteral("cmdFreqSpinUp"), show);
    w.setVisible(QStringLiteral("cmdFreqSpinDw"), show);
}

void showLevelSpin(Form& w, bool show) {
    w.setVisible(QStringLiteral("cmdLevelSpinUp"), show);
    w.setVisible(QStringLiteral("cmdLevelSpinDw"), show);
}

void enableControls(Form& w, const std::vector<ControlRef>& controls, bool enable) {
    for (const auto& [name, index] : controls) w.setEnabled(name, enable, index);
}

void pauseRun(RunContext& ctx, const PauseRules& rules) {
    Form& w = ctx.form();
    GlobalStore& g = ctx.store();
    // no step of the run goes on while the pause sends (its commands let a tick due meanwhile in)
    for (StepTimer timer : {StepTimer::Dwell, StepTimer::Probe, StepTimer::Continue})
        w.setEnabled(QLatin1String(timerName(timer)), false);
    if (rules.beforePause) rules.beforePause();
    // the saturation test's pause is a calibration's too; it is the test's own to continue (into the step)
    const bool stage = pausedWithinStage(ctx);
    const bool calibrating = isSet(g.MakingTable) || stage;
    if (calibrating && !stage) ctx.calibrationHold = holdOf(ctx);
    const bool withLog = !calibrating && !isSet(g.AbortRequest);
    if (!calibrating) w.setEnabled(QStringLiteral("TimerLoggin"), false);
    if (withLog && rules.prepareEventLog) {
        rules.prepareEventLog();
        // the event log names the point the run is paused at, which it may not have recorded yet
        if (shell::EventLogWindow* log = shell::existingLogUi())
            log->showPointHeld(driverlink::frequencyText(pausedAtFrequency(ctx)), heldLevelText(ctx),
                               readingsAtLevelHeld(ctx));
    }
    // A failed RF off has ended the run and told the operator: the pause goes no further, the window
    // stays as the end of the run left it.
    const RunContext::StepMark step = ctx.mark();
    if ((rules.rfOffInEveryPause || calibrating || withLog) && rules.link) (void)rules.link->rfOff();
    if (ctx.failureToldSince(step)) return;
    // a NOGO that asked for the pause says which channel said what, once the field is off
    if (const QString box = ctx.eut().takePauseBox(); !box.isEmpty())
        MsgBox(box, vbOKOnly | vbExclamation, ctx.messageTitle());
    if (withLog && rules.showEventLog) rules.showEventLog();
    g.TestPaused = kTrue;
    noteResultsPaused(ctx);
    status(rules, rules.pausedStatus);
    if (rules.readsFieldInPause) w.setEnabled(QStringLiteral("TimerFieldMeter"), true);
    w.setCaption(QStringLiteral("cmdPause"), QStringLiteral("Continue"));
    w.setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Continue"));
    // a test's pause is left by its Continue or its Abort Test, also while the event log is open
    if (!stage) {
        w.setEnabled(QStringLiteral("cmdPause"), !calibrating);
        w.setEnabled(QStringLiteral("cmdExec"), !calibrating);
    }
    showFreqSpin(w, true);
    showLevelSpin(w, true);
    w.setEnabled(QStringLiteral("cmdRF"), true);
    w.setEnabled(QStringLiteral("cmdMod"), true);
    w.setEnabled(QStringLiteral("cmdMeasures"), rules.measureWhilePaused);
    ShowRFState(w);
    ShowModState(w);
}

bool continueRun(RunContext& ctx, const PauseRules& rules) {
    Form& w = ctx.form();
    GlobalStore& g = ctx.store();
    driverlink::DriverLink* link = rules.link;
    const RunContext::StepMark step = ctx.mark();
    auto ended = [&] { return ctx.runEnded(step); };
    const bool intoStep = ctx.stepPause.has_value();
    const bool stage = pausedWithinStage(ctx);
    // the point held was read before the pause: RF comes back with the next point, not on this one
    const bool rfWithNextPoint = ctx.rfWithNextPoint && !intoStep;
    // ... and with no point left nothing goes out at the point read: the run's next step ends the sweep
    const bool resends = !rfWithNextPoint || pointLeftInSweep(ctx);
    // An open interlock is told once (by the query itself) and the run stays paused: the operator
    // closes the interlock and continues again.
    if (link && interlockRefusesContinue(ctx)) return false;
    if (ended()) return false;
    shell::closeEventLog();  // the pause is over
    ctx.pointReadings = {};  // the point is measured again from what the continue sends
    // The pause's meter timer stops before the generator is touched: its tick (RF button released)
    // would switch RF off again while the continue waits for the generator.
    w.setEnabled(QStringLiteral("TimerFieldMeter"), false);
    if (link && link->genClear() == driverlink::Outcome::RunEnded) return false;
    // an RF the operator switched on in the pause goes off again at the point already read
    if (rfWithNextPoint && link && link->rfIsOn() && (runcore::ended(link->rfOff()) || ended())) return false;
    // a step paused within gets its own field back, whatever the operator sent by hand in the pause, and a
    // calibration the point it held
    const bool rfOnNow = rules.rfOnRightAfterClear && !intoStep && !rfWithNextPoint;
    if (intoStep && !heldFieldBack(ctx, *ctx.stepPause)) return false;
    if (!intoStep && ctx.calibrationHold && !heldFieldBack(ctx, *ctx.calibrationHold)) return false;
    if (rules.afterClear && !intoStep && resends) {
        rules.afterClear();
        if (ended()) return false;
    }
    if (rfOnNow && link && link->rfOn() == driverlink::Outcome::RunEnded) return false;
    g.TestPaused = kFalse;
    w.setCaption(QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    w.setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    if (!stage) {
        w.setEnabled(QStringLiteral("cmdPause"), true);
        w.setEnabled(QStringLiteral("cmdExec"), true);
    }
    if (!rules.continueStatus.isEmpty()) status(rules, rules.continueStatus);
    showFreqSpin(w, false);
    showLevelSpin(w, false);
    w.setEnabled(QStringLiteral("cmdRF"), false);
    w.setEnabled(QStringLiteral("cmdMod"), false);
    if (!rfOnNow) {
        if (rules.resumeBeforeRf && !intoStep && resends) rules.resumeBeforeRf();
        if (ended()) return false;
        if (!rfWithNextPoint && link && link->rfOn() == driverlink::Outcome::RunEnded) return false;
    }
    ShowRFState(w);
    ShowModState(w);
    w.setEnabled(QStringLiteral("cmdMeasures"), false);
    if (rules.resumeAfterStates) rules.resumeAfterStates();
    if (ended()) return false;
    if (!isSet(g.MakingTable) && !stage) {
        if (forms::Control* pause = w.find(QStringLiteral("cmdPause")); pause && pause->enabled()) pause->setFocus();
        w.setEnabled(QStringLiteral("TimerLoggin"), true);
        if (rules.blanksMonitorAtContinue) w.setCaption(QStringLiteral("lbMonitorMeas"), QStringLiteral("-----"));
    }
    if (!intoStep) w.setEnabled(QStringLiteral("TimerContinue"), true);
    g.PauseRequest = kFalse;
    g.FwdRevTooLow = kFalse;  // the alarm that paused the run has been seen
    if (!intoStep) ctx.eut().continued(ctx);
    noteResultsContinued(ctx);
    if (!intoStep) return true;
    ctx.stepPause->continued = true;
    return false;
}

bool levelHeldPointAgain(RunContext& ctx) {
    const std::optional<RunContext::CalibrationHold> held = std::exchange(ctx.calibrationHold, std::nullopt);
    if (!held || held->recorded) return false;
    GlobalStore& g = ctx.store();
    // nothing of the point's dwell or acceptance before the pause goes on: not its dwell nor its row
    ctx.arm(StepTimer::Dwell, false);
    ctx.arm(StepTimer::Continue, false);
    endPacedWait(ctx);
    g.DwellTicksLeft = g.DwellTicks;
    ctx.replayStep = false;  // the point is played again whatever paused it (the interlock too)
    // its levelling from the level held, as at a new frequency: the first reading a settled wait after RF on
    model::ResetLevelWindow();
    ctx.setPhase(RunPhase::Levelling);
    g.CoarseStep = 1;
    if (forms::Timer* probe = ctx.form().timer(QLatin1String(timerName(StepTimer::Probe))))
        probe->setInterval(ctx.link().settledIntervalMs(RunContext::FirstTickMs));
    ctx.arm(StepTimer::Probe);
    return true;
}

bool pauseWithinStep(RunContext& ctx, driverlink::RunHooks& run, float nextLevelDbm) {
    // a pause the Abort Test's question took within the step, whose continue the interlock refused
    const bool pausedAlready = ctx.isPaused() && ctx.stepPause && !ctx.stepPause->continued;
    if (!pausedAlready && !pauseAsked(ctx)) return true;
    const RunContext::StepMark step = ctx.mark();
    if (pausedAlready) {
        ctx.stepPause->levelDbm = nextLevelDbm;
    } else {
        ctx.stepPause = stepPauseHere(ctx, nextLevelDbm);
        run.setPause();
    }
    const RunPhase stepping = ctx.stepPause ? ctx.stepPause->phase : ctx.phase();
    // the operator has the bench until the Continue (continueRun), the step's stop or the end of the run
    while (ctx.isPaused() && ctx.stepPause && !ctx.stepPause->continued && !ctx.stepPause->stopped &&
           !ctx.runEnded(step)) {
        Wait(kStepPausePollMs);
        DoEventsOnce();
    }
    const bool stopped = ctx.stepPause && ctx.stepPause->stopped && !ctx.stepPause->continued;
    ctx.stepPause.reset();
    if (ctx.runEnded(step)) return false;
    if (stopped) pauseTakenBack(ctx);
    ctx.setPhase(stepping);  // the continue (or the stop) left the run to the step
    return !stopped;
}

void stopStepInItsPause(RunContext& ctx) {
    if (ctx.stepPause) ctx.stepPause->stopped = true;
}

bool pausedWithinStage(const RunContext& ctx) { return ctx.stepPause && ctx.stepPause->phase == RunPhase::MakingTable; }

bool waitHearingOperator(RunContext& ctx, double ms) {
    const RunContext::StepMark step = ctx.mark();
    const qint64 until = driverlink::services().nowMs() + qint64(std::ceil(ms));
    for (;;) {
        DoEventsOnce();  // the operator's Abort is heard now, RF off at once
        if (ctx.runEnded(step)) return false;
        const qint64 left = until - driverlink::services().nowMs();
        if (left <= 0) return true;
        driverlink::services().wait(double(std::min<qint64>(left, qint64(kStepPausePollMs))));
    }
}

void pauseWithPointRead(RunContext& ctx, driverlink::RunHooks& run) {
    ctx.rfWithNextPoint = true;
    run.setPause();
}

bool pauseAsked(const RunContext& ctx) {
    const GlobalStore& g = ctx.store();
    return isSet(g.PauseRequest) || isSet(g.FwdRevTooLow);
}

void pressPause(const RunContext& ctx, driverlink::RunHooks& run) {
    if (ctx.isPaused())
        run.setPause();
    else
        store().PauseRequest = kTrue;
}

namespace {

// A run not paused yet is paused for a question (its setPause); whether it was, and whether within a step
// that takes its own pauses (a search): the pause for the question is then the step's, whose continue gives
// the step its frequency and level back, and the step goes on.
struct PausedForQuestion {
    bool paused = false;
    bool stepsOwn = false;
};
PausedForQuestion pauseForQuestion(RunContext& ctx, driverlink::RunHooks& run) {
    PausedForQuestion p;
    p.paused = !ctx.isPaused();
    p.stepsOwn = p.paused && ctx.stepTakesPauses && !ctx.stepPause;
    if (p.stepsOwn)
        ctx.stepPause = stepPauseHere(ctx, ctx.stepLevelDbm ? ctx.stepLevelDbm : ctx.link().lastSentLevel());
    if (p.paused) run.setPause();
    return p;
}

}  // namespace

void holdForExitQuestion(RunContext& ctx, driverlink::RunHooks& run) {
    // a run ending or making its table has nothing more to send but RF off; the saturation test a calibration
    // runs then is held in its own pause (pauseForQuestion: the step's)
    if (!ctx.isOn() || ctx.phase() == RunPhase::Ending || (ctx.phase() == RunPhase::MakingTable && !ctx.stage)) return;
    (void)pauseForQuestion(ctx, run);
    // RF the operator switched on in a pause goes off too; a failure has ended the run
    (void)ctx.link().rfOff();
}

AbortAnswer askToFinish(RunContext& ctx, driverlink::RunHooks& run, const FinishBox& box) {
    GlobalStore& g = ctx.store();
    g.AbortRequest = kTrue;
    const int rfOffsBefore = ctx.link().rfOffs();
    const PausedForQuestion held = pauseForQuestion(ctx, run);
    const bool pausedForQuestion = held.paused, stepsOwn = held.stepsOwn;
    const RunContext::StepMark step = ctx.mark();
    // RF off for the question, once: not again (nor its waits) where the pause has just switched it off
    const bool offAlready = ctx.link().rfOffs() != rfOffsBefore && !ctx.link().rfIsOn();
    // a run the pause's or the RF off's commands ended is over already: nothing left to confirm
    if ((!offAlready && ended(ctx.link().rfOff())) || ctx.runEnded(step)) {
        g.AbortRequest = kFalse;
        if (stepsOwn) ctx.stepPause.reset();
        return AbortAnswer::Ended;
    }
    const int answer = MsgBox(QStringLiteral("Sure you want \r   to FINISH?"), vbOKCancel | box.icon, box.title);
    if (ctx.runEnded(step) || answer == vbOK) {
        if (stepsOwn) ctx.stepPause.reset();  // the step ends with the run
        if (ctx.runEnded(step)) return AbortAnswer::Ended;
        noteOperatorAbort(ctx);
        return AbortAnswer::Finish;
    }
    g.AbortRequest = kFalse;
    if (pausedForQuestion && ctx.isPaused()) run.setPause();
    // the step's own pause continued: the run is the step's again (a continue the interlock refused
    // leaves the step waiting in the pause, pauseWithinStep)
    if (stepsOwn && ctx.stepPause && ctx.stepPause->continued) {
        ctx.setPhase(ctx.stepPause->phase);
        ctx.stepPause.reset();
    }
    return AbortAnswer::Declined;
}

void offerContinueOnPauseButton(const RunContext& ctx) {
    if (ctx.isPaused() && !isSet(ctx.store().MakingTable) && !pausedWithinStage(ctx))
        ctx.form().setEnabled(QStringLiteral("cmdPause"), true);
}

void manualControlsOff(Form& w) {
    showFreqSpin(w, false);
    showLevelSpin(w, false);
    w.setEnabled(QStringLiteral("cmdRF"), false);
    w.setEnabled(QStringLiteral("cmdMod"), false);
    ShowRFState(w);
    ShowModState(w);
    w.setEnabled(QStringLiteral("cmdMeasures"), false);
}

void runControlsAfterEnd(Form& w) {
    manualControlsOff(w);
    w.setCaption(QStringLiteral("cmdExec"), QStringLiteral("Start Test"));
    w.setCaption(QStringLiteral("cmdMakeExec"), QStringLiteral("Start Cal"));
    w.setEnabled(QStringLiteral("cmdExec"), true);
    w.setCaption(QStringLiteral("cmdPause"), QStringLiteral("Pause"));
    w.setCaption(QStringLiteral("cmdMakePause"), QStringLiteral("Pause"));
    w.setEnabled(QStringLiteral("cmdPause"), false);
}

bool runHoldsSettings(model::App app) { return driverlink::driverLink(app).window().run().holdsSettings(); }

bool changeRefusedWhileRunning(model::App app, const QString& what) {
    if (!runHoldsSettings(app)) return false;
    MsgBox(what + QStringLiteral(": a calibration or test is running, and nothing changes what it runs with. ") +
               QStringLiteral("Do it again once the run has ended."),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
    return true;
}

bool sideFileChangeRefusedWhileRunning(const QString& settingsPath, const QString& what) {
    for (model::App app : model::kApps)
        if (settingsFileInUse(app) == settingsPath && changeRefusedWhileRunning(app, what)) return true;
    return false;
}

qint32 startDelaySeconds(bool boxTicked, const QString& text) {
    if (!boxTicked) return 0;
    const double seconds = vb::Val(model::fixedDecimal(text.trimmed()));
    if (!(seconds > 0)) return 0;
    return vb::CLng(seconds);
}

}  // namespace tarvo::runcore
