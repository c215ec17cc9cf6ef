/*
 * Keeps a run's phase, timers and time limits from one timer tick to the next, and keeps the
 * operator's acts from cutting into a step. A handler wrapped by asStep raises a depth count; with
 * the settling on confirmation the outermost step also holds the three step timers, and its return
 * releases them and then takes the acts queued meanwhile. Arming a timer or following a send moves
 * the phase, but only out of a stepping phase. loadChoices belongs at the run's start, since it
 * sets the settling those holds and waits ask about.
 */
#include "runcore/runcontext.h"

#include "driverlink/procedures.h"
#include "model/filestowrite.h"
#include "model/runsteps.h"
#include "platform/forms/clock.h"
#include "platform/forms/controls.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/calibrationpace.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>
#include <cmath>

namespace tarvo::runcore {

// form_.timer looks the timers up by these strings, so they must match the window's names; the
// callers pass over a timer that is not found without a word.
const char* timerName(StepTimer timer) {
    switch (timer) {
        case StepTimer::Probe: return "TimerProbe";
        case StepTimer::Dwell: return "TimerDwell";
        case StepTimer::Continue: return "TimerContinue";
    }
    return "";
}

RunContext::RunContext(Form& form, model::App app) : form_(form), app_(app) {}

driverlink::DriverLink& RunContext::link() const { return driverlink::driverLink(app_); }

model::TestSettings& RunContext::settings() const { return shell::settingsOf(app_); }

model::DisplaySetting& RunContext::display() const { return shell::displayOf(app_); }

GlobalStore& RunContext::store() const { return tarvo::store(); }

QString RunContext::messageTitle() const {
    const QString& title = store().RunMsgTitle;
    return title.isEmpty() ? DefaultMsgTitle : title;
}

QString RunContext::settingsFilePath() const { return settingsFileInUse(app_); }

void RunContext::loadChoices() {
    endPacedWait(*this);  // a calibration that ended in a paced wait gives the dwell timer its interval back
    const model::ChoicesRead read = model::readLevellingChoices(model::levellingChoicesPath(settingsFilePath()));
    choices_ = read.choices;
    // Set before the step depth is tested below: a start that is itself a step was entered under
    // the old settling, so its timers are held here if the new one waits for confirmation.
    link().setSettling(driverlink::Settling::of(choices_));
    // The link's count is taken as it stands, so only RF offs after this point show as new.
    rfOffsSeen = link().rfOffs();
    acceptedAt.reset();
    lastLevelledReading = shownBeforeSetting = 0;
    lastReadingSetting.reset();
    steppedSettling.clear();
    link().setInterlockOverlap(false);  // a run asks the interlock as prescribed until a paced point opens
    pointReadings = {};                 // a new run: no point read yet
    rfWithNextPoint = false;
    stepPause.reset();
    calibrationHold.reset();
    frequencySendsAtRow = -1;
    // the start loading them is a step already
    if (stepDepth_ > 0 && !holdingTimers_ && link().settling().onConfirmation()) holdStepTimers(true);
    if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation);
}

void RunContext::setPhase(RunPhase phase) {
    phase_ = phase;
    if (phase == RunPhase::Idle) model::letGoRunFiles(app_);
}

void RunContext::startCwHoldTime() {
    // 60 s at clock 5000 gives a deadline of 65000. An untimed hold leaves the old deadline in
    // place; cwRowTimeUp asks cwHoldTimed first and so does not act on it.
    if (model::cwHoldTimed(settings()))
        cwDeadlineMs = Clock::instance().nowMs() + qint64(model::cwRowSeconds(settings())) * 1000;
}

bool RunContext::cwRowTimeUp() const {
    return model::cwHoldTimed(settings()) && Clock::instance().nowMs() >= cwDeadlineMs;
}

void RunContext::setCwHoldTick(float dwellMs) {
    qint64 tickMs = dwellMs >= 1 ? qint64(std::lround(dwellMs)) : 1000;
    // With a dwell of 500 ms and 200 ms left the tick comes after 200; 30 ms past the deadline the
    // remainder is -30 and becomes 1, so the interval stays positive.
    if (model::cwHoldTimed(settings()))
        tickMs = std::clamp<qint64>(cwDeadlineMs - Clock::instance().nowMs(), 1, tickMs);
    if (forms::Timer* t = form_.timer(QLatin1String(timerName(StepTimer::Dwell)))) t->setInterval(int(tickMs));
}

void RunContext::notePause() { pausedAtMs = Clock::instance().nowMs(); }

// To be called once per pause: paused at 10000 and continued at 14000, a deadline of 20000 becomes
// 24000.
void RunContext::giveCwPausedTimeBack() { cwDeadlineMs += Clock::instance().nowMs() - pausedAtMs; }

RunContext::StepMark RunContext::mark() const { return {link().runEndings()}; }

bool RunContext::runEnded(StepMark since) const { return failureToldSince(since) || !isOn(); }

// Compares counts, not phases, so a failure within the step is still seen if the phase is on again
// by now.
bool RunContext::failureToldSince(StepMark since) const { return link().runEndings() != since.endings; }

namespace {

// The phases a step's timer moves the phase out of.
bool stepping(RunPhase p) {
    return p == RunPhase::Stepping || p == RunPhase::Levelling || p == RunPhase::Dwelling || p == RunPhase::CwHold;
}

}  // namespace

void RunContext::arm(StepTimer timer, bool on) {
    if (forms::Timer* t = form_.timer(QLatin1String(timerName(timer)))) t->setEnabled(on);
    if (!on || !stepping(phase_)) return;
    switch (timer) {
        case StepTimer::Probe: phase_ = RunPhase::Levelling; break;
        case StepTimer::Dwell: phase_ = holdsCw ? RunPhase::CwHold : RunPhase::Dwelling; break;
        case StepTimer::Continue: phase_ = RunPhase::Stepping; break;
    }
}

bool RunContext::armed(StepTimer timer) const {
    const forms::Timer* t = form_.timer(QLatin1String(timerName(timer)));
    return t && t->enabled();
}

void RunContext::followSend(bool tableRun) {
    if (!stepping(phase_)) return;
    if (isSet(store().TestPaused)) {
        phase_ = RunPhase::Paused;
        return;
    }
    phase_ = tableRun ? (holdsCw ? RunPhase::CwHold : RunPhase::Dwelling) : RunPhase::Levelling;
}

void RunContext::settleFirstTick() {
    if (choices_.settling != model::SettlingMethod::Confirmed || !armed(StepTimer::Probe)) return;
    if (forms::Timer* t = form_.timer(QLatin1String(timerName(StepTimer::Probe))))
        t->setInterval(link().settledIntervalMs(FirstTickMs));
}

bool RunContext::tickBeforeSettled(StepTimer timer) {
    if (!link().settling().onConfirmation()) return false;
    // With 120 ms left the timer is armed for 120, and the caller has to return without reading.
    const int left = link().settledWaitMs(0);  // what is left of the settle time since the last confirmation
    if (left <= 0) return false;
    if (forms::Timer* t = form_.timer(QLatin1String(timerName(timer)))) {
        t->setInterval(left);
        t->setEnabled(true);
    }
    return true;
}

std::function<void()> RunContext::asStep(std::function<void()> step) {
    return [this, step = std::move(step)] {
        const QPointer<Form> form(&form_);
        enterStep();
        step();
        if (form) leaveStep();  // a step that closed its window took its timers and this context with it
    };
}

std::function<void()> RunContext::betweenSteps(std::function<void()> act, std::function<bool()> heardWithin,
                                               HeldAct held) {
    return [this, act = std::move(act), heardWithin = std::move(heardWithin), held] {
        if (stepDepth_ == 0 || (heardWithin && heardWithin())) return asStep(act)();
        // act is copied, not moved, since the control can be pressed again. The captured paused is
        // the state at the press; isPaused() in the body is asked when the act is taken.
        heldActs_.push_back([this, act, held, paused = isPaused()] {
            if (isOn() && (held == HeldAct::WhileOn || isPaused() == paused)) act();
        });
    };
}

void RunContext::afterSteps(std::function<void()> act) {
    if (stepDepth_ > 0) {
        heldActs_.push_back(std::move(act));
        return;
    }
    // The form is the timer's context object, so the act is dropped if the window is destroyed
    // first.
    QTimer::singleShot(0, &form_, std::move(act));
}

void RunContext::enterStep() {
    if (stepDepth_++ == 0 && link().settling().onConfirmation()) holdStepTimers(true);
}

void RunContext::leaveStep() {
    if (--stepDepth_ > 0) return;
    // Asks the flag and not the settling, which loadChoices may have changed within the step;
    // otherwise the timers could stay held.
    if (holdingTimers_) holdStepTimers(false);
    takeHeldActs();
}

void RunContext::takeHeldActs() {
    const QPointer<Form> form(&form_);
    // an act that closes the window takes this context with it: nothing of it is touched after
    while (form && stepDepth_ == 0 && !heldActs_.empty()) {
        std::function<void()> act = std::move(heldActs_.front());
        // Removed before it runs, because the act's own leaveStep comes back into this function:
        // with A and B queued, A's return already runs B, and this loop then finds the queue
        // empty.
        heldActs_.erase(heldActs_.begin());
        asStep(std::move(act))();
    }
}

void RunContext::holdStepTimers(bool on) {
    // HeldTimers calls holdTimers directly and leaves this flag alone, so leaveStep releases only
    // after a hold made for a step.
    holdingTimers_ = on;
    holdTimers(on);
}

void RunContext::holdTimers(bool on) {
    for (StepTimer timer : {StepTimer::Probe, StepTimer::Dwell, StepTimer::Continue})
        if (forms::Timer* t = form_.timer(QLatin1String(timerName(timer)))) t->hold(on);
}

void RunContext::beginSweep() { store().SweepActive = kTrue; }

void RunContext::endSweep() { store().SweepActive = kFalse; }

}  // namespace tarvo::runcore
