// The real TarvoQ51 driver on the pseudo-terminal generator simulator, driven through the client:
// link with driver start, device check, frequency, level, RF on, interlock, RF off, "EXIT".
#include "platform/exchange/errors.h"
#include "realgenerator.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

class RealGeneratorLink : public RealGenerator {
protected:
    std::unique_ptr<DriverLink> link;

    void bench(App app, const QStringList& simulatorOptions = {}) {
        startSimulatorAndDriver(simulatorOptions);
        window.linkSettings.generator = {pad("TarvoQ51", 20), "RS232", 1, 0, "Q51"};
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        boxes.setTimeoutMs(20000);
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_RealGenerator = RealGeneratorLink;

TEST_F(driverlink_RealGenerator, WholeStepThroughTheDriver) {
    bench(App::Conducted);
    ASSERT_EQ(link->linkGenerator(), 1);
    ASSERT_EQ(startedPids.size(), 1u);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    EXPECT_EQ(link->chkDev(), 1);
    ASSERT_EQ(boxes.box("TxtExpander").request(), 0);  // the driver's identity answer
    EXPECT_TRUE(boxes.box("TxtExpander").text().startsWith("Tarvo Q51")) << qPrintable(boxes.box("TxtExpander").text());

    (void)link->setFreq(100.0f);
    ASSERT_FALSE(window.statuses.isEmpty());
    EXPECT_EQ(window.statuses.last(), "Frequency Sent");
    (void)link->setLevel(-20.0f);
    EXPECT_EQ(window.statuses.last(), "Level Sent");
    (void)link->rfOn();
    EXPECT_EQ(window.captions["cmdRF"], "RF ON");
    EXPECT_FALSE(link->checkILok());
    (void)link->rfOff();
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
    EXPECT_EQ(commErrors(), 0);
    EXPECT_TRUE(messages.empty());

    const QString log = simulatorLog();
    for (const char* command : {"#SCFR 100", "#SRFO ON*", "#SRFO OFF*"}) EXPECT_TRUE(log.contains(command)) << command;

    link->exitDrivers();
    EXPECT_EQ(store().GenDriverOk, 0);
    EXPECT_FALSE(driverServes());
}

TEST_F(driverlink_RealGenerator, InterlockedGeneratorRefusesRfOn) {
    bench(App::Radiated, {"--interlock"});
    ASSERT_EQ(link->linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    (void)link->rfOn();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The Interlock was activated.");
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
    EXPECT_TRUE(isSet(store().PauseRequest));
    link->exitDrivers();
}

TEST_F(driverlink_RealGenerator, SilentGeneratorEndsTheRunThroughTheErrorRoutine) {
    bench(App::Automotive, {"--silent"});
    ASSERT_EQ(link->linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    (void)link->setFreq(100.0f);  // never acknowledged: status 300
    EXPECT_EQ(commErrors(), 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(window.endRuns, 1);
    // the routine's RF off and three more tries within its 3 s (on the bench's clock): a silent generator
    // confirms none, and the box says so
    EXPECT_EQ(window.rfOffShown, 4);
    EXPECT_TRUE(messages[0].text.endsWith("RF OFF was not confirmed by the generator: switch its RF output off."));
    EXPECT_EQ(store().GenDriverOk, 0);
    EXPECT_FALSE(driverServes());  // told "EXIT"
}

}  // namespace
