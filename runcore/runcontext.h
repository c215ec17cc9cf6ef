#pragma once
// The context of one application's run: its window's form, its driver link, its settings and display
// records, its phase (stored here and set only through here), and the state every run keeps the same
// way. Each run object owns one (a member); the shared rules of runcore/ work on it.
//
//   RunContext ctx_{window, model::App::Conducted};
//   const auto step = ctx_.mark();          // a step begins
//   if (ctx_.runEnded(step)) return;        // ... and stops where the run ended
#include "driverlink/driverlink.h"
#include "model/app.h"
#include "model/computedlevel.h"
#include "model/displaysetting.h"
#include "model/levellingchoices.h"
#include "model/testending.h"
#include "model/testsettings.h"
#include "runcore/eutwatch.h"
#include "runcore/runphase.h"
#include "runcore/runprogress.h"

#include <QString>
#include <QtGlobal>

#include <functional>
#include <utility>
#include <vector>

#include <optional>

namespace tarvo {
class Form;
struct GlobalStore;
}  // namespace tarvo

namespace tarvo::runcore {

// How a test ended, for the last lines of its report and the end event of its results (runend.h): the one
// wording of model/testending.h.
using TestEndKind = model::TestEndKind;
using TestEnd = model::TestEnd;

// The timers of a run's step chain.
enum class StepTimer { Probe, Dwell, Continue };
const char* timerName(StepTimer timer);

class RowChecks;

class RunContext {
public:
    RunContext(Form& form, model::App app);
    RunContext(const RunContext&) = delete;
    RunContext& operator=(const RunContext&) = delete;

    // ---- the run's door ----------------------------------------------------------------------------------
    // Everything a run reaches outside itself it reaches through these, never through the global
    // store() or the per-application procedures of driverlink/procedures.h:
    //   ctx_.link().setLevel(level)          generator commands (an Outcome: runcore::ended ...)
    //   ctx_.link().powerMeterReading()      meter readings as values (driverlink/meterreading.h)
    //   ctx_.settings().StopFreq             the application's test settings (CondSettings ...)
    //   ctx_.display()                       its display record (CondDisplay ...)
    //   ctx_.store().MakingTable             the run's records and run flags
    Form& form() const { return form_; }
    model::App app() const { return app_; }
    driverlink::DriverLink& link() const;
    model::TestSettings& settings() const;
    model::DisplaySetting& display() const;
    // The records the run works on: its application's tables and points, the current frequency and
    // level, and the run flags the link, the chart and the dialogs read (MeasureActive, SweepActive,
    // MakingTable, ManualMeasure, TestPaused, PauseRequest, AbortRequest ...). Today the program's one
    // store; a run takes it here.
    GlobalStore& store() const;
    // The title of the run's boxes: the test's own, or the program's.
    QString messageTitle() const;

    // ---- the levelling choices ---------------------------------------------------------------------------
    // The application's levelling choices (model/levellingchoices.h: all off by default), as read by
    // loadChoices() at the run's start from the file beside the settings file in use; the driver link's
    // settling follows them. A file that cannot be taken is told in a box and leaves the defaults.
    const model::LevellingChoices& choices() const { return choices_; }
    void loadChoices();
    // The settings file the choices belong to: the one in use, else the application's default.
    QString settingsFilePath() const;

    // How the window writes its default settings files (its SaveDefaultSettings), set by the run: a
    // calibration's table, once written, is kept in them at once (labsettings.h).
    std::function<void()> saveDefaultSettings;

    // ---- the EUT watched (eutwatch.h; off unless the monitoring beside the settings file sets a channel) -----
    EutWatch& eut() { return eut_; }
    const EutWatch& eut() const { return eut_; }

    // ---- how far the run has come (runresults.h shows and feeds it) ----------------------------------------
    RunProgress& progress() { return progress_; }
    const RunProgress& progress() const { return progress_; }

    // ---- the phase --------------------------------------------------------------------------------------
    RunPhase phase() const { return phase_; }
    // A run back at rest (Idle) lets go the files its test held (model::holdRunFiles).
    void setPhase(RunPhase phase);
    // The run is under way (runIsOn of the phase): the driver link's RunHooks::isRunOn, and what a
    // START / Abort button decides by (its caption only shows it).
    bool isOn() const { return runIsOn(phase_); }
    // The run is paused: the driver link's RunHooks::isPaused, and what a Pause / Continue button decides
    // by. The store's TestPaused follows the pause and the continue for the chart and the event log, which
    // read it; it decides nothing here.
    bool isPaused() const { return phase_ == RunPhase::Paused; }
    // The run holds the settings it took at START (holdsSettings of the phase: from START's first question
    // until it is back at rest): the driver link's RunHooks::holdsSettings.
    bool holdsSettings() const { return runcore::holdsSettings(phase_); }

    // ---- has the run ended? ------------------------------------------------------------------------------
    // Where a step began: the link's count of run endings then.
    struct StepMark {
        int endings = 0;
    };
    StepMark mark() const;
    // The one answer to "has the run ended?" for a step that began at `since`: the communication-error
    // routine (or the automotive power limit) ran meanwhile, or the run is no longer on (it has ended,
    // is ending, or has gone back to its start).
    bool runEnded(StepMark since) const;
    // The same for a step that begins now (a late timer tick, a step after a box): the phase alone.
    bool runEnded() const { return !isOn(); }
    // The communication-error routine (or the power limit) has run since `since`: it has told the
    // operator already (a start that failed to link asks whether to tell it).
    bool failureToldSince(StepMark since) const;

    // ---- the step chain's timers ---------------------------------------------------------------------------
    // Arms (or stops) a timer of the step chain. Arming moves the phase with it while the run steps
    // (Stepping, Levelling, Dwelling, CwHold; never out of a pause, a wait, the table making or the end):
    // the levelling timer to Levelling, the dwell timer to Dwelling (CwHold while a CW hold is held),
    // the step timer to Stepping.
    void arm(StepTimer timer, bool on = true);
    bool armed(StepTimer timer) const;
    // A frequency or level send has armed the next timer through the driver link (the dwell timer in a
    // table run, the levelling timer in a levelled one; nothing while the run is paused): the phase
    // follows, as arm() would move it.
    void followSend(bool tableRun);
    // The levelling's first tick at a new frequency, the point's sends done: with the settling on
    // confirmation it comes when what is left of the settle time after the last confirmed setting has
    // passed, instead of the prescribed second after the frequency; with the prescribed waits it stays as
    // the frequency command armed it. Armed after the point's last send, so no tick reads between them.
    void settleFirstTick();
    static constexpr int FirstTickMs = 1000;
    // A levelling tick reads only once the settle time after the last confirmed setting has passed (the
    // settling on confirmation): when it has not, the tick is armed again for what is left and true is
    // returned (the tick reads nothing now). With the prescribed waits always false.
    bool tickBeforeSettled(StepTimer timer);

    // ---- one step at a time --------------------------------------------------------------------------------
    // A step of the run (its start, a tick of its step chain, a pause or a continue) runs whole before the
    // next begins. With the settling on confirmation, whose waits may outlast a timer's interval, no timer
    // of the step chain ticks while a step sends and waits: a tick that falls due meanwhile comes once the
    // step has returned (a tick between two steps would find the run between them: no levelling yet, RF
    // not on yet). With the prescribed waits the timers keep their own rules.
    //   w.onTimer("TimerProbe", ctx_.asStep([this] { levelling.probeTick(); }));
    std::function<void()> asStep(std::function<void()> step);
    // An operator's control that pauses or stops a calibration (its Pause, its Abort Cal) is taken between
    // the run's steps, never within one: pressed while a step sends or reads (its commands let the window's
    // events in), it is taken once that step has returned, so no step goes on with RF off from a pause it
    // did not see, nor acts on a reading taken across it (a level sent, a point accepted or recorded). Taken
    // then only with the run still on: the Pause (`HeldAct::AsPressed`) only paused or not as it was (a
    // Pause pressed as the step paused for the interlock is no continue), Abort Cal (`HeldAct::WhileOn`)
    // whatever the pause (its question keeps the pause it finds: a Pause pressed before it is taken first,
    // and the question is asked in that pause). Pressed between steps, it is taken at once (as a step), as it
    // is within a step that listens for it (`heardWithin` true: the radiated saturation test, which the
    // calibration button stops).
    //   w.onClick("cmdMakePause", ctx_.betweenSteps([this] { setPause(); }));
    //   w.onClick("cmdMakeExec", ctx_.betweenSteps([this] { makeExecClick(); }, {}, HeldAct::WhileOn));
    enum class HeldAct { AsPressed, WhileOn };
    std::function<void()> betweenSteps(std::function<void()> act, std::function<bool()> heardWithin = {},
                                       HeldAct held = HeldAct::AsPressed);
    // The step chain's timers held while it lives, whatever the settling (a step that lets events run
    // between its own sends, as a threshold search does, is never entered by a tick of the run).
    // An act that waits for the run's steps under way to return (the window's close held through a
    // calibration's saturation test and its table): taken as the outermost step returns, whatever the phase
    // then; with no step under way, from the window's next event pass.
    void afterSteps(std::function<void()> act);
    class HeldTimers {
    public:
        explicit HeldTimers(RunContext& ctx) : ctx_(ctx) { ctx_.holdTimers(true); }
        ~HeldTimers() { ctx_.holdTimers(false); }
        HeldTimers(const HeldTimers&) = delete;
        HeldTimers& operator=(const HeldTimers&) = delete;

    private:
        RunContext& ctx_;
    };

    // ---- the sweep flag ---------------------------------------------------------------------------------------
    // The store's SweepActive, which the driver link, the chart and the instrument dialogs read: on from
    // the run's scan preparation to its end (and for a saturation test after a calibration), set and
    // cleared only here.
    void beginSweep();
    void endSweep();

    // ---- the timed CW hold of a multi-scan row --------------------------------------------------------------
    // A CW hold begins (or begins again, a level range's Retry): a CW row of a multi-scan test is held its CW
    // time from now, on the monotonic clock (model::cwRowSeconds); a single scan in CW is held until the
    // operator ends it (model::cwHoldTimed).
    void startCwHoldTime();
    // A CW row's time is up: the run goes on to its next row or ends (a single scan's hold never has a time).
    bool cwRowTimeUp() const;
    // The dwell timer's interval for the next tick of a CW hold, which asks about the interlock and the time:
    // the scan's dwell `dwellMs` (a second when it has none, as a CW row of the multi-scan dialog has), never
    // past a timed row's end, so the row ends on its time.
    void setCwHoldTick(float dwellMs);
    // A pause begins now; the continue gives a timed CW row the paused time back (the row is held its
    // whole time with RF on).
    void notePause();
    void giveCwPausedTimeBack();

    // ---- what every run keeps the same way -----------------------------------------------------------------------
    // A CW hold is under way and shows as its own phase (conducted and automotive; a radiated hold
    // shows as the dwelling and levelling of its steps).
    bool holdsCw = false;
    qint64 cwDeadlineMs = 0;               // a timed CW hold of a multi-scan row ends here (startCwHoldTime)
    qint64 pausedAtMs = 0;                 // when the run last paused (notePause)
    RunPhase pausedFrom = RunPhase::Idle;  // what a continue goes back to
    bool replayStep = false;               // the interlock took the step back: the continue plays it again
    qint16 breakIndex = 0;                 // the next break point of the sweep, 0..5
    // The test's report waits for its end lines: set when a test (not a calibration) begins its results,
    // cleared when the end writes them or takes back a header the test never used (runend.h).
    bool testReportOpen = false;
    // The parts of the test's range in the order it takes them (its sweep, its rows), set when a test
    // begins its results: what it did not test, when it ends short of its last frequency (runend.h).
    std::vector<model::TestSpan> testSpans;
    // A paced calibration wait holds the dwell timer (calibrationpace.h): the timer's own interval and
    // the one the wait set.
    struct PacedDwell {
        int prescribedMs = 0;
        int pacedMs = 0;
    };
    std::optional<PacedDwell> pacedDwell;
    // The link's count of RF offs when the computed levelling last took a reading (slowsettling.h).
    int rfOffsSeen = 0;
    // The setting (frequency, level, the link's count of RF offs) at which the computed levelling last
    // accepted a point on a reading taken there (calibrationpace.h rowReadingInHand).
    using AcceptedAt = model::SteppedSettling::Setting;
    std::optional<AcceptedAt> acceptedAt;
    // What the probe of the run's levelling showed (slowsettling.h noteLevelledReading): its last reading of
    // the levelled quantity (0: no value, or none yet) and the frequency and level it was taken at, and the
    // last reading taken before the frequency and level in force, which a probe that holds its output
    // between updates still shows until it updates.
    float lastLevelledReading = 0;
    std::optional<std::pair<float, float>> lastReadingSetting;
    float shownBeforeSetting = 0;
    // The stepped levelling's readings, confirmed where the computed levelling on the confirmed settling gave
    // a point to the steps (slowsettling.h steppedReadingSettled).
    model::SteppedSettling steppedSettling;
    // How the run is ending, when something other than its last point ends it (runend.h noteOperatorAbort,
    // noteFaultEnd): taken by the end.
    std::optional<TestEnd> endNoted;
    // The checks of a multi-scan row's start under way (rowchecks.h): a fault noted meanwhile refuses the row.
    const RowChecks* rowChecks = nullptr;
    // How a calibration that did not run to its end ended, noted with its report for its results
    // (calibrationend.h).
    std::optional<model::TestEnding> calibrationEnding;
    // The table a calibration makes, while its results are begun and not written yet (beginResults,
    // finishResults): an end that makes no report of its own writes them (calibrationend.h
    // closeCalibrationResults), named by that table.
    std::optional<QString> calibrationResultsOpen;
    // The levels the point the levelling holds was read at (unusablereading.h): the point (its pass, the
    // points done before it, its frequency), the levels read with a value and the lowest read over range.
    // Forgotten at a run's start (loadChoices) and at a continue.
    struct PointReadings {
        int pass = -1;
        int pointsDone = -1;
        float freqMhz = 0;
        std::optional<float> lastValueDbm;     // the level of the last reading with a value
        std::optional<float> highestValueDbm;  // the highest level read with a value
        std::optional<float> overRangeDbm;     // the lowest level read over range
        QString overRangeMeter;                // the meter that read over range there
    };
    PointReadings pointReadings;
    // A pause taken within a step that lets events run between its own sends (a threshold search,
    // runcontrols.h pauseWithinStep): the step's frequency and the level its next send sets, which the
    // continue sends before RF on whatever the operator stepped by hand (never the level held at the
    // pause: a search's level that failed), the run's frequency and level in force, the phase the step
    // ran in, whether the operator has continued, and whether the step was stopped in its pause (it ends
    // there, RF off: the calibration button in the saturation test's pause).
    struct StepPause {
        float freqMhz = 0;
        std::optional<float> levelDbm;
        float curFreq = 0, curLevel = 0;
        RunPhase phase = RunPhase::Idle;
        bool continued = false;
        bool stopped = false;
    };
    std::optional<StepPause> stepPause;
    // Such a step is under way (runcontrols.h StepTakingPauses): a pause, and the Abort Test's pause for
    // its question, are the step's own; the level the step holds or sends next, which the continue of
    // such a pause brings back (never a level the step has left, which a search may have found failing),
    // and the frequency of the point it goes to next where it moves on to one (the saturation test's;
    // unset: the frequency held).
    // The stage a calibration runs once its sweep has ended is under way (the amplifier saturation test,
    // saturationstage.h), and whether the operator stopped it (its button, Start Test's question answered OK,
    // the window's or the program's exit): it then files its stop as the operator's, whatever else the stop
    // met (the drivers told "EXIT").
    struct StageUnderway {
        bool stoppedByOperator = false;
    };
    std::optional<StageUnderway> stage;
    bool stepTakesPauses = false;
    std::optional<float> stepLevelDbm;
    std::optional<float> stepFreqMhz;
    // A calibration's pause (runcontrols.h pauseRun): the frequency and level the generator held, the run's
    // frequency and level in force then, and whether the point held had its row already (its next frequency
    // not sent yet). The continue sends that frequency and level again before RF on, whatever went out by
    // hand in the pause, and levels a point without its row again from there (levelHeldPointAgain).
    struct CalibrationHold {
        float freqMhz = 0;
        std::optional<float> levelDbm;
        float curFreq = 0, curLevel = 0;
        bool recorded = false;
    };
    std::optional<CalibrationHold> calibrationHold;
    // The link's count of frequencies sent when the run last recorded a point (runresults.h addResultPoint):
    // a point held is recorded while no frequency went out since. -1: none recorded in this run.
    int frequencySendsAtRow = -1;
    // A test paused once the point held was read, before anything of the next point went out
    // (runcontrols.h pauseWithPointRead): its continue leaves RF off, and the next point's frequency
    // (EutWatch::nextFrequency) brings it back on, so no point already read gets its field again.
    // Forgotten at a run's start (loadChoices).
    bool rfWithNextPoint = false;

private:
    void enterStep();
    void leaveStep();
    void takeHeldActs();
    void holdStepTimers(bool on);
    void holdTimers(bool on);

    Form& form_;
    model::App app_;
    RunPhase phase_ = RunPhase::Idle;
    int stepDepth_ = 0;                            // steps under way (a step's box may run another)
    bool holdingTimers_ = false;                   // the step chain's timers are held
    std::vector<std::function<void()>> heldActs_;  // the operator's acts pressed within a step (betweenSteps)
    model::LevellingChoices choices_;
    RunProgress progress_;
    EutWatch eut_;
};

}  // namespace tarvo::runcore
