#pragma once
// The parts of WirixMainUi, one class per file; each attaches its handlers when it is made and
// offers the operations the other parts and the run call.
#include "model/leveltables.h"
#include "windows/levelgrid.h"
#include "windows/tableeditor.h"

#include <QString>
#include <functional>

namespace tarvo::conducted {

class WirixMainUi;

// The dialogs of the dialogs layer the window opens modeless: the conducted multi-scan dialog and the
// closed-loop start-level dialog. They open the dialogs layer's own; a program or a test may put
// others in their place.
struct CondWindowDialogs {
    std::function<void(WirixMainUi&)> showMultiScan;  // CondMultiSForm
    std::function<void(WirixMainUi&)> showCPMode;     // SetCPMode
};
CondWindowDialogs& condWindowDialogs();

// Load, activation, deactivation, the space bar, the close sequence and the two dialog buttons.
class LifeCycle {
public:
    explicit LifeCycle(WirixMainUi& w);
    void load();
    void activate();
    void deactivate();
    bool queryUnload();  // true keeps the window open
    // Reads the settings file into CondSettings under the conducted rules, then shows the
    // multi-scan option of the record and applies the multi-scan mode.
    void loadSettingsFile(const QString& path);

private:
    void firstActivation();
    WirixMainUi& w_;
};

// Open, Save, Save As, the default files and the settings display.
class SettingsFiles {
public:
    explicit SettingsFiles(WirixMainUi& w);
    void open();
    void SaveSettings();
    void saveAs();
    void SaveDefaultSettings();
    void ApplySettings();

private:
    WirixMainUi& w_;
};

// Resize rules, tab strips, work panels and clicks on the drawing.
class Panels {
public:
    explicit Panels(WirixMainUi& w);
    void resize();
    // Shows one work panel and hides the other two.
    void show(bool components, bool setupTable, bool graph);
    void mainTabChanged(int tab);
    void configTabChanged(int tab);
    void componentTabChanged(int tab);

private:
    WirixMainUi& w_;
};

// The settings boxes.
class Fields {
public:
    explicit Fields(WirixMainUi& w);
    // The start or stop box lost the focus.
    void startStop(bool start);
    void step();
    void tolerance();

private:
    WirixMainUi& w_;
};

// Test level, modulation, check boxes, CW, impedance, coupling method, standard and test type.
class Options {
public:
    explicit Options(WirixMainUi& w);
    void testLevelLostFocus();
    void couplingClick(int index);
    void SetTestType(qint32 testType);
    void SetNormDefaults(int option);
    void LayoutPmAttenuator(bool on);
    void setDWell2StepEnabled(bool enable);
    void stepUnitClick();
    void pmAttenuatorClick();

private:
    WirixMainUi& w_;
};

// The level-table editor.
class TableEditor {
public:
    explicit TableEditor(WirixMainUi& w);
    bool loadTableFile(bool browse);
    void tableOptionClick(int index);

private:
    WirixMainUi& w_;
    windows::TableFileEditor files_;
};

// The result grid and the measures grid of the set-up table.
class TableGrids {
public:
    explicit TableGrids(WirixMainUi& w);
    void FillMakeTableGrid(double levelColumnWidth);
    void InitMakeSetupGrid();
    void SetPosGridsTable(qint32 mode);
    void FillTableGaps();

private:
    WirixMainUi& w_;
    windows::ResultGrid result_;
};

// The instrument, device and current-probe grids.
class InstrumentGrids {
public:
    explicit InstrumentGrids(WirixMainUi& w);
    void initComponentsGrid();
    void initDevCPGrid();
    void rowClick(int kind);
    void mouseDown(int kind, int button);
    void doubleClick(int kind);
    void add();
    void modify();
    void removeEntry();
    void checkDevice();

private:
    WirixMainUi& w_;
};

// The set-up drawings.
class Diagrams {
public:
    explicit Diagrams(WirixMainUi& w);
    void DrawSetupCdnOrClamp();
    void DrawSetupClamp();
    void DrawSetupCoupling();
    void HidePowerMeters();
    void ShowMonitorMeter(bool visible);
    void ShowForwardMeter(bool visible);
    void ShowReverseMeter(bool visible);
    void ShowCouplerBranch(bool visible, int branch);
    // The power-meter attenuator layout, by the test method in use.
    void layoutPmAttenuator(bool on);

private:
    void commonSteps();
    void meters(bool monitorAlwaysOff);
    WirixMainUi& w_;
};

// The break points.
class BreakPoints {
public:
    explicit BreakPoints(WirixMainUi& w);
    void ShowBreakPoints();
    void frequencyEntered(int row);
    void commentEntered(int row);

private:
    WirixMainUi& w_;
};

}  // namespace tarvo::conducted
