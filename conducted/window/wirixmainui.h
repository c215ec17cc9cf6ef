#pragma once
// WirixMainUi, the main window of the conducted application: a thin class that builds its form from
// the conducted control table, owns the state of its own, holds the driver link's view of it and
// attaches its parts, one per file:
//
//   lifecycle.cpp        load, activation, space bar, close, the two dialog buttons
//   settingsfiles.cpp    Open, Save, Save As, the default files, ApplySettings
//   layout.cpp           resize rules, tab strips, panels, clicks on the drawing
//   fields.cpp           the settings boxes (a binding table)
//   options.cpp          level and modulation lists, check boxes, options, standard defaults
//   tableeditor.cpp      the level-table editor and loadTableFile
//   tablegrids.cpp       the result and measures grids
//   instrumentgrids.cpp  the instrument, device and current-probe grids
//   diagrams.cpp         the set-up drawings
//   breakpoints.cpp      the break points
//
// The conducted run (conducted/run/conductedrun.h) attaches its handlers to the run panel's controls
// of the same window and is the run of link(); it calls the window through CondWindowCalls only.
#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

#include <memory>

namespace tarvo::conducted {

// What the window keeps of its own; everything shared lives in the store, what the run keeps in
// run().state().
struct CondWindowState {
    bool FormInitDone = false;  // the one-time part of the first activation has run
    bool FormReady = false;     // false while that part applies the loaded settings
    bool TraceBreakPending = false;
    qint32 GridLayoutMode = 0;       // the last layout of the set-up table grids
    qint16 HighlightedTableRow = 0;  // result-grid row whose level cell is highlighted
    qint16 MenuGridIndex = 0;        // grid kind of the last mouse-down on an instrument grid
    bool widthCorrected = false;     // FormWidthCorrection added for this opening
};

class LifeCycle;
class SettingsFiles;
class Panels;
class Fields;
class Options;
class TableEditor;
class TableGrids;
class InstrumentGrids;
class Diagrams;
class BreakPoints;
class CondChart;
class ConductedRun;
class CondWindowCalls;

class WirixMainUi : public Form {
    Q_OBJECT
public:
    explicit WirixMainUi(QWidget* parent = nullptr);
    ~WirixMainUi() override;

    CondWindowState& state() { return state_; }
    driverlink::FormLinkWindow& link() { return link_; }

    // ---- public methods (also callable by name) --------------------------------------------------
    bool loadTableFile(bool browse);
    void initComponentsGrid();
    void initDevCPGrid();
    void SaveSettings();
    void setDWell2StepEnabled(bool enable);
    void SetPosGridsTable(qint32 mode);
    void InitMakeSetupGrid();
    void ShowDevice(const QString& name);
    void ShowCurrentProbe(const QString& name);
    void ShowGenerator(const QString& name);
    // The scan panel, counting the multi-scan row the run has loaded.
    void CondShowScanParameters();

    // ---- window operations the run uses -----------------------------------------------------------
    void SaveDefaultSettings();
    void ShowBreakPoints();
    void ApplySettings();
    void SetTestType(qint32 testType);
    // Refills the result grid gridMakeTable(1) from the table in use.
    void FillMakeTableGrid(double levelColumnWidth = 1500);
    // 0 the components, 1 the chart, 2 the set-up table; any other value changes nothing.
    void ShowMainPanel(int panel);
    // The single-scan or multi-scan fields by the settings' multi-scan option, then the scan panel.
    void CondApplyMultiscanMode();

    // ---- the parts -----------------------------------------------------------------------------------
    LifeCycle& lifeCycle() { return *lifeCycle_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    Panels& panels() { return *panels_; }
    Fields& fields() { return *fields_; }
    Options& options() { return *options_; }
    TableEditor& tableEditor() { return *tableEditor_; }
    TableGrids& tableGrids() { return *tableGrids_; }
    InstrumentGrids& instrumentGrids() { return *instrumentGrids_; }
    Diagrams& diagrams() { return *diagrams_; }
    BreakPoints& breakPoints() { return *breakPoints_; }
    CondChart& chart() { return *chart_; }
    // The conducted run on this window (the run of the window's driver link).
    ConductedRun& run() { return *run_; }


private:
    void registerMethods();

    CondWindowState state_;
    driverlink::FormLinkWindow link_;
    std::unique_ptr<CondChart> chart_;
    std::unique_ptr<Diagrams> diagrams_;
    std::unique_ptr<TableGrids> tableGrids_;
    std::unique_ptr<Fields> fields_;
    std::unique_ptr<Options> options_;
    std::unique_ptr<BreakPoints> breakPoints_;
    std::unique_ptr<InstrumentGrids> instrumentGrids_;
    std::unique_ptr<TableEditor> tableEditor_;
    std::unique_ptr<SettingsFiles> settingsFiles_;
    std::unique_ptr<Panels> panels_;
    std::unique_ptr<LifeCycle> lifeCycle_;
    std::unique_ptr<CondWindowCalls> runCalls_;
    std::unique_ptr<ConductedRun> run_;
};

// The launcher's maker of the conducted application's window.
Form* makeConductedWindow(QWidget* parent);

}  // namespace tarvo::conducted
