#pragma once
// The automotive run: bulk current injection from the level table (method 2), in closed loop on the
// monitoring probe (3), its table making (4), the stripline test (5) and its table making (6), from
// the START button to the end of the run with RF off. One object per automotive window, attached
// when the window is made (AutoRun::attach); it handles the run's controls and timers of the window,
// answers the window's public run methods by name (EseguiScansione, AbilitaControlliAttuali,
// setPause, saveSweepCal) and is the run the driver link addresses (RunHooks).
//
// AutoRun is a thin owner: its context (the run's only door to the link, the settings and the
// records), its state, and one part per concern (parts.h, a file each), which it makes and the window's
// controls and timers reach through it (run.parts().sweep ...):
//   steps.cpp        RunSteps: the small steps the parts share (table level, readings, break point ...)
//   start.cpp        RunStart: the START button, the checks, EseguiScansione and StartScan
//   sweep.cpp        BciSweep: the bulk-current-injection sweep, its dwell and step timers, the test's end
//   scanrows.cpp     ScanRows: the multi-scan rows with their limit files
//   stripline.cpp    StriplineRun: the stripline start, its step and the timed CW row
//   levelling.cpp    Levelling: the levelling timer's tick, handed to the method's levelling, and the
//                    steps the levellings share
//   currentlevelling.cpp  CurrentLevelling: the levelling on the current (closed loop, calibration)
//   fieldlevelling.cpp    FieldLevelling: the stripline's levelling on the field
//   computedlevelling.cpp ComputedLevelling: the computed levelling, when chosen
//   rangebox.cpp     LevelRangeBox: "Level out of RANGE" for a level a levelling took out of range
//   points.cpp       RunPoints: the points a step records
//   calibration.cpp  Calibration: the calibration start, abort and end, and (calreport.cpp) the table
//                    made from it with its *.WHL report
//   controls.cpp     ManualControls: space bar, RF, MOD, Measure, manual steps, CW
//   pauseend.cpp     PauseAndEnd: pause and continue, Abort, the exit's abort, the end of every run
//   reports.cpp      RunReports: the run's results and progress, the results file beside the report
//   lockcontrols.cpp WindowLock: the window's lock while a run owns it
// The run works on the window's form by control name and calls the few window methods of
// AutoWindowCalls; it never includes the window.
//
//   run_ = AutoRun::attach(*this, link_, *runCalls_);  // in the window, after its table is built
//   link_.setRun(run_);                                // the driver link's hooks
#include "driverlink/hooks.h"
#include "driverlink/windowadapter.h"
#include "model/instruments.h"
#include "model/leveltables.h"
#include "model/results.h"
#include "platform/forms/form.h"
#include "runcore/runcontext.h"
#include "runcore/runcontrols.h"
#include "store/store.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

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

// What the automotive run keeps between its steps (the run's records live in the store, reached
// through the context).
struct AutoRunState {
    qint16 AutoCalibrating = 0;
    float FwdPowerLimitW = 0;
    float FwdPowerLimitDbm = 0;
    qint16 LastPointIndex = -1;  // last point a calibration stored; -1 none
    float TableNetPowerW = 0;
    Flag TableCorrected = kFalse;
    float TestStartTimeSaved = 0;
    // How the levelling of the step in force ended (None for a level from the table), for its results.
    model::LevellingOutcome Levelling = model::LevellingOutcome::None;
    model::AutoCalVector AutoCalVectorData;
    std::vector<float> CalMonitor;  // the current (mA) or field (V/m) a calibration measured at each point
    model::AutoTable AutoTableCopy;
    // The limit the table a test replays was made for (model::limitOfTable): what its levels give.
    model::LimitRecord TableLimit;
    int RecordBase = 0;  // first BciTestValues record of the multi-scan row being run
    int CwPoint = -1;    // the table point a CW run holds (its level, limits and records); -1 a sweep
    float CwFreq = 0;    // and its frequency
    quint64 Ticks = 0;   // timer ticks of the run's chain (a start's sends let them run)
};

struct AutoRunParts;

class AutoRun : public QObject, public driverlink::RunHooks {
    Q_OBJECT
public:
    // Makes the run of `window` (a child of the window) and attaches its handlers and methods; the
    // window then gives `link` the run's hooks.
    static AutoRun* attach(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls);
    static AutoRun* of(Form& window);
    ~AutoRun() override;

    Form& window() const { return *w_; }
    AutoRunState& state() { return st_; }
    RunPhase phase() const { return ctx_.phase(); }
    runcore::RunContext& context() { return ctx_; }
    AutoWindowCalls& calls() { return calls_; }

    // the parts (parts.h), one per concern
    AutoRunParts& parts() { return *parts_; }

    // ---- RunHooks (the driver link's, forwarded to the parts) ------------------------------------------------
    bool isRunOn() const override { return ctx_.isOn(); }
    bool isPaused() const override { return ctx_.isPaused(); }
    bool holdsSettings() const override { return ctx_.holdsSettings(); }
    void abortForExit() override;
    void holdForExitQuestion() override { runcore::holdForExitQuestion(ctx_, *this); }
    bool isTableLevelRun() const override;
    void endRun() override;
    void unlockControls() override;
    void setPause() override;
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override {}
    void showReverseFrame(bool shown) override;
    bool takesRefusedReading() const override;

private:
    AutoRun(Form& window, driverlink::FormLinkWindow& link, AutoWindowCalls& calls);

    QPointer<Form> w_;
    AutoWindowCalls& calls_;
    AutoRunState st_;
    runcore::RunContext ctx_;
    std::unique_ptr<AutoRunParts> parts_;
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
