// The closed loop's limit approach ("C.P.Limit approach", the CP Setup button's dialog) left open beside
// a running test, the way round its button greyed while the test runs: a new choice there changes nothing
// the test runs with, and is taken once the test has ended.
#include "conducted/window/parts.h"
#include "dialogs/cpmode.h"
#include "tests/conducted_e2e/benchrun.h"

namespace tarvo::conducted::testing {
namespace {

class LimitApproachBesideARun : public CondBench {
protected:
    void SetUp() override {
        CondBench::SetUp();
        condWindowDialogs().showCPMode = [](WirixMainUi&) { setup::showCPModeDialog(); };
    }
    void TearDown() override {
        condWindowDialogs().showCPMode = {};
        CondBench::TearDown();
    }
};

TEST_F(LimitApproachBesideARun, AChoiceThereWaitsForTheTestsEnd) {
    writeTable("tabc_10", -22, 10, 30);
    tableName = QStringLiteral("tabc_10");
    openOnBench();
    window->button(QStringLiteral("cmdLimitsSetup"))->click();  // left open before START
    setup::SetCPMode* dialog = setup::cpModeDialog();
    ASSERT_NE(dialog, nullptr);
    const qint16 held = store().CondDisplay.CPMode;
    const int other = held == 1 ? 2 : 1;
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    startTest(0);
    ASSERT_TRUE(runUntil([&] { return store().CurFreq > 10.3f || idle(); }));
    ASSERT_FALSE(idle()) << messages().join(" / ").toStdString();

    dialog->option(QStringLiteral("optCPMode"), other)->operatorClick();
    EXPECT_EQ(store().CondDisplay.CPMode, held) << "the approach changed under the running test";
    EXPECT_TRUE(dialog->option(QStringLiteral("optCPMode"), held)->value()) << "the dialog shows another approach";
    EXPECT_EQ(countHolding("The limit approach is not changed"), 1) << messages().join(" / ").toStdString();

    ASSERT_TRUE(runUntilIdle());
    dialog->option(QStringLiteral("optCPMode"), other)->operatorClick();
    EXPECT_EQ(store().CondDisplay.CPMode, other);
    EXPECT_EQ(countHolding("The limit approach is not changed"), 1);
}

}  // namespace
}  // namespace tarvo::conducted::testing
