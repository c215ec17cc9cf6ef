// The chart of the automotive window: the one chart component of the test windows, attached when the
// window loads (it takes over the chart's own events and public methods); the window's parts reach it
// through these.
#include "automotive/vurizormainui.h"
#include "charts/windowchart.h"

namespace tarvo::automotive {

void VurizorMainUi::SetGraphYScale() {
    if (auto* chart = charts::WindowChart::of(*this)) chart->SetGraphYScale();
}

void VurizorMainUi::ChangeFrequency() {
    if (auto* chart = charts::WindowChart::of(*this)) chart->ChangeFrequency();
}

void VurizorMainUi::SetLevelRangeList(float level) {
    if (auto* chart = charts::WindowChart::of(*this)) chart->SetLevelRangeList(level);
}

void VurizorMainUi::SetARangeList(float amperes) {
    if (auto* chart = charts::WindowChart::of(*this)) chart->SetARangeList(amperes);
}

void VurizorMainUi::ApplyLimit() {
    if (auto* chart = charts::WindowChart::of(*this)) chart->ApplyLimit();
}

void VurizorMainUi::SetLimit() {
    if (auto* chart = charts::WindowChart::of(*this)) chart->SetLimit();
}

}  // namespace tarvo::automotive
