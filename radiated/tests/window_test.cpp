// The radiated window as it opens from the launcher: its control table, the controls the driver link,
// the chart and the instrument grids need, and the panels and tabs.
#include "charts/chartpanel.h"
#include "driverlink/windowadapter.h"
#include "model/dialogs/gridlib.h"
#include "radiated/tests/radtest.h"
#include "radiated/window/radlayout.h"

namespace tarvo::radiated::testing {
namespace {

TEST(RadLayout, TableBuildsWithoutProblems) {
    ensureApplication();
    const ControlTable table = aerixWindowTable();
    const QStringList problems = table.check();
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(RadWindowTest, OpensFromTheLauncherWithEveryControlItsPartnersNeed) {
    AerixMainUi& w = open();
    EXPECT_TRUE(w.buildProblems().isEmpty()) << w.buildProblems().join('\n').toStdString();
    EXPECT_EQ(driverlink::checkLinkControls(w, model::App::Radiated), QStringList());
    EXPECT_EQ(charts::missingChartControls(w, model::App::Radiated), QStringList());
    EXPECT_EQ(instrdialogs::checkGridControls(w, model::App::Radiated), QStringList());
    EXPECT_TRUE(w.state().FormInitDone);
    EXPECT_TRUE(w.state().FormReady);
    EXPECT_TRUE(w.link().hasRun()) << "the window holds its run";
}

}  // namespace
}  // namespace tarvo::radiated::testing
