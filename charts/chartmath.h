#pragma once
// The arithmetic of the frequency chart, free of any window: grid geometry, level scales,
// value mapping, decimal logarithms of frequencies, decade counting, axis label texts and
// positions, and the pieces of stepped limit segments. The drawing code (graphlib.h) feeds
// these results to the window's controls.
#include <QString>
#include <QtGlobal>

#include <array>
#include <vector>

namespace tarvo::charts {

// Colours are 0x00BBGGRR.
inline constexpr quint32 kReferenceLabelColor = 0x000040;  // dark red: label equal to the reference
inline constexpr quint32 kPlainLabelColor = 0x808080;      // grey: every other level label
inline constexpr quint32 kMarkerLineColor = 32768;         // green marker lines
inline constexpr float kBreakValue = -9999.0f;             // all five values of a break record

// Margins around the grid inside the outer chart picture, pixels.
inline constexpr int kGridMarginX = 110;
inline constexpr int kGridMarginY = 70;

// ---- grid geometry -------------------------------------------------------------------------
struct GridGeometry {
    qint32 GridWidth = 0;   // always 20 x DivWidth
    qint32 GridHeight = 0;  // always 20 x DivHeight
    qint16 DivWidth = 0;
    qint16 DivHeight = 0;
    qint16 x0 = 0;  // grid origin inside the outer chart picture, pixels
    qint16 y0 = 0;
    qint16 xR = 0;  // right edge x0 + GridWidth
    qint16 yB = 0;  // bottom edge y0 + GridHeight
};
// From the inner size of the outer chart picture in pixels. The grid is centred horizontally and
// sits 7 pixels above the vertical centre. A chart too small for its margins (or a size that is
// not a number) still gets divisions of one pixel, so nothing downstream divides by zero.
GridGeometry computeGridGeometry(double innerWidthPx, double innerHeightPx);

// ---- level scales ----------------------------------------------------------------------------
struct LevelScale {
    float ref = 0;     // value at the reference division
    float span = 0;    // over the ten labelled divisions
    float top = 0;     // value at the top edge
    float bottom = 0;  // value at the bottom edge
};
// top = span / 10 x k + ref and bottom = ref - span / 10 x (10 - k), k = 10 - refDivision rounded.
void rescale(LevelScale& scale, float refDivision);

// A value of a secondary scale mapped onto the main scale: dstSpan / srcSpan x (v - srcRef) + dstRef.
// 0 for a negative source reference; not a number for a source span of 0 (nothing is drawn there).
float MapToPixel(float value, float srcRef, float srcSpan, float dstRef, float dstSpan);

// XStep = (a - b) / n.
float xStepOf(float a, float b, qint16 n);

// Decimal logarithm of a frequency in MHz rounded to 3 decimals (halves to even): the x coordinate
// of the logarithmic chart. Not a number for a frequency of 0 or below.
float logX(double frequency);

// Number of the decade that holds f: the exponent of the first power of ten above f (-2..5).
qint16 DecadeIndex(float f);
// Number of powers of ten strictly between start and stop; -1 when start is above stop.
qint16 DecadeCount(float start, float stop);

// ---- label texts -----------------------------------------------------------------------------
struct AxisLabel {
    QString caption;
    quint32 color = kPlainLabelColor;
};
using AxisLabels = std::array<AxisLabel, 11>;

// The eleven frequency captions of the linear chart, left to right.
std::array<QString, 11> linearFrequencyCaptions(float start, float stop);

// The eleven captions of a level axis, top (index 0) to bottom (index 10), each written with the
// pattern and coloured dark red when it reads back as the reference value, else grey.
AxisLabels levelAxisLabels(float top, float bottom, float ref, const QString& pattern);

// The frequency captions of the logarithmic chart: start, one per decade line inside the range,
// stop. Index i of the vector is label lbGrX(i); label decadeCount + 1 gets the next decade's
// text but is never placed, so it stays hidden.
struct LogFrequencyCaptions {
    qint16 decadeCount = 0;
    std::vector<QString> captions;  // decadeCount + 3 entries
};
LogFrequencyCaptions logFrequencyCaptions(float start, float stop);

// A start or stop frequency in its plain form (up to seven significant digits, no pattern).
QString plainFrequencyText(float frequency);

// ---- label positions (pixels of the outer chart picture) ------------------------------------
struct LabelPlace {
    double left = 0;
    double top = 0;
};
// Level labels left (lbGrY) and, for a second axis, right (lbGrVmY) of the grid; W and H the
// size of one label.
struct LevelLabelPlaces {
    std::array<LabelPlace, 11> left;
    std::array<LabelPlace, 11> right;
};
LevelLabelPlaces levelLabelPlaces(const GridGeometry& g, double labelWidth, double labelHeight);

// Frequency labels of the linear chart, centred under every second vertical grid line.
std::array<LabelPlace, 11> linearFrequencyPlaces(const GridGeometry& g, double labelWidth, double labelHeight);

// Frequency labels of the logarithmic chart, index = lbGrX index (decadeCount + 3 entries; the
// entry decadeCount + 1 is unused).
std::vector<LabelPlace> logFrequencyPlaces(const GridGeometry& g, float start, float stop, double labelWidth,
                                           double labelHeight);

// Unit icons: 0 frequency (bottom centre), 1 main level (left), 2 second level axis (right).
// outerW / outerH: outer size of the chart picture in pixels; w / h: the icon's own size.
LabelPlace unitIconPlace(int icon, double outerW, double outerH, double w, double h);

// ---- logarithmic grid ------------------------------------------------------------------------
struct DecadeLine {
    float x = 0;    // rounded decimal logarithm
    int width = 1;  // 2 for the power of ten that opens the decade
};
// The vertical lines of the logarithmic grid in drawing order.
std::vector<DecadeLine> logDecadeLines(float logStart, float logStop);

// ---- limit segments --------------------------------------------------------------------------
struct LimitPiece {
    float f1 = 0, f2 = 0;  // MHz
    float l1 = 0, l2 = 0;  // in the limit's own unit, not yet mapped
};
// The pieces of one limit segment. On the logarithmic chart a limit that varies with the
// logarithm of the frequency is straight and one linear in frequency is stepped at xStep; on the
// linear chart the opposite. A step that is 0, negative or not a number, equal ends, or a
// non-positive frequency where a logarithm is needed give the straight segment; a step too fine
// for the bound is widened so a segment never has more than kMaxLimitPieces pieces (the last one
// at the stop or within a step below it).
inline constexpr int kMaxLimitPieces = 20000;
std::vector<LimitPiece> limitPieces(bool logChart, float startFreq, float startLevel, float stopFreq, float stopLevel,
                                    bool logScale, float xStep);

}  // namespace tarvo::charts
