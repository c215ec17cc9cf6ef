// The chart of the automotive window: the one chart component of the test windows, attached when the
// window loads (it takes over the chart's own events and public methods); the window's parts reach it
// through these.
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "charts/windowchart.h"

namespace tarvo::automotive {

void ChartAttach::SetGraphYScale() {
    if (auto* chart = charts::WindowChart::of(w_)) chart->SetGraphYScale();
}

void ChartAttach::ChangeFrequency() {
    if (auto* chart = charts::WindowChart::of(w_)) chart->ChangeFrequency();
}

void ChartAttach::SetLevelRangeList(float level) {
    if (auto* chart = charts::WindowChart::of(w_)) chart->SetLevelRangeList(level);
}

void ChartAttach::SetARangeList(float amperes) {
    if (auto* chart = charts::WindowChart::of(w_)) chart->SetARangeList(amperes);
}

void ChartAttach::ApplyLimit() {
    if (auto* chart = charts::WindowChart::of(w_)) chart->ApplyLimit();
}

void ChartAttach::SetLimit() {
    if (auto* chart = charts::WindowChart::of(w_)) chart->SetLimit();
}

}  // namespace tarvo::automotive
