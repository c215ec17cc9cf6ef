#include "conducted/window/condchart.h"

#include "charts/graphlib.h"
#include "conducted/window/wirixmainui.h"
#include "store/store.h"

namespace tarvo::conducted {

CondChart::CondChart(WirixMainUi& w) : w_(w) {}

void CondChart::attach() {}

void CondChart::SetChartSettings(const model::DisplaySetting& display) { charts::SetChartSettings(display); }

void CondChart::SetCursorColor(qint32 color) { charts::SetCursorColor(w_, color); }

void CondChart::SetBreakLineColor(qint32 color) { charts::SetBreakLineColor(w_, color); }

void CondChart::HideMarkers() { charts::HideMarkers(w_); }

void CondChart::MoveBreakLine(int index, float frequency) { charts::MoveBreakLine(w_, index, frequency); }

void CondChart::SetGraphYScale() {
    const model::DisplaySetting& d = store().CondDisplay;
    charts::ApplyCondScales(w_, d.RefLevel, d.RefDivision, d.LevelSpan, d.VRef, d.VSpan, d.ARef, d.ASpan);
}

void CondChart::ChangeFrequency() {
    const GlobalStore& g = store();
    const bool log = w_.option("optLog") && w_.option("optLog")->value();
    charts::HideMarkers(w_);
    charts::DrawChart(w_, log ? 1 : 0, g.ChartWidth, g.ChartHeight, g.CondSettings.StartFreq, g.CondSettings.StopFreq,
                      qint16(g.ChartUnitKind), g.CondDisplay);
}

void CondChart::SetLimitOnGraph() {}

void CondChart::SetLevelRangeList(float) {}

void CondChart::SetARangeList(float) {}

void CondChart::replayLoadedSweep() {}

}  // namespace tarvo::conducted
