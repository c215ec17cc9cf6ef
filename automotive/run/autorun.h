#pragma once
// The automotive run: bulk current injection from the level table (method 2), in closed loop on the
// monitoring probe (3), its table making (4), the stripline test (5) and its table making (6), from
// the START button to the end of the run with RF off. One object per automotive window, attached
// when the window is made (AutoRun::attach); it handles the run's controls and timers of the window,
// answers the window's public run methods by name (EseguiScansione, AbilitaControlliAttuali,
// setPause, saveSweepCal) and is the run the driver link addresses (RunHooks).
//
// One file per part of the run:
//   start.cpp        the START/Abort button, the checks, EseguiScansione and StartScan
//   sweep.cpp        the bulk-current-injection sweep: its start, dwell and step timers, rows, end
//   stripline.cpp    the stripline start, its step and the timed CW row
//   levelling.cpp    the levelling tick on the current or the field, and the points it records
//   calibration.cpp  the calibration start, abort and end, and the corrected table level
//   calreport.cpp    the table made from a calibration and its *.WHL report
//   controls.cpp     pause and continue, space bar, RF, MOD, Measure, manual steps, CW, break points
//   lockcontrols.cpp the window's lock while a run owns it
// The shared run state (CurFreq, TableIndex, PauseRequest ...) is the store's; what only this run
// keeps is AutoRunState. The run works on the window's form by control name and calls the few window
// methods of AutoWindowCalls; it never includes the window.
//
//   run_ = AutoRun::attach(*this, link_, *runCalls_);  // in the window, after its table is built
//   link_.setRun(run_);                                // the driver link's hooks
#include "automotive/run/levelrules.h"
#include "driverlink/hooks.h"
#include "driverlink/windowadapter.h"
#include "model/instruments.h"
#include "model/leveltables.h"
#include "platform/forms/form.h"
#include "runcore/outcome.h"
#include "runcore/recordpoint.h"
#include "runcore/runcontext.h"
#include "store/store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <vector>

namespace tarvo::charts {
class WindowChart;
}

namespace tarvo::automotive {

// What the run calls of the automotive window besides its controls (by name) and its chart.
class AutoWindowCalls {
public:
    virtual ~AutoWindowCalls() = default;
    // With browse the operator chooses the table (and the test-information dialog follows); without,
    // the table the settings name. False when the table cannot be read.
    virtual bool loadTableFile(bool browse) = 0;
    virtual void SaveDefaultSettings() = 0;       // the default pair before a START
    virtual void SetPosGridsTable(int mode) = 0;  // 0 the result frame, 1 the measures, 2 both
    virtual void FillMakeTableGrid(int gridIndex, double levelWidth) = 0;
    // The lost-focus processing of a settings box (the CW button takes tbCW with it).
    virtual void leaveEntry(const QString& box) = 0;
};

// Where a run stands: the phase the three runs share, kept in the run's context and moved as the run
// arms its step timers (a CW frequency is held in CwHold until its time is up or the operator ends it).
using runcore::phaseName;
using runcore::RunPhase;

// What the automotive run keeps between its steps (the shared run state lives in the store).
struct AutoRunState {
    qint16 AutoCalibrating = 0;
    float FwdPowerLimitW = 0;
    float FwdPowerLimitDbm = 0;
    qint16 LastPointIndex = -1;  // last point a calibration stored; -1 none
    float TableNetPowerW = 0;
    Flag TableCorrected = kFalse;
    float TestStartTimeSaved = 0;
    Flag MeterUnitFault = kFalse;
    model::AutoCalVector AutoCalVectorData;
    model::AutoTable AutoTableCopy;
    int RecordBase = 0;  // first BciTestValues record of the multi-scan row being run
};

class AutoRun : public QObject, public driverlink::RunHooks {
    Q_OBJECT
public:
    // Makes the run of `window` (a child of the window) and attaches its handlers and methods; the
    // window then gives `link` the run's hooks.
    static AutoRun* attach(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls);
    static AutoRun* of(Form& window);

    Form& window() const { return *w_; }
    AutoRunState& state() { return st_; }
    RunPhase phase() const { return ctx_.phase(); }
    runcore::RunContext& context() { return ctx_; }
    // The automotive run's message title ("ISO 11452_4" or "ISO 11452_5").
    QString runTitle() const;

    // ---- RunHooks --------------------------------------------------------------------------------
    bool isRunOn() const override;
    void abortForExit() override;
    bool isTableLevelRun() const override;
    void endRun() override { AutoEndRun(); }
    void unlockControls() override;
    void setPause() override;
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool shown) override;

    // ---- start (start.cpp) ----------------------------------------------------------------------------
    void cmdExecClick();
    void cmdExecGotFocus();
    void EseguiScansione();
    void AbilitaControlliAttuali();
    void StartScan();
    bool CheckInstrumentsRange(int method);
    void InitRunControlsList();
    void SetStatus(const QString& text);
    void ShowFreqSpin(bool shown);
    void ShowLevelSpin(bool shown);

    // ---- bulk-current-injection sweep (sweep.cpp) -----------------------------------------------------
    void AutoStartSweep();
    void TimerDwell();
    void TimerContinue();
    enum class ScanRow { Save, Restore, Load };
    void AutoSelectScanParams(ScanRow mode);
    void AutoPlotMeasuredPoint(float freq, float level);
    void AutoEndRun();

    // ---- stripline (stripline.cpp) --------------------------------------------------------------------
    void StartTest();
    void NextStep();
    void MultiscanTiming();
    void striplineLevelStep();

    // ---- levelling (levelling.cpp) --------------------------------------------------------------------
    void TimerProbe();
    void FieldLevelling();
    // The point of a plain test step: read, drawn and stored. False when the meter's reply has no
    // forward and reverse numbers: nothing is stored.
    bool PlotCurrentPoint();
    // A point read from the coupler pair: the level, forward and reverse in dBm.
    static runcore::PointRecording forwardAndReverse();
    // A table-level test's meter gave a reply it cannot take: RF off, the operator told once (the meter
    // and its reply), the run paused; the continue plays the step again.
    void pauseForUnreadableMeter();

    // ---- calibration (calibration.cpp, calreport.cpp) ---------------------------------------------------
    void cmdMakeExecClick();
    void AutoPrepareCalibration();
    void AutoPrepareFieldCalibration();
    void AutoFillCalVectorHead();
    void AutoFillCalVectorRange();
    void AutoNextPosition();
    void saveSweepCal();
    void forgetTableNotWritten();
    void AutoStoreMeasuredLevel(float level);
    // Makes the level table from the calibration vector, saves it and writes the *.WHL report (a file
    // that cannot be written is told by its path); the settings' table name becomes "None". `name` may be
    // changed. True when the table was written.
    bool AutoMakeCalibrationReport(QString& name, bool interrupted, int lastPointIndex);

    // ---- run-time controls (controls.cpp) ---------------------------------------------------------------
    void cmdPauseClick();
    void spaceBar();
    void cmdRFClick();
    void cmdModClick();
    void cmdMeasuresClick();
    void AutoStepFrequency(int direction);
    void AutoStepLevel(int direction);
    void cmdCWClick();
    void ShowRFState();
    void ShowModState();

    // ---- the window's lock (lockcontrols.cpp) -------------------------------------------------------------
    void AutoLockFormControls(bool enable, const QStringList& keep);
    const std::vector<QString>& rememberedDisabled() const { return remembered_; }

private:
    AutoRun(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls);
    void attachHandlers();
    charts::WindowChart* chart() const;
    void redrawChart();  // the Y scale and the frequency axis of the settings

    // shared steps
    bool calibrating() const { return st_.AutoCalibrating != 0; }
    float tableLevelAt(int index) const;  // decoded, dBm
    float nextLevelAt(int index) const;   // AutoNextLevel of the table level
    void setForwardPowerLimit(int index);
    bool percentStep() const;
    float readPowerMeter();
    float readFieldMeter();
    bool breakPoint(bool sendStartLevel);
    bool stopsForInterlock();
    void refuseStart();
    float elapsedSeconds() const;
    void beginRunClock();

    // the start of a sweep or a stripline test
    void resetRunPosition();
    bool findMatchingTable();
    void startOnTablePoint();
    void showRunOn();
    void offerPause();

    // levelling
    // The reading in g.MeasuredValue, taken, against the limit's target window.
    void closedLoopBranch(float limitAmperes, const TargetWindow& win);
    void calibrationBranch(float limitAmperes, const TargetWindow& win);
    void acceptStep(bool settled, float highest);
    void recordClosedLoopPoint();
    void levelRangeBox();
    void fieldRangeBox();
    enum class RangeAnswer { Ended, Retry, Ignore };
    RangeAnswer askOnLevelOutOfRange();
    void dwellAtLevel(float level);
    bool settle(float level, float* highest);

    // calibration
    void abortCalibration();
    // The "_Aborted" table of the points a calibration stored so far, and its report; false (nothing
    // written) when the run is no calibration or stored no point.
    bool keepAbortedTable();
    void clearTableStart();
    void moveFocusToExec();

    // continue
    void resendTableLevel();
    // The frequency of the step in force: the CW point a CW run holds, else CurFreq.
    float freqInForce() const;

    QPointer<Form> w_;
    driverlink::FormLinkWindow& link_;
    AutoWindowCalls& calls_;
    AutoRunState st_;
    runcore::RunContext ctx_;
    std::vector<QString> remembered_;
    bool locked_ = false;
    bool ending_ = false;
    int cwPoint_ = -1;  // the table point a CW run holds (its level, limits and records); -1 a sweep
    float cwFreq_ = 0;  // and its frequency
    bool setupSaved_ = false;
    bool rowsLoaded_ = false;
    qint64 runStartMs_ = 0;
    quint64 ticks_ = 0;  // timer ticks of the run's chain (a start's sends let them run)
};

// The run-control list of the automotive window (61 names, in order).
const QStringList& automotiveRunControls();

// Where the settings keep one instrument of a run: its driver, name, bus, COM port and bus address.
struct InstrumentFields {
    files::FixedText* driver;
    files::FixedText* name;
    files::FixedText* bus;
    qint16* comPort;
    float* busAddr;
};

// The chosen instrument's driver, name, bus, COM port and bus address into its fields of the settings.
void takeInstrument(const model::Instrument& instrument, const InstrumentFields& fields);

// The set-up frames a sweep greys: frSetupTable(3), frSetupTable(0) and the "Multiscan" frame
// frSettingsMeasure(5), with one pass of events after the first.
void AutoEnableSetupPanels(Form& window, bool enable);

}  // namespace tarvo::automotive
