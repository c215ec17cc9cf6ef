#pragma once
// The automotive run's bench with the real limit editor behind the window's File > Limits and its "..."
// button (the tests of the limits the operator types, applies and saves).
#include "tests/autorun_e2e/autorunbench.h"

#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"

namespace tarvo::automotive::testing {

class LimitEditorBench : public AutoRunBench {
protected:
    void SetUp() override {
        AutoRunBench::SetUp();
        automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
    }
    void TearDown() override {
        automotiveDialogs().limitEditor = {};
        AutoRunBench::TearDown();
    }
};

}  // namespace tarvo::automotive::testing
