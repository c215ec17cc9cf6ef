#pragma once
// The conducted test and calibration run: the run side of the conducted main window. One
// ConductedRun over the window's form (its controls and timers by name), the few window methods the
// run calls (CondWindowCalls), its driver link and the store; it attaches its handlers to the run
// controls and timers, registers the window's public run methods (EseguiScansione, setPause ...) and
// is the run the window's driver link calls (RunHooks).
//
//   ConductedRun run_{*this, calls};  // in the window, after its table is built
//   run_.attach();                    // the run buttons, timers and public methods
//   link_.setRun(&run_);              // the driver link's hooks
//
// One file per part of the run:
//
//   start.cpp        START and Abort of cmdExec, the checks, the test-information hand-over, StartScan
//   sweep.cpp        CondStartSweep, the dwell and step timers, break points, multi-scan rows, CondEndRun
//   levelling.cpp    the levelling timer on the monitor, the range box, the second sweep
//   calibration.cpp  the calibration panel: name, start, abort, the end of the sweep
//   tablemaking.cpp  the level table and *.WHL report of a calibration and of a corrected table
//   controls.cpp     pause and continue, Measure, RF, MOD, the manual steps
//   readouts.cpp     the point of a finished step, the set-up panels of a sweep
//   saturation.cpp   the amplifier saturation test after a calibration
//
// The run's phase is kept in its context (runcore/, phase()); every timer tick checks it and a tick
// that finds no run for it switches itself off.
#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "runcore/outcome.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontext.h"
#include "runcore/runcontrols.h"

#include <QString>
#include <QStringList>

namespace tarvo {
class Form;
}

namespace tarvo::conducted {

// What the run calls of the conducted window besides its controls.
class CondWindowCalls {
public:
    virtual ~CondWindowCalls() = default;
    // With a dialog: the operator picks a table (and the dialog goes on to the test information
    // itself); without: the table the settings name. True when a table was loaded.
    virtual bool loadTableFile(bool showDialog) = 0;
    virtual void SaveDefaultSettings() = 0;                       // settings and display settings as the default files
    virtual void setDWell2StepEnabled(bool enable) = 0;           // the second sweep's dwell entry
    virtual void ShowMainPanel(int panel) = 0;                    // 0 the components, 1 the chart, 2 the set-up table
    virtual void SetPosGridsTable(int layout) = 0;                // the layout of the set-up table grids
    virtual void FillMakeTableGrid(double levelColumnWidth) = 0;  // the result grid from the table in use
};

// What the conducted run keeps between its steps and the window reads.
struct CondRunState {
    // A conducted test has passed its start checks and not yet ended.
    bool CondTestRunning = false;
    qint16 CondScanRow = 0;           // multi-scan rows loaded so far by a run (0: none)
    qint16 HeldModIndex = -1;         // the modulation a calibration put aside (-1: none)
    QString TableBeforeCalibration;   // the table the settings named before a calibration's START
    bool CalTableNotWritten = false;  // the calibration's table could not be written (it was told)
    float CurrentDivisor = 1.0f;      // divisor of the current axis's full scale, into the trace's header
};

// Where a conducted run stands: the phase the three runs share (its context keeps it). A CW run holds
// its frequency in CwHold until Abort; a calibration that has ended its sweep makes its table, report
// and saturation test in MakingTable.
using runcore::phaseName;
using runcore::RunPhase;

class ConductedRun final : public driverlink::RunHooks {
public:
    ConductedRun(Form& window, CondWindowCalls& calls);
    ConductedRun(const ConductedRun&) = delete;
    ConductedRun& operator=(const ConductedRun&) = delete;

    // Attaches the handlers of the run controls and timers and registers the public methods by name.
    void attach();
    RunPhase phase() const { return ctx_.phase(); }
    runcore::RunContext& context() { return ctx_; }
    Form& window() const { return w_; }
    CondRunState& state() { return state_; }
    const CondRunState& state() const { return state_; }

    // ---- the window's public methods of the run -----------------------------------------------------
    void EseguiScansione();
    void AbilitaControlliAttuali();
    void AbortTest();
    void SetStatus(const QString& text);
    void setPause();
    void SetUpTable();

    // ---- RunHooks ----------------------------------------------------------------------------------
    bool isRunOn() const override;
    void abortForExit() override;
    bool isTableLevelRun() const override;
    void endRun() override { CondEndRun(); }
    void unlockControls() override;
    void setDWell2StepEnabled(bool on) override;
    void makeTableAnyway() override {}
    void showReverseFrame(bool shown) override;

    // ---- start (start.cpp) -------------------------------------------------------------------------------
    void execClick();
    void execGotFocus();
    void abortTest();
    void startTest();
    void InitRunControlsList();
    bool CheckInstrumentsRange();
    void StartScan();
    void ShowFreqSpin(bool show);
    void ShowLevelSpin(bool show);

    // ---- sweep (sweep.cpp) -----------------------------------------------------------------------------
    void CondStartSweep();
    void dwellTick();
    void continueTick();
    void CondSelectScanParams(int mode);
    void CondPlotMeasuredPoint(float freq, float level, float first, float second);
    void SetNextLevel(float level);
    void CondEndRun();

    // ---- levelling (levelling.cpp) -----------------------------------------------------------------------
    void probeTick();
    void UpdateReadouts();
    void AskSecondSweep();

    // ---- calibration (calibration.cpp) ---------------------------------------------------------------------
    void makeFileClick();
    void makeExecClick();
    void CondPrepareCalibration();
    void FillCalVectorHead();
    void CondNextPosition();
    void CondStoreMeasuredLevel(float level);

    // ---- table making (tablemaking.cpp) ------------------------------------------------------------------------
    // Makes the table and report of the calibration vector; `name` is the table's name and becomes
    // the settings' table name. False when a file could not be written (the operator was told).
    bool CondMakeCalibrationReport(const QString& name, bool interrupted, int lastIndex);
    // Saves the corrected table in use under a new name with its report; false when the table itself
    // could not be saved (the operator was told of each file that failed).
    bool CondWriteTableReport(const QString& newName, const QString& sourceName);

    // ---- operator controls (controls.cpp) ------------------------------------------------------------------------
    void pauseClick();
    void makePauseClick();
    void measuresClick();
    void rfClick();
    void modClick();
    void freqSpin(int direction);
    void levelSpin(int direction);

    // ---- read-outs (readouts.cpp) ----------------------------------------------------------------------------
    // The finished test step's point: its readings shown, drawn and stored. False when a table-level
    // test got a reply it cannot take from the meter (no number): nothing is stored, the read-outs
    // keep what they showed.
    bool ShowFwdRevReadouts(float freq, float level);
    runcore::PointRecording withPowerMeter() const;
    // A table-level test's meter gave a reply it cannot take: RF off, the operator told once (the meter
    // and its reply), the run paused; the continue plays the step again.
    void pauseForUnreadableMeter();
    void EnableSetupPanels(bool enable);

    // ---- saturation test (saturation.cpp) --------------------------------------------------------------------------
    bool CondSaturationTest();
    bool CondSaturationPoint(float freq, float level);

private:
    void attachHandlers();
    void registerMethods();
    // The chart in view for a sweep: its level scale, its frequency axis and the break points.
    void showChartForSweep();
    // Spin buttons, RF, MOD and Measure out of the operator's hands while the run owns the generator.
    void disableManualControls();
    // The number a read-out label shows, its unit taken off (0 for a missing label).
    float captionNumber(const QString& label, const QString& unit) const;
    // The "Save FILE TABLE as" dialog on the calibrations folder; the name chosen, without its
    // extension, or "" when the operator cancelled.
    QString askTableFileName(const QString& proposed);
    runcore::PauseRules pauseRules();
    driverlink::DriverLink& link() const;
    void setPhase(RunPhase phase) { ctx_.setPhase(phase); }
    // Levelling helpers (levelling.cpp).
    void acceptStep(bool settled);
    bool settle();
    void rangeBox();
    void calibrationTick(float reading);
    void currentProbeTick(float reading);
    // Sweep helpers (sweep.cpp).
    void breakPoint(bool calibrating);
    void endOfSweep(bool currentProbeRun);
    bool firstLevel();
    void cwHoldTick();
    void retakeStepAfterInterlock(float finished);
    void repeatStep();
    // Calibration helpers (calibration.cpp).
    void abortCalibration();
    bool makeAbortedTable();
    void rememberMadeTable();
    void giveTableNameBack();
    void startCalibration();

    Form& w_;
    CondWindowCalls& calls_;
    CondRunState state_;
    runcore::RunContext ctx_;
    bool ending_ = false;
    float finishedLevel_ = 0;
    QString correctedName_;  // the name the corrected table was saved under
};

}  // namespace tarvo::conducted
