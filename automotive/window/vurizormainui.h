#pragma once
// VurizorMainUi, the automotive main window: everything a bulk-current-injection, closed-loop or
// stripline test needs before it starts (standard and test method, sweep and level settings,
// attenuators and couplings, the chosen instruments, device and current probe, the level table, the
// current and power limits) and the run panel the automotive run drives.
//
// A thin class: it builds its form from the automotive control table, owns its state, holds the
// driver link's view of it and attaches its parts, one per file (parts.h):
//   lifecycle.cpp          LifeCycle: load, first and later activations, closing, the exit commands
//   layout.cpp             WindowLayout: resize, table frames, view menu, the four tab strips
//   componentgrids.cpp     ComponentGrids: instrument, device and current-probe grids and their menus
//   instrumentdisplays.cpp InstrumentDisplays: the chosen instruments on the set-up drawing
//   testmethods.cpp        TestMethods: standards, test methods and their defaults
//   setupdiagrams.cpp      SetupDiagrams: the set-up drawing of each method and the attenuators
//   settingsentries.cpp    SettingsEntries: the settings boxes (a binding table) and lists
//   tableeditor.cpp        TableEditor: the level-table editor
//   settingsfiles.cpp      SettingsFiles: open, save, save as, applying the records, the default pair
//   limits.cpp             Limits: current limit and power limit
//   chartattach.cpp        ChartAttach: the chart component of the window
// The control table is windowtable.cpp. The public methods below are one-line forwarders to the parts.
// The automotive run (automotive/run/) is made after the table is built, over the form, the link and
// the window calls it needs (AutoWindowCalls); the panel procedures both use are automotive/panel/autopanel.h.

#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

#include <QStringList>

#include <array>
#include <memory>

namespace tarvo::automotive {

// What the window keeps of its own; everything shared lives in the store, the run's in AutoRunState.
struct AutoWindowState {
    bool formLoading = false;                // from the load to the end of the first activation
    bool windowActivated = false;            // the first activation has run
    int tableLayoutMode = 0;                 // the last layout of the two table frames (SetPosGridsTable)
    int lastTableRow = 0;                    // the table-grid row last chosen
    int menuGridKind = 0;                    // the grid of the last mouse-down with the pop-up menu
    bool drawStripLine = false;              // the drawing shows the stripline set-up
    bool drawFieldProbe = false;             // and the field probe in it
    std::array<QString, 3> pmChannelSN{};    // Monitor, Forward, Reverse
    std::array<QString, 5> instrCaptions{};  // element 2: the chosen field meter
};

class LifeCycle;
class WindowLayout;
class ComponentGrids;
class InstrumentDisplays;
class TestMethods;
class SetupDiagrams;
class SettingsEntries;
class TableEditor;
class SettingsFiles;
class Limits;
class ChartAttach;
class AutoRun;
class AutoWindowCalls;

class VurizorMainUi : public Form {
    Q_OBJECT
public:
    explicit VurizorMainUi(QWidget* parent = nullptr);
    ~VurizorMainUi() override;

    // The driver link's view of this window, and the run it holds (the no-run stand-in until the
    // automotive run attaches its hooks with link().setRun()).
    driverlink::FormLinkWindow& link() { return link_; }
    AutoWindowState& state() { return state_; }

    // ---- life cycle ----------------------------------------------------------------------------
    // Every activation, and the first one that completes the window.
    void Form_Activate();
    void Form_Deactivate();
    // The two Exit buttons and File > "E&xit": ask the window to close.
    void ExitWindow();
    bool formLoading() const { return state_.formLoading; }
    bool windowActivated() const { return state_.windowActivated; }

    // ---- layout and views ----------------------------------------------------------------------
    void SetPosGridsTable(int mode);
    int tableLayoutMode() const { return state_.tableLayoutMode; }
    void ShowView(int index);  // the View menu: 0 chart, 1 set-up drawing, 2 table

    // ---- instrument grids ----------------------------------------------------------------------
    void initComponentsGrid();
    void initDevCPGrid();
    const std::array<QString, 3>& pmChannelSN() const { return state_.pmChannelSN; }
    const std::array<QString, 5>& instrCaptions() const { return state_.instrCaptions; }
    int menuGridKind() const { return state_.menuGridKind; }

    // ---- chosen-instrument displays --------------------------------------------------------------
    void ShowGenerator(const QString& name);
    void ShowDevice(const QString& name);
    void ShowCurrentProbe(const QString& name);

    // ---- standards and test methods --------------------------------------------------------------
    void optAuto06Click();
    void optVurizorClick(int index);
    void SetTestType(int method);
    void SetPeakConservation();
    void reSetSetup() {}  // callable by name at the end of a run; nothing to do

    // ---- set-up drawing ----------------------------------------------------------------------------
    void DrawSetupBciMonitor();
    void DrawPMAttenuator(bool shown);
    void ApplyAttenuators();
    bool drawStripLine() const { return state_.drawStripLine; }
    bool drawFieldProbe() const { return state_.drawFieldProbe; }

    // ---- settings entries --------------------------------------------------------------------------
    // The lost-focus processing of a settings box ("tbFreqStart", "tbCW" ...).
    void leaveEntry(const QString& box);

    // ---- level-table editor --------------------------------------------------------------------------
    // Loads the level table: with browse the operator chooses it. False when the table cannot be read.
    bool loadTableFile(bool browse);
    void SetUpTable();
    void InitMakeSetupGrid();
    void FillMakeTableGrid(int gridIndex, double levelWidth);
    int lastTableRow() const { return state_.lastTableRow; }

    // ---- settings files ----------------------------------------------------------------------------
    void OpenSettings();
    void mnuSaveSetting();
    void SaveSettingsAs();
    void SaveDefaultSettings();

    // ---- limits --------------------------------------------------------------------------------------
    void setPowerLimit(bool inWatt);
    void SetDefaultLimit();

    // ---- the chart -----------------------------------------------------------------------------------
    void SetGraphYScale();
    void ChangeFrequency();
    void SetLevelRangeList(float level);
    void SetARangeList(float amperes);
    void ApplyLimit();
    void SetLimit();

    // ---- the parts ---------------------------------------------------------------------------------
    LifeCycle& lifeCycle() { return *lifeCycle_; }
    WindowLayout& layout() { return *layout_; }
    ComponentGrids& componentGrids() { return *componentGrids_; }
    InstrumentDisplays& instrumentDisplays() { return *instrumentDisplays_; }
    TestMethods& testMethods() { return *testMethods_; }
    SetupDiagrams& setupDiagrams() { return *setupDiagrams_; }
    SettingsEntries& settingsEntries() { return *settingsEntries_; }
    TableEditor& tableEditor() { return *tableEditor_; }
    SettingsFiles& settingsFiles() { return *settingsFiles_; }
    Limits& limits() { return *limits_; }
    ChartAttach& chart() { return *chart_; }
    // The run side of the window: its run panel, timers and public run methods.
    AutoRun& run() { return *run_; }
    // A run is on (its phase; false before the run is made): what the window's refreshes decide by.
    bool isRunOn() const;

private:
    void registerMethods();

    AutoWindowState state_;
    driverlink::FormLinkWindow link_;
    std::unique_ptr<ChartAttach> chart_;
    std::unique_ptr<InstrumentDisplays> instrumentDisplays_;
    std::unique_ptr<SetupDiagrams> setupDiagrams_;
    std::unique_ptr<Limits> limits_;
    std::unique_ptr<TestMethods> testMethods_;
    std::unique_ptr<ComponentGrids> componentGrids_;
    std::unique_ptr<SettingsEntries> settingsEntries_;
    std::unique_ptr<TableEditor> tableEditor_;
    std::unique_ptr<SettingsFiles> settingsFiles_;
    std::unique_ptr<WindowLayout> layout_;
    std::unique_ptr<LifeCycle> lifeCycle_;
    std::unique_ptr<AutoWindowCalls> runCalls_;
    AutoRun* run_ = nullptr;  // a child of the window
};

// The automotive window's modulation names by modulation index, as its load stores them.
const std::array<QString, 13>& automotiveModulationNames();

// The window as the launcher makes it.
Form* makeAutomotiveWindow(QWidget* parent);

}  // namespace tarvo::automotive
