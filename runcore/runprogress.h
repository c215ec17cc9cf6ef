#pragma once
// How far a run has come: points done of the total, the time since it began and the time left,
// estimated from each point's dwell and the pace of the points measured so far: what a point took beyond
// its dwell from the point before (levelling, readings, the exchange), and what the move to a new position
// or row took (the operator moving the probe, the new pass's start), once for each pass to come. Nothing is
// estimated before two points give a pace, so the start's own work (drivers started, instruments checked)
// is no point's. A calibration counts per position, a multi-scan run per row; each is a pass with its own
// points and dwell. The amplifier saturation test after a calibration counts its own points. Everything
// reads the replaceable clock.
//
//   RunProgress& p = ...;                                    // kept with the run
//   p.begin(PassKind::Position, {{101, 1000}, {101, 1000}}); // two positions of 101 points, 1 s dwell
//   p.pointDone();  ...  p.startPass(1);  ...  p.finish();
//   runcore::showProgress(form, p);                          // after each change
#include "platform/forms/form.h"

#include <QString>
#include <QtGlobal>

#include <optional>
#include <vector>

namespace tarvo::runcore {

// What the passes of a run are: one sweep, the positions of a calibration, the rows of a multi-scan,
// the points of an amplifier saturation test.
enum class PassKind { Sweep, Position, Row, Saturation };

struct ProgressPass {
    int points = 0;      // the points the pass measures (a CW row: 1)
    qint64 dwellMs = 0;  // the dwell of each point (a CW row: its hold time)
};

class RunProgress {
public:
    // A run of these passes begins, in its first pass: its time counts from `startMs` on the clock (the
    // run's own time, model::runTimes), else from now.
    void begin(PassKind kind, std::vector<ProgressPass> passes, std::optional<qint64> startMs = std::nullopt);
    // The run moves on to pass `index` (from 0): a new position or row. The passes before it count as
    // done whole.
    void startPass(int index);
    // One more point of the pass is measured (beyond the pass's points nothing more is counted).
    void pointDone();
    // A pause counts in the elapsed time, not in the pace.
    void pause();
    void resume();
    // A threshold search at the point held begins, takes a step (a level set and the EUT checked), ends.
    // Its time counts in the elapsed time and not in the pace of a point; the searches so far, per point
    // measured, tell the time the points left will spend searching.
    void beginSearch();
    void searchStep();
    void endSearch();
    bool searching() const { return searchStartMs_ >= 0; }
    int searchSteps() const { return searchSteps_; }  // of the search on (or the last one)
    // The run has measured everything: the total is reached and the time stops.
    void finish();
    // The run ended before its total (aborted, stopped by a fault): the time stops, the points stay as
    // counted and nothing is left to estimate.
    void stop();
    // The run's time stopped at `atMs` on the clock (its end, before the boxes of its end): the elapsed
    // time stays at that figure whatever comes after (finish, stop); timeGoesOn takes it back (a second
    // sweep counts on from the same beginning).
    void stopTime(qint64 atMs);
    void timeGoesOn();

    bool begun() const { return begun_; }
    // The time runs on: begun, neither finished nor stopped, not paused.
    bool running() const { return begun_ && !finished_ && !timeStopped_ && pausedAtMs_ < 0; }
    PassKind kind() const { return kind_; }
    int pass() const { return pass_; }  // from 0
    int passes() const { return int(passes_.size()); }
    int pointInPass() const { return pointInPass_; }
    int pointsInPass() const;
    int done() const;
    int total() const;
    // Whole percent of the total, rounded down: 100 only once everything is done.
    int percent() const;
    qint64 elapsedMs() const;
    // The time the points not yet measured will take; none before two points have given a pace, without
    // points or once the run has stopped short of its total.
    std::optional<qint64> remainingMs() const;
    // What a point takes beyond its dwell: the mean, over the points measured after another of their pass,
    // of the time from that one beyond their own dwell (the pauses and the threshold searches not); 0 before.
    qint64 overheadMs() const { return samples_ ? overheadSumMs_ / samples_ : 0; }
    // What the move to a new pass takes beyond a point: the mean, over the first points of a pass measured
    // after a point of the pass before, of their time from it beyond a point's; 0 before one.
    qint64 moveMs() const;

private:
    qint64 nowMs() const;
    qint64 activeMs() const;  // elapsed time without the pauses
    qint64 searchMs() const;  // the searches' time, the one on included
    qint64 paceMs() const;    // the active time without the searches
    qint64 pointMs(int pass) const;

    bool begun_ = false;
    PassKind kind_ = PassKind::Sweep;
    std::vector<ProgressPass> passes_;
    int pass_ = 0;
    int pointInPass_ = 0;
    bool finished_ = false;
    bool stopped_ = false;      // ended before the total (stop)
    bool timeStopped_ = false;  // the run's time stopped at endMs_ (stopTime)
    qint64 startMs_ = 0, endMs_ = 0;
    qint64 pausedMs_ = 0, pausedAtMs_ = -1;
    qint64 lastPointActiveMs_ = -1;  // the pace time at the last point measured (-1: none yet)
    qint64 overheadSumMs_ = 0;
    qint64 samples_ = 0;
    qint64 moveSumMs_ = 0;  // the first points of passes, measured after the pass before: beyond their dwell
    qint64 moves_ = 0;
    qint64 searchStartMs_ = -1;  // the active time the search on began at (-1: none on)
    qint64 searchSumMs_ = 0;     // the searches ended
    int searchSteps_ = 0;
};

// "Point 45 of 101", "Position 3 of 16, point 45 of 101", "Row 2 of 3, point 10 of 50", "Saturation test,
// point 4 of 10"; during a threshold search "Point 45 of 101, threshold search step 3".
QString progressWhere(const RunProgress& p);
// "44%   elapsed 2:05   left 2:31" (no "left" while nothing can be estimated).
QString progressTimes(const RunProgress& p);
// Both on one line: "Point 45 of 101   44%   elapsed 2:05   left 2:31".
QString progressText(const RunProgress& p);
// "0:05", "2:05", "1:02:05".
QString durationText(qint64 ms);

// The run's read-out: the label `lbProgress` at the top right of the chart (charts/charthost.h) shows
// progressText, and the window's title (and the title of the window it sits in) begins with the
// percentage ("44% - "), so a minimised window tells it too. While the time runs the timer
// `TimerProgress` beside the label shows it again every second (its handler: showProgress), so the
// elapsed time moves on while nothing is recorded (before the first point, a long dwell, a threshold
// search); it stops once the time stops.
void showProgress(Form& window, const RunProgress& p);
// The read-out's timer kept ticking while the time runs, stopped otherwise (`ticking` false: stopped
// whatever the progress).
void keepProgressTicking(Form& window, const RunProgress& p, bool ticking = true);
// The label emptied and the titles as they were.
void clearProgress(Form& window);
// The titles as they were; the label keeps what it shows (the run's last figures).
void clearProgressTitle(Form& window);
// A title with the percentage in front, and the title without it.
QString titleWithPercent(const QString& title, int percent);
QString titleWithoutPercent(const QString& title);

}  // namespace tarvo::runcore
