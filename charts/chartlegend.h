#pragma once
// The legend of the chart: what each trace slot holds as the run (or the replay) drew it, in the
// slot's colour, and the limit line when one is drawn. It sits in the picture box `pctLegend` above
// the grid, so it shows on the window and in every picture taken of the chart (`chartPicture`).
// The plot routines name what they draw into a slot; a redraw of the chart frame empties the legend,
// as it empties the traces. A trace whose points lie off the chart's level range (above its top or
// below its bottom edge, where it cannot be seen) is marked so in its entry.
#include "charts/chartstate.h"

#include <QImage>
#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace tarvo {
class Form;
}

namespace tarvo::charts {

// "Generator level (dBm)", "Forward (dBm)", "Reverse (dBm)", "Field (V/m)", "Voltage (V)", "Current",
// "Monitor", "Forward (V/m)"; "" for None.
QString legendName(LegendTrace trace);

struct LegendEntry {
    LegendEntry() = default;
    LegendEntry(QString entryName, qint64 entryColor, QString whereOff = {})
        : name(std::move(entryName)), color(entryColor), offChart(std::move(whereOff)) {}
    QString name;
    qint64 color = 0;  // 0x00BBGGRR
    // Where a trace lies off the chart: "above the chart", "partly above the chart", "below the chart",
    // "partly below the chart", "above and below the chart", "partly above and below the chart"; empty
    // when every point is on it.
    QString offChart;
    bool operator==(const LegendEntry&) const = default;
};

// The entries the chart shows now: the slots drawn, in slot order, each in its trace colour, then the
// limit in the limit colour when one is drawn, then "EUT NOGO" and "EUT threshold" in their colours
// when the EUT's marks are drawn.
std::vector<LegendEntry> legendEntries();

// The chart in words, as the report states it beside its picture: the frequency axis, the level axes
// as their labels read ("Level axis: -60 to 40 dBm; field axis: -2 to 18 V/m"), then each trace the
// legend names with the least and greatest value drawn in its own unit and where it lies off the chart
// ("Forward (V/m): 32.9 to 46.8 V/m, above the chart"), then the limit and the EUT's marks by name.
// Empty when no chart frame was drawn.
QStringList chartStatement();

// The legend as a picture `height` pixels high: a short line in each entry's colour and its name,
// side by side on `background`; as wide as it needs (a null image for no entries).
QImage legendPicture(const std::vector<LegendEntry>& entries, int height, qint64 background);

// What the plot routines call: slot `slot` now holds `trace`; a point of it was drawn at `value` of the
// main scale (`own`: the value in the trace's own unit); the limit line is drawn.
void noteLegendTrace(Form& window, int slot, LegendTrace trace);
void noteLegendPoint(Form& window, int slot, float value, float own);
void noteLegendLimit(Form& window);
// What the EUT's marks call: whether NOGO marks and a threshold trace are drawn now.
void noteLegendEut(Form& window, bool nogo, bool threshold);
// An empty legend (hidden), placed above the grid of the chart frame just drawn.
void resetLegend(Form& window, const GridGeometry& grid);

// The chart as the window shows it: the chart picture shown with its labels, unit icons, markers
// and legend (a null image when the window has no chart).
QImage chartPicture(Form& window);

}  // namespace tarvo::charts
