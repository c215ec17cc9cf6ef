#pragma once
// How far a run has come: points done of the total, the time since it began and the time left,
// estimated from each point's dwell and the pace the run has shown so far (what a point takes beyond
// its dwell: levelling, readings, the exchange); nothing is estimated before the first point gives a
// pace. A calibration counts per position, a multi-scan run per row; each is a pass with its own points
// and dwell. The amplifier saturation test after a calibration counts its own points. Everything reads
// the replaceable clock.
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
    // A run of these passes begins now, in its first pass.
    void begin(PassKind kind, std::vector<ProgressPass> passes);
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

    bool begun() const { return begun_; }
    // The time runs on: begun, neither finished nor stopped, not paused.
    bool running() const { return begun_ && !finished_ && pausedAtMs_ < 0; }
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
    // The time the points not yet measured will take; none before the first point has given a pace,
    // without points or once the run has stopped short of its total.
    std::optional<qint64> remainingMs() const;
    // What a point takes beyond its dwell, as measured between consecutive points of a pass; until two
    // points of a pass are measured, what the first point took beyond its dwell since the run began (0
    // before it).
    qint64 overheadMs() const { return samples_ ? overheadSumMs_ / samples_ : firstOverheadMs_; }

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
    bool stopped_ = false;  // ended before the total (stop)
    qint64 startMs_ = 0, endMs_ = 0;
    qint64 pausedMs_ = 0, pausedAtMs_ = -1;
    qint64 lastPointActiveMs_ = -1;  // the active time at the pass's last point (-1: none in this pass)
    qint64 overheadSumMs_ = 0;
    qint64 samples_ = 0;
    qint64 firstOverheadMs_ = 0;  // the first point's time beyond its dwell, from the run's beginning
    qint64 searchStartMs_ = -1;   // the active time the search on began at (-1: none on)
    qint64 searchSumMs_ = 0;      // the searches ended
    int searchSteps_ = 0;
    int measured_ = 0;  // the points measured since the run began (a resumed run begins past some)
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
