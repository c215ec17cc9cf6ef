#pragma once
// What the chart handlers of the three test windows do differently, as data: one set of rows per
// application. The handlers (windowchart.h) read these rows and nothing else tells the windows
// apart.
#include "model/testsettings.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace tarvo::charts {

// ---- level axes -----------------------------------------------------------------------------------

// A band of the second level axis's range list, [low, high] in the axis's unit (V/m or V).
struct LevelBand {
    float low = 0;
    float high = 0;
    float spanMakingTable = 0;  // span chosen during a table-making run
    float span = 0;             // span chosen otherwise
    std::vector<int> items;     // entries of the list
};

// A band of the current range list, [low, high] in A; a value on a border belongs to the lower band.
struct CurrentBand {
    float low = 0;
    float high = 0;
    QString label;  // the range chosen ("100mA")
    QStringList items;
    QString icon;  // unit icon file
};

// Which list SetLevelRangeList fills: the field (V/m) or the voltage axis.
enum class SecondAxis { Field, Voltage };

// What the current reference box shows after SetARangeList and the current-range commit.
enum class CurrentReference {
    Imax,          // the test level / 150 in the unit of the range, "###.0"; the commit leaves it
    AxisReference  // the current at the reference line (span / factor / 10 x division); the commit rewrites it
};

// The scale preset of the window (which chart-module preset SetGraphYScale applies).
enum class ScalePreset { Radiated, Conducted, Automotive };

// ---- unit groups of the display panel ---------------------------------------------------------------

enum class GroupState { Unchanged, Enabled, Disabled, FrameDisabled /* frame and labels only */ };
enum class UnitIconChoice { Unchanged, Voltage, Field, CurrentRange };

// The controls of one group: frSettingsDisplay(frame), lbRng(firstLabel..lastLabel) and its list
// (empty: the group's list is never touched).
struct UnitGroup {
    int frame = 0;
    int firstLabel = 0;
    int lastLabel = 0;
    QString list;
};

// One row of SetUnitDisplay: the test methods it covers and the state of each group (in the order
// of ChartRows::unitGroups).
struct UnitDisplayRow {
    std::vector<int> methods;
    std::vector<GroupState> groups;
    bool referencesDisabled = false;
    UnitIconChoice icon = UnitIconChoice::Unchanged;
};

// ---- the rest ---------------------------------------------------------------------------------------

// What the redraw of the window adds after the chart: nothing, the conducted flat limit line
// (SetLimitOnGraph) or the bands of the current-limit table (ApplyLimit, inside ChangeFrequency).
enum class LimitRoutine { None, FlatLine, LimitTable };
// How the frequency read-out's Change breaks the trace lines.
enum class TraceBreakRule { SweepEnds, Measurement, RunningPoint };
// Where the unit kind of ChangeFrequency comes from.
enum class UnitKindSource { UnitOption /* optdBm */, ChartUnitKind };
// What a new cursor colour does after the cursor lines took it.
enum class CursorPickFollowUp { Redraw, Nothing, HandRecord };

// A read-out box of the table-making panel and the label it copies.
struct ReadoutCopy {
    QString box;
    int index = -1;
    QString label;
};

struct ChartRows {
    model::App app = model::App::Radiated;
    qint16 appKind = 0;

    // level axes
    ScalePreset scales = ScalePreset::Radiated;
    SecondAxis secondAxis = SecondAxis::Field;
    bool levelListNeedsFieldOption = false;  // radiated: acts only with the V/m unit chosen
    std::vector<LevelBand> levelBands;       // tested in order
    LevelBand otherLevels;                   // any level outside them
    std::vector<CurrentBand> currentBands;   // empty: no current axis
    bool currentFromTestLevel = false;       // the argument is a test level in V (current = level / 150)
    // The current axis set from a limit keeps the limit at most this share of its span: above it the
    // next span of the band's list is taken, so a trace held at the limit is not drawn on the chart's
    // top edge (0: the band's own span whatever the limit).
    float currentAxisMostShare = 0;
    CurrentReference currentReference = CurrentReference::Imax;
    bool currentFactorInStore = false;     // the factor lives in AutoUnitFactor
    bool levelSpanMustBePositive = false;  // the dBm span list ignores 0 and below
    bool fieldListHandlers = false;        // cbVMRange and tbVMReference commit
    bool unitOption = false;               // optdBm
    bool voltageListClick = false;         // a click in cbVRange commits
    bool voltageList = false;              // cbVRange commits on Enter and leaving

    // unit groups
    std::vector<UnitGroup> unitGroups;
    QStringList referenceBoxes;  // disabled by the unit display
    std::vector<UnitDisplayRow> unitDisplay;

    // frequency axis
    UnitKindSource unitKindSource = UnitKindSource::UnitOption;
    std::vector<int> drawnUnitKinds;  // empty: every unit kind is drawn
    bool hidesMarkersOnRedraw = false;
    bool setsLimitStep = false;  // XStep from the chart width at every redraw
    int multiScanRows = 9;       // rows scanned for the extremes
    QString scanPanelMethod;     // the window's scan-parameter panel refresh
    bool viewToggle = false;     // cmdMakeChart

    // limit
    LimitRoutine limit = LimitRoutine::None;

    // cursor and read-outs
    QString powerFormat;                  // forward and reverse on the click path
    bool missingPowerDashes = false;      // the click path writes "----- dBm" for a power the trace lacks
    bool missingMonitorWithUnit = false;  // the click path writes "----- " and the unit
    bool keysKeepMissingMonitor = false;  // the arrow keys leave a monitor the trace lacks as it is
    bool pinsCursor = false;              // a shown point sets CursorOnTracePoint
    bool showsMonitorFrame = false;
    std::vector<ReadoutCopy> powerCopies;  // the forward and reverse copies
    bool keysCopyPowers = false;
    bool arrowReachesLastPoint = false;
    TraceBreakRule traceBreaks = TraceBreakRule::SweepEnds;

    // markers
    int markerTimerMs = 5000;  // the designed interval of TimerMarker
    bool timerHidesShownBoxOnly = false;
    bool markerLabelMouseMove = false;
    bool linLostFocusHidesBox = false;

    // colours
    int traceSwatches = 4;
    std::vector<int> makeDots;  // members of shMakeDotCol
    bool tracePickHandsRecord = false;
    CursorPickFollowUp cursorPick = CursorPickFollowUp::Nothing;
    bool chartPickReplaysTrace = false;
    std::array<qint32, 4> defaultTraceColors{};

    // files and menus
    QString sweepExtension;     // "Swr", "Swc", "Swa"
    QStringList fileMenuItems;  // menu items that load and save sweeps: {load, save}; empty: the window calls
    bool viewMenu = false;
    QStringList publicMethods;  // callable by name on the form
};

const ChartRows& chartRows(model::App app);

// Dialog texts of the chart's file commands.
inline const QString kLoadSweepTitle = QStringLiteral("Load FILE SWEEP");
inline const QString kSaveSweepTitle = QStringLiteral("Save FILE SWEEP as");
inline const QString kExportSweepTitle = QStringLiteral("Save sweep To file as");
inline const QString kBitmapTitle = QStringLiteral("Save Bitmap file as");
inline const QString kTextFilter = QStringLiteral("Txt Files (*.txt)|*.txt");
inline const QString kBitmapFilter = QStringLiteral("bitmap (*.bmp)|*.bmp");
inline const QString kNoSweepName = QStringLiteral("No File sweep name selected.");
inline const QString kNoFileName = QStringLiteral("No File name selected.");
inline const QString kNoFileSelected = QStringLiteral("No File selected.");
inline const QString kSeptumHint = QStringLiteral("Check septum distance in Components/Others");
// "Sweep Files (*.Swc)|*.Swc"
QString sweepFilter(const ChartRows& rows);

}  // namespace tarvo::charts
