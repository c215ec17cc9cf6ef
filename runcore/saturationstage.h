#pragma once
// The amplifier saturation test a radiated or conducted calibration runs once its sweep has ended: a stage
// of the run with points of its own, each read whole with RF on, that lets the window's events in between
// its sends. What the two tests do alike:
//   - the calibration's Pause is heard within the test and taken before its next send: RF off at once, as
//     a calibration's pause (no event log); the Continue sends the frequency and the first level of the
//     point held, then RF on, and that point is read again from its start. A point an RF off met anywhere
//     (the pause of the Abort question, a fault) is read again, or not at all: never on readings taken
//     across it;
//   - the calibration button stops the test: once the point under way is read, or at once in its pause
//     (RF stays off from the pause on); Start Test's question answered OK stops it in the question's
//     pause, and an exit (the window's X, the program's) at once, the window closing once the
//     calibration has made its table: each a stop of the operator's;
//   - the interlock pauses the test as it pauses every run: the question that finds it open (before a level,
//     after a point's last reading, at the RF on of the test's start) switches RF off and tells the operator,
//     and the test takes its own pause there (its continue refused while the interlock is still open); the
//     point is read again after the Continue, so no point is judged from readings the interlock cut;
//   - the window's or the program's exit asked during the test holds it in its own pause for the question
//     (runcontrols.h holdForExitQuestion): RF off while it is asked; Cancel leaves it paused;
//   - a test stopped so, by an abort or by a fault says where: the status line, the progress read-out (its
//     count stays at the points read) and a line of its file, instead of the end of a whole test; one stopped
//     in the interlock's pause says the interlock stopped it.
//
//   runcore::SaturationStage stage(ctx_, run_, points, stopMhz);
//   stage.heading(f, level);             // the point the test goes to
//   while (...) {
//       if (!stage.pointBegins()) break; // a pause taken here; false: stopped
//       ... a send ...
//       if (stage.interrupted()) continue;
//       if (!stage.sendsLevel(level)) continue;
//       ... the readings ...
//       if (!stage.readWhole()) continue;
//       stage.pointDone();
//   }
//   if (const std::optional<QString> stopped = stage.end(ranToItsEnd)) ... write *stopped ...
#include "driverlink/hooks.h"
#include "runcore/runcontext.h"
#include "runcore/runcontrols.h"

#include <QString>

#include <optional>

namespace tarvo::runcore {

// The calibration's buttons while the saturation test runs are heard within it (RunContext::betweenSteps).
bool saturationTestRuns(const RunContext& ctx);
// The calibration's Pause during the test: a pause asked, taken before the test's next send; in the test's
// pause, its Continue. A test run within a pause of the calibration (its Abort Cal's) takes none.
void pressSaturationPause(RunContext& ctx, driverlink::RunHooks& run);
// The calibration button during the test: it stops, once the point under way is read, or at once in its
// pause; its stop is the operator's.
void stopSaturationTest(RunContext& ctx);
// Start Test's "Sure you want to FINISH?" answered OK during the test (askToFinish): the test stops in the
// pause the question took, RF off, as its button stops it there, and says so as the operator's; the
// calibration, ended already, is not ended again. False when no test is under way.
bool finishSaturationTest(RunContext& ctx);
// An exit during the test (the window's or the program's, RunHooks::abortForExit): the test stops at once,
// as the operator's (the exit takes RF off), and the calibration makes its table. False when no test is
// under way.
bool stopSaturationTestForExit(RunContext& ctx);
// The window's close, its exit answered, during the test: the window stays until the calibration has made
// its table and its steps have returned, then closes, the exit's question not asked again (the exit itself
// has stopped the test: stopSaturationTestForExit), and the program's exit, when it was the program's, goes
// on then. True when the close is so held (the close handler cancels this one); false with no test under
// way.
bool closeAfterSaturationTest(RunContext& ctx);

class SaturationStage {
public:
    // The test begins, over `points` points up to `stopMhz`: its progress read-out counts them, and the
    // operator's Pause and Abort within it are its own (StepTakingPauses).
    SaturationStage(RunContext& ctx, driverlink::RunHooks& run, int points, float stopMhz);
    ~SaturationStage();
    SaturationStage(const SaturationStage&) = delete;
    SaturationStage& operator=(const SaturationStage&) = delete;

    // The point the test goes to next: its frequency and the level it is first sent (what the continue
    // of a pause before it sends).
    void heading(float freqMhz, float levelDbm);
    // That point (or the test's start at it) begins: a pause asked is taken now, before its first send,
    // and waits for the operator. False when the test stops here: its button (before, or in the pause),
    // or the run ended (an abort, a fault).
    bool pointBegins();
    // Since the point began a pause was asked, RF went off or the run ended: the point goes back to
    // pointBegins, which takes the pause or tells the stop, and is read again from its start.
    bool interrupted() const;
    // A level of the point, sent only while the point is not interrupted: the interlock is asked first (its
    // question lets the window's events in), then the level goes out with no event between, so a Pause
    // pressed until then holds it back (RF goes off before it). False when it did not go out or the point
    // was interrupted as it went (the interlock open: the test's pause asked, a pause asked, the run ended):
    // back to pointBegins.
    bool sendsLevel(float dbm);
    // The point's readings are all taken: the interlock is asked anew, since a door opened after the last
    // answer cuts RF under them with the link not knowing (open: the test's pause asked). False when the point
    // is read again (the interlock open, interrupted): back to pointBegins.
    bool readWhole();
    // RF on at the test's start (on already when a pause's continue switched it on). False when it is not on:
    // the interlock refused it (the test's pause asked) or the run ended: back to pointBegins.
    bool switchesRfOn();
    // The point was read whole: the read-out counts it.
    void pointDone();
    // The test ends, `ranToItsEnd` or not. One stopped before its last point says where: the status line
    // (stoppedStatus) and its progress read-out stopped at the points read, and the line for its file is
    // returned ("Saturation test aborted by the operator at 84.000 MHz. Not tested: 88.200 MHz to 100.000
    // MHz."); nothing for a test that ran to its end. A pause asked and not taken is dropped.
    std::optional<QString> end(bool ranToItsEnd);
    // The status line of a stopped test: "   SATURATION TEST aborted by the operator at 84.000 MHz".
    QString stoppedStatus() const { return stoppedStatus_; }

private:
    bool goesOn() const;
    void showPaused(bool paused);
    // Asks the interlock; open, the test's pause for it is asked. True when it is open.
    bool interlockFoundOpen();
    void pauseForInterlock();

    RunContext& ctx_;
    driverlink::RunHooks& run_;
    StepTakingPauses ownPauses_;
    RunContext::StepMark mark_;
    // a test run within a pause of the calibration (after its Abort Cal) takes no pause of its own
    bool takesPauses_ = true;
    int points_ = 0, done_ = 0;
    float stopMhz_ = 0;
    float headingMhz_ = 0, headingDbm_ = 0;
    int rfOffs_ = 0;
    // the test waits in the pause the interlock asked for (until its continue)
    bool heldByInterlock_ = false;
    QString labelBeforePause_;
    QString stoppedStatus_;
};

}  // namespace tarvo::runcore
