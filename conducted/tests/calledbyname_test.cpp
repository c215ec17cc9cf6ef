// The conducted window answers every method the lower layers call on it by name.
#include "tests/support/calledbyname.h"
#include "conducted/tests/condtest.h"

namespace tarvo::conducted::testing {
namespace {

TEST_F(CondWindowTest, AnswersEveryMethodTheLowerLayersCallByName) {
    const WirixMainUi& w = open();
    QList<testsupport::CalledByName> table = testsupport::calledOnEveryMainWindow(model::App::Conducted);
    table << testsupport::CalledByName{"the device and current-probe dialog's save", QStringLiteral("initDevCPGrid")};
    testsupport::expectAnswers(w, table);
}

}  // namespace
}  // namespace tarvo::conducted::testing
