#pragma once
// The parts of ConductedRun, one class per concern and a .cpp each. Every part is made by the run and
// reaches the bench only through the run's context (RunPart::ctx_: the link, the settings, the display
// record, the run's records and its phase); the parts call each other through the run (run_.parts()).
#include "conducted/run/computedlevel.h"
#include "driverlink/meterreading.h"
#include "model/leveltables.h"
#include "model/results.h"
#include "runcore/labsettings.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontext.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/saturationstage.h"

#include <QString>

#include <optional>

namespace tarvo {
class Form;
}

namespace tarvo::conducted {

class ConductedRun;
struct CondRunState;
class CondWindowCalls;

// What every part holds: its run, the run's context and the window's form.
struct LevelStep;

class RunPart {
public:
    explicit RunPart(ConductedRun& run);

protected:
    runcore::RunPhase phase() const { return ctx_.phase(); }
    void setPhase(runcore::RunPhase phase) { ctx_.setPhase(phase); }
    CondRunState& state() const;
    CondWindowCalls& calls() const;

    ConductedRun& run_;
    runcore::RunContext& ctx_;
    Form& w_;
};

// START and Abort of cmdExec, the checks of the chosen instruments and their ranges, the level table
// asked for, the test-information dialog's two call-backs, the trace and the start delay, StartScan.
class RunStart : public RunPart {
public:
    using RunPart::RunPart;
    void execClick();
    void execGotFocus();
    void abortTest();
    void startTest();
    void InitRunControlsList();
    bool CheckInstrumentsRange();
    void AbilitaControlliAttuali();
    void EseguiScansione();
    void StartScan();
    // The chart in view for a sweep: its level scale, its frequency axis and the break points.
    void showChartForSweep();

private:
    // A multi-scan test's rows each checked against the table its start will take, before the generator is
    // taken (runcore::everyRowFits): a row that does not fit refuses the test, its report taken back and
    // the window given back as the test information's Abort gives it back. True when the test goes on.
    bool rowsFitTheirTables();
    // The run's results and progress begin: a calibration's one position, a multi-scan test's rows, a
    // closed-loop test's two sweeps, or the one sweep of a test from the table.
    void beginRunResults();
};

// The sweep: its start, the dwell and step timers, CW holds, the step taken back after the interlock
// and played again, break points, multi-scan rows.
class StepEngine : public RunPart {
public:
    using RunPart::RunPart;
    void CondStartSweep();
    void dwellTick();
    void continueTick();
    void repeatStep();
    void CondSelectScanParams(int mode);
    // Whether the test method takes its levels from a level table searched at each sweep's start (a
    // test from the table, a closed loop's first sweep).
    bool tableSearched() const;
    // A multi-scan row's settings fit the level table its start will search (true where none is searched);
    // false after the search's box saying why.
    bool rowFitsItsTable(model::TestSettings& row) const;

private:
    bool eutChecked();
    // The level table and the start on its grid; false when none fits (the run has ended).
    bool takeSweepTable();
    // The sweep's level table found into CondTableData, a multi-scan row's boxes naming the row; false when
    // none fits (a row's refusal noted for the run's end).
    bool tableFound();
    // The level table of a sweep of `s` into `table` (a multi-scan CW row's at its CW frequency); false
    // after the box saying why none fits.
    bool findSweepTable(model::TestSettings& s, model::CondTable& table) const;
    // A CW run: the table point of the CW frequency, held until Abort; a CW row of a multi-scan test for
    // its CW time.
    void startCwHold();
    void cwHoldTick();
    // The dwell of the scan in force (a second sweep's own), which paces the hold's ticks.
    float holdDwellMs() const;
    void retakeStepAfterInterlock(float finished);
    void sendNextStep(runcore::RunContext::StepMark endings);
    void breakPoint(bool calibrating);
    // The level of table point k in dB (an empty point: the generator's minimum).
    float tableLevelAt(int k) const;
};

// The closed-loop levelling on the monitor: the calibration's and the current-probe run's rules, the
// acceptance of a step, the range box and the level sent with its range check.
class Levelling : public RunPart {
public:
    using RunPart::RunPart;
    // The run starts: its levelling choices taken (the computed levelling begins with nothing measured).
    void begin();
    void probeTick();
    void SetNextLevel(float level);
    // A calibration's next point opens with its frequency: the computed levelling's first level, which
    // goes out with the frequency (runcore::sendPointWithStart); nothing where the steps level it.
    std::optional<float> calibrationPointStart();
    // With the EUT watched a closed-loop test's new frequency is read at once where it came in, a reading
    // over the window taking the level down at once (runcore::levelDownAtArrival); nothing otherwise.
    [[nodiscard]] driverlink::Outcome readAtArrival();

private:
    // A closed-loop test on the current probe with the EUT watched: each frequency climbs from under its
    // level (runcore/newfrequency.h) into the window its first overshoot opens.
    bool climbsFromUnder() const;
    model::Band probeWindow() const;
    void stepFromUnder(float reading);
    void acceptStep(bool settled, model::LevellingOutcome outcome = model::LevellingOutcome::InTolerance);
    bool settle();
    void calibrationTick(float reading);
    void currentProbeTick(float reading);
    void applyStep(const LevelStep& step);
    bool keptUnderOverRange(float held);
    void rangeBox();
    // The tick's reading into MeasuredValue; false when the tick ends on it (over range, no value).
    bool takeReading(const driverlink::MeterReading& reading);
    // The computed levelling's turn with a reading (computedlevel.h); false when the stepped tick takes it.
    bool computedTick(float reading);
    // The computed levelling's point of the step in hand, started when new (then true).
    bool startComputedPoint();
    // A coarse step: the next tick waits longer.
    void markCoarse();
    ComputedLevel computed_;
    bool computedOn_ = false;
};

// The calibration panel: the table's name, its start through the START path, its abort (which still
// makes a table of the points measured), each point measured and the end of its sweep.
class Calibration : public RunPart {
public:
    using RunPart::RunPart;
    void makeFileClick();
    void makeExecClick();
    void makePauseClick();
    void CondPrepareCalibration();
    void FillCalVectorHead();
    void CondPlotMeasuredPoint(float freq, float level, float first, float second);
    void CondNextPosition();
    // Whether the calibration stored a point: an abort then has a table to keep.
    bool measuredAPoint() const;
    // The "_Aborted" table of the points stored so far and its report, as `wanted` says
    // (runcore/labsettings.h: the lab's table only when the operator said so); true when both were written.
    bool makeAbortedTable(runcore::AbortedTable wanted);
    void rememberMadeTable();
    // The "Save FILE TABLE as" dialog on the calibrations folder; the name chosen, without its
    // extension, or "" when the operator cancelled.
    QString askTableFileName(const QString& proposed);
    // The same dialog's file name chosen (no folder), or "" when the operator cancelled.
    QString askTableFile(const QString& proposed);

private:
    void startCalibration();
    void abortCalibration();
    void giveLabSettingsBack();
    // The calibration's results beside its report, with the table it made (`lastIndex` -1: whole).
    void finishCalibrationResults(const QString& name, int lastIndex);
};

// The level table and *.WHL report of a calibration (with its saturation test), the report of a table
// a closed-loop sweep corrected, and the closed-loop level written back into the table.
class TableMaking : public RunPart {
public:
    using RunPart::RunPart;
    // Makes the table and report of the calibration vector; `name` is the table's name and becomes
    // the settings' table name. False when a file could not be written (the operator was told).
    bool CondMakeCalibrationReport(const QString& name, bool interrupted, int lastIndex);
    // Saves the corrected table in use under a new name with its report; false when the table itself
    // could not be saved (the operator was told of each file that failed).
    bool CondWriteTableReport(const QString& newName, const QString& sourceName);
    void CondStoreMeasuredLevel(float level);
    // The report the calibration wrote last (empty when it could not be written) and the table it made,
    // for the calibration's results.
    const QString& lastReportPath() const { return reportPath_; }
    model::LevelTable levelTable(const QString& name, int lastIndex) const;

private:
    QString reportPath_;
    // The status line of a saturation test stopped before its last point (empty: none stopped).
    QString offerSaturationTest();
};

// The points a run records from its readings: a table-level test step, an accepted current-probe step;
// the meter reply a test cannot take; the set-up frames a sweep disables.
class PointReadouts : public RunPart {
public:
    using RunPart::RunPart;
    // The finished test step's point: its readings shown, drawn and stored. False when a table-level
    // test got a reply it cannot take from the meter (no number): nothing is stored, the read-outs
    // keep what they showed.
    bool ShowFwdRevReadouts(float freq, float level);
    // A table-level test's meter gave a reply it cannot take: RF off, the operator told once (the meter
    // and its reply), the run paused; the continue plays the step again.
    void pauseForUnreadableMeter();
    void UpdateReadouts();
    void EnableSetupPanels(bool enable);

private:
    runcore::PointRecording withPowerMeter() const;
    struct CurrentShown {
        float value = 0;  // in `unit`
        QString unit;     // the chart's current range's: "mA", "A"
    };
    std::optional<CurrentShown> currentShown() const;
    driverlink::MeterReading untaken_;  // the test step's last reading, which pauseForUnreadableMeter names
};

// The operator's controls: Measure, RF, MOD, the manual steps of a paused run.
class ManualControls : public RunPart {
public:
    using RunPart::RunPart;
    void measuresClick();
    void rfClick();
    void modClick();
    void freqSpin(int direction);
    void levelSpin(int direction);
    // Spin buttons, RF, MOD and Measure out of the operator's hands while the run owns the generator.
    void disableManualControls();
};

// Pause and continue, and the end of a run that every path leaves through: the end of a sweep (the
// next multi-scan row, the question of the second sweep), CondEndRun, the end of an exit.
class PauseAndEnd : public RunPart {
public:
    using RunPart::RunPart;
    void pauseClick();
    void setPause();
    void CondEndRun();
    void endOfSweep();
    void AskSecondSweep();
    void abortForExit();

private:
    runcore::PauseRules pauseRules();
    void continueRun();
    bool startNextRow();
    void askSaveSweep();
    bool ending_ = false;
};

// The amplifier saturation test after a calibration.
// The file the saturation test appends each point's figures to: "\Temp\CondVx Saturation Test.txt".
QString saturationFile();

class SaturationTest : public RunPart {
public:
    using RunPart::RunPart;
    // Every point tested and passed; `stopped`: the status line of a test stopped before its last point
    // (its button, an abort, a fault), empty for one that ran to its end.
    struct Outcome {
        bool passed = false;
        QString stopped;
    };
    Outcome CondSaturationTest();
    // One point, its line written: whether it passed; none when the test stopped within it (nothing
    // written). A point a pause or an RF off met is read again from its frequency.
    std::optional<bool> CondSaturationPoint(float freq, float level, runcore::SaturationStage& stage);

private:
    bool startAt(runcore::SaturationStage& stage, float freq, float level);
    void tellResult(bool failedPoint, const std::optional<QString>& stoppedStatus);
};

// All the parts of a run, made in this order by the run.
struct CondRunParts {
    explicit CondRunParts(ConductedRun& run)
        : start(run),
          steps(run),
          levelling(run),
          calibration(run),
          tables(run),
          readouts(run),
          controls(run),
          pauseEnd(run),
          saturation(run) {}
    RunStart start;
    StepEngine steps;
    Levelling levelling;
    Calibration calibration;
    TableMaking tables;
    PointReadouts readouts;
    ManualControls controls;
    PauseAndEnd pauseEnd;
    SaturationTest saturation;
};

}  // namespace tarvo::conducted
