/*
 * Keeps the chart's legend, and a statement of the chart in words, in step with what is drawn. The
 * note functions record traces, points and limits in the shared chart state and repaint the legend
 * only when its wording or entries change. A repaint turns that state into entries, the entries
 * into an image, and puts the image into the legend's box. resetLegend belongs at the start of a
 * new frame, because it discards everything noted before. chartStatement reads the same state
 * together with the frame, so legend and statement agree.
 */
#include "charts/chartlegend.h"

#include "charts/eutmarks.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"

#include "platform/forms/canvas.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace tarvo::charts {

namespace {

// What the chart calls each trace, and the unit of its values (the current's is its axis').
enum class TraceUnit { None, Dbm, Field, Volt, CurrentAxis };

// Ties a trace to its legend text and to the unit that decides how its values are formatted.
struct TraceName {
    LegendTrace trace;
    const char* name;
    TraceUnit unit;
};

// The entry for None must stay first: traceNameOf falls back to it, so a trace without a row here
// gets an empty name and no unit.
constexpr TraceName kTraceNames[] = {
    {LegendTrace::None, "", TraceUnit::None},
    {LegendTrace::Level, "Generator level (dBm)", TraceUnit::Dbm},
    {LegendTrace::Forward, "Forward (dBm)", TraceUnit::Dbm},
    {LegendTrace::Reverse, "Reverse (dBm)", TraceUnit::Dbm},
    {LegendTrace::Field, "Field (V/m)", TraceUnit::Field},
    {LegendTrace::Voltage, "Voltage (V)", TraceUnit::Volt},
    {LegendTrace::Current, "Current", TraceUnit::CurrentAxis},
    {LegendTrace::Monitor, "Monitor", TraceUnit::None},
    {LegendTrace::ForwardField, "Forward (V/m)", TraceUnit::Field},
};

const TraceName& traceNameOf(LegendTrace trace) {
    for (const TraceName& n : kTraceNames)
        if (n.trace == trace) return n;
    return kTraceNames[0];
}

// The current's unit is read from the frame at each call, so it follows the second axis as last
// drawn.
QString unitText(TraceUnit unit) {
    switch (unit) {
        case TraceUnit::Dbm: return QStringLiteral("dBm");
        case TraceUnit::Field: return QStringLiteral("V/m");
        case TraceUnit::Volt: return QStringLiteral("V");
        case TraceUnit::CurrentAxis: return chart().Frame.secondUnit;
        case TraceUnit::None: break;
    }
    return {};
}

// Where a trace's points lie off the chart, in the legend's words; empty when all are on it.
QString offChartText(const TracePlacement& p) {
    // The counts choose the words: 3 points above, none below and 5 on the chart give "partly
    // above the chart"; without the 5 it is "above the chart".
    if (p.above == 0 && p.below == 0) return {};
    const QString where = p.above && p.below ? QStringLiteral("above and below the chart")
                          : p.above          ? QStringLiteral("above the chart")
                                             : QStringLiteral("below the chart");
    return p.on > 0 ? QStringLiteral("partly ") + where : where;
}

// A value as the chart's statement gives it, "." as the decimal point: a level in dBm to the tenth, as the
// generator is sent it and the power meters' read-outs show it; a field, a voltage or a current, and an
// axis' end, with at most two decimals.
QString valueText(float value, TraceUnit unit = TraceUnit::None) {
    // 12.34 becomes "12.3" as a level in dBm, while 0.256 V becomes "0.26" and 1.5 V stays "1.5".
    const QString pattern = unit == TraceUnit::Dbm ? QStringLiteral("##0.0") : QStringLiteral("##0.0#");
    return model::fixedDecimal(vb::FormatSingle(value, pattern));
}

// An entry's text in the legend's picture: its name, and where it lies off the chart.
QString entryText(const LegendEntry& e) {
    // The place follows in brackets, as in "Forward (dBm) (partly above the chart)".
    return e.offChart.isEmpty() ? e.name : e.name + QStringLiteral(" (") + e.offChart + QLatin1Char(')');
}

const QString kLimitName = QStringLiteral("Limit");
const QString kEutNogoName = QStringLiteral("EUT NOGO");
const QString kEutThresholdName = QStringLiteral("EUT threshold");

// Sizes of the legend, pixels.
constexpr int kLegendHeight = 16;
constexpr int kSampleLength = 18;  // the line in the trace's colour
constexpr int kSampleGap = 4;      // between the line and its name
constexpr int kEntryGap = 14;      // between two entries
constexpr int kGapAboveGrid = 2;
constexpr qint64 kLegendText = 0x404040;

forms::Canvas* legendBox(Form& w) { return w.canvas(QStringLiteral("pctLegend")); }

// Sized in pixels, so the text fits the legend's fixed height of 16 whatever the screen's
// resolution. Measuring and drawing must both use this font, or the widths no longer match.
QFont legendFont() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

// The colour of the chart frame the legend sits on.
qint64 backgroundBehind(const forms::Control& box) {
    // The legend image is opaque, so its ground has to match what surrounds it. A negative colour
    // means that the frame sets none of its own; then the widget's palette decides, and white is
    // the last resort.
    const forms::Control* frame = box.container();
    if (frame && frame->backColor() >= 0) return frame->backColor();
    const QWidget* widget = frame ? frame->widget() : box.widget();
    return widget ? qColorToVbColor(widget->palette().color(QPalette::Window)) : 0xFFFFFF;
}

// Draws the legend the chart state holds into its picture box, or hides the box when it is empty.
void redrawLegend(Form& w) {
    // Windows without a legend box are passed over, so the note functions can be called for them
    // too.
    forms::Canvas* box = legendBox(w);
    if (!box) return;
    const std::vector<LegendEntry> entries = legendEntries();
    if (entries.empty()) {
        box->setVisible(false);
        return;
    }
    const qint64 background = backgroundBehind(*box);
    const QImage picture = legendPicture(entries, kLegendHeight, background);
    // The box takes the image's size and keeps its corner, which resetLegend has set. This comes
    // before painting so that the whole image fits.
    box->move(box->left(), box->top(), picture.width(), picture.height());
    box->setBackColor(background);
    box->Cls();
    box->PaintPicture(picture, 0, 0);
    box->setVisible(true);
}

}  // namespace

QString legendName(LegendTrace trace) { return QLatin1String(traceNameOf(trace).name); }

// Traces come first in slot order, then the limit and the EUT marks. Colours are looked up at each
// call, so a changed trace style shows at the next repaint.
std::vector<LegendEntry> legendEntries() {
    const ChartState& s = chart();
    std::vector<LegendEntry> entries;
    for (std::size_t slot = 0; slot < kTraceSlots; ++slot) {
        const LegendTrace t = s.Legend.traces[slot];
        if (t != LegendTrace::None)
            entries.push_back(
                {legendName(t), s.ChartDisplay.TraceStyles[slot].Color, offChartText(s.Legend.placements[slot])});
    }
    if (s.Legend.limit) entries.push_back({kLimitName, s.ChartDisplay.LimitColor});
    if (s.Legend.eutNogo) entries.push_back({kEutNogoName, kEutNogoColor});
    if (s.Legend.eutThreshold) entries.push_back({kEutThresholdName, kEutThresholdColor});
    return entries;
}

// Works in two passes, one to add up the width and one to draw. Both have to use the same gaps and
// text widths, or entries are cut off at the right. No entries or no height gives a null image.
QImage legendPicture(const std::vector<LegendEntry>& entries, int height, qint64 background) {
    if (entries.empty() || height <= 0) return {};
    const QFont font = legendFont();
    const QFontMetrics metrics(font);
    int width = 0;
    // The gap is added before every entry but the first. Texts 50 and 70 pixels wide give 18 + 4 +
    // 50 = 72, then 14 + 18 + 4 + 70 more, 178 in all.
    for (const LegendEntry& e : entries)
        width += (width ? kEntryGap : 0) + kSampleLength + kSampleGap + metrics.horizontalAdvance(entryText(e));
    // The two extra pixels are a margin of one on each side, which is why drawing starts at x = 1.
    QImage picture(width + 2, height, QImage::Format_RGB32);
    picture.fill(vbColorToQColor(background));
    QPainter p(&picture);
    p.setFont(font);
    p.setRenderHint(QPainter::Antialiasing, false);
    int x = 1;
    const int middle = height / 2;
    for (const LegendEntry& e : entries) {
        p.setPen(QPen(vbColorToQColor(e.color), 2));
        p.drawLine(x, middle, x + kSampleLength, middle);
        x += kSampleLength + kSampleGap;
        p.setPen(vbColorToQColor(kLegendText));
        const QString text = entryText(e);
        const int textWidth = metrics.horizontalAdvance(text);
        p.drawText(QRect(x, 0, textWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, text);
        x += textWidth + kEntryGap;
    }
    return picture;
}

// Noting the same trace again changes nothing and keeps its counts. Another trace in the slot
// starts with fresh counts, since the old ones describe other points.
void noteLegendTrace(Form& window, int slot, LegendTrace trace) {
    if (slot < 0 || slot >= kTraceSlots) return;
    LegendTrace& held = chart().Legend.traces[std::size_t(slot)];
    if (held == trace) return;
    held = trace;
    chart().Legend.placements[std::size_t(slot)] = TracePlacement{};
    redrawLegend(window);
}

// Takes each point twice: value is compared with the level axis to tell where it lies, and own, in
// the trace's unit, feeds the least and most of the statement.
void noteLegendPoint(Form& window, int slot, float value, float own) {
    // Values that are not finite are dropped here; a NaN would fail both comparisons below and be
    // counted as on the chart.
    if (slot < 0 || slot >= kTraceSlots || !std::isfinite(value) || !std::isfinite(own)) return;
    const ChartFrame& frame = chart().Frame;
    TracePlacement& p = chart().Legend.placements[std::size_t(slot)];
    // Kept for the comparison at the end, so a trace of many points repaints the legend only when
    // its wording changes, for instance when the first point on the chart adds "partly".
    const QString before = offChartText(p);
    // The first point sets both extremes. This has to happen before the counts go up, as drawn()
    // tells whether there was an earlier point.
    p.least = p.drawn() ? std::min(p.least, own) : own;
    p.most = p.drawn() ? std::max(p.most, own) : own;
    // A point exactly on the top or bottom edge counts as on the chart, and so does every point
    // while no frame is drawn.
    if (frame.drawn && value > frame.level.top)
        ++p.above;
    else if (frame.drawn && value < frame.level.bottom)
        ++p.below;
    else
        ++p.on;
    if (offChartText(p) != before) redrawLegend(window);
}

// Once noted, the limit stays in the legend until resetLegend; repeated calls return at once.
void noteLegendLimit(Form& window) {
    if (chart().Legend.limit) return;
    chart().Legend.limit = true;
    redrawLegend(window);
}

// Sets both marks together, so it can also take one out of the legend again.
void noteLegendEut(Form& window, bool nogo, bool threshold) {
    LegendState& held = chart().Legend;
    if (held.eutNogo == nogo && held.eutThreshold == threshold) return;
    held.eutNogo = nogo;
    held.eutThreshold = threshold;
    redrawLegend(window);
}

// The state is cleared before the box is looked up, so chartStatement starts afresh even in a
// window without a legend.
void resetLegend(Form& window, const GridGeometry& grid) {
    chart().Legend = LegendState{};
    forms::Canvas* box = legendBox(window);
    if (!box) return;
    box->setScaleMode(forms::Canvas::ScaleMode::Pixels);
    // The box ends 2 pixels above the grid: a grid top of 28 puts it at 28 - 16 - 2 = 10, and a
    // grid top under 18 puts it at 0. The width is left to redrawLegend.
    box->move(grid.x0, std::max(0, grid.y0 - kLegendHeight - kGapAboveGrid), box->width(), kLegendHeight);
    box->setVisible(false);
}

// Gives one line for the frequency axis, one for the level axes, one for each trace and one for
// each mark. Without a drawn frame the list is empty.
QStringList chartStatement() {
    const ChartState& s = chart();
    const ChartFrame& frame = s.Frame;
    if (!frame.drawn) return {};
    const QString to = QStringLiteral(" to ");
    QStringList lines;
    lines << QStringLiteral("Frequency axis: ") + plainFrequencyText(frame.startFreq) + to +
                 plainFrequencyText(frame.stopFreq) + QStringLiteral(" MHz, ") +
                 (frame.isLog ? QStringLiteral("logarithmic") : QStringLiteral("linear"));
    QString axes = QStringLiteral("Level axis: ") + valueText(frame.level.bottom) + to + valueText(frame.level.top) +
                   QStringLiteral(" dBm");
    // The second axis is named only when the frame has one.
    if (!frame.secondQuantity.isEmpty())
        axes += QStringLiteral("; ") + frame.secondQuantity + QStringLiteral(" axis: ") +
                valueText(frame.second.bottom) + to + valueText(frame.second.top) + QLatin1Char(' ') + frame.secondUnit;
    lines << axes;
    for (std::size_t slot = 0; slot < kTraceSlots; ++slot) {
        const LegendTrace t = s.Legend.traces[slot];
        if (t == LegendTrace::None) continue;
        const TracePlacement& p = s.Legend.placements[slot];
        QString line = legendName(t);
        // A trace that was noted but has no points yet is listed by name alone. With points the
        // line reads like "Forward (dBm): -10.0 to 12.3 dBm, partly above the chart".
        if (p.drawn()) {
            const TraceUnit own = traceNameOf(t).unit;
            const QString unit = unitText(own);
            line += QStringLiteral(": ") + valueText(p.least, own) + to + valueText(p.most, own);
            if (!unit.isEmpty()) line += QLatin1Char(' ') + unit;
            if (const QString off = offChartText(p); !off.isEmpty()) line += QStringLiteral(", ") + off;
        }
        lines << line;
    }
    if (s.Legend.limit) lines << kLimitName;
    if (s.Legend.eutNogo) lines << kEutNogoName;
    if (s.Legend.eutThreshold) lines << kEutThresholdName;
    return lines;
}

// A window without the chart's outer box gives a null image, which callers can test with isNull().
QImage chartPicture(Form& window) {
    forms::Canvas* graph = window.canvas(QStringLiteral("pctGraph"));
    return graph ? graph->grabImage() : QImage();
}

}  // namespace tarvo::charts
