/*
 * Passes the conducted window's chart calls on to the charts library and keeps no state but the
 * window reference. Display settings, colours, markers and break lines go to free functions; the
 * axes, the limit and the sweep replay go to the WindowChart component of the window. That
 * component is looked up afresh on each call, and when there is none the call does nothing.
 */
#include "conducted/window/condchart.h"

#include "charts/graphlib.h"
#include "charts/windowchart.h"
#include "conducted/window/wirixmainui.h"
#include "store/store.h"

namespace tarvo::conducted {

namespace {

// May give null, so callers test the result before use.
charts::WindowChart* component(WirixMainUi& w) { return charts::WindowChart::of(w); }

}  // namespace

CondChart::CondChart(WirixMainUi& w) : w_(w) {}

void CondChart::attach() { charts::WindowChart::attach(w_, model::App::Conducted); }

void CondChart::SetChartSettings(const model::DisplaySetting& display) { charts::SetChartSettings(display); }

void CondChart::SetCursorColor(qint32 color) { charts::SetCursorColor(w_, color); }

void CondChart::SetBreakLineColor(qint32 color) { charts::SetBreakLineColor(w_, color); }

void CondChart::HideMarkers() { charts::HideMarkers(w_); }

void CondChart::MoveBreakLine(int index, float frequency) { charts::MoveBreakLine(w_, index, frequency); }

void CondChart::SetGraphYScale() {
    if (auto* c = component(w_)) c->SetGraphYScale();
}

void CondChart::ChangeFrequency() {
    if (auto* c = component(w_)) c->ChangeFrequency();
}

void CondChart::SetLimitOnGraph() {
    if (auto* c = component(w_)) c->SetLimitOnGraph();
}

void CondChart::SetLevelRangeList(float level) {
    if (auto* c = component(w_)) c->SetLevelRangeList(level);
}

void CondChart::SetARangeList(float level) {
    if (auto* c = component(w_)) c->SetARangeList(level);
}

void CondChart::replayLoadedSweep() {
    if (auto* c = component(w_)) c->replayLoadedSweep();
}

}  // namespace tarvo::conducted
