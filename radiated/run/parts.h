#pragma once
// The parts of RadRun, one class per file; each takes the run's context from its owner and reaches the
// other parts through it (run.parts()). The owner forwards the window's calls and the link's hooks.
#include "model/calhistory.h"
#include "model/computedlevel.h"
#include "model/instruments.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/run/tablemaking.h"
#include "runcore/firstdwell.h"
#include "runcore/labsettings.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontrols.h"
#include "runcore/runend.h"
#include "runcore/saturationstage.h"

#include <QString>

#include <array>
#include <optional>

namespace tarvo::radiated {

// A part's view of its owner: the context, the window's form, the run's state and the other parts.
class RunPart {
protected:
    explicit RunPart(RadRun& run) : run_(run), ctx_(run.context()), w_(run.window()) {}
    RadRunState& state() { return run_.state(); }
    RadRunParts& parts() { return run_.parts(); }
    void setPhase(RunPhase phase) { ctx_.setPhase(phase); }
    // The window given back (the run's lock of its controls lifted).
    void unlock() { run_.unlockControls(); }
    void setTimer(const char* name, bool on) { w_.setEnabled(QLatin1String(name), on); }
    bool timerOn(const char* name) const { return w_.isEnabled(QLatin1String(name)); }
    void setTimerInterval(const char* name, int ms);
    // The focus to a control that can take it (enabled and shown).
    void focusIfShown(const char* name);

    RadRun& run_;
    runcore::RunContext& ctx_;
    Form& w_;
};

// START and Abort of cmdExec, the questions before the test information, the scan preparation
// (EseguiScansione) and the start delay (start.cpp).
class RunStart : RunPart {
public:
    explicit RunStart(RadRun& run) : RunPart(run) {}
    void cmdExecClick();
    void cmdExecGotFocus();
    void EseguiScansione();
    bool startDelay();

private:
    void startRun();
    void abortRun();
    bool tableChosen();
    void showReadoutFrames();
    void beginTrace();
    bool askMovePosition();
    void beginRunResults();
    void startScanOrRows();
};

// The start of one scan (a single test, each multi-scan row, each calibration position): refusals,
// instrument checks, the generator's link, the first point and the common tail; the multi-scan rows'
// tables and the start timer of each row (scanstart.cpp).
class ScanStart : RunPart {
public:
    explicit ScanStart(RadRun& run) : RunPart(run) {}
    void StartScan();
    bool CheckMultiscanTables();
    // START asks for no table and no test information without the instruments a scan needs.
    bool instrumentsChosen();
    void timerStartTick();
    // The scan did not start, as the box saying `why` told: the window back to idle, no run to end.
    void abandonScan(const QString& why);

private:
    bool refusedSettings();
    bool checkMethodInstruments(bool tableRun);
    bool checkInstrument(const model::InstrumentPtr& inst, char role, QString& report);
    bool linkGenerator();
    void showRunning();
    void startCwHold(bool tableRun);
    void commonTail(bool tableRun);
    runcore::StartModulation firstModulation();
    // The scan's level table into RadTableData (a CW row's own), a multi-scan row's boxes naming the row;
    // false when none fits (a row's refusal noted for the run's end).
    bool tableFound(bool cwRow);
    // A multi-scan row's settings fit the table its start will take (a CW row's with a level at its
    // frequency; a sweep row with no start takes none); false after the box saying why.
    bool rowFitsItsTable(model::TestSettings& row);
};

// The dwell tick that records the point held and steps to the next frequency, the continue tick that
// sends it or ends the sweep, the timed CW hold (stepengine.cpp).
class StepEngine : RunPart {
public:
    explicit StepEngine(RadRun& run) : RunPart(run) {}
    void timerDwellTick();
    void timerContinueTick();

private:
    runcore::RecordedPoint pointAt(float level) const;
    bool eutChecked();
    bool recordTablePoint(runcore::RunContext::StepMark step);
    bool recordLevelledPoint(runcore::RunContext::StepMark step);
    bool stepToNextFrequency(runcore::RunContext::StepMark step, bool tableRun);
    void sweepEnded();
    void saturationAtHighestLevel();
    bool dbmReadouts() const;
    std::optional<runcore::RecordedPoint> readCouplerPair(float level);
    runcore::PointRecording levelOnly(bool tableRun);
    runcore::PointRecording withFieldProbe();
    runcore::PointRecording withCouplerPair(bool dbm);
    void CheckCWTime();
};

// The field levelling of a calibration and of a closed-loop test: one TimerProbe tick is one reading and
// at most one level correction (levelling.cpp).
class FieldLevelling : RunPart {
public:
    explicit FieldLevelling(RadRun& run) : RunPart(run) {}
    void timerProbeTick();
    // The run starts: its levelling choices taken, nothing measured yet; a paced constant-field
    // calibration reads the lab's previous calibration of its name (computedlevelling.cpp).
    void beginRun();
    // What the points before measured is forgotten: the next point starts from the stepped start level,
    // or from what the previous calibration says of it.
    void forgetPoints();
    // The level a levelled point starts at, its frequency sent: the stepped start level, or with the
    // computed levelling the level predicted from the points levelled before.
    float pointStartLevel(int position, float steppedStartDbm);
    // The level the first point of a levelled sweep starts at (its frequency set): as pointStartLevel, at
    // the calibration position in hand; a test's that climbs from under at the first point's start
    // (runcore::firstPointStartDbm).
    float firstPointLevel(float steppedStartDbm);
    // The next point of a levelled sweep goes out at `mhz`. A calibration's: its frequency with the
    // computed levelling's predicted level, a lower level before the frequency and a higher one after it
    // (runcore::sendPointWithStart). A test's: its frequency, brought in while the EUT is watched where no
    // rise of the bench's response since the point before puts it over its own level (runcore/newfrequency.h)
    // and read there at once (readAtArrival), then its predicted level (with the EUT watched, never over
    // the level it came in at).
    [[nodiscard]] driverlink::Outcome sendNextPoint(float mhz);
    // A closed-loop test with the choice "CarrierLevelling = on" and a modulation: each point is
    // levelled with the modulation off and dwells with it on.
    bool levelsOnCarrier() const;

private:
    // The level step a reading asks (dB): the stepped levelling's, or for a test point that came in from
    // under (the EUT watched) the step computed from the reading (runcore::stepFromReading); a coarse one
    // slows the levelling timer.
    float correction(float reading, float target);
    // With the EUT watched, a test point's first reading at its new frequency, taken at once: a field over
    // the point's window there brings the level down at once (levelling.cpp).
    [[nodiscard]] driverlink::Outcome readAtArrival();
    void levelOutOfRange();
    void settleAt(float level, model::LevellingOutcome outcome);
    // The computed levelling's turn with a reading; false when the stepped tick takes it.
    bool computedTick(float reading);
    bool modulateForDwell();
    bool computing() const { return computedOn_; }
    int positionOfPoint() const;
    // The run levels the points of a closed-loop test (not a calibration's, nor a table run's).
    bool levelsTestPoints() const;
    // A closed-loop test's point comes in from under and climbs on steps computed from its readings (the EUT
    // watched: runcore::climbsFromUnder).
    bool climbsFromUnder() const;
    model::Band pointWindow() const;
    // The level the computed levelling starts the next point at (its point opened); nothing where it does
    // not level the point.
    std::optional<float> nextPointStart();
    bool openPoint(int position, float steppedStartDbm);
    void rememberPoint(float level, float reading);

    // The lab's previous calibration predicts the points nothing of this one predicts.
    bool predictsFromPrevious() const;
    void dropPrevious();

    bool computedOn_ = false;
    model::PriorCalibration previous_;  // read at the run's start, before this calibration replaces it
    model::LevelMemory memory_;
    std::optional<model::PointLevelling> point_;
    int pointPosition_ = 0;
    int pointIndex_ = -1;
    float pointFreq_ = 0;
    bool handedBack_ = false;  // the stepped tick levels the point on
};

// Pause and continue on the shared rules, the Pause button, the end of a run with the next multi-scan
// row, the exit's end and the measurement log (pauseend.cpp).
class PauseAndEnd : RunPart {
public:
    explicit PauseAndEnd(RadRun& run) : RunPart(run) {}
    void cmdPauseClick();
    void setPause();
    void RadEndRun(bool stopRows);
    void abortForExit();
    // The settings the run started with back, the lab's in place of a calibration's own.
    void settingsBackFromRun();

private:
    runcore::PauseRules pauseRules();
    void resendTableLevel();
    bool nextRow(bool stopRows);
    void windowBackToIdle();
    void writeMeasurementLog();
    bool ending_ = false;  // RadEndRun is under way: a failure met while ending ends nothing twice
};

// The operator's controls of a paused run: the step buttons, RF and modulation, the Measures button and
// the meter timer (manual.cpp).
class ManualControls : RunPart {
public:
    explicit ManualControls(RadRun& run) : RunPart(run) {}
    void cmdRFClick();
    void cmdModClick();
    void cmdMeasuresClick();
    void freqSpin(int direction);
    void levelSpin(int direction);
    void timerFieldMeterTick();
    // The run panel's manual controls off while the run drives the generator: the frequency and level
    // steps hidden, RF, MOD and Measure disabled (RF and MOD showing their state).
    void manualControlsOff();
};

// cmdMakeExec's start and abort of a calibration with its refusals, cmdMakePause, cmdMakeChart and
// cmdMakeFile (calstart.cpp).
class CalibrationStart : RunPart {
public:
    explicit CalibrationStart(RadRun& run) : RunPart(run) {}
    void cmdMakeExecClick();
    void cmdMakePauseClick();
    void cmdMakeChartClick();
    void cmdMakeFileClick();
    // The calibration panel shows `view`: the View button offers the other one.
    void calViewShown(CalView view);

private:
    bool calibrationRefused();
    bool instrumentsRefused(QString& report);
    void startCalibration();
    void abortCalibration();
};

// The positions of a calibration: each point stored, the end of each position with the vector saved for
// a resume, the next position, the last, the filling of positions not measured (calibration.cpp).
class CalibrationPositions : RunPart {
public:
    explicit CalibrationPositions(RadRun& run) : RunPart(run) {}
    void RadStoreCalPoint(float freq);
    void CalibrationStep();
    void ShowFillingStatus(int firstRow);
    // An aborted calibration's table of what it measured (the positions not measured filled with copies),
    // under its "_Aborted" name, the lab's when the operator asked for it (`wanted`, runcore/labsettings.h).
    void makeTableAnyway(runcore::AbortedTable wanted = runcore::AbortedTable::LabTable);
    // Whether the calibration measured a point: an abort then has a table to make.
    bool measuredAPoint();

private:
    void nextPosition();
    bool moveToNextPosition();
    void endCalibrationAtPosition();
    void lastPosition();
};

// The table made at the end of a calibration with its reports, by the method of the calibration
// (tablemaking_run.cpp).
class TableMaking : RunPart {
public:
    explicit TableMaking(RadRun& run) : RunPart(run) {}
    // The table of a calibration that measured its every position (Completed) or was aborted and made
    // anyway: an aborted calibration's table is not entered in the record of calibrations.
    bool RadMakeTable(int positions, model::CalibrationEnd end);
    bool RadMakeTableConstPower(int positions, model::CalibrationEnd end);
    // The table of the vector, which is written first: a vector that cannot be written makes no table. An
    // aborted calibration's is made under its "_Aborted" name (runcore/labsettings.h). True when it was written.
    bool makeTableFromVector(model::CalibrationEnd end);

private:
    bool makeTable(bool constantField, int positions, model::CalibrationEnd end);
    bool tableWanted(const TableCheck& check, bool saturationPassed, bool constantField);
    // `named`: the table the lab's settings name once it is written (none: an aborted calibration's, whose
    // caller decides).
    bool saveTable(const model::RadCalVector& v, const std::vector<qint16>& tableLevels, const QString& reportPath,
                   const QDateTime& when, model::CalibrationEnd end, const std::optional<QString>& named);
    bool tableNotWritten(const QString& failedPath, const files::FileError& err, const QString& reportPath = {});

    QString tableName_;  // the name of the table being made
};

// The file the saturation test appends each point's figures to: "\Temp\Saturation Test.txt".
QString saturationFile();

// The amplifier saturation test on the bench: one point, and the whole grid (saturation.cpp).
class SaturationTest : RunPart {
public:
    explicit SaturationTest(RadRun& run) : RunPart(run) {}
    bool RadSaturationPoint(float freq, float level);
    // Every point tested and passed; `stopped`: the test stopped before its last point (its button, an
    // abort, a fault).
    struct Outcome {
        bool passed = false;
        bool stopped = false;
    };
    Outcome RadSaturationTest(std::array<qint16, 1701>& levels, int points);

private:
    struct Readings {
        float pc = 0, pt = 0;
    };
    std::optional<Readings> readPoint(float freq, float level, runcore::SaturationStage* stage);
    bool startAt(runcore::SaturationStage& stage, float freq, float level);
};

// An unfinished calibration found at the calibration's start: taken over or dropped (resume.cpp).
class ResumeTable : RunPart {
public:
    explicit ResumeTable(RadRun& run) : RunPart(run) {}
    void ResumeUnfinishedTable();
    int CheckUnfinishedTable();

private:
    void startNewVector();
};

// One object per concern, made with their owner.
struct RadRunParts {
    explicit RadRunParts(RadRun& run)
        : start(run),
          scan(run),
          steps(run),
          levelling(run),
          pauseEnd(run),
          manual(run),
          calStart(run),
          positions(run),
          tables(run),
          saturation(run),
          resume(run) {}
    RunStart start;
    ScanStart scan;
    StepEngine steps;
    FieldLevelling levelling;
    PauseAndEnd pauseEnd;
    ManualControls manual;
    CalibrationStart calStart;
    CalibrationPositions positions;
    TableMaking tables;
    SaturationTest saturation;
    ResumeTable resume;
};

}  // namespace tarvo::radiated
