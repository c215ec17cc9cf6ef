// The conducted break points: the shared rows on CondSettings, refreshing the scan panel.
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "store/store.h"
#include "windows/breakpointrows.h"

namespace tarvo::conducted {

BreakPoints::BreakPoints(WirixMainUi& w) : w_(w) {
    windows::attachBreakPointRows(
        w, []() -> model::TestSettings& { return store().CondSettings; }, [this] { w_.CondShowScanParameters(); });
}

void BreakPoints::ShowBreakPoints() { windows::ShowBreakPoints(w_, store().CondSettings); }

void BreakPoints::frequencyEntered(int row) { w_.runLostFocus("TxtStop", row); }

void BreakPoints::commentEntered(int row) { w_.runLostFocus("TxtCommentStop", row); }

}  // namespace tarvo::conducted
