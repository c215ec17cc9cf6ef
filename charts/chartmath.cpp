/*
 * Works out where the chart's grid, labels and lines go and what the labels say, in free functions
 * that keep no state between calls. computeGridGeometry comes first, because the label places are
 * counted from the grid edges it returns. Captions and places of the logarithmic axis come from
 * separate calls that both size their lists by DecadeCount, so they need the same start and stop
 * to match index by index. Limit segments go through limitPieces, which takes its step from the
 * caller.
 */
#include "charts/chartmath.h"

#include "platform/files/vbnum.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace tarvo::charts {

namespace {

bool finite(double v) { return std::isfinite(v); }

// 16-bit rounding (halves to even) of a value that may not be a number.
qint16 cint(double v) { return finite(v) ? vb::CInt(v) : qint16(0); }
qint32 clng(double v) { return finite(v) ? vb::CLng(v) : qint32(0); }

// Gives empty text for a value that is not a number; levelAxisLabels tests for that text so such a
// label is not coloured as the reference.
QString formatted(double value, const QString& pattern) {
    return finite(value) ? vb::Format(value, pattern) : QString();
}

}  // namespace

// An inner size of 1000 x 500 leaves 890 x 430 after the margins; 44.5 and 21.5 round to even
// divisions of 44 and 22, so the grid is 880 x 440 with x0 = 60, xR = 940, y0 = 23 and yB = 463.
// Rounding up can thus take a few pixels of the margin.
GridGeometry computeGridGeometry(double innerWidthPx, double innerHeightPx) {
    GridGeometry g;
    const double sw = finite(innerWidthPx) ? innerWidthPx : 0.0;
    const double sh = finite(innerHeightPx) ? innerHeightPx : 0.0;
    const qint32 width = clng(sw - kGridMarginX);
    const qint32 height = clng(sh - kGridMarginY);
    g.DivWidth = std::max<qint16>(1, cint(width / 20.0));
    g.DivHeight = std::max<qint16>(1, cint(height / 20.0));
    g.GridWidth = 20 * g.DivWidth;
    g.GridHeight = 20 * g.DivHeight;
    // The space left over is rounded first and then halved as an integer, so an odd remainder of
    // 61 gives 30 on the left and the spare pixel falls on the right.
    g.x0 = qint16(cint(sw - g.GridWidth) / 2);
    g.y0 = qint16(cint(sh - g.GridHeight) / 2 - 7);
    g.xR = qint16(g.x0 + g.GridWidth);
    g.yB = qint16(g.y0 + g.GridHeight);
    return g;
}

// With span 100, ref 0 and refDivision 6, k is 4, so the top is 40 and the bottom -60: the
// reference lies six divisions above the bottom edge. A refDivision that is not a number makes k 0
// and puts the reference at the top.
void rescale(LevelScale& scale, float refDivision) {
    const qint16 k = cint(10.0 - double(refDivision));
    scale.top = scale.span / 10.0f * float(k) + scale.ref;
    scale.bottom = scale.ref - scale.span / 10.0f * float(10 - k);
}

// The result is a value on the destination scale, not a pixel: 10 on a source with reference 8 and
// span 20 becomes 100 / 20 x 2 + 0 = 10 on a scale with reference 0 and span 100. The negative
// reference is tested first, so it gives 0 even when the span is 0.
float MapToPixel(float value, float srcRef, float srcSpan, float dstRef, float dstSpan) {
    if (srcRef < 0) return 0.0f;
    if (srcSpan == 0) return std::nanf("");
    return float(double(dstSpan) / double(srcSpan) * (double(value) - double(srcRef)) + double(dstRef));
}

// The sign follows a - b; limitPieces takes a negative step as unusable, so the larger end belongs
// in a.
float xStepOf(float a, float b, qint16 n) {
    if (n == 0) return 0.0f;  // no step: limits are drawn straight
    return (a - b) / float(n);
}

float logX(double frequency) {
    // Written as a negation so that a frequency that is not a number is caught too. For 80 MHz the
    // logarithm 1.90309 becomes 1.903.
    if (!(frequency > 0) || !finite(frequency)) return std::nanf("");
    const double l = std::log10(frequency);
    return float(std::nearbyint(l * 1000.0) / 1000.0);
}

// A power of ten counts as the start of the next decade: 80 gives 2 and 100 gives 3. The result is
// also the logarithm of the first decade line above f, which logFrequencyPlaces uses as a
// coordinate.
qint16 DecadeIndex(float f) {
    static constexpr float kBelow[] = {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    for (int i = 0; i < 7; ++i)
        if (f < kBelow[i]) return qint16(i - 2);
    return 5;
}

qint16 DecadeCount(float start, float stop) {
    // No decade between ends that are no numbers: the callers size their lists by this count plus 3.
    if (!(start <= stop) || !std::isfinite(start) || !std::isfinite(stop)) return -1;
    static constexpr float kAtMost[] = {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    qint16 hi = 5;
    for (int i = 0; i < 7; ++i) {
        // The stop is compared with <= where DecadeIndex uses <, so a power of ten at either end
        // is not counted; the ends have captions of their own. From 80 to 1000 this gives 3 - 2 =
        // 1, for the line at 100, and equal ends at 100 give -1.
        if (stop <= kAtMost[i]) {
            hi = qint16(i - 2);
            break;
        }
    }
    return qint16(hi - DecadeIndex(start));
}

std::array<QString, 11> linearFrequencyCaptions(float start, float stop) {
    std::array<QString, 11> captions;
    const float fs = start * 1000000.0f;
    const float fe = stop * 1000000.0f;
    const float step = (fe - fs) / 10.0f;
    for (int i = 0; i < 11; ++i) {
        const float f = float(i) * step + fs;
        // The pattern is chosen for each label, so an axis from 0.15 to 30 MHz writes its first
        // label with up to two decimals and the next, 3.135, with one.
        const QString pattern = f <= 1000000.0f ? QStringLiteral("####0.##") : QStringLiteral("####0.0");
        captions[i] = formatted(double(f) / 1000000.0, pattern);
    }
    return captions;
}

AxisLabels levelAxisLabels(float top, float bottom, float ref, const QString& pattern) {
    AxisLabels labels;
    const float division = (top - bottom) / 10.0f;
    for (int i = 0; i < 11; ++i) {
        const float value = top - float(i) * division;
        // The colour is decided from the rounded text, so the pattern must keep the decimals of
        // the reference: a one-decimal pattern can never match 0.25, and a coarse one may colour
        // two neighbours.
        labels[i].caption = formatted(value, pattern);
        // Compared in single precision, as the scales are kept, so that a reference such as 0.1
        // is found on its label.
        const bool isRef = !labels[i].caption.isEmpty() && float(vb::Val(labels[i].caption)) == ref;
        labels[i].color = isRef ? kReferenceLabelColor : kPlainLabelColor;
    }
    return labels;
}

QString plainFrequencyText(float frequency) {
    QLocale locale;  // the process' number settings, as the plain captions have always used
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    // Seven digits hide the tail a float shows once widened to double, so 0.15 does not read
    // 0.150000006.
    QString text = locale.toString(double(frequency), 'g', 7);
    return text.replace(QLatin1Char('e'), QLatin1Char('E'));
}

LogFrequencyCaptions logFrequencyCaptions(float start, float stop) {
    LogFrequencyCaptions out;
    out.decadeCount = DecadeCount(start, stop);
    const int n = out.decadeCount;
    static constexpr float kDecades[] = {0.01f, 0.1f, 1.0f, 10.0f, 100.0f, 1000.0f, 10000.0f};
    // This start value remains when no listed decade lies above the start; it then reaches at most
    // the spare caption.
    float v = 100000.0f;
    for (float d : kDecades) {
        if (d > start) {
            v = d;
            break;
        }
    }
    // From 80 to 1000 the count is 1 and the four entries are 80, 100, the spare 1000 and the stop
    // 1000. A count of -1 leaves just start and stop.
    out.captions.resize(std::size_t(n + 3));
    for (int i = 0; i <= n + 2; ++i) {
        if (i == 0) {
            out.captions[i] = plainFrequencyText(start);
        } else if (i == n + 2) {
            out.captions[i] = plainFrequencyText(stop);
        } else {
            const QString pattern = v == 0.1f  ? QStringLiteral("0.###")
                                    : v < 1.0f ? QStringLiteral("0.##")
                                               : QStringLiteral("####0");
            out.captions[i] = vb::Format(v, pattern);
            v = v * 10.0f;
        }
    }
    return out;
}

LevelLabelPlaces levelLabelPlaces(const GridGeometry& g, double labelWidth, double labelHeight) {
    LevelLabelPlaces places;
    const qint16 b = cint(g.y0 - labelHeight / 2);
    // One twentieth of the grid height, so that label j, two steps further down each time, is
    // centred on every second horizontal line. With y0 = 23, yB = 463 and labels 16 high, b is 15,
    // the step 22 and the last top 455.
    const qint16 sY = cint((cint(g.yB - labelHeight / 2) - b) / 20.0);
    const qint16 leftX = cint(g.x0 - labelWidth);
    const qint16 rightX = cint(g.xR + labelWidth - 40);
    for (int j = 0; j < 11; ++j) {
        const double top = b + 2.0 * j * sY;
        places.left[j] = {double(leftX), top};
        places.right[j] = {double(rightX), top};
    }
    return places;
}

std::array<LabelPlace, 11> linearFrequencyPlaces(const GridGeometry& g, double labelWidth, double labelHeight) {
    std::array<LabelPlace, 11> places;
    const qint16 a = cint(g.x0 - labelWidth / 2);
    const qint16 sX = cint((cint(g.xR - labelWidth / 2) - a) / 20.0);
    const qint16 top = cint(g.yB + labelHeight / 2);
    for (int j = 0; j < 11; ++j) places[j] = {double(a) + 2.0 * j * sX, double(top)};
    return places;
}

std::vector<LabelPlace> logFrequencyPlaces(const GridGeometry& g, float start, float stop, double labelWidth,
                                           double labelHeight) {
    const int n = DecadeCount(start, stop);
    const int d0 = DecadeIndex(start);
    const float logStart = logX(start);
    const float logStop = logX(stop);
    const qint16 a = cint(g.x0 - labelWidth / 2);
    const qint16 c = cint(g.xR - labelWidth / 2);
    const qint16 d = cint(g.yB + labelHeight / 2);
    const qint16 s = cint(double(c - a) / (n + 2));
    const double logRange = double(logStop) - double(logStart);
    // A range that is not a number passes this test, but clng then turns the quotient into 0, so
    // the decade labels stay at the left end.
    const qint32 p = logRange != 0 ? clng(double(c - a) / logRange) : 0;

    std::vector<LabelPlace> places(std::size_t(n + 3));
    places[0] = {double(a), d + labelHeight / 2};
    places[std::size_t(n + 2)] = {double(cint(double(n + 2) * s + a)), d + labelHeight / 2};
    for (int k = 0; k < n; ++k) {
        const double offset = finite(logStart) ? double(d0 + k) - double(logStart) : 0.0;
        // Decade labels sit one label height above the start and stop captions, so a decade close
        // to an end does not overwrite it. For 80 to 1000 with a = 40 and c = 920, p is 802 and
        // the label for 100 lands at 40 + 802 x 0.097, about 118.
        places[std::size_t(k + 1)] = {a + p * offset, d - labelHeight / 2};
    }
    return places;
}

LabelPlace unitIconPlace(int icon, double outerW, double outerH, double w, double h) {
    switch (icon) {
        case 0: return {double(cint(outerW / 2 - w / 2)), double(cint(outerH - (h + 2)))};
        case 1: return {-2.0, double(cint(outerH / 2 - h / 2))};
        default: return {double(cint(outerW - (w + 7))), double(cint(outerH / 2 - h / 2))};
    }
}

std::vector<DecadeLine> logDecadeLines(float logStart, float logStop) {
    std::vector<int> decades;
    if (logStart < 0.1f) decades.push_back(-2);
    if (logStart < 0.0f) decades.push_back(-1);
    // Decades far beyond any frequency the windows accept would only add lines outside the picture.
    const int last = finite(logStop) ? std::clamp<int>(clng(logStop), -1, 9) : -1;
    for (int n = 0; n <= last; ++n) decades.push_back(n);

    std::vector<DecadeLine> lines;
    lines.reserve(decades.size() * 10);
    for (int n : decades) {
        const double base = std::pow(10.0, n);
        // The tenth line of a decade has the same place as the first of the next, whose wider line
        // comes later and is drawn over it. Lines are not cut to the range, so some can lie left
        // of logStart or right of logStop.
        for (int k = 1; k <= 10; ++k) lines.push_back({logX(k * base), k == 1 ? 2 : 1});
    }
    return lines;
}

namespace {

// Frequencies of the steps of a stepped segment: start, start + step, ... not beyond stop, at most
// kMaxLimitPieces of them. Each is counted from the start (start + n x step), never added up step after
// step: a sum of single-precision steps falls short of the stop and adds steps beyond the bound.
std::vector<float> stepFrequencies(float startFreq, float stopFreq, float xStep) {
    const double range = double(stopFreq) - double(startFreq);
    double step = xStep;
    // Dividing by one less than the bound leaves room for the point at the start. A step of 0.01
    // over 920 MHz would need 92000 pieces and is widened to about 0.046.
    if (range / step > kMaxLimitPieces - 1) step = range / (kMaxLimitPieces - 1);
    std::vector<float> steps;
    for (int n = 0; n < kMaxLimitPieces; ++n) {
        const float f = float(double(startFreq) + n * step);
        // A stop below the start ends the loop at once and gives an empty list.
        if (!(f <= stopFreq)) break;
        steps.push_back(f);
    }
    return steps;
}

}  // namespace

std::vector<LimitPiece> limitPieces(bool logChart, float startFreq, float startLevel, float stopFreq, float stopLevel,
                                    bool logScale, float xStep) {
    const LimitPiece straight{startFreq, stopFreq, startLevel, stopLevel};
    const bool straightByShape =
        logChart ? (logScale || startLevel == stopLevel) : (!logScale || startLevel == stopLevel);
    const bool stepUnusable =
        !(xStep > 0) || !finite(xStep) || startFreq == stopFreq || !finite(startFreq) || !finite(stopFreq);
    if (straightByShape || stepUnusable) return {straight};

    // The level at frequency f: linear in f on the logarithmic chart, linear in log f on the
    // linear chart.
    float slope = 0;
    float l1 = 0;
    if (logChart) {
        slope = (stopLevel - startLevel) / (stopFreq - startFreq);
    } else {
        l1 = logX(startFreq);
        const float l2 = logX(stopFreq);
        // Close frequencies can share a logarithm after rounding to three decimals, as 1000 and
        // 1000.5 do; the slope would then divide by zero.
        if (!finite(l1) || !finite(l2) || l1 == l2) return {straight};
        slope = (stopLevel - startLevel) / (l2 - l1);
    }
    auto levelAt = [&](float f) -> float {
        return logChart ? (f - startFreq) * slope + startLevel : float(startLevel + slope * (logX(f) - l1));
    };

    std::vector<LimitPiece> pieces;
    float prevFreq = startFreq;
    float prevLevel = 0;
    for (float f : stepFrequencies(startFreq, stopFreq, xStep)) {
        const float level = levelAt(f);
        // The first frequency is the start itself, so the first piece is a single point at the
        // start level; without this line it would rise from level 0. From 80 to 100 with levels 10
        // to 20 and step 5, the five pieces end at 10, 12.5, 15, 17.5 and 20.
        if (f == startFreq) prevLevel = level;
        pieces.push_back({prevFreq, f, prevLevel, level});
        prevLevel = level;
        prevFreq = f;
    }
    return pieces;
}

}  // namespace tarvo::charts
