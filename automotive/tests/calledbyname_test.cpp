// The automotive window answers every method the lower layers call on it by name, and the limit
// editor the methods the window calls on it.
#include "tests/support/calledbyname.h"
#include "automotive/tests/autotest.h"
#include "dialogs/limiteditor.h"

namespace tarvo::automotive::testing {
namespace {

TEST_F(AutomotiveWindowTest, AnswersEveryMethodTheLowerLayersCallByName) {
    const VurizorMainUi& w = open();
    QList<testsupport::CalledByName> table = testsupport::calledOnEveryMainWindow(model::App::Automotive);
    table << testsupport::CalledByName{"the device and current-probe dialog's save", QStringLiteral("initDevCPGrid")}
          << testsupport::CalledByName{"the limit editor's OK", QStringLiteral("SetLimit")}
          << testsupport::CalledByName{"the limit editor's power limit", QStringLiteral("setPowerLimit")}
          << testsupport::CalledByName{"the limit editor's table name", QStringLiteral("SetUpTable")};
    testsupport::expectAnswers(w, table);
}

TEST_F(AutomotiveWindowTest, TheLimitEditorAnswersWhatTheWindowCallsByName) {
    open();
    const setup::SetLimitsUI* editor = setup::showLimitEditor();
    ASSERT_NE(editor, nullptr);
    testsupport::expectAnswers(*editor, {{"the window's limit menu (a new limit)", QStringLiteral("FormActivated")},
                                         {"the window's limit menu", QStringLiteral("InitLimitForm")}});
}

}  // namespace
}  // namespace tarvo::automotive::testing
