// The set-up drawing of each test method and the attenuators.
#include "autotest.h"

#include <QPixmap>

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

TEST_F(AutomotiveWindowTest, automotive_DrawingOfEachMethod) {
    VurizorMainUi& w = open();
    launcher->resize(1200, 800);
    QApplication::processEvents();
    w.tabStrip("SSTConfig")->operatorSelect(1);
    struct Case {
        int method;
        const char* name;
    };
    for (const Case& c : {Case{2, "bci"}, Case{3, "bci-current-probe"}, Case{4, "bci-table"}, Case{5, "stripline"},
                          Case{6, "stripline-table"}}) {
        store().TestMethod = c.method;
        w.SetTestType(c.method);
        QApplication::processEvents();
        saveArtifact(w.canvas("pctComponents")->widget()->grab().toImage(),
                     QStringLiteral("automotive-setup-method%1-%2").arg(c.method).arg(c.name));
    }
}
