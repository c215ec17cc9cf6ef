// Generator commands against the recording test-double driver: exact exchange, waits, status rule.
#include "linkbench.h"

#include <limits>

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// The answers of a generator whose interlock is shut, that takes RF on and that passes a device
// check. Frequency and level have no line here, so a test that wants them refused appends its own.
const char* kGenerator = R"(on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK
on poke TxtRFOffON ON set TxtExpander RFO=OK
on poke TxtExpander CHKDEVICE set TxtOK 1 set TxtExpander "Tarvo Q51-1.16"
)";

// Holds one generator double and the link under test. A test calls linkGenerator first, then one
// or more commands, and compares what the driver received with the expected lines.
class Commands : public LinkBench {
protected:
    QString driver;
    std::unique_ptr<DriverLink> link;

    void linkGenerator(App app, const QString& script = kGenerator) {
        driver = installDriver("Generators", "TarvoQ51", script);
        link = std::make_unique<DriverLink>(app, boxes);
        link->setWindow(&window);
        ASSERT_EQ(link->linkGenerator(), 1);
        // Set by hand, since the commands go by this flag: with it at 0 RF on sends nothing, as
        // UnlinkedRfOnChangesNothing shows.
        store().GenDriverOk = 1;
        // Waits recorded while linking are dropped, so a test can compare the list with those of
        // its own commands.
        waits.clear();
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_Commands = Commands;

TEST_F(driverlink_Commands, RfOnQueriesTheInterlockThenSwitchesWithItsWaits) {
    linkGenerator(App::Conducted);
    (void)link->rfOn();
    EXPECT_EQ(exchangeOf(driver), (QStringList{"POKE TxtExpander IS_ILOK?", "REQUEST TxtExpander", "POKE TxtRFOffON ON",
                                               "REQUEST TxtExpander"}));
    // Compared as a list, so the order counts too: 200 ms comes before 300 ms.
    EXPECT_EQ(waits, (std::vector<double>{200, 300}));
    EXPECT_TRUE(window.pressed["cmdRF"]);
    EXPECT_EQ(window.captions["cmdRF"], "RF ON");
    EXPECT_TRUE(isSet(store().CondRfState));

    (void)link->rfOn();  // RF already on: only the interlock query goes out
    // Four lines from the first call, plus the question and the request for its answer.
    EXPECT_EQ(exchangeOf(driver).size(), 6);
}

TEST_F(driverlink_Commands, RfOnThatTheGeneratorDidNotTakeIsNotShownAsOn) {
    linkGenerator(App::Conducted,
                  "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n"
                  "on poke TxtRFOffON ON set TxtExpander \"Error - 300\" set TxtOK 300\n");
    // With a measurement active the refused command also has to end the run, which endRuns counts
    // below.
    store().MeasureActive = kTrue;
    (void)link->rfOn();
    EXPECT_FALSE(isSet(store().CondRfState));
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
    // The status 300 that the script sets together with the error text is what makes this a
    // communication error.
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(window.endRuns, 1);
}

TEST_F(driverlink_Commands, UnlinkedRfOnChangesNothing) {
    linkGenerator(App::Radiated);
    store().GenDriverOk = 0;
    (void)link->rfOn();
    EXPECT_TRUE(exchangeOf(driver).isEmpty());
    // No caption is written at all, not even "RF OFF": the unlinked command leaves the button as
    // it was.
    EXPECT_FALSE(window.captions.contains("cmdRF"));
    EXPECT_FALSE(isSet(store().RadRfState));
}

TEST_F(driverlink_Commands, SwitchOffTimeGoesOnlyToALinkedHx75Probe) {
    driver = installDriver("Field Meters", "Hx75", "on poke TxtExpander CHKDEVICE set TxtOK 1\n");
    link = std::make_unique<DriverLink>(App::Automotive, boxes);
    link->setWindow(&window);
    window.linkSettings.meter1 = {pad("Hx75", 20), "RS232", 4, 0, "Probe"};
    window.linkSettings.selFieldMeter.chosen = true;
    window.linkSettings.selFieldMeter.fileName = "Hx75";
    // The value that must turn up in the poke below as "SOFFT 180".
    window.linkSettings.selFieldMeter.switchOffTime = 180;
    EXPECT_EQ(link->setSwitchOffTime(), " Switch OFF Time settings error");  // not linked: nothing poked
    ASSERT_EQ(link->linkMeter(Meter::One, window.linkSettings.meter1.driverName), 1);
    store().MeterDriverOk = 1;
    EXPECT_EQ(link->setSwitchOffTime(), "Device OK");
    EXPECT_EQ(exchangeOf(driver), (QStringList{"POKE TxtExpander SOFFT 180", "REQUEST TxtOK"}));
    window.linkSettings.meter1.driverName = pad("ETS", 20);
    EXPECT_EQ(link->setSwitchOffTime(), "Device OK");
    // Another model still gets the answer "Device OK", but the count stays at the two lines of the
    // Hx75 call, so nothing was poked for it.
    EXPECT_EQ(exchangeOf(driver).size(), 2);
}

TEST_F(driverlink_Commands, RfOffAlwaysSendsAndClearsTheReadouts) {
    linkGenerator(App::Automotive);
    (void)link->rfOff();
    // RF was not switched on in this test, yet the command goes out: RF off does not depend on the
    // remembered state.
    EXPECT_EQ(exchangeOf(driver), (QStringList{"POKE TxtRFOffON OFF", "REQUEST TxtOK"}));
    EXPECT_EQ(waits, (std::vector<double>{300, 300}));
    EXPECT_EQ(window.captions["lbFwdMeas"], "-----");
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
}

TEST_F(driverlink_Commands, FrequencyIsSentWithItsStatusAndHandsTheStepBack) {
    linkGenerator(App::Conducted);
    (void)link->setFreq(150.0f);
    EXPECT_EQ(exchangeOf(driver), (QStringList{"POKE TxtFreq 150.000 MHz", "REQUEST TxtOK"}));
    EXPECT_EQ(window.captions["lbCurrFreq"], "150.000 MHz");
    EXPECT_TRUE(window.enabled["TimerProbe"]);
    // The timer takes over from here: its first tick comes one second after the frequency, which
    // gives the instrument time to settle.
    EXPECT_EQ(window.intervals["TimerProbe"], 1000);
    EXPECT_EQ(store().CoarseStep, 1);
    ASSERT_FALSE(window.statuses.isEmpty());
    EXPECT_EQ(window.statuses.last(), "Frequency Sent");
    // One line for the whole command. Its end holds a measured time, so only the beginning can be
    // compared.
    ASSERT_EQ(debugLines.size(), 1);
    EXPECT_TRUE(
        debugLines[0].startsWith("CondSetFreq -> Gen. freq.:150.000 MHz\tGen LinkRequest\tok\t Elapsed time = "))
        << qPrintable(debugLines[0]);
}

TEST_F(driverlink_Commands, FrequencyGivesAnEnabledPauseButtonTheFocus) {
    struct Row {
        App app;
        bool pauseEnabled, focused;
    } rows[] = {{App::Conducted, true, true},
                {App::Automotive, true, true},
                {App::Conducted, false, false},
                {App::Radiated, true, false}};
    // Conducted and automotive move the focus to an enabled button. A disabled one does not get
    // it, and neither does the radiated window, even with the button enabled.
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.app));
        linkGenerator(r.app);
        // The window outlives the rounds, so a focus left from the previous row would count for
        // this one.
        window.focused.clear();
        window.enabled["cmdPause"] = r.pauseEnabled;
        (void)link->setFreq(150.0f);
        EXPECT_EQ(window.focused.contains("cmdPause"), r.focused);
        link->exitDrivers();
    }
}

TEST_F(driverlink_Commands, FrequencyWithNoRunInProgressStopsTheDwellTimerAndSendsNothing) {
    linkGenerator(App::Radiated);
    window.runOn = false;
    window.captions["cmdExec"] = "Abort Test";  // a caption left behind decides nothing
    // Both timers start enabled, so finding them off afterwards proves that setFreq stopped them.
    window.enabled["TimerDwell"] = window.enabled["TimerContinue"] = true;
    (void)link->setFreq(80.0f);
    EXPECT_TRUE(exchangeOf(driver).isEmpty());
    EXPECT_FALSE(window.enabled["TimerDwell"]);
    EXPECT_FALSE(window.enabled["TimerContinue"]);
}

TEST_F(driverlink_Commands, StatusOf300OrMoreIsACommunicationError) {
    struct Row {
        const char* status;
        bool fails;
    } rows[] = {{"1", false}, {"10", false}, {"300", true}, {"301", true}};
    // The rows stand on both sides of the limit: 10 still passes, 300 is the first failing value
    // tried, and 301 shows that the rule is not an exact match.
    for (const Row& r : rows) {
        SCOPED_TRACE(r.status);
        messages.clear();
        linkGenerator(App::Radiated, QString(kGenerator) + "on request TxtOK reply " + r.status + "\n");
        (void)link->setFreq(80.0f);
        EXPECT_EQ(commErrors(), r.fails ? 1 : 0);
        // The flag is raised again so that the exit treats the generator as linked, whatever the
        // error path left in it.
        store().GenDriverOk = 1;
        link->exitDrivers();
    }
}

TEST_F(driverlink_Commands, ConductedFrequencyTriesFourTimesThenGivesUp) {
    // The last reply is repeated once the list is used up. The frequency takes the four, and the
    // RF off attempts that follow are still answered 301.
    linkGenerator(App::Conducted, QString(kGenerator) + "on request TxtOK reply 301 301 301 301\n");
    (void)link->setFreq(0.15f);
    int pokes = 0;
    // The comparison adds 1 for a match and 0 otherwise, which counts the frequency pokes among
    // the other lines.
    for (const QString& line : exchangeOf(driver)) pokes += line == "POKE TxtFreq 0.150 MHz";
    EXPECT_EQ(pokes, 4);
    // One line sums up the four frequency attempts, and four more come from the RF off attempts.
    ASSERT_EQ(debugLines.size(), 5);
    EXPECT_TRUE(debugLines[0].contains("Gen GoTo hell:301\tHell: iterGen=1Gen LinkRequest"));
    EXPECT_TRUE(debugLines[0].endsWith("Hell: iterGen=4, iterPM=0 e fermo tutto.")) << qPrintable(debugLines[0]);
    // The generator that refuses every command refuses the routine's RF off too, and its three more tries:
    // the operator is told.
    EXPECT_EQ(debugLines.mid(1), QStringList(4, "CondRFOFF: not acknowledged"));
    // Four refused frequencies and four refused RF offs still lead to a single message for the
    // operator.
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(messages[0].title, pad("TarvoQ51", 20));
    EXPECT_TRUE(messages[0].text.endsWith("RF OFF was not confirmed by the generator: switch its RF output off."));
    // The levelling timer stays off, so no levelling starts at a frequency the generator did not
    // take.
    EXPECT_FALSE(window.enabled["TimerProbe"]);
}

TEST_F(driverlink_Commands, RfOffThatTheGeneratorDoesNotTakeEndsTheRunAndSaysSo) {
    // Tries the limit itself and the value above it, because 300 must count as a refusal for RF
    // off too.
    for (const char* status : {"300", "301"}) {
        SCOPED_TRACE(status);
        messages.clear();
        linkGenerator(App::Automotive, QString(kGenerator) + "on request TxtOK reply " + status + "\n");
        store().MeasureActive = kTrue;
        const auto offsSent = [&] {
            int offs = 0;
            for (const QString& line : exchangeOf(driver)) offs += line == "POKE TxtRFOffON OFF";
            return offs;
        };
        // Taken before the command, so that lines already in the exchange do not enter the count
        // of this round.
        const int before = offsSent();
        (void)link->rfOff();
        EXPECT_EQ(offsSent() - before, 5);  // the command, then the communication-error routine's try and three more
        EXPECT_EQ(commErrors(), 1);
        ASSERT_EQ(messages.size(), 1u);
        EXPECT_TRUE(messages[0].text.startsWith("Instruments comunication error is occurred."));
        EXPECT_TRUE(messages[0].text.endsWith("switch its RF output off."));
        // After the failed attempts the driver is also told to end.
        EXPECT_TRUE(exchangeOf(driver).contains("POKE TxtExpander EXIT"));
        store().GenDriverOk = 1;
    }
}

TEST_F(driverlink_Commands, PowerMeterThatRefusesTheFrequencyIsTriedFourTimesAlone) {
    linkGenerator(App::Conducted);
    const QString meter = installDriver("Power Meters", "M42", "on request TxtOK reply 301\n");
    // The meter is entered in the settings but not linked, so setFreq has to do that itself before
    // it can send the frequency.
    window.linkSettings.meter1 = {pad("M42", 20), pad("USB", 5), 0, 0, "Power meter"};
    (void)link->setFreq(0.15f);
    // The generator took the frequency at once and is not asked again; the repeats go to the meter
    // that refuses.
    EXPECT_EQ(exchangeOf(driver).count("POKE TxtFreq 0.150 MHz"), 1);
    EXPECT_EQ(exchangeOf(meter).count("POKE TxtExpander FREQ 0.150"), 4) << qPrintable(exchangeOf(meter).join("\n"));
    // The driver check first told the unlinked meter box "EXIT" (refused: not linked).
    ASSERT_EQ(debugLines, (QStringList{"CondChkPmDRV: Err=293", debugLines.value(1)}));
    // The comparison above accepts the second line as it stands. With the first removed, its text
    // is checked at index 0.
    debugLines.removeFirst();
    EXPECT_TRUE(debugLines[0].contains("PM GoTo hell:301\tHell: iterPM=1PM LinkRequest"));
    // The counters are kept apart: none for the generator, four for the meter.
    EXPECT_TRUE(debugLines[0].endsWith("Hell: iterGen=0, iterPM=4 e fermo tutto.")) << qPrintable(debugLines[0]);
    ASSERT_EQ(commErrors(), 1);
    EXPECT_EQ(messages[0].title, pad("M42", 20));

    window.tableLevelRun = true;  // replaying table levels: the meter is not told
    // With both driver flags up again, the table-level run is the one reason left why the meter
    // does not hear 0.200.
    store().PmDriverOk = 1;
    store().GenDriverOk = 1;
    (void)link->setFreq(0.2f);
    EXPECT_EQ(exchangeOf(meter).count("POKE TxtExpander FREQ 0.200"), 0);
}

TEST_F(driverlink_Commands, ConductedLevelAsksTheInterlockFirst) {
    linkGenerator(App::Conducted);
    (void)link->setLevel(-0.5f);
    // The interlock's answer is fetched before the level is poked, so an open interlock can still
    // hold the level back. The number loses its leading zero: -0.5 goes out as "-.5", while a
    // frequency keeps it, as in "0.150".
    EXPECT_EQ(exchangeOf(driver),
              (QStringList{"POKE TxtExpander IS_ILOK?", "REQUEST TxtExpander", "POKE TxtLevel -.5", "REQUEST TxtOK"}));
    EXPECT_EQ(window.captions["lbCurrLevel"], "-.5 dBm");
    EXPECT_TRUE(window.enabled["TimerProbe"]);
    EXPECT_EQ(window.statuses.last(), "Level Sent");
}

TEST_F(driverlink_Commands, ActiveInterlockSendsNoLevelAndPausesOnceWhileMeasuring) {
    // Each request for the expander text is answered ILOK, so both level calls below meet an open
    // interlock.
    linkGenerator(App::Conducted, "on request TxtExpander reply ILOK\n");
    store().MeasureActive = kTrue;
    (void)link->setLevel(-10.0f);
    (void)link->setLevel(-10.0f);
    for (const QString& line : exchangeOf(driver)) EXPECT_FALSE(line.startsWith("POKE TxtLevel"));
    // Two level calls leave two messages, and the text of the first is checked.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].text, "The Interlock was activated");
    // Here the pause is a request left in the store, while the calibration in the next test pauses
    // the window directly.
    EXPECT_TRUE(isSet(store().PauseRequest));
    EXPECT_TRUE(isSet(store().CondInterlockTripped));
}

TEST_F(driverlink_Commands, InterlockAtRfOnPausesACalibrationAtOnceAndLeavesRfOff) {
    // The first question is answered as shut, which lets RF on go out; the next answer reports the
    // interlock open, so the trip is found after the switching.
    linkGenerator(App::Automotive, "on request TxtExpander reply NO_ILOK ILOK\n");
    // MakingTable marks the run as a calibration, which is what turns the trip into an immediate
    // pause.
    store().MeasureActive = store().MakingTable = kTrue;
    (void)link->rfOn();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The Interlock was activated.");
    EXPECT_EQ(window.pauses, 1);
    EXPECT_FALSE(isSet(store().AutoRfState));
    // The button must follow the trip, although the RF on command had already been let through.
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
}

TEST_F(driverlink_Commands, AutomotiveLevelAboveTheLimitStopsTheRunUnsent) {
    linkGenerator(App::Automotive);
    // The limit of 0 dBm lies between the two calls: 0.0 is allowed and 0.1 is too much.
    window.linkSettings.genMaxLevel = 0;
    store().MeasureActive = kTrue;
    EXPECT_EQ(link->setLevel(0.0f), Outcome::Done);  // at the limit: sent, then RF on
    EXPECT_TRUE(exchangeOf(driver).contains("POKE TxtLevel .0"));
    // The automotive level command also switches RF on once the level is out.
    EXPECT_TRUE(isSet(store().AutoRfState));
    EXPECT_EQ(link->setLevel(0.1f), Outcome::RunEnded);  // the step stops here
    // The list is searched for the whole line, so the ".0" sent earlier cannot match.
    EXPECT_FALSE(exchangeOf(driver).contains("POKE TxtLevel .1"));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "Power limit reached, the test will be stopped.");
    EXPECT_EQ(window.endRuns, 1);
    // RF goes off once, although ending the run and ending the drivers both belong to this path.
    EXPECT_EQ(exchangeOf(driver).count("POKE TxtRFOffON OFF"), 1);
    EXPECT_TRUE(exchangeOf(driver).contains("POKE TxtExpander EXIT"));
}

TEST_F(driverlink_Commands, LevelThatIsNoNumberIsNeverSent) {
    // A limit test alone does not stop these values: a comparison with NaN is false, and minus
    // infinity lies below any maximum.
    for (const float level : {std::numeric_limits<float>::quiet_NaN(), -std::numeric_limits<float>::infinity()}) {
        SCOPED_TRACE(level);
        messages.clear();
        linkGenerator(App::Conducted);
        store().MeasureActive = kTrue;
        // Remembers where this round begins, so that the checks below look at what setLevel itself
        // sent.
        const auto before = exchangeOf(driver).size();
        (void)link->setLevel(level);
        const QStringList sent = exchangeOf(driver).mid(before);
        EXPECT_TRUE(sent.filter("POKE TxtLevel").isEmpty()) << qPrintable(sent.join(" / "));
        // Instead of the level the generator gets RF off, and the operator sees one communication
        // error.
        EXPECT_TRUE(sent.contains("POKE TxtRFOffON OFF"));
        EXPECT_EQ(commErrors(), 1);
        // Cleared so that the next value links its generator with no measurement active.
        store().MeasureActive = kFalse;
    }
}

TEST_F(driverlink_Commands, RfStaysOffWhileTheCommunicationErrorIsShown) {
    linkGenerator(App::Automotive);
    store().MeasureActive = kTrue;
    (void)link->rfOn();
    // RF must be on at this point, otherwise finding it off at the end would prove nothing.
    ASSERT_TRUE(isSet(store().AutoRfState));
    // A run timer ticks under the error message and asks for RF on again.
    services().msgBox = [this](const QString& text, int flags, const QString& title) {
        messages.push_back({title, text, flags});
        (void)link->rfOn();
        // Answers the box as the operator would, so the error routine can go on after the nested
        // RF on.
        return vbOK;
    };
    const auto before = exchangeOf(driver).size();
    link->communicationError("TarvoQ51", QString());
    const QStringList sent = exchangeOf(driver).mid(before);
    // OFF is the sole RF command sent from the start of the routine to its end, so the RF on asked
    // for inside the box did not reach the driver.
    EXPECT_EQ(sent.filter("TxtRFOffON").join(" / "), "POKE TxtRFOffON OFF");
    EXPECT_FALSE(isSet(store().AutoRfState));
    EXPECT_EQ(window.captions["cmdRF"], "RF OFF");
}

TEST_F(driverlink_Commands, ModulationIsSentOnlyWhenItChanges) {
    linkGenerator(App::Conducted, "on poke TxtIntExt 1HZPULSE set TxtExpander \"\"\n");
    window.linkSettings.modIndex = 6;
    window.linkSettings.modDepth = 80;
    (void)link->setModul(0);
    // The switch is poked twice, first with a blank value and then with ON. The source and the
    // depth follow, the depth of 80 written as "80.0".
    EXPECT_EQ(exchangeOf(driver), (QStringList{"POKE TxtModOnOff ", "POKE TxtModOnOff ON", "POKE TxtIntExt 1HZPULSE",
                                               "REQUEST TxtExpander", "POKE TxtModPer 80.0"}));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "       This Driver Does NOT\rSUPPORT 1Hz PULSE Modulation!");
    EXPECT_EQ(window.captions["cmdMod"], "MOD ON");

    (void)link->setModul(0);  // nothing changed
    // The count stays at the five lines of the first call: index and depth are unchanged, so
    // nothing is sent again.
    EXPECT_EQ(exchangeOf(driver).size(), 5);
    window.linkSettings.modIndex = 0;
    (void)link->setModul(0);
    // Switching off needs just the two pokes of the switch; neither source nor depth goes out with
    // it.
    EXPECT_EQ(exchangeOf(driver).mid(5), (QStringList{"POKE TxtModOnOff ", "POKE TxtModOnOff OFF"}));
    EXPECT_EQ(window.captions["cmdMod"], "MOD OFF");
}

TEST_F(driverlink_Commands, DeviceCheckAndExit) {
    linkGenerator(App::Conducted);
    EXPECT_EQ(link->chkDev(), 1);
    link->exitDrivers();
    // Two lines belong to the device check and two to the exit.
    EXPECT_EQ(exchangeOf(driver),
              (QStringList{"POKE TxtExpander CHKDEVICE", "REQUEST TxtOK", "POKE TxtExpander EXIT", "EXIT"}));
    EXPECT_EQ(store().GenDriverOk, 0);
    link->exitDrivers();  // nothing linked any more: nothing is sent
    EXPECT_EQ(exchangeOf(driver).size(), 4);
    // The meter's box holds EXIT although no meter was linked: the text is written there whether
    // or not a driver listens.
    EXPECT_EQ(boxes.box("TxtPMExpander").text(), "EXIT");
}

// ---- the exit of a window or of the launcher ---------------------------------------------------------

TEST_F(driverlink_Commands, ExitEndsTheRunAndSwitchesRfOffBeforeTheDriversHearExit) {
    struct Case {
        const char* what;
        bool runOn;
        bool rfOn;
        bool abortSwitchesRfOff;  // the run's abort sends RF off itself
        QStringList exchangeAfterwards;
        int aborts;
    };
    // The order is the point: RF off and the request for its status come before the driver hears
    // EXIT, since an ended driver could no longer switch the output off.
    const QStringList offThenExit{"POKE TxtRFOffON OFF", "REQUEST TxtOK", "POKE TxtExpander EXIT", "EXIT"};
    // In the first case the abort has already sent RF off, and the expected list holds it once, so
    // the exit does not repeat it. In the second the abort leaves RF on and the exit must send it.
    const Case cases[] = {
        {"run on, its abort switches RF off", true, true, true, offThenExit, 1},
        {"run on, RF still on after its abort", true, true, false, offThenExit, 1},
        {"no run, RF left on", false, true, false, offThenExit, 0},
        {"no run, RF off", false, false, false, {"POKE TxtExpander EXIT", "EXIT"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        linkGenerator(App::Conducted);
        window.runOn = c.runOn;
        window.aborts = 0;
        // Stands in for the window's own abort work; null leaves RF as it is.
        window.onAbort = c.abortSwitchesRfOff ? std::function<void()>([this] { (void)link->rfOff(); }) : nullptr;
        if (c.rfOn) {
            ASSERT_EQ(link->rfOn(), Outcome::Done);
        }
        // Leaves out the RF on above, so the comparison covers the exit and the abort it triggers.
        const qsizetype before = exchangeOf(driver).size();
        link->exitWithRfOff();
        EXPECT_EQ(exchangeOf(driver).mid(before), c.exchangeAfterwards);
        EXPECT_EQ(window.aborts, c.aborts);
        // A confirmed RF off, or none needed, must end quietly.
        EXPECT_TRUE(messages.empty());
        EXPECT_EQ(store().GenDriverOk, 0);
        EXPECT_FALSE(isSet(store().CondRfState));
    }
}

TEST_F(driverlink_Commands, ExitWhoseRfOffIsNotConfirmedTakesTheErrorPathAndStillEndsTheDrivers) {
    // The status 300 is tied to the OFF poke, so RF on still succeeds and the failure first
    // appears during the exit.
    linkGenerator(App::Conducted, QString(kGenerator) + "on poke TxtRFOffON OFF set TxtOK 300\n");
    ASSERT_EQ(link->rfOn(), Outcome::Done);
    store().MeasureActive = kTrue;
    window.runOn = true;
    link->exitWithRfOff();
    EXPECT_EQ(window.aborts, 1);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_TRUE(messages[0].text.endsWith("switch its RF output off.")) << qPrintable(messages[0].text);
    // The error path ends the drivers as well, yet the driver must hear EXIT just once.
    EXPECT_EQ(exchangeOf(driver).count("POKE TxtExpander EXIT"), 1);
    EXPECT_EQ(store().GenDriverOk, 0);
}

}  // namespace

namespace {

// The settling on confirmation: the waits around RF on after a confirmed frequency last what is left of
// the settle time, the RF on itself confirmed by its status; a driver that does not confirm keeps the
// prescribed waits whatever the choice.
TEST_F(driverlink_Commands, ConfirmedSettlingShortensTheWaitsAfterAConfirmedSetting) {
    linkGenerator(App::Conducted);
    // A settle time of 40 ms lies well below the prescribed 200 and 300 ms, so a wait that ignored
    // the choice would show up.
    link->setSettling({model::SettlingMethod::Confirmed, 40});
    (void)link->setFreq(150.0f);
    (void)link->rfOn();
    // Compared with the prescribed way, a status request follows RF on: it is the confirmation
    // from which the next wait is measured.
    EXPECT_EQ(exchangeOf(driver),
              (QStringList{"POKE TxtFreq 150.000 MHz", "REQUEST TxtOK", "POKE TxtExpander IS_ILOK?",
                           "REQUEST TxtExpander", "POKE TxtRFOffON ON", "REQUEST TxtOK", "REQUEST TxtExpander"}));
    // (a wait whose settle time has passed is none)
    EXPECT_LE(waits.size(), 2u);
    // What is left depends on the time the exchange itself took, so an upper bound is tested and
    // not an exact value.
    for (double w : waits) EXPECT_LE(w, 40);
    EXPECT_TRUE(isSet(store().CondRfState));
}

TEST_F(driverlink_Commands, ConfirmedSettlingKeepsThePrescribedWaitsOfADriverThatDoesNotConfirm) {
    // The settings must name the driver before it is linked. The script's identity text still
    // holds "Tarvo", but whether a driver confirms is decided by its name.
    window.linkSettings.generator.driverName = pad("GEN2000", 20);
    driver = installDriver("Generators", "GEN2000", kGenerator);
    link = std::make_unique<DriverLink>(App::Conducted, boxes);
    link->setWindow(&window);
    ASSERT_EQ(link->linkGenerator(), 1);
    store().GenDriverOk = 1;
    link->setSettling({model::SettlingMethod::Confirmed, 40});
    (void)link->setFreq(150.0f);
    // Drops what the frequency recorded, so the list below belongs to RF on.
    waits.clear();
    (void)link->rfOn();
    EXPECT_EQ(waits, (std::vector<double>{200, 300}));
    // A wait asked for directly keeps its length as well, with the choice on and 40 ms set.
    EXPECT_EQ(link->settledWaitMs(1000), 1000);
}

// The interlock overlapped with the settling (a calibration at the instruments' pace): the question goes
// out after the frequency and after the level, and the next check takes its answer without the
// prescribed wait; a setting takes the answer pending before its own answer takes the driver's box, and
// goes out only with the interlock shut; an answer another command took the box from is asked again; a
// driver that has not answered yet gets the rest of the wait; RF on and RF off never trust an answer
// asked before them.
class InterlockOverlap : public Commands {
protected:
    void SetUp() override {
        Commands::SetUp();
        // A measurement is active in these tests, so an interlock trip meets a run in progress.
        // The base set-up has to come first.
        store().MeasureActive = kTrue;
    }
    void overlapOnRadiated(const QString& script = kGenerator) {
        linkGenerator(App::Radiated, script);
        // Comes after linkGenerator, because that call creates the link that has to carry the
        // choice.
        link->setInterlockOverlap(true);
    }
    // Counts the questions sent, and answersTaken the requests for an answer. When no answer had
    // to be read twice, the difference between them is the number of questions still open.
    int questions() const { return int(exchangeOf(driver).count("POKE TxtExpander IS_ILOK?")); }
    int answersTaken() const { return int(exchangeOf(driver).count("REQUEST TxtExpander")); }
};

using driverlink_InterlockOverlap = InterlockOverlap;

TEST_F(driverlink_InterlockOverlap, AskedWithTheSettingsAndAnsweredAtTheNextCheckWithoutTheWait) {
    overlapOnRadiated();
    (void)link->setFreq(100.0f);
    (void)link->setLevel(-10.0f);
    EXPECT_EQ(exchangeOf(driver),
              (QStringList{"POKE TxtFreq 100.000 MHz", "REQUEST TxtOK", "POKE TxtExpander IS_ILOK?",
                           "REQUEST TxtExpander", "POKE TxtLevel -10.0", "REQUEST TxtOK", "POKE TxtExpander IS_ILOK?"}))
        << "a question after each setting, the frequency's answer taken before the level";
    waits.clear();
    // False means that the interlock is shut. After the two settings there are two questions and
    // one answer taken, so one answer is waiting for this check.
    EXPECT_FALSE(link->checkILok());
    EXPECT_EQ(answersTaken(), 2) << "the check takes the answer of the question asked after the level";
    EXPECT_EQ(questions(), 3) << "and a new question is out";
    for (double w : waits) EXPECT_LT(w, 300) << "the prescribed wait came on top of the settling";
    // the next check takes that one, again without the wait; with the overlap off a check asks anew, with it
    waits.clear();
    EXPECT_FALSE(link->checkILok());
    // A third answer with no prescribed wait: the question the previous check left behind had been
    // out since then.
    EXPECT_EQ(answersTaken(), 3);
    for (double w : waits) EXPECT_LT(w, 300);
    link->setInterlockOverlap(false);
    waits.clear();
    EXPECT_FALSE(link->checkILok());
    // With the overlap off, the answer still pending is not used; the check asks and waits the
    // full 300 ms.
    EXPECT_EQ(waits, (std::vector<double>{300}));
}

// A driver whose answer box every command's answer takes (as the generator's driver does): the frequency's
// question answered open holds the level back (RF off first, then the operator told once), and no level
// goes out while that trip stands; an answer another command took the box from is asked again.
const char* kOverwritingGenerator = R"(on poke TxtExpander IS_ILOK? set TxtExpander ILOK
on poke TxtFreq set TxtExpander OK
on poke TxtLevel set TxtExpander OK
on poke TxtRFOffON set TxtExpander OK
)";

TEST_F(driverlink_InterlockOverlap, AnOpenAnswerHoldsTheNextSettingBackWithRfOffBeforeTheBox) {
    overlapOnRadiated(kOverwritingGenerator);
    QStringList beforeTheBox;
    // Copied before the entry is replaced, so that the new box can pass the message on and it is
    // still recorded.
    const auto told = services().msgBox;
    services().msgBox = [&](const QString& text, int flags, const QString& title) {
        // Freezes the exchange at the moment the box opens; what the driver receives later cannot
        // make the order look right.
        beforeTheBox = exchangeOf(driver);
        return told(text, flags, title);
    };
    (void)link->setFreq(100.0f);
    (void)link->setLevel(-10.0f);
    (void)link->setLevel(-9.0f);
    const QStringList sent = exchangeOf(driver);
    // The frequency's question was answered ILOK, and that answer is read before the level would
    // be poked. Afterwards it would be gone, because this driver writes OK over it with the level.
    EXPECT_FALSE(sent.contains("POKE TxtLevel -10.0")) << sent.join(" | ").toStdString();
    EXPECT_FALSE(sent.contains("POKE TxtLevel -9.0")) << "a level went out after the trip";
    // The second level is held back silently: the trip was already told with the first.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The Interlock was activated");
    // RF off, confirmed by its status, before the box
    EXPECT_EQ(beforeTheBox.mid(beforeTheBox.lastIndexOf("POKE TxtRFOffON OFF")),
              (QStringList{"POKE TxtRFOffON OFF", "REQUEST TxtOK"}))
        << beforeTheBox.join(" | ").toStdString();
}

TEST_F(driverlink_InterlockOverlap, AnAnswerAnotherCommandTookTheBoxFromIsAskedAgainWithItsWait) {
    overlapOnRadiated("on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\non poke TxtModOnOff set TxtExpander OK\n");
    (void)link->setFreq(100.0f);
    (void)link->modOn();  // its answer takes the box
    waits.clear();
    EXPECT_FALSE(link->checkILok());
    // The frequency asks once. The check finds OK in place of an answer and asks a second time,
    // and after that answer it sends the third question for the check to come.
    EXPECT_EQ(questions(), 3) << "asked again, and a new question out after its answer";
    EXPECT_EQ(waits.back(), 300) << "with the prescribed wait";
}

TEST_F(driverlink_InterlockOverlap, AnOpenInterlockAskedAheadIsToldAtTheCheck) {
    overlapOnRadiated("on request TxtExpander reply ILOK\n");
    (void)link->setLevel(-10.0f);
    // The setting sends the question and does not read the answer, so the open interlock is still
    // unknown to the operator.
    EXPECT_TRUE(messages.empty()) << "told before the check";
    EXPECT_TRUE(link->checkILok());
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].text, "The Interlock was activated");
    EXPECT_TRUE(link->interlockReported());
}

TEST_F(driverlink_InterlockOverlap, ADriverThatHasNotAnsweredYetGetsTheRestOfThePrescribedWait) {
    // its box still holds the question at the first request
    overlapOnRadiated("on request TxtExpander reply IS_ILOK? NO_ILOK\n");
    (void)link->setFreq(100.0f);
    waits.clear();
    EXPECT_FALSE(link->checkILok());
    // Two requests for a single question: the first returns the question itself, which counts as
    // no answer yet, and the second comes after the remaining wait.
    EXPECT_EQ(answersTaken(), 2);
    ASSERT_EQ(waits.size(), 1u);
    // What is waited is 300 ms less the time since the question went out, for example 280 ms after
    // 20 ms. The lower bound leaves room for a slow machine.
    EXPECT_GT(waits[0], 200);
    EXPECT_LT(waits[0], 300);
}

TEST_F(driverlink_InterlockOverlap, RfOnAndRfOffNeverTrustAnAnswerAskedBeforeThem) {
    overlapOnRadiated();
    (void)link->setFreq(100.0f);
    (void)link->rfOn();
    // The frequency asks the first, RF on the second before it switches, and the third follows
    // once RF is on.
    EXPECT_EQ(questions(), 3) << "RF on asked the question again (and once more after it went on)";
    (void)link->setFreq(101.0f);
    (void)link->rfOff();
    waits.clear();
    (void)link->checkILok();
    // The count was three. The new frequency adds the fourth, RF off none, and the check asks the
    // fifth with its wait and leaves the sixth out for later.
    EXPECT_EQ(questions(), 6) << "a check after RF off asked anew";
    EXPECT_EQ(waits, (std::vector<double>{300}));
    // and with the overlap off every setting asks as prescribed
    link->setInterlockOverlap(false);
    (void)link->setFreq(102.0f);
    (void)link->setLevel(-9.0f);
    // The frequency asks nothing with the overlap off, and the level asks once before it is sent,
    // so the count rises from six to seven.
    EXPECT_EQ(questions(), 7) << "the level's own question, answered before it";
}

}  // namespace
