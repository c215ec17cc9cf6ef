#pragma once
// The chart handlers of a test window, one component for the radiated, conducted and automotive
// windows, told apart by their rows (chartrows.h). It attaches to the window's form, finds every
// control by name (chartpanel.h lists them per application), takes over the chart's events and
// offers the window the operations it calls (SetGraphYScale, ChangeFrequency, SetLevelRangeList,
// SetARangeList, SetLimitOnGraph, ...). The public ones among them are also callable by name on
// the form (SetCursorOnPoint, setoptdBm, SetLimitOnGraph, ChangeFrequency, ApplyLimit, ...).
//
// What only the window knows comes in through ChartLinks: its display and settings records (by
// default the store's records of its application) and the refresh of its scan-parameter panel
// (by default the window's public method of that name, when it has one).
#include "charts/chartrows.h"
#include "model/displaysetting.h"
#include "model/testsettings.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace tarvo {
class Form;
}

namespace tarvo::charts {

struct ChartLinks {
    model::DisplaySetting* display = nullptr;  // default: RadDisplay, CondDisplay, AutoDisplay
    model::TestSettings* settings = nullptr;   // default: RadSettings, CondSettings, AutoSettings
    std::function<void()> showScanParameters;  // default: the form's method rows.scanPanelMethod
};

class WindowChart : public QObject {
    Q_OBJECT
public:
    // Makes the component of `form` (owned by the form) and attaches its handlers. A window attaches
    // it when it loads: the sweep file last loaded (SweepFilePath, SweepFileTitle) is forgotten.
    static WindowChart* attach(Form& form, model::App app, ChartLinks links = {});
    // The component attached to `form`, or nullptr.
    static WindowChart* of(Form& form);

    Form& form() const { return *form_; }
    const ChartRows& rows() const { return rows_; }
    model::DisplaySetting& display() const { return *links_.display; }
    model::TestSettings& settings() const { return *links_.settings; }

    // ---- level axes ------------------------------------------------------------------------------
    // Fills the second axis's range list for a test level (V/m or V) and redraws.
    void SetLevelRangeList(float level);
    // Fills the current range list: conducted from a test level in V, automotive from a current in A.
    void SetARangeList(float value);
    // Hands the stored references and spans to the chart scales and shows the dBm controls.
    void SetGraphYScale();
    // Radiated: applies the unit the options show, without storing it.
    void setoptdBm();
    // Enables the display-panel groups the test method uses.
    void SetUnitDisplay(qint32 testMethod);
    // The multiplier of the current range's prefix (0.001 for a range in mA).
    float currentRangeFactor() const;

    // ---- frequency axis --------------------------------------------------------------------------
    void ChangeFrequency();
    void MultiChangeFrequency() { ChangeFrequency(); }
    float GetMinStartFreq() const;
    float GetMaxStopFreq() const;
    float graphStartFreq() const { return graphStartFreq_; }
    float graphStopFreq() const { return graphStopFreq_; }
    // ChangeFrequency and the limit line the window draws after it.
    void redrawChart();
    // The chart a run draws for itself (its start, a calibration's next position, a second sweep):
    // ChangeFrequency whichever window is the active one then (the test information just closing, a box
    // just answered), so nothing drawn before it stays on the run's chart. Until the run draws its first
    // point there, a scale changed meanwhile (the unit the run shows, its test level's range) draws that
    // frame again, whichever window is active: the run's traces go on the scale its axes read. The
    // picture of a run is kept until the next run draws its own.
    void drawForRun();

    // ---- cursor, markers and the running point ------------------------------------------------------
    void SetCursorOnPoint(int index);
    qint16 cursorPoint() const { return cursorPoint_; }
    void setCursorPoint(qint16 index) { cursorPoint_ = index; }
    // Automotive running point: the numbers the run reads back.
    float plotFreq() const { return plotFreq_; }
    float plotLevel() const { return plotLevel_; }
    float monitorValue() const { return monitorValue_; }
    float monitorUnitFactor() const { return monitorUnitFactor_; }
    float monitorDisplayFactor() const { return monitorDisplayFactor_; }
    // Conducted: the frequency the last read-out change carried, MHz.
    float currentFreq() const { return currentFreq_; }

    // ---- limits ----------------------------------------------------------------------------------
    void SetLimitOnGraph();   // conducted flat line
    void ApplyLimit();        // automotive limit-table bands
    void SetLimit();          // automotive: takes LimitData into the window
    void SetLimitsOnSweep();  // automotive: LimitData into the stored trace

    // ---- colours and views -------------------------------------------------------------------------
    void DefaultColors();
    void ShowView(int index);  // 0 chart, 1 set-up pictures, 2 set-up table
    void ReDrawGraph();        // cursor to point 0, the stored trace replayed

    // ---- files -----------------------------------------------------------------------------------
    void LoadSweepFile();
    void SaveSweepFile();
    void ExportSweepText();
    void SaveChartBitmap();
    // The resize's replay of the sweep file last loaded (SweepFilePath), when it exists.
    void replayLoadedSweep();

private:
    WindowChart(Form& form, const ChartRows& rows, ChartLinks links);
    void attachHandlers();
    void registerMethods();
    bool logShown() const;

    // level-axis commits (chartaxes.cpp)
    void commitLevelSpan();
    void commitFieldSpan();
    void commitFieldReference();
    void commitVoltageSpan();
    void commitCurrentSpan();
    void commitReference();
    void unitOptionClick();
    void moveReference(int index);
    // The chart's scales from the display record (and the test level while a table is made).
    void applyScales();
    float& factor();
    void showCurrentReference(float current);

    // frequency axis (chartfrequency.cpp)
    void drawFrame();
    void axisOptionClick(bool log);
    void toggleView();
    void showScanParameters();

    // cursor and markers (chartcursor.cpp)
    void showPoint(int index, bool byKeys);
    void keyDown(int keyCode);
    void chartMouseDown(bool log, int button, double x);
    void markerReadout(bool log, int index);
    void markerTimerTick();
    void freqReadoutChanged();
    void levelReadoutChanged();
    void monitorReadoutChanged();
    void copyReadouts(bool byKeys);

    // colours (chartcolours.cpp)
    bool pickColor(qint32& color);
    void pickTraceColor(int index);
    void pickCursorColor();
    void pickBreakColor();
    void pickChartColor(int index);
    void pickLimitColor();
    void setSwatch(const QString& name, int index, qint32 color);

    // files (chartfiles.cpp)
    bool chooseFile(bool open, const QString& title, const QString& filter, const QString& ext, const QString& folder,
                    const QString& preset, const QString& emptyMessage, int emptyIcon, QString& path);
    void showLoadedTrace();

    Form* form_;
    const ChartRows& rows_;
    ChartLinks links_;

    float conductedFactor_ = 1;  // conducted current-range factor (automotive: AutoUnitFactor)
    float graphStartFreq_ = 0;
    float graphStopFreq_ = 0;
    qint16 cursorPoint_ = 0;
    bool levelPending_ = false;  // a frequency change met a blank level
    bool runFrame_ = false;      // the frame shown is one a run drew for itself (drawForRun)
    float currentFreq_ = 0;
    float plotFreq_ = 0;
    float plotLevel_ = 0;
    float monitorValue_ = 0;
    float monitorUnitFactor_ = 1;
    float monitorDisplayFactor_ = 1;
};

}  // namespace tarvo::charts
