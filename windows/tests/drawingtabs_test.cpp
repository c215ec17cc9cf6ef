// The tabs that follow the operator on a small offscreen form: clicks on the set-up drawing open the
// component tab of the part clicked, and the "Break points" settings tab shows the break points.
#include "windows/drawingtabs.h"

#include "shell/tests/guitest.h"

#include <memory>

namespace tarvo::windows {
namespace {

class windows_DrawingTabs : public shell::testing::ShellGuiTest {
protected:
    void SetUp() override {
        ShellGuiTest::SetUp();
        form = std::make_unique<Form>(QStringLiteral("frmDrawingTabs"));
        ASSERT_TRUE(form->build({
            row::tabStrip("SSTConfig").at(0, 0, 6000, 500).tabs({"Setups", "Components", "Settings"}),
            row::tabStrip("SSTComp").at(0, 600, 6000, 500).tabs({"Generator", "Meter", "Device", "Probe"}),
            row::tabStrip("SSTSettings").at(0, 1200, 6000, 500).tabs({"Sweep", "Break points", "Other"}),
            row::label("lbGenName").at(0, 1800, 1200, 300).caption("gen"),
            row::label("lbPM").at(0, 2200, 1200, 300).caption("pm"),
            row::label("lbDevName").at(0, 2600, 1200, 300).caption("dev"),
            row::label("lbOther").at(0, 3000, 1200, 300).caption("other"),
        }));
        attachDrawingClicks(*form, kClicks);
        attachBreakPointsTab(*form, [this] { ++breakPointsShown; });
    }
    int tab(const char* strip) const { return form->tabStrip(QLatin1String(strip))->tab(); }

    static constexpr DrawingClick kClicks[] = {{"lbGenName", 0}, {"lbPM", 1}, {"lbDevName", 3}};
    std::unique_ptr<Form> form;  // made once the application is there
    int breakPointsShown = 0;
};

TEST_F(windows_DrawingTabs, AClickOnThePartOpensItsComponentTab) {
    struct Case {
        const char* control;
        int configTab;     // SSTConfig afterwards
        int componentTab;  // SSTComp afterwards
    };
    const Case cases[] = {
        {"lbDevName", 1, 3},
        {"lbGenName", 1, 0},
        {"lbPM", 1, 1},
        {"lbOther", 2, 2},  // a control outside the drawing's list leaves both strips
    };
    for (const Case& c : cases) {
        form->tabStrip(QStringLiteral("SSTConfig"))->setTab(2);
        form->tabStrip(QStringLiteral("SSTComp"))->setTab(2);
        form->runClick(QLatin1String(c.control));
        EXPECT_EQ(tab("SSTConfig"), c.configTab) << c.control;
        EXPECT_EQ(tab("SSTComp"), c.componentTab) << c.control;
    }
    EXPECT_EQ(breakPointsShown, 0);
}

TEST_F(windows_DrawingTabs, OnlyTheBreakPointsTabShowsTheBreakPoints) {
    struct Case {
        int settingsTab;
        int shown;  // times the break points are shown afterwards
    };
    const Case cases[] = {{1, 1}, {2, 1}, {0, 1}, {1, 2}};
    for (const Case& c : cases) {
        form->tabStrip(QStringLiteral("SSTSettings"))->setTab(c.settingsTab);
        EXPECT_EQ(breakPointsShown, c.shown) << "settings tab " << c.settingsTab;
    }
}

}  // namespace
}  // namespace tarvo::windows
