#pragma once
// The parts of AerixMainUi, one class per file; each attaches its handlers when it is made and offers
// the operations the other parts and the run call.
#include "windows/levelgrid.h"
#include "windows/tableeditor.h"

#include <QString>

namespace tarvo::radiated {

class AerixMainUi;

// Load, activation, deactivation, the space bar, the close sequence, the File menu array and the
// multi-scan set-up button.
class LifeCycle {
public:
    explicit LifeCycle(AerixMainUi& w);
    void load();
    void activate();
    void deactivate();
    bool queryUnload();  // true keeps the window open
    void fileMenu(int index);

private:
    void firstActivation();
    AerixMainUi& w_;
};

// Open, Save, Save As, the default files and the settings display.
class SettingsFiles {
public:
    explicit SettingsFiles(AerixMainUi& w);
    void open();
    void mnuSaveSetting();
    void saveAs();
    void SaveDefaultSettings();
    void ApplySettingsToControls();

private:
    AerixMainUi& w_;
};

// Resize rules, the work panels, the tab strips and the clicks on the drawing.
class Panels {
public:
    explicit Panels(AerixMainUi& w);
    void resize();
    void ShowMainPanel(int panel);
    void mainTabChanged();
    void configTabChanged(int tab);
    void componentTabChanged(int tab);

private:
    AerixMainUi& w_;
};

// The settings boxes.
class Fields {
public:
    explicit Fields(AerixMainUi& w);
    void startStop(bool start);
    void step();
    void dwellGotFocus();
    void dwell();
    void depth();
    void forwardCoupling();
    void reverseCoupling();
    void distance();

private:
    AerixMainUi& w_;
};

// Test level, modulation, check boxes, CW, calibration method, the standards and their presets.
class Presets {
public:
    explicit Presets(AerixMainUi& w);
    void testLevelLostFocus();
    void modulationLostFocus();
    void startDelayClick(int index);
    void stepUnitClick();
    void cwClick();
    void multiscanClick();
    void calibrationMethodClick();
    void SelectStandard(int standard, bool loading);
    void positionsClick(int index);
    void SetNorma(int positionsOption);

private:
    void writePreset(int option);
    void writePresetOrName(int option, bool keepLoaded);
    AerixMainUi& w_;
    float levelBeforeEdit_ = 0;  // the test level when the operator began typing into the list
};

// The level-table editor.
class TableEditor {
public:
    explicit TableEditor(AerixMainUi& w);
    bool loadTableFile(bool browse);
    void tableOptionClick();
    void SetUpTable();

private:
    AerixMainUi& w_;
    windows::TableFileEditor files_;
};

// The result grid and the measures grid of the set-up table.
class TableGrids {
public:
    explicit TableGrids(AerixMainUi& w);
    void FillTableGrid(double levelColumnWidth);
    void InitMakeSetupGrid();
    void ReloadMakeSetupGrid();
    void SetPosGridsTable(qint32 mode);
    void FillTableGaps();

private:
    // Steps 1 and 2 of the set-up grid: the result grid filled, the measures grid with one column per
    // position and the frequencies. Null when a grid is missing.
    forms::Grid* prepareMeasuresGrid();
    AerixMainUi& w_;
    windows::ResultGrid result_;
};

// The generator, power-meter and field-meter grids.
class InstrumentGrids {
public:
    explicit InstrumentGrids(AerixMainUi& w);
    void initComponentsGrid();
    void rowClick(int kind);
    void mouseDown(int kind, int button);
    void doubleClick(int kind);
    void add();
    void modify();
    void removeEntry();
    void checkDevice();
    void meterSwitch();

private:
    AerixMainUi& w_;
};

// The set-up drawing and the read-out frames of the run panel.
class Components {
public:
    explicit Components(AerixMainUi& w);
    void ShowGenerator(const QString& name);
    void ShowFieldMeter(const QString& caption, const QString& model);
    void ShowPowerMeterPair(bool visible);
    void ShowForwardPM(bool visible);
    void ShowReversePM(bool visible);
    void ShowPowerMeter(const QString& name);
    void SelectReadoutFrames(bool powerMode);
    void ShowReadoutFrames(bool visible);
    // The forward (1), reverse (2) or field (0) read-out frame on or greyed.
    void showReadoutFrame(int role, bool on);

private:
    void couplerCable();
    AerixMainUi& w_;
};

// The break points.
class BreakPoints {
public:
    explicit BreakPoints(AerixMainUi& w);
    void ShowBreakPoints();

private:
    AerixMainUi& w_;
};

}  // namespace tarvo::radiated
