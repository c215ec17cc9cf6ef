#include "charts/chartstate.h"

namespace tarvo::charts {

namespace {
ChartState& theChart() {
    static ChartState state;
    return state;
}
}  // namespace

ChartState& chart() { return theChart(); }

void resetChart() { theChart() = ChartState{}; }

}  // namespace tarvo::charts
