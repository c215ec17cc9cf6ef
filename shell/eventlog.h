#pragma once
// The event-log window LogUi: opened when a running test is paused. Save adds the event (its note) to
// the run's results, on the disk in their journal at once as a point is, appends an event block to the
// test's report file, stores the event in the run trace, marks the calling window's chart and closes
// the window; Close (or the window's frame) closes it without writing. Neither continues the
// run: it stays paused until the operator's Continue or Abort Test, which close a log still open as its
// Close does. It also appends the other blocks the runs add to the report (corrected table, automotive
// test values, end and abort of a test).

#include "model/app.h"
#include "platform/forms/form.h"

#include <QPointer>

namespace tarvo::shell {

// The five box texts of an event.
struct EventReadings {
    QString freq, level, field, forward, reverse;
};

// The lines of an event block (without the trailing line end that the append adds).
QString eventBlockText(model::App app, qint32 testMethod, int eventNumber, const QString& time, const QString& elapsed,
                       const EventReadings& r, const QString& note);
// The transfer impedance of a closed-loop event: "12.34 ohm", or "-----" without a usable current.
QString transferImpedanceText(const QString& forward, const QString& monitor);
// The automotive test-values block: "Test values:", the heading row and one row per test frequency,
// each line ending with CR LF (the append adds one line end more).
QString testValuesText(qint16 standardPart);
// The test's own time, counted on the program's replaceable clock (model::runTimes): beginTestTime()
// begins it and stamps the store's TestStartTime as the test begins (its information given, its sweep
// about to start), so that the time spent in the questions and the dialog before is none of the test's;
// endTestTime() stops it as the run ends (its RF off, before any box of its end) and leaves the elapsed
// seconds in TestStartTime, the figure its report's end line and its progress state; testTimeGoesOn()
// takes that end back (a second sweep counts on from the first's beginning). elapsedSinceStart() is the
// time since such a stamp (a day at most), as its event blocks state it.
void beginTestTime();
void endTestTime();
void testTimeGoesOn();
float elapsedSinceStart(float startSeconds);

// An instrument event of the running test, one line (a fault the driver link cured by a resend): appended
// to the test's report, among its event blocks. Outside a test (a calibration, a manual measurement, no
// report) nothing is written. The driver link's event log is this one (driverlink::setEventLog).
void logInstrumentEvent(const QString& line);

class EventLogWindow : public Form {
    Q_OBJECT
public:
    explicit EventLogWindow(QWidget* parent = nullptr);

    void InitLoggin(Form* caller, const QString& note);
    void InitLogginCond(Form* caller, const QString& note);
    void InitLogginAuto(Form* caller, const QString& note);
    // The point the event names, as the generator holds it ("80.800 MHz", "-30.0 dBm"): the run's pause
    // puts the point it holds in place of the last point it recorded. Readings the log was given of
    // another frequency or another level (a run that pauses before it reads the point held, a search that
    // holds a level of its own at the point, `readingsAtLevelHeld` false) are not the generator's: the
    // log shows the level held, and no reading.
    void showPointHeld(const QString& freq, const QString& level, bool readingsAtLevelHeld = true);
    void PrintTableCond(const QString& text);
    void printVurizorTestData();
    // The end block of a test; `howEnded` (a test that did not run to its end: aborted, stopped by a
    // fault) is a line of its own under "End Test".
    void EndTestLog(Form* caller, const QString& howEnded = {});
    void AbortTestLog();

    void Save();
    void CloseLog();

    model::App app() const { return app_; }
    EventReadings readings() const;

private:
    void init(Form* caller, model::App app, const QString& note);
    // A window loaded only to append to the report (at the end of a test) is unloaded again, so the
    // next pause loads it anew with the time of that pause.
    void unloadWhenHidden();
    void placeMarker(int eventNumber, const EventReadings& r, const QString& note);
    QPointer<Form> caller_;
    model::App app_ = model::App::Radiated;
    bool finished_ = false;
};

// The window of the current pause, loaded when none is open.
EventLogWindow* LogUi();
EventLogWindow* existingLogUi();
// The pause is over (its continue, the end of the test): the pause's event log, when open, is closed as
// its Close closes it, nothing written.
void closeEventLog();

}  // namespace tarvo::shell
