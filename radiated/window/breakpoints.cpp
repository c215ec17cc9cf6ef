// The radiated break points: the shared rows on RadSettings, refreshing the scan panel. Only the tab
// change and the two boxes sort them; a run starts with them as they were last sorted or loaded.
#include "radiated/panel/radpanel.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/breakpointrows.h"

namespace tarvo::radiated {

BreakPoints::BreakPoints(AerixMainUi& w) : w_(w) {
    windows::attachBreakPointRows(
        w, []() -> model::TestSettings& { return store().RadSettings; }, [this] { RadShowScanParameters(w_); });
}

void BreakPoints::ShowBreakPoints() { windows::ShowBreakPoints(w_, store().RadSettings); }

}  // namespace tarvo::radiated
