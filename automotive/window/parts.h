#pragma once
// The parts of VurizorMainUi, one class per file; each attaches its handlers when it is made and offers
// the operations the window forwards to it and the other parts call.
#include "windows/boxrules.h"

#include <QString>

#include <vector>

namespace tarvo::automotive {

class VurizorMainUi;

// Load, the first activation that completes the window (default settings, instrument list, current
// limit), later activations and deactivations, the close with its exit question.
class LifeCycle {
public:
    explicit LifeCycle(VurizorMainUi& w);
    void Form_Load();
    void Form_Activate();
    void Form_Deactivate();
    bool Form_QueryUnload();  // true keeps the window open
    void ExitWindow();
    // The current limit the settings name taken into use (its file, else the default limit), shown in
    // the limit box and the current range: at the first activation and when a settings file is opened.
    void takeSettingsLimit();

private:
    void firstActivation();
    VurizorMainUi& w_;
};

// Resize, the two table frames, the View menu and the four tab strips.
class WindowLayout {
public:
    explicit WindowLayout(VurizorMainUi& w);
    void Form_Resize();
    void SetPosGridsTable(int mode);
    void ShowView(int index);

private:
    void SSTMainClick();
    void SSTConfigClick(bool byFocus);
    void SSTCompClick();
    void SSTSettingsClick();
    VurizorMainUi& w_;
};

// The five instrument grids, the device and current-probe grids, their pop-up menus and dialogs.
class ComponentGrids {
public:
    explicit ComponentGrids(VurizorMainUi& w);
    void initComponentsGrid();
    void initDevCPGrid();

private:
    QString reapplyChoice(int kind);
    void gridClick(int kind);
    void gridMouseDown(int kind, int button);
    void gridDblClick(int kind);
    void gridChosen(int kind, const QString& name);
    void mnuAddClick(bool device);
    void mnuModifyClick();
    void mnuRemoveClick();
    void mnuChkDeviceClick();
    VurizorMainUi& w_;
};

// The chosen instruments on the set-up drawing and the drawing's links to the grids.
class InstrumentDisplays {
public:
    explicit InstrumentDisplays(VurizorMainUi& w);
    void ShowGenerator(const QString& name);
    void ShowDevice(const QString& name);
    void ShowCurrentProbe(const QString& name);
    void HidePowerMeters();
    void ShowMonitorMeter(bool visible);
    void ShowForwardMeter(bool visible);
    void ShowReverseMeter(bool visible);

private:
    VurizorMainUi& w_;
};

// Standards, test methods, their defaults, peak conservation, impedance.
class TestMethods {
public:
    explicit TestMethods(VurizorMainUi& w);
    void optAuto06Click();
    void optStripLineAutoClick();
    void optVurizorClick(int index);
    void SetTestType(int method);
    void SetNormDefaults(int index);
    void SetPeakConservation();
    // The chart quantity of a test method: 0 the level alone (bulk current injection from the table,
    // stripline), 3 the current (in closed loop, its table making), 1 the field (stripline table making).
    static qint32 chartUnitKindOf(int method);

private:
    VurizorMainUi& w_;
};

// The set-up drawing of each method and the attenuators.
class SetupDiagrams {
public:
    explicit SetupDiagrams(VurizorMainUi& w);
    void DrawSetupBci();
    void DrawSetupBciMonitor();
    void DrawSetupBciTable();
    void DrawSetupStripLine();
    void DrawSetupStripLineTable();
    void drawMethod(int method);
    void SelectDevicePicture(bool stripLine, bool fieldProbe);
    void DrawAttenuator(bool shown);
    void DrawPMAttenuator(bool shown);
    void ApplyAttenuators();

private:
    void chkAttenClick();
    void chkPMAttClick();
    VurizorMainUi& w_;
};

// The settings boxes (a binding table) and the special boxes and lists.
class SettingsEntries {
public:
    explicit SettingsEntries(VurizorMainUi& w);
    // The lost-focus processing of a settings box ("tbFreqStart", "tbCW" ...).
    void leaveEntry(const QString& box);
    void cbLimitChoose();
    void chkStepClick();  // the step unit follows the check box

private:
    void startStop(bool start);
    void step();
    void tolerance();
    void pmAttenuator();
    void amplifierName();
    void tableName();
    void cbModNameClick();
    void chkStartDelayClick();
    VurizorMainUi& w_;
    std::vector<windows::BoxRule> rules_;
};

// The level-table editor.
class TableEditor {
public:
    explicit TableEditor(VurizorMainUi& w);
    bool loadTableFile(bool browse);
    void SetUpTable();
    void InitMakeSetupGrid();
    void FillMakeTableGrid(int gridIndex, double levelWidth);

private:
    void chooseTablePoint();
    bool SelectNextTableRow(int nextRow);
    void tbEditLevelEnter();
    void cmdEditRemoveClick();
    void FillTableGaps();
    void cmdEditClearTableClick();
    void cmdEditEraseClick();
    void loadOrSaveTable(bool save);
    void applyTableSettings(bool currentLimitLook);
    void cmdMakeFileClick();
    void optTableClick(int index);
    void offerComment();
    void optMultiscanClick();
    VurizorMainUi& w_;
};

// Open, Save, Save As, applying the records, the default pair, the File menu.
class SettingsFiles {
public:
    explicit SettingsFiles(VurizorMainUi& w);
    void OpenSettings();
    void mnuSaveSetting();
    void SaveSettingsAs();
    void ApplySettings();
    void SaveDefaultSettings();

private:
    VurizorMainUi& w_;
};

// The current limit (its editor, the default limit, the panel's two looks) and the power limit.
class Limits {
public:
    explicit Limits(VurizorMainUi& w);
    void setPowerLimit(bool inWatt);
    void SetDefaultLimit();
    void ShowLimitControls(bool currentLimitLook);

private:
    void openLimitEditor(int mode);
    VurizorMainUi& w_;
};

// The window's calls into its chart component (charts::WindowChart, attached at load).
class ChartAttach {
public:
    explicit ChartAttach(VurizorMainUi& w) : w_(w) {}
    void SetGraphYScale();
    void ChangeFrequency();
    void SetLevelRangeList(float level);
    void SetARangeList(float amperes);
    void ApplyLimit();
    void SetLimit();

private:
    VurizorMainUi& w_;
};

}  // namespace tarvo::automotive
