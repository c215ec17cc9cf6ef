// resetProcessState() gives a whole-run test the state of a freshly started program: every singleton
// that a run leaves behind is back at its start value, whichever folder it lives in.
#include <gtest/gtest.h>

#include "charts/chartstate.h"
#include "driverlink/driverlink.h"
#include "model/instruments.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/exchange/client.h"
#include "store/processstate.h"
#include "store/store.h"

using namespace tarvo;

namespace {

// What a finished run leaves behind in every singleton.
void dirtyEverySingleton() {
    store().MeasureActive = kTrue;
    store().GridNameLen[1] = 17;
    store().GridCalFileLen = 9;
    model::instruments().Generators.addMember(std::make_shared<model::Instrument>(), QStringLiteral("Gen"));
    // This is a second Instrument, not the one added to Generators, so emptying the collection and
    // clearing the selection are checked independently.
    model::instruments().SelGenerator = std::make_shared<model::Instrument>();
    float highest = 0;
    model::levelWindow().Push(-12.5f, &highest);
    model::theTrace().Points.push_back({});
    model::ReadingTexts()[0] = QStringLiteral("100.000 MHz");
    model::TableLogLines()[1] = QStringLiteral("half a line");
    model::DebugLogOn = true;
    charts::chart().XStep = 3.5f;
    // These time-outs differ from the start values the test expects, 10000 and 50000, so a reset
    // that skipped either one would show.
    driverlink::services().driverStartTimeoutMs = 1;
    driverlink::services().linkTimeoutMs = 1000;
    driverlink::clientBoxes().box(QStringLiteral("TxtFreq")).setLinkTopic(QStringLiteral("TarvoQ51|FORM1"));
    // The boxes get their time-out through their own call, apart from linkTimeoutMs above, so both
    // have to come back.
    driverlink::clientBoxes().setTimeoutMs(1000);
}

}  // namespace

TEST(processstate_Reset, EverySingletonIsBackAtItsStartValue) {
    dirtyEverySingleton();
    resetProcessState();

    EXPECT_EQ(store().MeasureActive, kFalse);
    EXPECT_EQ(store().GridNameLen[1], 0);
    EXPECT_EQ(store().GridCalFileLen, 0);
    EXPECT_EQ(model::instruments().Generators.Count(), 0);
    EXPECT_EQ(model::instruments().SelGenerator, nullptr);
    // Going through all the entries means the test needn't know which one the pushed -12.5 landed
    // in.
    for (qint16 entry : model::levelWindow().entries()) EXPECT_EQ(entry, model::LevelWindow::Empty);
    EXPECT_TRUE(model::theTrace().Points.empty());
    EXPECT_TRUE(model::ReadingTexts()[0].isEmpty());
    EXPECT_TRUE(model::TableLogLines()[1].isEmpty());
    EXPECT_FALSE(model::DebugLogOn);
    EXPECT_EQ(charts::chart().XStep, 0.0f);
    EXPECT_EQ(driverlink::services().driverStartTimeoutMs, 10000);
    EXPECT_EQ(driverlink::services().linkTimeoutMs, 50000);
    // The box is looked up by name again after the reset, so no reference from before it is relied
    // on.
    const driverlink::ClientBox& box = driverlink::clientBoxes().box(QStringLiteral("TxtFreq"));
    EXPECT_TRUE(box.linkTopic().isEmpty());
    EXPECT_EQ(box.linkMode(), driverlink::LinkNone);
    EXPECT_EQ(box.timeoutMs(), 50000);  // the box follows the link time-out again
}

TEST(processstate_Reset, TheFoldersAboveTheStoreRegisterTheirResetsOnce) {
    // The results of these three calls are dropped; they are made so that the singletons have been
    // used before the names are listed.
    charts::chart();
    driverlink::driverLink(driverlink::App::Conducted);
    driverlink::services();
    const QStringList names = stateResetNames();
    // Only the first two places are fixed; the names after them may come in any order.
    EXPECT_EQ(names.mid(0, 2), (QStringList{"store", "instrument model"}));
    EXPECT_EQ(names.count("chart"), 1);
    // Two driverlink calls were made above, yet one entry is expected; a count of 1 fails on a
    // missing registration as well as a repeated one.
    EXPECT_EQ(names.count("driver links"), 1);
}
