// Faults during a run: each ends in the communication-error path once, with RF off attempted (again while
// the generator answers without confirming it), one message, the drivers told "EXIT", and the program
// still running its event loop.
#include "linkbench.h"

#include <QElapsedTimer>
#include <QTimer>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

class Faults : public LinkBench {
protected:
    QString generator;
    std::unique_ptr<DriverLink> link;

    void startRun(App app, const QString& generatorScript) {
        generator = installDriver("Generators", "TarvoQ51", generatorScript);
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        ASSERT_EQ(link->linkGenerator(), 1);
        store().GenDriverOk = 1;
        store().MeasureActive = store().SweepActive = kTrue;
    }

    // The run ended once, through one message, RF off shown once for each RF off sent (a generator that
    // answers without confirming it is sent it again).
    void expectRunEndedOnce(int rfOffs = 1) {
        EXPECT_EQ(commErrors(), 1);
        EXPECT_EQ(messages.size(), 1u);
        EXPECT_EQ(window.endRuns, 1);
        EXPECT_EQ(window.rfOffShown, rfOffs);
        EXPECT_EQ(store().GenDriverOk, 0);
        EXPECT_FALSE(link->inCommunicationError());
        bool ticked = false;
        QTimer::singleShot(0, [&ticked] { ticked = true; });
        QCoreApplication::processEvents();
        EXPECT_TRUE(ticked);
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_Faults = Faults;

TEST_F(driverlink_Faults, DriverKilledMidExchange) {
    startRun(App::Conducted, "exit-after 2\n");
    EXPECT_EQ(link->setFreq(100.0f), Outcome::Done);       // two messages: answered
    EXPECT_EQ(link->setLevel(-20.0f), Outcome::RunEnded);  // the interlock query finds the driver gone
    expectRunEndedOnce();
    EXPECT_EQ(messages[0].title, pad("TarvoQ51", 20));
    EXPECT_TRUE(debugLines.contains("CondCheckILok -> Err=291"));
    (void)link->rfOn();  // nothing is linked any more: nothing happens, no second message
    EXPECT_EQ(messages.size(), 1u);
}

TEST_F(driverlink_Faults, CommandUnderTheErrorMessageAlsoTellsItsStepToStop) {
    startRun(App::Conducted, "exit-after 2\n");
    Outcome underTheBox = Outcome::Done;
    services().msgBox = [&](const QString& text, int flags, const QString& title) {
        messages.push_back({title, text, flags});
        underTheBox = link->setFreq(101.0f);  // a run timer ticking while the box is open
        return vbOK;
    };
    EXPECT_EQ(link->setFreq(100.0f), Outcome::Done);
    EXPECT_EQ(link->setLevel(-20.0f), Outcome::RunEnded);
    EXPECT_EQ(underTheBox, Outcome::RunEnded);
    expectRunEndedOnce();
}

TEST_F(driverlink_Faults, SilentDriverOnTheProgramsOwnLinkFailsAfterTheShortenedLinkTimeOut) {
    services().linkTimeoutMs = 1000;  // in place of the 50 s a driver has to answer
    generator = installDriver("Generators", "TarvoQ51", "silent-after 2\n");
    DriverLink& programLink = driverLink(App::Radiated);
    programLink.setWindow(&window);
    ASSERT_EQ(programLink.linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = store().SweepActive = kTrue;
    QElapsedTimer elapsed;
    elapsed.start();
    EXPECT_EQ(programLink.setFreq(100.0f), Outcome::Done);
    EXPECT_EQ(programLink.rfOn(), Outcome::RunEnded);  // the interlock query is never answered
    EXPECT_LT(elapsed.elapsed(), 20000);               // the link time-out of the test, not 50 s
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(window.endRuns, 1);
    EXPECT_EQ(store().GenDriverOk, 0);
    programLink.setWindow(nullptr);
}

TEST_F(driverlink_Faults, ConductedRetriesNoDriverThatStoppedAnswering) {
    boxes.setTimeoutMs(400);
    startRun(App::Conducted, "silent-after 2\n");
    (void)link->setFreq(100.0f);
    (void)link->setFreq(101.0f);  // times out once; a hung driver is not asked three times more
    expectRunEndedOnce();
    ASSERT_FALSE(debugLines.isEmpty());
    EXPECT_TRUE(debugLines.last().endsWith("Hell: iterGen=1, iterPM=0 e fermo tutto."))
        << qPrintable(debugLines.last());
}

TEST_F(driverlink_Faults, SilentGenerator) {
    boxes.setTimeoutMs(400);
    startRun(App::Radiated, "silent-after 2\n");
    (void)link->setFreq(100.0f);
    (void)link->rfOn();  // the interlock query is never answered
    expectRunEndedOnce();
}

TEST_F(driverlink_Faults, GeneratorThatNeverAcknowledgesTheLevel) {
    startRun(App::Automotive, "on poke TxtLevel set TxtOK 300\n");
    (void)link->setLevel(-20.0f);
    expectRunEndedOnce(4);
    EXPECT_EQ(exchangeOf(generator).count("POKE TxtRFOffON OFF"), 4);  // the routine's try and three more
    EXPECT_EQ(exchangeOf(generator).count("POKE TxtRFOffON ON"), 0);
    EXPECT_TRUE(exchangeOf(generator).contains("POKE TxtExpander EXIT"));
}

TEST_F(driverlink_Faults, MeterThatAnswersGarbage) {
    startRun(App::Conducted, "");
    const QString meter =
        installDriver("Power Meters", "TarvoM41",
                      "on poke TxtExpander CHKDEVICE set TxtOK 1\n"
                      "on poke TxtExpander GETVALUE set TxtOK \"#?!\" set TxtLevel \"\\x01garbage\"\n");
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    EXPECT_EQ(link->readPowerMeter(false), ReadFailed);
    expectRunEndedOnce();
    EXPECT_TRUE(window.statuses.contains("DDE Link failed - Err: #?!"));
    EXPECT_EQ(messages[0].title, pad("TarvoM41", 20));
    EXPECT_EQ(exchangeOf(generator).count("POKE TxtRFOffON OFF"), 1);
    EXPECT_TRUE(exchangeOf(generator).contains("POKE TxtExpander EXIT"));
    EXPECT_TRUE(exchangeOf(meter).contains("POKE TxtExpander EXIT"));
    EXPECT_EQ(store().PmDriverOk, 0);
}

TEST_F(driverlink_Faults, FieldMeterKilledDuringAReading) {
    startRun(App::Automotive, "");
    installDriver("Field Meters", "Hx75", "on poke TxtExpander CHKDEVICE set TxtOK 1\nexit-after 3\n");
    window.linkSettings.meter1 = {pad("Hx75", 20), "RS232", 4, 0, "Probe"};
    EXPECT_EQ(link->readFieldMeter(), ReadFailed);
    expectRunEndedOnce();
    EXPECT_EQ(messages[0].title, pad("Hx75", 20));
}

TEST_F(driverlink_Faults, MissingMeterDriverIsReportedOnce) {
    startRun(App::Conducted, "");
    window.linkSettings.meter1 = {pad("TarvoM41", 20), "RS232", 2, 0, "Power meter"};
    EXPECT_EQ(link->readPowerMeter(false), ReadFailed);
    expectRunEndedOnce();
    EXPECT_EQ(messages[0].title, pad("TarvoM41", 20));
}

TEST_F(driverlink_Faults, CommunicationErrorOutsideARunOnlySwitchesRfAndModulationOffAndTells) {
    startRun(App::Conducted, "");
    store().MeasureActive = kFalse;
    window.enabled["TimerLoggin"] = true;
    link->communicationError("Some title", "Two faults");
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Two faults");
    EXPECT_EQ(window.endRuns, 0);
    EXPECT_EQ(store().GenDriverOk, 1);
    EXPECT_TRUE(window.enabled["TimerLoggin"]);
    EXPECT_EQ(exchangeOf(generator),
              (QStringList{"POKE TxtRFOffON OFF", "REQUEST TxtOK", "POKE TxtModOnOff ", "POKE TxtModOnOff OFF"}));
}

TEST_F(driverlink_Faults, ManualMeasureIsNotEndedButTheDriversAreTold) {
    startRun(App::Conducted, "");
    store().ManualMeasure = kTrue;
    link->communicationError(pad("TarvoQ51", 20), "");
    EXPECT_EQ(window.endRuns, 0);
    EXPECT_TRUE(exchangeOf(generator).contains("POKE TxtExpander EXIT"));
}

TEST_F(driverlink_Faults, RadiatedSaturationTestOnlyClearsItsFlagAfterRfAndModulationOff) {
    startRun(App::Radiated, "");
    store().SatTestRunning = kTrue;
    link->communicationError(pad("TarvoQ51", 20), "");
    EXPECT_FALSE(isSet(store().SatTestRunning));
    EXPECT_EQ(window.endRuns, 0);
    EXPECT_EQ(store().GenDriverOk, 1);
    EXPECT_EQ(exchangeOf(generator),
              (QStringList{"POKE TxtRFOffON OFF", "REQUEST TxtOK", "POKE TxtModOnOff ", "POKE TxtModOnOff OFF"}));
}

TEST_F(driverlink_Faults, RadiatedCalibrationAbortOffersTheTable) {
    startRun(App::Radiated, "");
    store().MakingTable = kTrue;
    answers = {vbOK};
    link->communicationError(pad("TarvoQ51", 20), "");
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[1].text, "Make a table anyway?");
    EXPECT_EQ(messages[1].title, "ABORT Calibrate");
    EXPECT_EQ(window.tablesMade, 1);
    EXPECT_EQ(window.endRuns, 1);
    EXPECT_FALSE(window.enabled["TimerProbe"]);
}

}  // namespace
