/*
 * Creates the shared chart state on first use and registers its reset then; resetChart() assigns
 * in place, so references from chart() stay valid.
 */
#include "charts/chartstate.h"

#include "store/processstate.h"

namespace tarvo::charts {

namespace {
ChartState& theChart() {
    static ChartState state;
    static const bool registered = (registerStateReset(QStringLiteral("chart"), resetChart), true);
    Q_UNUSED(registered);
    return state;
}
}  // namespace

ChartState& chart() { return theChart(); }

void resetChart() { theChart() = ChartState{}; }

}  // namespace tarvo::charts
