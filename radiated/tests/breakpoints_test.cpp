// The radiated break points typed into their rows: sorted, shown with the row labels, kept unsorted
// until the tab comes to the front.
#include "radiated/tests/radtest.h"

namespace tarvo::radiated::testing {
namespace {

TEST_F(RadWindowTest, BreakPointEnteredMovesToItsPlace) {
    AerixMainUi& w = open();
    store().RadSettings.BreakFreq.fill(0);
    // The comment goes into row 2 before any frequency does, so finding it in row 0 later shows
    // that sorting moves a frequency and its comment together.
    store().RadSettings.BreakComment[2].set(QStringLiteral("Cable"));
    showSettings(w, 1);
    EXPECT_EQ(text(w, "TxtStop", 0), "---");
    typeInto(w, "TxtStop", "150", 2);
    pressEnter(w, "TxtStop", 2);
    EXPECT_EQ(text(w, "TxtStop", 0), " 150");
    EXPECT_EQ(text(w, "TxtCommentStop", 0), QStringLiteral("Cable").leftJustified(20, ' '));
    EXPECT_EQ(caption(w, "lbBrkStop", 0), "Stop  1");
    for (int k = 1; k < 5; ++k) EXPECT_EQ(text(w, "TxtStop", k), "---") << k;
    // Leaving the row enters the value just as Enter does. The comma is read as a decimal point,
    // and 0.5 sorts ahead of 150, which moves down to row 1.
    typeInto(w, "TxtStop", "0,5", 1);
    focusOn(w, "TxtCommentStop", 3);
    EXPECT_EQ(text(w, "TxtStop", 0), " .5");
    EXPECT_EQ(text(w, "TxtStop", 1), " 150");
    EXPECT_EQ(store().RadSettings.BreakFreq[1], 150.0f);
}

TEST_F(RadWindowTest, LoadedBreakPointsStayInTheirOrderUntilTheTabIsShown) {
    writeSettings("Var/RadDefault.tst", [](model::TestSettings& s) { s.BreakFreq = {300, 100, 0, 0, 0, 0}; });
    AerixMainUi& w = open();
    EXPECT_EQ(store().RadSettings.BreakFreq[0], 300.0f) << "a run starts with them as stored";
    showSettings(w, 1);
    // Showing the tab sorts the stored array itself, not just the rows on screen: 300, 100 becomes
    // 100, 300, with the zeros still last.
    EXPECT_EQ(store().RadSettings.BreakFreq[0], 100.0f);
    EXPECT_EQ(text(w, "TxtStop", 1), " 300");
}

}  // namespace
}  // namespace tarvo::radiated::testing
