#pragma once
// The chart module's one program-wide state (one test window is open at a time): the grid
// geometry of the last redraw, the level at the top of each chart picture, the four level scales,
// the x step of stepped limits, the copy of the active display settings and the previous point
// of every trace slot.
#include "charts/chartmath.h"
#include "model/displaysetting.h"

#include <array>

namespace tarvo::charts {

// Unit kinds of a chart and of a stored trace: the second level axis.
enum UnitKind : qint16 {
    UnitDbm = 0,          // levels in dBm only
    UnitField = 1,        // field in V/m
    UnitVoltage = 2,      // voltage in V
    UnitCurrent = 3,      // current in mA (or A, as the window's range sets it)
    UnitFieldMonitor = 4  // field in V/m held in the monitor value
};

inline constexpr int kTraceSlots = 4;

// What a trace slot holds as it was last drawn (the chart's legend names it). ForwardField: the forward
// power read as the field it gives (V/m), not a field measured.
enum class LegendTrace { None, Level, Forward, Reverse, Field, Voltage, Current, Monitor, ForwardField };

// Where the points of a trace slot fell on the chart frame drawn last: how many lay above its top edge,
// below its bottom edge or on the grid, and the least and greatest value drawn, in the trace's own unit
// (dBm, V/m, V or the current axis' unit), as the run gave them.
struct TracePlacement {
    int above = 0;
    int below = 0;
    int on = 0;
    float least = 0;
    float most = 0;
    bool drawn() const { return above + below + on > 0; }
};

// The legend: the trace of each slot and where its points fell, whether a limit line is drawn, and
// whether the EUT's NOGO marks and its threshold trace are (eutmarks.h).
struct LegendState {
    std::array<LegendTrace, kTraceSlots> traces{};
    std::array<TracePlacement, kTraceSlots> placements{};
    bool limit = false;
    bool eutNogo = false;
    bool eutThreshold = false;
};

// The previous point of each trace slot on each chart; a previous x of 0 means "no point yet".
// x is the frequency in MHz (on the logarithmic chart less LogFreqOffset), y a level on the main
// scale in dBm.
struct TraceMemory {
    std::array<float, kTraceSlots> LinPrevX{};
    std::array<float, kTraceSlots> LinPrevY{};
    std::array<float, kTraceSlots> LogPrevX{};
    std::array<float, kTraceSlots> LogPrevY{};
};

// The chart frame drawn last (DrawChart), as its labels read: the frequency range, the main level axis
// and the second axis of its unit kind (V/m, V or current; none for UnitDbm), and whether a trace has
// been drawn on it since.
struct ChartFrame {
    bool drawn = false;
    bool isLog = false;
    float startFreq = 0;
    float stopFreq = 0;
    qint16 unitKind = UnitDbm;
    LevelScale level;
    LevelScale second;
    QString secondUnit;      // "V/m", "V", the current axis' unit; empty for UnitDbm
    QString secondQuantity;  // "field", "voltage", "current"
    bool tracesDrawn = false;
};

struct ChartState {
    // Grid geometry of the last redraw, pixels.
    qint32 GridWidth = 0;
    qint32 GridHeight = 0;
    qint16 DivWidth = 0;
    qint16 DivHeight = 0;
    // 0, or 0.005 MHz for the automotive application: the cursor, traces and markers of the
    // logarithmic chart are drawn at the frequency less this offset.
    float LogFreqOffset = 0;
    // Level at the top edge of each chart picture when its labels were written.
    float LinChartTop = 0;
    float LogChartTop = 0;

    // The division (0..10 from the bottom) where every scale's reference sits, and the scales:
    // main level (dBm), field (V/m), voltage (V), current.
    float RefDivision = 0;
    LevelScale Level;
    LevelScale VM;
    LevelScale V;
    LevelScale A;

    // The unit of the current axis' numbers as the window's range gives it ("mA", "A").
    QString CurrentUnit = QStringLiteral("mA");

    // Frequency increment of stepped limit segments, MHz.
    float XStep = 0;

    // The active application's display settings (trace, limit and chart colours).
    model::DisplaySetting ChartDisplay;

    TraceMemory Traces;
    LegendState Legend;
    ChartFrame Frame;
};

// The one chart state of the program.
ChartState& chart();
// Back to the start values (every number 0, an empty display copy). Tests call it between cases.
void resetChart();

}  // namespace tarvo::charts
