#pragma once
// VurizorMainUi, the automotive main window: everything a bulk-current-injection, closed-loop or
// stripline test needs before it starts (standard and test method, sweep and level settings,
// attenuators and couplings, the chosen instruments, device and current probe, the level table, the
// current and power limits) and the run panel the automotive run drives.
//
// The class owns its form and its state; each of its parts lives in a file of its own:
//   windowtable.cpp        the control table
//   lifecycle.cpp          load, first and later activations, closing, the exit commands
//   layout.cpp             resize, table frames, view menu, the four tab strips
//   componentgrids.cpp     instrument, device and current-probe grids and their menus
//   instrumentdisplays.cpp the chosen instruments on the set-up drawing
//   testmethods.cpp        standards, test methods and their defaults
//   setupdiagrams.cpp      the set-up drawing of each method and the attenuators
//   settingsentries.cpp    the settings boxes and lists
//   tableeditor.cpp        the level-table editor
//   settingsfiles.cpp      open, save, save as, applying the records, the default pair
//   limits.cpp             current limit and power limit
//   chartattach.cpp        the chart component of the window
// The panel procedures the run shares with the window are free functions (panel.h).

#include "driverlink/windowadapter.h"
#include "platform/forms/form.h"

#include <QStringList>

#include <array>

namespace tarvo::automotive {

class VurizorMainUi : public Form {
    Q_OBJECT
public:
    explicit VurizorMainUi(QWidget* parent = nullptr);
    ~VurizorMainUi() override;

    // The driver link's view of this window, and the run it holds (the no-run stand-in until the
    // automotive run attaches its hooks with link().setRun()).
    driverlink::FormLinkWindow& link() { return link_; }

    // ---- life cycle ----------------------------------------------------------------------------
    // Every activation, and the first one that completes the window.
    void Form_Activate();
    void Form_Deactivate();
    // The answer to a close request: true keeps the window open.
    bool Form_QueryUnload();
    // The two Exit buttons and File > "E&xit": ask the window to close.
    void ExitWindow();
    bool formLoading() const { return formLoading_; }
    bool windowActivated() const { return windowActivated_; }

    // ---- layout and views ----------------------------------------------------------------------
    void Form_Resize();
    void SetPosGridsTable(int mode);
    int tableLayoutMode() const { return tableLayoutMode_; }
    void ShowView(int index);  // the View menu: 0 chart, 1 set-up drawing, 2 table

    // ---- instrument grids ----------------------------------------------------------------------
    void initComponentsGrid();
    void initDevCPGrid();
    const std::array<QString, 3>& pmChannelSN() const { return pmChannelSN_; }
    const std::array<QString, 5>& instrCaptions() const { return instrCaptions_; }
    int menuGridKind() const { return menuGridKind_; }

    // ---- chosen-instrument displays --------------------------------------------------------------
    void ShowGenerator(const QString& name);
    void ShowDevice(const QString& name);
    void ShowCurrentProbe(const QString& name);
    void HidePowerMeters();
    void ShowMonitorMeter(bool visible);
    void ShowForwardMeter(bool visible);
    void ShowReverseMeter(bool visible);

    // ---- standards and test methods --------------------------------------------------------------
    void optAuto06Click();
    void optStripLineAutoClick();
    void optVurizorClick(int index);
    void SetTestType(int method);
    void SetNormDefaults(int index);
    void SetPeakConservation();
    void reSetSetup() {}  // the end of a run calls it; nothing to do

    // ---- set-up drawing ----------------------------------------------------------------------------
    void DrawSetupBci();
    void DrawSetupBciMonitor();
    void DrawSetupBciTable();
    void DrawSetupStripLine();
    void DrawSetupStripLineTable();
    void SelectDevicePicture(bool stripLine, bool fieldProbe);
    void DrawAttenuator(bool shown);
    void DrawPMAttenuator(bool shown);
    void ApplyAttenuators();
    bool drawStripLine() const { return drawStripLine_; }
    bool drawFieldProbe() const { return drawFieldProbe_; }

    // ---- settings entries --------------------------------------------------------------------------
    // The lost-focus processing of a settings box ("tbFreqStart", "tbCW" ...) or of the level list.
    void leaveEntry(const QString& box);
    void cbLimitChoose();

    // ---- level-table editor --------------------------------------------------------------------------
    // Loads the level table: with browse the operator chooses it. False when the table cannot be read.
    bool loadTableFile(bool browse);
    void SetUpTable();
    void InitMakeSetupGrid();
    void FillMakeTableGrid(int gridIndex, double levelWidth);
    int lastTableRow() const { return lastTableRow_; }

    // ---- settings files ----------------------------------------------------------------------------
    void OpenSettings();
    void mnuSaveSetting();
    void SaveSettingsAs();
    void ApplySettings();
    void SaveDefaultSettings();

    // ---- limits --------------------------------------------------------------------------------------
    void setPowerLimit(bool inWatt);
    void SetDefaultLimit();
    void ShowLimitControls(bool currentLimitLook);

    // ---- the chart -----------------------------------------------------------------------------------
    void SetGraphYScale();
    void ChangeFrequency();
    void SetLevelRangeList(float level);
    void SetARangeList(float amperes);
    void ApplyLimit();
    void SetLimit();

private:
    // lifecycle.cpp
    void attachLifeCycle();
    void Form_Load();
    void firstActivation();
    // The current limit the settings name taken into use (its file, else the default limit), shown in
    // the limit box and the current range: at the first activation and when a settings file is opened.
    void takeSettingsLimit();
    // layout.cpp
    void attachLayout();
    void SSTMainClick();
    void SSTConfigClick(bool byFocus);
    void SSTCompClick();
    void SSTSettingsClick();
    // componentgrids.cpp
    void attachGrids();
    QString reapplyChoice(int kind);
    void gridClick(int kind);
    void gridMouseDown(int kind, int button);
    void gridDblClick(int kind);
    void gridChosen(int kind, const QString& name);
    void mnuAddClick(bool device);
    void mnuModifyClick();
    void mnuRemoveClick();
    void mnuChkDeviceClick();
    // instrumentdisplays.cpp
    void attachDisplays();
    // testmethods.cpp
    void attachMethods();
    // setupdiagrams.cpp
    void attachDiagrams();
    void drawMethod(int method);
    void chkAttenClick();
    void chkPMAttClick();
    // settingsentries.cpp
    void attachEntries();
    void cbModNameClick();
    void chkStepClick();
    void chkStartDelayClick();
    // tableeditor.cpp
    void attachTableEditor();
    void chooseTablePoint();
    void tbEditLevelEnter();
    void cmdEditRemoveClick();
    void FillTableGaps();
    void cmdEditClearTableClick();
    void cmdEditEraseClick();
    void loadOrSaveTable(bool save);
    void applyTableSettings(bool currentLimitLook);
    void cmdMakeFileClick();
    void optTableClick(int index);
    void optMultiscanClick();
    bool SelectNextTableRow(int nextRow);
    // settingsfiles.cpp
    void attachSettingsFiles();
    // limits.cpp
    void attachLimits();
    void openLimitEditor(int mode);

    driverlink::FormLinkWindow link_;
    bool formLoading_ = false;
    bool windowActivated_ = false;
    int tableLayoutMode_ = 0;
    int lastTableRow_ = 0;
    int menuGridKind_ = 0;
    bool drawStripLine_ = false;
    bool drawFieldProbe_ = false;
    std::array<QString, 3> pmChannelSN_{};    // Monitor, Forward, Reverse
    std::array<QString, 5> instrCaptions_{};  // element 2: the chosen field meter
};

// The automotive window's modulation names by modulation index, as its load stores them.
const std::array<QString, 13>& automotiveModulationNames();

// The window as the launcher makes it.
Form* makeAutomotiveWindow(QWidget* parent);

}  // namespace tarvo::automotive
