#pragma once
// The frequency chart of the test windows, drawn on the window's controls, which every routine
// finds by name (charthost.h lists them): the chart frame with its grid and labels, the level
// scales, the line primitives, cursor and reference line, break lines and limit segments,
// markers, the four trace slots and the point plotting of the runs and of the replay.
//
// Coordinates: on `pctGrLin` x is the frequency in MHz, on `pctGrLog` its decimal logarithm
// rounded to 3 decimals; y is 0 at the top edge and grows downward in dB, a level L being drawn
// at (level of the top edge) - L. Colours are 0x00BBGGRR.
#include "charts/chartstate.h"
#include "model/app.h"

#include <QString>

namespace tarvo {
class Form;
}

namespace tarvo::charts {

// ---- chart frame ------------------------------------------------------------------------------
// Sizes `pctGraph` (chartWidth x chartHeight twips), computes the grid geometry and draws the
// linear (axisType 0) or the logarithmic chart (any other value) with its labels, unit icons,
// cursor at the start frequency and reference line. Draws nothing (but still sets
// LogFreqOffset) while no test window is active.
void DrawChart(Form& window, qint16 axisType, qint32 chartWidth, qint32 chartHeight, float startFreq, float stopFreq,
               qint16 unitKind, const model::DisplaySetting& display);
// Shows the pictures of the frequency and main level unit icons ("MHz.bmp", "dBm.bmp" of the
// program's icon folder) and of the two cursor marks; the windows call it when they load.
void LoadChartIcons(Form& window);
// Hides the frequency labels, both level-label columns and the three unit icons.
void HideChartLabels(Form& window);
// Shows the icon file of the program's icon folder ("Vm.bmp", "mA.bmp" ...) in pctUnitChart(index);
// a missing or unreadable file leaves the picture as it is.
void ShowUnitIcon(Form& window, const QString& fileName, int index = 2);

// ---- level scales -----------------------------------------------------------------------------
void SetRefDivision(Form& window, float division);
void SetRefLevel(Form& window, float level);
void SetLevelSpan(Form& window, float span);
void SetVMRefLevel(Form& window, float field);  // recomputes the main scale only
void SetVMSpan(Form& window, float span);       // recomputes the main scale only
void SetVSpan(Form& window, float span);
void SetASpan(Form& window, float span);
void ApplyRadScales(Form& window, float refLevel, float refDivision, float levelSpan, float vmRef, float vmSpan);
void ApplyCondScales(Form& window, float refLevel, float refDivision, float levelSpan, float vRef, float vSpan,
                     float aRef, float aSpan);
void ApplyAutoScales(Form& window, float refLevel, float refDivision, float levelSpan, float vmRef, float vmSpan,
                     float vRef, float vSpan, float aRef, float aSpan);
// Main scale top and bottom from RefLevel, LevelSpan and RefDivision; redraws the reference
// line of the chart the window shows.
void RescaleLevel(Form& window);
void RescaleVM();
void RescaleV();
void RescaleA();

void SetXStep(float a, float b, qint16 n);
void SetChartSettings(const model::DisplaySetting& record);

// ---- line primitives (x in MHz, y in dB) --------------------------------------------------------
// Level lines (traces, limits): y mapped against the chart's top level, pen width 2.
// Plain lines (marker lines): y as given, pen width 1. A frequency of 0 or below, or a value
// that is not a number, draws nothing. The foreground colour is left black.
void DrawLogLevelLine(Form& window, float x1, float x2, float y1, float y2, qint64 color);
void DrawLogPlainLine(Form& window, float x1, float x2, float y1, float y2, qint64 color);
void DrawLinLevelLine(Form& window, float x1, float x2, float y1, float y2, qint64 color);
void DrawLinPlainLine(Form& window, float x1, float x2, float y1, float y2, qint64 color);

// ---- cursor and reference line ----------------------------------------------------------------
void SetCursorColor(Form& window, qint64 color);
void MoveCursor(Form& window, bool isLog, float frequency);
void MoveLinCursor(Form& window, float frequency);
void MoveLogCursor(Form& window, float frequency);
void DrawLinReference(Form& window, float division);
void DrawLogReference(Form& window, float division);

// ---- break lines and limit segments -------------------------------------------------------------
inline constexpr int kBreakLines = 5;
void SetBreakLineColor(Form& window, qint64 color);
// Index 0..4; a frequency of 0 leaves the line where it was.
void MoveBreakLine(Form& window, int index, float frequency);
void MoveLinBreakLine(Form& window, int index, float frequency);
void MoveLogBreakLine(Form& window, int index, float frequency);
// Shows the break lines of the chart in use whose frequency lies within start..stop, each at its
// frequency, and hides the others (`breakFreqs` holds at least kBreakLines frequencies).
void ShowBreakLinesInBand(Form& window, const float* breakFreqs, float start, float stop);
// Limit segments in the current (A) or voltage (V) scale, drawn only on the chart shown.
void DrawALimitLog(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale);
void DrawVLimitLog(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale);
void DrawALimitLin(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale);
void DrawVLimitLin(Form& window, float startFreq, float startLevel, float stopFreq, float stopLevel, bool logScale);

// ---- markers --------------------------------------------------------------------------------------
inline constexpr int kMarkers = 10;
void HideMarkers(Form& window);
void HideLogMarkers(Form& window);
void HideLinMarkers(Form& window);
// Index 0..9 (shown numbered index + 1); an index outside is ignored.
void ShowLogMarker(Form& window, int index, float frequency);
void ShowLinMarker(Form& window, int index, float frequency);

// ---- traces and point plotting ------------------------------------------------------------------
void ClearTraces();
void ClearTrace(int slot);
void ExtendLogTrace(Form& window, int slot, const std::array<model::TraceStyle, 5>& styles, float frequency,
                    float value);
void ExtendLinTrace(Form& window, int slot, const std::array<model::TraceStyle, 5>& styles, float frequency,
                    float value);

// The plot family of the runs: each moves the cursor to f on the chart the window shows, then
// extends slots in this order (field, voltage and current values mapped from their scale onto
// the main one). n: 0 neither forward nor reverse, 1 forward, 2 both, above 2 forward only.
//   PlotPoint    0 = level (only when level is not 0)
//   PlotPointN   0 = level, forward / reverse by n; nothing at all when level is 0
//   PlotPointVM  0 = level, 3 = field
//   PlotPointVM3 0 = level, 3 = field, 1 = fwd, 2 = rev
//   PlotPointVM2 0 = level, 1 = the forward as the field it gives, 2 = rev
//   PlotPoint3   0 = level, 1 = fwd, 2 = rev
//   PlotPointVN  0 = level, 3 = voltage, forward / reverse by n
//   PlotPointA3  0 = level, 3 = current, 1 = fwd, 2 = rev
//   PlotPointAN  0 = level, 3 = current, forward / reverse by n
void PlotPoint(Form& window, float f, float level);
void PlotPointN(Form& window, float f, float level, qint16 n, float fwd, float rev);
void PlotPointVM(Form& window, float f, float level, float field);
void PlotPointVM3(Form& window, float f, float level, float field, float fwd, float rev);
void PlotPointVM2(Form& window, float f, float level, float forwardField, float rev);
void PlotPoint3(Form& window, float f, float level, float fwd, float rev);
void PlotPointVN(Form& window, float f, float level, float voltage, qint16 n, float fwd, float rev);
void PlotPointA3(Form& window, float f, float level, float current, float fwd, float rev);
void PlotPointAN(Form& window, float f, float level, float current, qint16 n, float fwd, float rev);

// One stored point of a run trace (radiated and conducted traces, and automotive ones). A break
// record (f = -9999) restarts all traces; a value of -9999 or less leaves its slot alone.
void ReplayPoint(Form& window, float f, float level, float fwd, float rev, float mon, qint16 unitKind, bool isLog);
void ReplayPointAuto(Form& window, float f, float level, float fwd, float rev, float mon, qint16 unitKind, bool isLog);

// ---- events of the event log on the chart --------------------------------------------------------
// Marker (and TraceLabels slot) of the k-th saved event, k from 1: (k - 1) mod 10.
int markerIndexOfEvent(int eventNumber);
// The read-out text of a marker: "Freq. = ", "Level = ", "Field = " (radiated) or "Monitor = ",
// "Fwd = ", "Rev = ", each value followed by CR LF, then the comment.
QString markerReadoutText(model::App app, const QString& freq, const QString& level, const QString& fieldOrMonitor,
                          const QString& fwd, const QString& rev, const QString& comment);
// Marks the k-th saved event: its read-out goes into TraceLabels and its marker is shown at the
// frequency text (a decimal comma read as a point) on the chart the window shows.
void MarkEvent(Form& window, int eventNumber, const QString& freqText, const QString& readout);

}  // namespace tarvo::charts
