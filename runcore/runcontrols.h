#pragma once
// The run controls the three windows share: the pause and continue of a run (the public setPause of
// each window), the RF and MOD buttons' state from the launcher's boxes, the manual step buttons and the
// set-up frames a running sweep disables. What the applications do differently is data (PauseRules);
// each run keeps its own step procedure and calls these.
#include "driverlink/driverlink.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "runcore/runcontext.h"

#include <QString>
#include <functional>
#include <utility>
#include <vector>

namespace tarvo::runcore {

// The status line of a paused run.
QString pausedStatusText();

struct PauseRules {
    driverlink::DriverLink* link = nullptr;  // the application's link: RF, interlock, "CLEAR"
    // RF off in every pause; otherwise not while the abort question is pending outside a calibration.
    bool rfOffInEveryPause = false;
    bool measureWhilePaused = true;  // cmdMeasures usable in a pause
    // RF on right after "CLEAR" (and afterClear); otherwise after resumeBeforeRf has run.
    bool rfOnRightAfterClear = true;
    // The field meter's timer reads the field while paused (a levelled radiated run).
    bool readsFieldInPause = false;
    // A continue outside a calibration shows the monitor read-out blank until the next reading.
    bool blanksMonitorAtContinue = true;
    QString pausedStatus = pausedStatusText();  // written on pause
    QString continueStatus;                     // written on continue; empty leaves the status line alone
    std::function<void(const QString&)> setStatus;
    std::function<void()> beforePause;        // first thing of a pause
    std::function<void()> prepareEventLog;    // outside a calibration, unless an abort is asked
    std::function<void()> showEventLog;       // after RF off
    std::function<void()> afterClear;         // continue: right after "CLEAR", before anything else
    std::function<void()> resumeBeforeRf;     // continue: before RF on (when RF is not on already)
    std::function<void()> resumeAfterStates;  // continue: after the RF and MOD buttons are refreshed
};

// A run's setPause continues a paused run (RunContext::isPaused), else pauses it: the captions of the
// pause buttons ("Pause" / "Continue") show which and decide nothing.
// Pauses the run: the step timers stopped first (no step goes on while RF goes off: a levelling tick falling
// due then would read the field off and step the level up), RF off (as the rules say), the manual controls
// offered, and
// in a test its Continue (the pause button) and its Abort Test, usable while the event log is open. The
// caller moves the phase to Paused (it knows what the continue goes back to). The pause and the continue
// are events of the run's results, and the progress does not count the pause. An RF off that fails ends
// the run, and the pause stops there (ctx.failureToldSince tells).
void pauseRun(RunContext& ctx, const PauseRules& rules);
// Continues a paused run. An interlock still open is told once and the run stays paused (false; the
// pause button offered to continue later); a generator failure that ends the run stops the continue
// there (false: ctx.runEnded tells). A continue closes the pause's event log still open (nothing
// written) and clears the pause request and the forward-reverse alarm. A pause taken once the point held
// was read (pauseWithPointRead) leaves RF off (switched off again where the operator left it on): the
// next point's frequency brings it back on (EutWatch::nextFrequency), never the point already read; with
// no point left in the sweep nothing goes out (no table level resent) and the run's next step ends the
// sweep as its last point does, RF off. A
// pause taken within a step (pauseWithinStep) is continued into that step: its frequency and the level
// its next send sets go out before RF on instead of what the run's rules send (never the level held at
// the pause, which a search may have found failing), no step timer is armed, and false tells the run that
// the step goes on from there rather than the run.
bool continueRun(RunContext& ctx, const PauseRules& rules);
// After the continue of a calibration (continueRun, which sent the frequency and level the generator held
// at the pause before RF on): a point held without its row is levelled again from that level, as at a new
// frequency (its first reading the first tick's wait after RF on), accepted, dwelt at and recorded only from
// readings taken since; nothing of its levelling, acceptance or dwell before the pause counts (an interlock's
// step taken back is this replay too). True when so: the run's continue goes no further. A point with its
// row (its next frequency not sent yet) is the run's own next step (false), as are a test's continues.
//   if (!runcore::continueRun(ctx_, rules)) return;
//   if (runcore::levelHeldPointAgain(ctx_)) return;
bool levelHeldPointAgain(RunContext& ctx);
// A pause asked during a step that lets events run between its own sends (a threshold search, the
// saturation test): taken there, before the step's next send, as the run's Pause takes it (`run`'s
// setPause: RF off first, the Pause row and the event log at the frequency and level held); the step waits
// in it. The operator's Continue sends the step's frequency (the frequency held, or the one of the point
// the step goes to next: RunContext::stepFreqMhz) and `nextLevelDbm`, the level of the step's next send,
// then RF on, and the step goes on where it was (true; at once when no pause is asked). A step the Abort
// Test's question paused, whose continue the interlock refused, waits here in that pause too. False when
// the run ended in the pause (Abort Test, a failure), or the step was stopped in it (stopStepInItsPause:
// the pause's controls taken back, RF off, nothing sent).
bool pauseWithinStep(RunContext& ctx, driverlink::RunHooks& run, float nextLevelDbm);
// The step waiting in its pause (pauseWithinStep) is stopped there: it ends without a continue, RF off.
void stopStepInItsPause(RunContext& ctx);
// The run is paused within the stage a calibration runs once its sweep has ended (the amplifier saturation
// test, saturationstage.h). That pause is a calibration's (RF off, no event log), and neither it nor its
// continue touches the test's Start and Pause buttons: they stay as the stage has them.
bool pausedWithinStage(const RunContext& ctx);
// Such a step under way, while it lives: a pause is taken within it (pauseWithinStep), and the Abort
// Test's question pauses it as its own pause, so that a declined Abort gives the step its own frequency and
// level back (RF on: RunContext::stepLevelDbm, which the step keeps up to date) and the step goes on.
class StepTakingPauses {
public:
    explicit StepTakingPauses(RunContext& ctx) : ctx_(ctx), was_(std::exchange(ctx.stepTakesPauses, true)) {}
    ~StepTakingPauses() {
        ctx_.stepTakesPauses = was_;
        ctx_.stepLevelDbm.reset();
        ctx_.stepFreqMhz.reset();
    }
    StepTakingPauses(const StepTakingPauses&) = delete;
    StepTakingPauses& operator=(const StepTakingPauses&) = delete;

private:
    RunContext& ctx_;
    bool was_;
};
// A wait of `ms` within a step that holds RF on (a search's recovery at its level): the operator's
// controls are heard all along (the Abort Test takes RF off at once, not once the wait is over). False
// when the run ended meanwhile.
bool waitHearingOperator(RunContext& ctx, double ms);
// A test's pause asked (pauseAsked) taken once the point held has been read and before anything of the
// next point has gone out (`run`'s setPause): its continue brings RF back on with the next point only.
void pauseWithPointRead(RunContext& ctx, driverlink::RunHooks& run);

// A pause is asked (the Pause button, a NOGO that pauses the test, the forward-reverse alarm): a run
// takes it once the point held has been read, before anything of the next point goes out (its level is
// kept for its frequency, and the frequency waits for the continue); a threshold search takes it before
// its next step (pauseWithinStep).
bool pauseAsked(const RunContext& ctx);

// The Pause button of a test: a press asks for a pause, taken once the point dwelt at is read (or before
// a search's next step). In a pause the
// button reads "Continue" and a press continues the run (`run`'s setPause).
void pressPause(const RunContext& ctx, driverlink::RunHooks& run);
// The operator's Abort Test of a test, or Abort Cal of a calibration, under way, paused or not: "Sure you
// want to FINISH?" asked with RF off (the store's AbortRequest set while it waits), in the run's own box. A
// run not paused yet is paused for the question (its setPause) and continued again when the operator
// declines; a paused run stays paused whatever the answer, RF never on again: nothing of the run goes on
// while it is asked, Cancel leaves it paused (only its Continue goes on), and OK leaves the run's end nothing
// to send but RF and modulation off. Finish: confirmed, the abort noted (the caller ends the run); Declined;
// Ended: the run ended meanwhile (a failed RF off), nothing asked.
enum class AbortAnswer { Finish, Declined, Ended };
// The finish question's box as a run asks it: its icon and its title.
struct FinishBox {
    int icon = vbQuestion;
    QString title = DefaultMsgTitle;
};
AbortAnswer askToFinish(RunContext& ctx, driverlink::RunHooks& run, const FinishBox& box = {});
// The window's exit asked while a run is on ("Are You Sure you want to EXIT ?", windows/closing.h): the run is
// held for the question as Abort's question holds it: a run not paused yet is paused (its setPause: the step
// timers stopped, RF off), RF off in any case, so nothing of it goes on while it is asked. OK ends it (the
// exit's abortForExit); Cancel leaves it paused, RF off: only its Continue goes on. The saturation test after a
// calibration is held so in its own pause (saturationstage.h), its Continue reading the point held again.
// Nothing for a run at rest, ending, or making its table.
void holdForExitQuestion(RunContext& ctx, driverlink::RunHooks& run);
// After a continue the open interlock refused, the run stays paused: a test is continued from the pause
// button once the interlock is shut; a calibration keeps its own pause button.
void offerContinueOnPauseButton(const RunContext& ctx);
// The operator's manual controls a pause offers taken back: the RF, MOD and measure buttons off (RF and MOD
// shown as the generator holds them), the frequency and level step buttons hidden.
void manualControlsOff(Form& w);
// The run's controls after every end of a run, however it ended (in a pause too: a calibration's pause
// greys Start Test, and a pause offers the manual controls, whose RF button would switch the field on with
// no run): the manual controls off, Start Test and Start Cal offered again, Start Test usable, the pause
// buttons read "Pause" and the test's is off.
void runControlsAfterEnd(Form& w);

// The RF and MOD buttons pressed and captioned from the last value sent to the generator.
void ShowRFState(Form& w);
void ShowModState(Form& w);
void showFreqSpin(Form& w, bool show);
void showLevelSpin(Form& w, bool show);

// A control by name and index (-1: a single control).
using ControlRef = std::pair<QString, int>;
void enableControls(Form& w, const std::vector<ControlRef>& controls, bool enable);

// ---- set-up dialogs beside a run ---------------------------------------------------------------------

// A run takes its settings at START: from START's first question (its checks, the test information) until
// the run is back at rest, `app`'s run holds them (RunHooks::holdsSettings), and nothing a set-up dialog
// writes reaches it.
bool runHoldsSettings(model::App app);
// A set-up dialog left open beside its window changes nothing a calibration or test runs with, from START's
// first question to the run's end, as the window's own set-up, greyed while it runs, changes nothing (the
// automotive limit editor's Apply and power-limit Save, the conducted closed loop's limit approach, the
// rows of the multi-scan dialogs): true when `app`'s run holds its settings, the operator told that `what`
// waits for the run's end ("The limit is not applied").
bool changeRefusedWhileRunning(model::App app, const QString& what);
// The same for a file beside a settings file (its levelling choices, its EUT monitoring), which a run of the
// application working with that settings file reads at its start: refused while that run holds its settings.
bool sideFileChangeRefusedWhileRunning(const QString& settingsPath, const QString& what);

// ---- start delay ---------------------------------------------------------------------------------

// The whole seconds of the start delay typed into tbStartDelay (a decimal comma is read as a point);
// 0 when the box is off or the text reads as 0 or less. Up to the box's 36000 s.
qint32 startDelaySeconds(bool boxTicked, const QString& text);

}  // namespace tarvo::runcore
