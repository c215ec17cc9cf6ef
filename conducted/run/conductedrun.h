#pragma once
// The conducted test and calibration run: the run side of the conducted main window. One
// ConductedRun over the window's form (its controls and timers by name), the few window methods the
// run calls (CondWindowCalls) and its context (the link, the records, the phase); it attaches its handlers to the run
// controls and timers, registers the window's public run methods (EseguiScansione, setPause ...) and
// is the run the window's driver link calls (RunHooks).
//
//   ConductedRun run_{*this, calls};  // in the window, after its table is built
//   run_.attach();                    // the run buttons, timers and public methods
//   link_.setRun(&run_);              // the driver link's hooks
//
// The run is a thin owner of its context, its state and one object per concern (parts.h):
//
//   start.cpp        RunStart: START and Abort, the checks, the test-information hand-over, StartScan
//   stepengine.cpp   StepEngine: CondStartSweep, the dwell and step timers, break points, CW, multi-scan rows
//   levelling.cpp    Levelling: the levelling timer on the monitor, the range boxes
//   calibration.cpp  Calibration: the calibration panel: name, start, abort, its points, the end of its sweep
//   tablemaking.cpp  TableMaking: the level table and *.WHL report of a calibration and of a corrected table
//   readouts.cpp     PointReadouts: the points recorded from the readings, the set-up panels of a sweep
//   controls.cpp     ManualControls: Measure, RF, MOD, the manual steps
//   pauseend.cpp     PauseAndEnd: pause and continue, the end of a sweep, CondEndRun, the second sweep
//   saturation.cpp   SaturationTest: the amplifier saturation test after a calibration
//
// The run's phase is kept in its context (runcore/, phase()); every timer tick checks it and a tick
// that finds no run for it switches itself off.
#include "conducted/run/parts.h"
#include "driverlink/driverlink.h"
#include "driverlink/hooks.h"
#include "model/results.h"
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
    bool CalTableNotWritten = false;  // the calibration's table could not be written (it was told)
    float CurrentDivisor = 1.0f;      // divisor of the current axis's full scale, into the trace's header
    // How the levelling of the step in hand ended (for its results row).
    model::LevellingOutcome StepLevelling = model::LevellingOutcome::None;
    // A test paused with its point read and recorded and its next level kept: the continue goes on with the
    // next frequency.
    bool NextFrequencyDue = false;
};

// Where a conducted run stands: the phase the three runs share (its context keeps it). A CW run holds
// its frequency in CwHold until Abort (a CW row of a multi-scan test for its CW time); a calibration that
// has ended its sweep makes its table, report and saturation test in MakingTable.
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
    CondRunState& state() { return state_; }
    const CondRunState& state() const { return state_; }
    CondWindowCalls& calls() { return calls_; }
    CondRunParts& parts() { return parts_; }

    // ---- the window's public methods of the run -----------------------------------------------------
    void EseguiScansione() { parts_.start.EseguiScansione(); }
    void AbilitaControlliAttuali() { parts_.start.AbilitaControlliAttuali(); }
    void AbortTest();
    void SetStatus(const QString& text);
    void setPause() override { parts_.pauseEnd.setPause(); }

    // ---- RunHooks ----------------------------------------------------------------------------------
    bool isRunOn() const override;
    bool isPaused() const override;
    bool holdsSettings() const override;
    void abortForExit() override { parts_.pauseEnd.abortForExit(); }
    void holdForExitQuestion() override { runcore::holdForExitQuestion(ctx_, *this); }
    bool isTableLevelRun() const override;
    void endRun() override { parts_.pauseEnd.CondEndRun(); }
    void unlockControls() override;
    void setDWell2StepEnabled(bool on) override;
    void makeTableAnyway() override {}
    void showReverseFrame(bool shown) override;
    bool takesRefusedReading() const override;

private:
    void attachHandlers();
    void registerMethods();

    Form& w_;
    CondWindowCalls& calls_;
    CondRunState state_;
    runcore::RunContext ctx_;
    CondRunParts parts_{*this};
};

}  // namespace tarvo::conducted
