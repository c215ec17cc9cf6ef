// The automotive window opened from the launcher: its controls, its first activation and its close.
#include "autotest.h"

#include "charts/chartpanel.h"
#include "driverlink/windowadapter.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

TEST_F(AutomotiveWindowTest, automotive_WindowCarriesEveryControlItsPartsReach) {
    VurizorMainUi& w = open();
    EXPECT_TRUE(w.buildProblems().isEmpty()) << w.buildProblems().join('\n').toStdString();
    EXPECT_EQ(driverlink::checkLinkControls(w, model::App::Automotive), QStringList());
    EXPECT_EQ(charts::missingChartControls(w, model::App::Automotive), QStringList());
}

TEST_F(AutomotiveWindowTest, automotive_FirstOpeningMakesTheDefaultSettingsFile) {
    VurizorMainUi& w = open();
    EXPECT_TRUE(w.windowActivated());
    EXPECT_FALSE(w.formLoading());
    EXPECT_EQ(readFile("Var/AutoDefault.TSA").size(), 1865);
    EXPECT_EQ(dialogs.count(), 0) << dialogs.last().text.toStdString();
}
