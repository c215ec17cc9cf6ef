#pragma once
// The chart operations the conducted window calls on its chart (level axes, frequency axis, limit,
// colours, break lines, markers and the replay of a loaded sweep), in one place.
#include "model/displaysetting.h"

namespace tarvo::conducted {

class WirixMainUi;

class CondChart {
public:
    explicit CondChart(WirixMainUi& w);
    // The window's load: the chart takes over its controls' events.
    void attach();

    void SetChartSettings(const model::DisplaySetting& display);
    void SetCursorColor(qint32 color);
    void SetBreakLineColor(qint32 color);
    void HideMarkers();
    void MoveBreakLine(int index, float frequency);

    void SetGraphYScale();
    void ChangeFrequency();
    void SetLimitOnGraph();
    void SetLevelRangeList(float level);
    void SetARangeList(float level);
    // The resize's replay of the sweep file last loaded, when it still exists.
    void replayLoadedSweep();

private:
    WirixMainUi& w_;
};

}  // namespace tarvo::conducted
