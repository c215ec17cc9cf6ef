#pragma once
// AerixMainUi, the main window of the radiated application: a thin class that builds its form from the
// radiated control table, owns the state of its own, holds the driver link's view of it and attaches
// its parts, one per file:
//
//   lifecycle.cpp        load, activation, space bar, close, the File menu array, the multi-scan button
//   settingsfiles.cpp    Open, Save, Save As, the default files, ApplySettingsToControls
//   panels.cpp           resize rules, ShowMainPanel, tab strips, clicks on the drawing
//   fields.cpp           the settings boxes (a binding table)
//   presets.cpp          level and modulation lists, check boxes, standards and their presets, SetNorma
//   tableeditor.cpp      the level-table editor and loadTableFile
//   tablegrids.cpp       the result and measures grids
//   instrumentgrids.cpp  the generator, power-meter and field-meter grids, the meter switch
//   components.cpp       the set-up drawing and the read-out frames
//   breakpoints.cpp      the break points
//
// The radiated run attaches its handlers to the run and calibration panels of the same window and sets
// its run hooks on link(); until it does, the link's no-run stand-in serves.
#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

#include <array>
#include <memory>

namespace tarvo::radiated {

// What the window keeps of its own; everything shared lives in the store, what its run keeps in the
// run's state (run().state()).
struct RadWindowState {
    // Generator levels of the calibration sweep by point; the window's first activation sets -9999.
    std::array<qint16, 1701> RadFreqValues{};
    bool RadRowChanged = false;
    bool FormInitDone = false;       // the one-time part of the first activation has run
    bool FormReady = false;          // false while that part applies the loaded settings
    qint16 RadPositionsOption = 0;   // the chosen calibration-positions option optRad(i)
    qint32 GridLayoutMode = 0;       // the last layout of the set-up table grids
    qint16 HighlightedTableRow = 0;  // result-grid row whose level cell is highlighted
    qint16 MenuGridIndex = 0;        // grid of the last mouse-down on an instrument grid
    bool widthCorrected = false;     // FormWidthCorrection added for this opening
    bool inMainTabChange = false;    // the run strip's tab handler is running
};

class LifeCycle;
class SettingsFiles;
class Panels;
class Fields;
class Presets;
class TableEditor;
class TableGrids;
class InstrumentGrids;
class Components;
class BreakPoints;
class RadRun;
class RadWindowCalls;

class AerixMainUi : public Form {
    Q_OBJECT
public:
    explicit AerixMainUi(QWidget* parent = nullptr);
    ~AerixMainUi() override;

    RadWindowState& state() { return state_; }
    driverlink::FormLinkWindow& link() { return link_; }

    // ---- public methods (also callable by name) --------------------------------------------------
    bool loadTableFile(bool browse);
    void initComponentsGrid();
    void mnuSaveSetting();
    void SetPosGridsTable(qint32 mode);
    void InitMakeSetupGrid();
    void ReloadMakeSetupGrid();
    void SetNorma(qint32 positionsOption);
    void ShowFieldMeter(const QString& caption, const QString& model);
    void ShowGenerator(const QString& name);
    void ShowPowerMeter(const QString& name);
    void ShowForwardPM(bool visible);
    void ShowReversePM(bool visible);
    void RadShowScanParameters();
    // the calibration-position dots of the calibration panel
    void InitGridEUT(int positions);
    void ResetDot(int positions);
    void SetLoadedDot(int current, int positions);
    void SetDoneDot(int current, int positions);
    void SetDots(int current, int positions);

    // ---- window operations the run uses -----------------------------------------------------------
    void SaveDefaultSettings();
    void ApplySettingsToControls();
    void ShowBreakPoints();
    // 0 the components, 1 the chart, 2 the set-up table; any other value changes nothing.
    void ShowMainPanel(int panel);
    // Refills the result grid gridMakeTable(1) from the table in use.
    void FillTableGrid(double levelColumnWidth = 1500);
    void SetUpTable();

    // ---- the parts -----------------------------------------------------------------------------------
    LifeCycle& lifeCycle() { return *lifeCycle_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    Panels& panels() { return *panels_; }
    Fields& fields() { return *fields_; }
    Presets& presets() { return *presets_; }
    TableEditor& tableEditor() { return *tableEditor_; }
    TableGrids& tableGrids() { return *tableGrids_; }
    InstrumentGrids& instrumentGrids() { return *instrumentGrids_; }
    Components& components() { return *components_; }
    BreakPoints& breakPoints() { return *breakPoints_; }
    // The run side of the window: its run and calibration buttons, timers and public run methods.
    RadRun& run() { return *run_; }


private:
    void registerMethods();

    RadWindowState state_;
    driverlink::FormLinkWindow link_;
    std::unique_ptr<Components> components_;
    std::unique_ptr<TableGrids> tableGrids_;
    std::unique_ptr<Fields> fields_;
    std::unique_ptr<Presets> presets_;
    std::unique_ptr<BreakPoints> breakPoints_;
    std::unique_ptr<InstrumentGrids> instrumentGrids_;
    std::unique_ptr<TableEditor> tableEditor_;
    std::unique_ptr<SettingsFiles> settingsFiles_;
    std::unique_ptr<Panels> panels_;
    std::unique_ptr<LifeCycle> lifeCycle_;
    std::unique_ptr<RadWindowCalls> runCalls_;
    std::unique_ptr<RadRun> run_;
};

// The launcher's maker of the radiated application's window.
Form* makeRadiatedWindow(QWidget* parent);

}  // namespace tarvo::radiated
