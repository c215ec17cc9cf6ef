#pragma once
// The radiated run and calibration: the run side of the radiated main window. One RadRun over the
// window's form (its controls and timers by name) and the few window methods the run calls
// (RadWindowCalls); it attaches its handlers to the run controls, implements the driver link's run
// hooks and offers the window's public run methods (EseguiScansione, setPause ...).
//
//   RadRun run_{*this, calls};      // in the window, after its table is built
//   run_.attach();                  // the run buttons, timers and public methods
//   link_.setRun(&run_);            // the driver link's hooks
//
// The chain of a sweep: StartScan sends the first frequency; in a levelled run the frequency and level
// commands arm TimerProbe, which levels the field and then arms TimerDwell; in a table run the
// frequency command arms TimerDwell directly. TimerDwell records the point held and computes the next
// frequency, then arms TimerContinue, which sends it or ends the sweep (a calibration position, a
// multi-scan row, the run). phase() says where the run stands; the run's context (runcore/) keeps it.
#include "driverlink/hooks.h"
#include "model/instruments.h"
#include "radiated/run/radrun.h"
#include "runcore/outcome.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontext.h"

#include <QString>
#include <QStringList>

#include <array>

namespace tarvo {
class Form;
}

namespace tarvo::radiated {

// What the run calls of the radiated window besides its controls.
class RadWindowCalls {
public:
    virtual ~RadWindowCalls() = default;
    // With a dialog: the operator picks a table (and the dialog opens the test information itself);
    // without: the table the settings name. True when a table was loaded.
    virtual bool loadTableFile(bool showDialog) = 0;
    virtual void SetNorma(int option) = 0;      // a standard preset (4 positions 1, 9 positions 3, 16 0)
    virtual void ShowMainPanel(int panel) = 0;  // 1: the chart
    virtual void InitMakeSetupGrid() = 0;       // the calibration point grid from start, stop, step
    virtual void ReloadMakeSetupGrid() = 0;     // the same for a resumed table
    virtual void SetPosGridsTable(int layout) = 0;
    virtual void SaveDefaultSettings() = 0;  // settings and display settings as the default files
};

// Copies multi-scan row `row` (0-based) into the single-scan fields: a CW row takes -1 for the sweep
// values and keeps the dwell; the level table's name only in a run that takes its levels from tables.
void LoadMultiscanRow(model::TestSettings& s, int row);

// The names that stay enabled while a radiated run locks its window.
const QStringList& radRunControlNames();

class RadRun final : public driverlink::RunHooks {
public:
    RadRun(Form& window, RadWindowCalls& calls);
    ~RadRun() override;
    RadRun(const RadRun&) = delete;
    RadRun& operator=(const RadRun&) = delete;

    // Attaches the handlers of the run controls and timers and registers the public methods by name.
    void attach();
    Form& window() const { return w_; }
    RunPhase phase() const { return ctx_.phase(); }
    runcore::RunContext& context() { return ctx_; }
    RadRunState& state() { return state_; }
    const RadRunState& state() const { return state_; }

    // ---- public methods of the window (also callable by name) -------------------------------------
    void EseguiScansione();
    void AbilitaControlliAttuali();
    void setPause();
    void AbortTest();
    void EnableControl(bool enable);
    void SetStatus(const QString& text);

    // ---- the driver link's hooks ---------------------------------------------------------------------
    bool isRunOn() const override;
    void abortForExit() override;
    bool isTableLevelRun() const override;
    void endRun() override { RadEndRun(true); }
    void unlockControls() override;
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override;
    void showReverseFrame(bool shown) override;

    // ---- the run's procedures (for the window and tests) ---------------------------------------------
    void StartScan();
    bool CheckMultiscanTables();
    void RadEndRun(bool stopRows);
    void ShowFillingStatus(int firstRow);
    void RadStoreCalPoint(float freq);
    QString InstrDataToString() const;
    void EnableFreqSpin(bool visible);
    void EnableLevelSpin(bool visible);
    void ShowRFState();
    void ShowModState();
    // The run panel's manual controls off while the run drives the generator: the frequency and level
    // steps hidden, RF, MOD and Measure disabled (RF and MOD showing their state).
    void manualControlsOff();
    // Table making by the method of the calibration; false when no table was written.
    bool RadMakeTable(int positions);
    bool RadMakeTableConstPower(int positions);
    bool RadSaturationPoint(float freq, float level);
    bool RadSaturationTest(std::array<qint16, 1701>& levels, int points);
    void ResumeUnfinishedTable();
    int CheckUnfinishedTable();

    // ---- handlers (the window's events run them) -------------------------------------------------------
    void cmdExecClick();
    void cmdExecGotFocus();
    void cmdPauseClick();
    void cmdMakeExecClick();
    void cmdMakePauseClick();
    void cmdMakeChartClick();
    void cmdMakeFileClick();
    void cmdMeasuresClick();
    void cmdRFClick();
    void cmdModClick();
    void freqSpin(int direction);
    void levelSpin(int direction);
    void timerDwellTick();
    void timerProbeTick();
    void timerContinueTick();
    void timerStartTick();
    void timerFieldMeterTick();

private:
    // start (start.cpp)
    void InitRunControlsList();
    void startRun();
    void abortRun();
    bool startDelay();
    // scan start (scanstart.cpp)
    void abandonScan();
    bool instrumentsChosen();
    bool checkInstrument(const model::InstrumentPtr& inst, char role, QString& report);
    void commonTail(bool tableRun);
    // step engine (stepengine.cpp)
    void recordWithPowerMeter(float level);
    runcore::PointRecording levelOnly(bool tableRun);
    runcore::PointRecording withFieldProbe();
    runcore::PointRecording withCouplerPair(bool dbm);
    void CheckCWTime();
    // field levelling (levelling.cpp)
    void levelOutOfRange();
    void settleAt(float level, bool oscillation);
    // pause and end (pauseend.cpp)
    void writeMeasurementLog();
    // calibration (calibration.cpp)
    void startCalibration();
    void abortCalibration();
    void CalibrationStep();
    void nextPosition();
    void endCalibrationAtPosition();
    void lastPosition();
    void makeTableFromVector();
    void makeTableByMethod();
    bool calibrationRefused();
    // table making (tablemaking_run.cpp)
    bool makeTable(bool constantField, int positions);
    bool tableNotWritten();
    // the window
    void setEnabled(const QString& name, bool on, int index = -1);
    void setVisible(const QString& name, bool on, int index = -1);
    void setCaption(const QString& name, const QString& text, int index = -1);
    QString caption(const QString& name, int index = -1) const;
    void setText(const QString& name, const QString& text, int index = -1);
    QString text(const QString& name, int index = -1) const;
    void timer(const QString& name, bool on);
    bool timerOn(const QString& name) const;
    void setInterval(const QString& name, int ms);
    void focus(const QString& name);
    bool pausedCaption() const;  // cmdPause reads "Continue"
    void setPhase(RunPhase phase);
    float readoutNumber(const QString& label, const QString& unit) const;
    void unlock();

    Form& w_;
    RadWindowCalls& calls_;
    runcore::RunContext ctx_;
    RadRunState state_;
    bool ending_ = false;  // RadEndRun is under way: a failure met while ending ends nothing twice
};

}  // namespace tarvo::radiated
