/*
 * Builds the tables of settings that let one set of chart handlers serve three applications. Each
 * builder starts from a default ChartRows, so a field it leaves out keeps the header's default; an
 * empty currentBands, for example, means no current axis. The band functions supply the range
 * lists that the builders embed. chartRows() assembles the three sets once, on its first call, and
 * hands out constant references by application, while sweepFilter() turns one field of a set into
 * a file dialog filter.
 */
#include "charts/chartrows.h"

#include "platform/forms/units.h"

namespace tarvo::charts {

namespace {

using Items = std::vector<int>;

// ---- level bands ------------------------------------------------------------------------------------

// Field strength (V/m) of the radiated window.
std::vector<LevelBand> radiatedFieldBands() {
    // Columns: low, high, span for a table-making run, span otherwise, list entries. At 7 V/m the
    // third band applies, giving 10 V/m in a table-making run and 5 V/m otherwise.
    return {
        {1, 2, 1, 1, {1}},
        {3, 4, 5, 3, {1, 3}},
        {5, 9, 10, 5, {1, 3, 5}},
        {10, 29, 20, 10, {1, 3, 5, 10}},
        {30, 60, 50, 30, {1, 3, 5, 10, 30}},
    };
}

// Field strength (V/m) of the automotive window: two bands more, and 30-59 below them.
std::vector<LevelBand> automotiveFieldBands() {
    // 60 V/m opens a band of its own here (spans 100 and 60), whereas the radiated table still
    // counts it in 30-60. 200 V/m lies past the last band and takes the span of otherLevels, 200.
    return {
        {1, 2, 1, 1, {1}},
        {3, 4, 5, 3, {1, 3}},
        {5, 9, 10, 5, {1, 3, 5}},
        {10, 29, 20, 10, {1, 3, 5, 10}},
        {30, 59, 50, 30, {1, 3, 5, 10, 30}},
        {60, 149, 100, 60, {1, 3, 5, 10, 30, 60, 100}},
        {150, 199, 150, 100, {1, 3, 5, 10, 30, 60, 100, 150, 200}},
    };
}

// Test voltage (V) of the conducted window: one span whatever the run.
std::vector<LevelBand> conductedVoltageBands() {
    // Both span columns hold the same number, the low end of the band: 12 V gives 10 V with or
    // without a table-making run.
    return {
        {1, 2, 1, 1, {1}},
        {3, 4, 3, 3, {1, 3}},
        {5, 9, 5, 5, {1, 3, 5}},
        {10, 29, 10, 10, {1, 3, 5, 10}},
        {30, 60, 30, 30, {1, 3, 5, 10, 30}},
    };
}

// ---- current bands ----------------------------------------------------------------------------------

const QString kMilli = QStringLiteral("mA.bmp");
const QString kAmpere = QStringLiteral("A.bmp");

// The current a conducted test level drives through 150 ohm.
std::vector<CurrentBand> conductedCurrentBands() {
    // Bounds are in A, and neighbouring bands share a border. A 10 V level gives 10 / 150 = 0.067
    // A and so the 100mA range; 30 V gives 0.2 A, on a border, and stays in the lower band with
    // 200mA.
    return {
        {0.00001f,
         0.001f,
         "1mA",
         {"0.01mA", "0.02mA", "0.05mA", "0.07mA", "0.1mA", "0.2mA", "0.5mA", "0.7mA", "1mA"},
         kMilli},
        {0.001f, 0.003f, "3mA", {"1mA", "2mA", "5mA", "7mA", "10mA"}, kMilli},
        {0.003f, 0.01f, "10mA", {"5mA", "7mA", "10mA", "20mA"}, kMilli},
        {0.01f, 0.03f, "30mA", {"10mA", "20mA", "50mA", "70mA", "100mA"}, kMilli},
        {0.03f, 0.1f, "100mA", {"50mA", "70mA", "100mA", "200mA"}, kMilli},
        {0.1f, 0.2f, "200mA", {"100mA", "200mA", "500mA"}, kMilli},
        {0.2f, 0.5f, "500mA", {"200mA", "500mA", "700mA", "1A"}, kMilli},
        {0.5f, 1.0f, "1A", {"500mA", "700mA", "1A", "2A"}, kAmpere},
        {1.0f, 5.0f, "5A", {"1A", "2A", "7A", "10A"}, kAmpere},
        {5.0f, 10.0f, "10A", {"5A", "10A", "20A"}, kAmpere},
    };
}

// The highest current of the automotive limit table in use.
std::vector<CurrentBand> automotiveCurrentBands() {
    // Each band but the last needs a list entry above its label, because currentAxisMostShare may
    // move the choice one entry up. The last band has none to move to, but its 20A span already
    // keeps a 10 A limit at half the axis.
    return {
        {0.00001f, 0.0001f, "0.1mA", {"0.01mA", "0.02mA", "0.03mA", "0.05mA", "0.07mA", "0.1mA", "0.2mA"}, kMilli},
        {0.0001f, 0.001f, "1mA", {"0.1mA", "0.2mA", "0.3mA", "0.5mA", "1mA", "2mA"}, kMilli},
        {0.001f, 0.005f, "5mA", {"1mA", "2mA", "3mA", "5mA", "7mA"}, kMilli},
        {0.005f, 0.01f, "10mA", {"5mA", "7mA", "10mA", "20mA"}, kMilli},
        {0.01f, 0.05f, "50mA", {"10mA", "20mA", "30mA", "50mA", "70mA"}, kMilli},
        {0.05f, 0.1f, "100mA", {"50mA", "70mA", "100mA", "200mA"}, kMilli},
        {0.1f, 0.2f, "200mA", {"100mA", "200mA", "300mA"}, kMilli},
        {0.2f, 0.5f, "500mA", {"200mA", "300mA", "500mA", "700mA"}, kMilli},
        {0.5f, 1.0f, "1A", {"500mA", "700mA", "1A", "2A"}, kAmpere},
        {1.0f, 5.0f, "5A", {"1A", "2A", "3A", "5A", "7A"}, kAmpere},
        {5.0f, 10.0f, "20A", {"5A", "7A", "10A", "20A"}, kAmpere},
    };
}

// Short forms for the unitDisplay rows below, where the position of a state in the braces is the
// position of its group in unitGroups.
constexpr auto E = GroupState::Enabled;
constexpr auto D = GroupState::Disabled;
constexpr auto F = GroupState::FrameDisabled;

ChartRows radiatedRows() {
    ChartRows r;
    r.app = model::App::Radiated;
    r.appKind = 0;
    r.scales = ScalePreset::Radiated;
    r.secondAxis = SecondAxis::Field;
    r.levelListNeedsFieldOption = true;
    r.levelBands = radiatedFieldBands();
    // The catch-all has no bounds of its own, so its zeros are not a range: 75 V/m is outside the
    // bands and gets span 60.
    r.otherLevels = {0, 0, 60, 60, {1, 3, 5, 10, 30, 60}};
    r.fieldListHandlers = true;
    r.unitOption = true;
    r.unitKindSource = UnitKindSource::UnitOption;
    r.multiScanRows = 9;
    r.scanPanelMethod = QStringLiteral("RadShowScanParameters");
    r.powerFormat = QStringLiteral("##0.00 dBm");
    r.arrowReachesLastPoint = false;
    r.traceBreaks = TraceBreakRule::SweepEnds;
    r.markerTimerMs = 5000;
    r.timerHidesShownBoxOnly = true;
    r.markerLabelMouseMove = true;
    r.linLostFocusHidesBox = true;
    r.traceSwatches = 4;
    // Members 1 and 2 are left out for this window, while the other two windows list 0 to 3.
    r.makeDots = {0, 3};
    r.cursorPick = CursorPickFollowUp::Redraw;
    r.defaultTraceColors = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(192, 0, 0), RGB(255, 0, 255)};
    r.sweepExtension = QStringLiteral("Swr");
    r.viewMenu = true;
    r.publicMethods = {QStringLiteral("SetCursorOnPoint"), QStringLiteral("setoptdBm")};
    return r;
}

ChartRows conductedRows() {
    ChartRows r;
    r.app = model::App::Conducted;
    r.appKind = 1;
    r.scales = ScalePreset::Conducted;
    r.secondAxis = SecondAxis::Voltage;
    r.levelBands = conductedVoltageBands();
    r.otherLevels = {0, 0, 60, 60, {1, 3, 5, 10, 30, 60}};
    r.currentBands = conductedCurrentBands();
    r.currentFromTestLevel = true;
    r.currentReference = CurrentReference::Imax;
    r.levelSpanMustBePositive = true;
    r.voltageListClick = true;
    r.voltageList = true;
    // Order matters: the first state of a unitDisplay row goes to frame 5 with labels 5 to 8 and
    // cbVRange, the second to frame 7 with labels 9 to 11 and cbARange.
    r.unitGroups = {{5, 5, 8, QStringLiteral("cbVRange")}, {7, 9, 11, QStringLiteral("cbARange")}};
    r.referenceBoxes = {QStringLiteral("tbVReference"), QStringLiteral("tbAReference")};
    // Method 4 opens the voltage group and closes the current group, methods 1 and 3 do the
    // reverse, and 0 and 2 close both and leave the icon alone. The reference boxes are disabled
    // in each case.
    r.unitDisplay = {
        {{4}, {E, D}, true, UnitIconChoice::Voltage},
        {{1, 3}, {D, E}, true, UnitIconChoice::CurrentRange},
        {{0, 2}, {D, D}, true, UnitIconChoice::Unchanged},
    };
    r.unitKindSource = UnitKindSource::ChartUnitKind;
    // These are UnitDbm, UnitVoltage and UnitCurrent of UnitKind; the two field kinds, 1 and 4,
    // are not drawn here.
    r.drawnUnitKinds = {0, 2, 3};
    r.hidesMarkersOnRedraw = true;
    r.multiScanRows = 9;
    r.scanPanelMethod = QStringLiteral("CondShowScanParameters");
    r.limit = LimitRoutine::FlatLine;
    r.powerFormat = QStringLiteral("##0.0 dBm");
    r.missingPowerDashes = true;
    r.missingMonitorWithUnit = true;
    r.keysKeepMissingMonitor = true;
    // Both copies go to one control array, told apart by index 0 and 1; the automotive boxes have
    // separate names and use -1 instead.
    r.powerCopies = {{QStringLiteral("tbMakePM"), 0, QStringLiteral("lbFwdMeas")},
                     {QStringLiteral("tbMakePM"), 1, QStringLiteral("lbRevMeas")}};
    r.arrowReachesLastPoint = true;
    r.traceBreaks = TraceBreakRule::Measurement;
    r.markerTimerMs = 5000;
    r.traceSwatches = 5;
    r.makeDots = {0, 1, 2, 3};
    r.cursorPick = CursorPickFollowUp::Nothing;
    r.chartPickReplaysTrace = true;
    r.defaultTraceColors = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(255, 0, 0), RGB(255, 0, 255)};
    r.sweepExtension = QStringLiteral("Swc");
    // Load must come first and save second, since the entries are told apart by position.
    r.fileMenuItems = {QStringLiteral("mnuLoadSweep"), QStringLiteral("mnuSaveSweep")};
    r.viewMenu = true;
    r.publicMethods = {QStringLiteral("SetCursorOnPoint"), QStringLiteral("SetLimitOnGraph"),
                       QStringLiteral("MultiChangeFrequency")};
    return r;
}

ChartRows automotiveRows() {
    ChartRows r;
    r.app = model::App::Automotive;
    r.appKind = 2;
    r.scales = ScalePreset::Automotive;
    r.secondAxis = SecondAxis::Field;
    r.levelBands = automotiveFieldBands();
    r.otherLevels = {0, 0, 200, 200, {1, 3, 5, 10, 30, 60, 100, 150, 200}};
    r.currentBands = automotiveCurrentBands();
    // A 90 mA limit falls in the 100mA band, but 90 is more than 0.8 x 100, so the axis takes the
    // next entry, 200mA. A 70 mA limit keeps 100mA.
    r.currentAxisMostShare = 0.8f;
    r.currentReference = CurrentReference::AxisReference;
    r.currentFactorInStore = true;
    r.voltageList = true;
    // The first group names no list, so only its frame and labels change state.
    r.unitGroups = {{5, 5, 8, {}}, {7, 9, 11, QStringLiteral("cbARange")}, {9, 12, 14, QStringLiteral("cbVMRange")}};
    r.referenceBoxes = {QStringLiteral("tbAReference"), QStringLiteral("tbVMReference")};
    // For method 4 the third group is FrameDisabled, not Disabled: its frame and labels go grey
    // but cbVMRange keeps its state. The first group is disabled in every row.
    r.unitDisplay = {
        {{4}, {D, E, F}, true, UnitIconChoice::CurrentRange},
        {{6}, {D, D, E}, true, UnitIconChoice::Field},
        {{1, 3}, {D, E, D}, true, UnitIconChoice::CurrentRange},
        {{0, 2}, {D, D, D}, true, UnitIconChoice::Unchanged},
    };
    r.unitKindSource = UnitKindSource::ChartUnitKind;
    r.hidesMarkersOnRedraw = true;
    r.setsLimitStep = true;
    r.multiScanRows = 8;  // the run keeps the single scan in the ninth row
    r.scanPanelMethod = QStringLiteral("AutoShowScanParameters");
    r.viewToggle = true;
    r.limit = LimitRoutine::LimitTable;
    r.powerFormat = QStringLiteral("##0.00 dBm");
    r.pinsCursor = true;
    r.showsMonitorFrame = true;
    r.powerCopies = {{QStringLiteral("tbMakeForward"), -1, QStringLiteral("lbFwdMeas")},
                     {QStringLiteral("tbMakeReverse"), -1, QStringLiteral("lbRevMeas")}};
    r.keysCopyPowers = true;
    r.arrowReachesLastPoint = false;
    r.traceBreaks = TraceBreakRule::RunningPoint;
    r.markerTimerMs = 2000;
    r.traceSwatches = 4;
    r.makeDots = {0, 1, 2, 3};
    r.tracePickHandsRecord = true;
    r.cursorPick = CursorPickFollowUp::HandRecord;
    r.defaultTraceColors = {RGB(0, 0, 255), RGB(0, 255, 0), RGB(192, 0, 0), RGB(255, 0, 255)};
    r.sweepExtension = QStringLiteral("Swa");
    r.publicMethods = {
        QStringLiteral("SetCursorOnPoint"), QStringLiteral("ChangeFrequency"), QStringLiteral("MultiChangeFrequency"),
        QStringLiteral("ApplyLimit"),       QStringLiteral("SetLimit"),        QStringLiteral("SetLimitsOnSweep"),
        QStringLiteral("ReDrawGraph")};
    return r;
}

}  // namespace

// The array order must follow the values of model::App, as the enum value is the index; a new
// application needs its set at the matching place. The array is static, so the returned reference
// stays good while the program runs.
const ChartRows& chartRows(model::App app) {
    static const ChartRows rows[] = {radiatedRows(), conductedRows(), automotiveRows()};
    return rows[int(app)];
}

// A single arg() call fills both %1 places, so the visible text and the pattern cannot differ:
// "Swr" gives "Sweep Files (*.Swr)|*.Swr".
QString sweepFilter(const ChartRows& rows) {
    return QStringLiteral("Sweep Files (*.%1)|*.%1").arg(rows.sweepExtension);
}

}  // namespace tarvo::charts
