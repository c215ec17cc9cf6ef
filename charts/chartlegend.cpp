#include "charts/chartlegend.h"

#include "charts/eutmarks.h"

#include "platform/forms/canvas.h"
#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace tarvo::charts {

namespace {

struct TraceName {
    LegendTrace trace;
    const char* name;
};

constexpr TraceName kTraceNames[] = {
    {LegendTrace::None, ""},
    {LegendTrace::Level, "Generator level (dBm)"},
    {LegendTrace::Forward, "Forward (dBm)"},
    {LegendTrace::Reverse, "Reverse (dBm)"},
    {LegendTrace::Field, "Field (V/m)"},
    {LegendTrace::Voltage, "Voltage (V)"},
    {LegendTrace::Current, "Current"},
    {LegendTrace::Monitor, "Monitor"},
    {LegendTrace::ForwardField, "Forward (V/m)"},
};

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

QFont legendFont() {
    QFont f;
    f.setPixelSize(10);
    return f;
}

// The colour of the chart frame the legend sits on.
qint64 backgroundBehind(const forms::Control& box) {
    const forms::Control* frame = box.container();
    if (frame && frame->backColor() >= 0) return frame->backColor();
    const QWidget* widget = frame ? frame->widget() : box.widget();
    return widget ? qColorToVbColor(widget->palette().color(QPalette::Window)) : 0xFFFFFF;
}

// Draws the legend the chart state holds into its picture box, or hides the box when it is empty.
void redrawLegend(Form& w) {
    forms::Canvas* box = legendBox(w);
    if (!box) return;
    const std::vector<LegendEntry> entries = legendEntries();
    if (entries.empty()) {
        box->setVisible(false);
        return;
    }
    const qint64 background = backgroundBehind(*box);
    const QImage picture = legendPicture(entries, kLegendHeight, background);
    box->move(box->left(), box->top(), picture.width(), picture.height());
    box->setBackColor(background);
    box->Cls();
    box->PaintPicture(picture, 0, 0);
    box->setVisible(true);
}

}  // namespace

QString legendName(LegendTrace trace) {
    for (const TraceName& n : kTraceNames)
        if (n.trace == trace) return QLatin1String(n.name);
    return {};
}

std::vector<LegendEntry> legendEntries() {
    const ChartState& s = chart();
    std::vector<LegendEntry> entries;
    for (int slot = 0; slot < kTraceSlots; ++slot) {
        const LegendTrace t = s.Legend.traces[std::size_t(slot)];
        if (t != LegendTrace::None)
            entries.push_back({legendName(t), s.ChartDisplay.TraceStyles[std::size_t(slot)].Color});
    }
    if (s.Legend.limit) entries.push_back({kLimitName, s.ChartDisplay.LimitColor});
    if (s.Legend.eutNogo) entries.push_back({kEutNogoName, kEutNogoColor});
    if (s.Legend.eutThreshold) entries.push_back({kEutThresholdName, kEutThresholdColor});
    return entries;
}

QImage legendPicture(const std::vector<LegendEntry>& entries, int height, qint64 background) {
    if (entries.empty() || height <= 0) return {};
    const QFont font = legendFont();
    const QFontMetrics metrics(font);
    int width = 0;
    for (const LegendEntry& e : entries)
        width += (width ? kEntryGap : 0) + kSampleLength + kSampleGap + metrics.horizontalAdvance(e.name);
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
        const int textWidth = metrics.horizontalAdvance(e.name);
        p.drawText(QRect(x, 0, textWidth + 1, height), Qt::AlignLeft | Qt::AlignVCenter, e.name);
        x += textWidth + kEntryGap;
    }
    return picture;
}

void noteLegendTrace(Form& window, int slot, LegendTrace trace) {
    if (slot < 0 || slot >= kTraceSlots) return;
    LegendTrace& held = chart().Legend.traces[std::size_t(slot)];
    if (held == trace) return;
    held = trace;
    redrawLegend(window);
}

void noteLegendLimit(Form& window) {
    if (chart().Legend.limit) return;
    chart().Legend.limit = true;
    redrawLegend(window);
}

void noteLegendEut(Form& window, bool nogo, bool threshold) {
    LegendState& held = chart().Legend;
    if (held.eutNogo == nogo && held.eutThreshold == threshold) return;
    held.eutNogo = nogo;
    held.eutThreshold = threshold;
    redrawLegend(window);
}

void resetLegend(Form& window, const GridGeometry& grid) {
    chart().Legend = LegendState{};
    forms::Canvas* box = legendBox(window);
    if (!box) return;
    box->setScaleMode(forms::Canvas::ScaleMode::Pixels);
    box->move(grid.x0, std::max(0, grid.y0 - kLegendHeight - kGapAboveGrid), box->width(), kLegendHeight);
    box->setVisible(false);
}

QImage chartPicture(Form& window) {
    forms::Canvas* graph = window.canvas(QStringLiteral("pctGraph"));
    return graph ? graph->grabImage() : QImage();
}

}  // namespace tarvo::charts
