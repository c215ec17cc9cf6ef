// The radiated window answers every method the lower layers call on it by name.
#include "tests/support/calledbyname.h"
#include "radiated/tests/radtest.h"

namespace tarvo::radiated::testing {
namespace {

TEST_F(RadWindowTest, AnswersEveryMethodTheLowerLayersCallByName) {
    const AerixMainUi& w = open();
    testsupport::expectAnswers(w, testsupport::calledOnEveryMainWindow(model::App::Radiated));
}

}  // namespace
}  // namespace tarvo::radiated::testing
