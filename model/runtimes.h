#pragma once
// The times a run's reports state, each read once off the program's one replaceable clock: when the run's
// time began (a test: its information given, the dialog's Done; a calibration: its START), when it ended
// (its RF off, before any box of its end) and the time between. The date and time of a test, the elapsed
// time of its report's end and of its progress, the times of its results and of its event log, the time a
// calibration's report and level table are named by: one figure for each, told in the wall clock's time
// of day by one reading of the clock's wall time (Clock::wallMs) taken as the run's time begins.
//
//   model::runTimes().begin();                       // Done: the test's time begins
//   ... model::runTimes().end();                     // RF off at the run's end: its time stops
//   const QDateTime named = model::runTimes().endTime();
//   const qint64 seconds = model::runTimes().elapsedSeconds();
#include <QDateTime>
#include <QtGlobal>

namespace tarvo::model {

class RunTimes {
public:
    // The run's time begins now: the end of an earlier run is forgotten.
    void begin();
    // The run's time stops now; a later call changes nothing until the next begin (a run ends once,
    // however many of its procedures say so).
    void end();
    // The end is taken back: the time runs on from the same beginning (a second sweep of the test).
    void goOn();

    bool begun() const { return begun_; }
    bool ended() const { return endMs_ >= 0; }
    // The clock's milliseconds at the beginning; the clock's now when the time never began.
    qint64 startMs() const;
    // The clock's milliseconds at the end (-1: not ended).
    qint64 endMs() const { return endMs_; }
    // From the beginning to the end, or to now while the time runs (0 when it never began).
    qint64 elapsedMs() const;
    // The same in whole seconds, a half second up: the one figure of the elapsed time.
    qint64 elapsedSeconds() const { return wholeSeconds(elapsedMs()); }
    static qint64 wholeSeconds(qint64 ms);

    // In the wall clock's time: the beginning, the end (now while the time runs), any reading of the clock.
    QDateTime startTime() const { return timeAt(startMs()); }
    QDateTime endTime() const;
    QDateTime now() const;
    QDateTime timeAt(qint64 clockMs) const;

private:
    bool begun_ = false;
    qint64 startMs_ = 0;
    qint64 endMs_ = -1;
    // the wall clock's time read at one reading of the clock, as the time began
    QDateTime anchorTime_;
    qint64 anchorMs_ = 0;
};

// The times of the run in progress, or of the last run (one run goes at a time).
RunTimes& runTimes();

}  // namespace tarvo::model
