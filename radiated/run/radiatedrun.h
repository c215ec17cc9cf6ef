#pragma once
// The radiated run and calibration: the run side of the radiated main window. One RadRun over the
// window's form (its controls and timers by name) and the few window methods the run calls
// (RadWindowCalls); it attaches its handlers to the run controls, implements the driver link's run
// hooks and offers the window's public run methods (EseguiScansione, setPause ...). RadRun is a thin
// owner: its context, its state, and one part per concern (run/parts.h), to which it forwards.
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
#include "radiated/run/runrules.h"
#include "radiated/run/runstate.h"
#include "runcore/runcontext.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace tarvo {
class Form;
}

namespace tarvo::radiated {

struct RadRunParts;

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
    Form& window() const { return ctx_.form(); }
    RunPhase phase() const { return ctx_.phase(); }
    runcore::RunContext& context() { return ctx_; }
    RadRunState& state() { return state_; }
    const RadRunState& state() const { return state_; }
    RadWindowCalls& calls() { return calls_; }
    RadRunParts& parts() { return *parts_; }

    // ---- public methods of the window (also callable by name) -------------------------------------
    void EseguiScansione();
    void AbilitaControlliAttuali();
    void setPause() override;
    void AbortTest();
    void EnableControl(bool enable);
    void SetStatus(const QString& text);
    // The calibration panel shows `view` (the window's ShowMainPanel has shown it): the View button
    // offers the other one.
    void calibrationViewShown(CalView view);

    // ---- the driver link's hooks ---------------------------------------------------------------------
    bool isRunOn() const override;
    bool isPaused() const override;
    bool holdsSettings() const override;
    void abortForExit() override;
    void holdForExitQuestion() override;
    bool isTableLevelRun() const override;
    void endRun() override;
    void unlockControls() override;
    void setDWell2StepEnabled(bool) override {}
    void makeTableAnyway() override;
    void showReverseFrame(bool shown) override;
    bool takesRefusedReading() const override;

private:
    RadWindowCalls& calls_;
    runcore::RunContext ctx_;
    RadRunState state_;
    std::unique_ptr<RadRunParts> parts_;
};

}  // namespace tarvo::radiated
