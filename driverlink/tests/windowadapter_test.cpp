// The window adapter: the link's control list and its check, the link's reads and writes reaching a real
// window's controls through a real driver, the run lock, and the no-run stand-in.
#include <QApplication>

#include "driverlink/windowadapter.h"
#include "linkbench.h"
#include "linkwindow.h"
#include "platform/forms/controls.h"
#include "platform/forms/units.h"

using namespace tarvo;
using namespace tarvo::driverlink;
using namespace tarvo::driverlink::testing;

namespace {

// Adds to the link bench the one thing a real window needs, a QApplication, which must exist
// before the first form is built.
class WindowAdapter : public LinkBench {
protected:
    // Runs once, before the first test of the suite, not before each test.
    static void SetUpTestSuite() {
        // QApplication keeps a reference to argc and uses argv for as long as it lives, so both
        // are static and not locals that end with this function.
        static int argc = 1;
        static char name[] = "driverlink_window_test";
        static char* argv[] = {name, nullptr};
        // Must come before the QApplication, which picks its platform when constructed. A platform
        // already set in the environment is left alone, so the tests can also be run on a visible
        // screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        // A process may hold only one application object, so one that already exists is used. The
        // new one is not deleted and serves until the process ends.
        if (!QCoreApplication::instance()) new QApplication(argc, argv);
    }
};

// Named after the test folder, so that "ctest -R driverlink_" finds it.
using driverlink_WindowAdapter = WindowAdapter;

// The table comes by value, so the caller's stays complete. An array member is named with its
// index: "tbMakePM(1)" takes out that box and leaves tbMakePM(0).
ControlTable withoutRow(ControlTable table, const QString& which) {
    table.remove(which);
    return table;
}

// Name, index and position are carried over, so the check can find the control and differ only
// about its kind. Other properties of the row, such as a caption, are not copied.
ControlTable withKind(ControlTable table, const QString& which, ControlKind kind) {
    const ControlSpec& old = table.row(which);
    table.replace(which,
                  ControlSpec(kind, old.name(), old.index()).at(old.left(), old.top(), old.width(), old.height()));
    return table;
}

TEST_F(driverlink_WindowAdapter, ControlCheckNamesWhatAWindowLacks) {
    struct Case {
        const char* what;
        App app;
        ControlTable table;
        QStringList problems;
    };
    // The conducted window in the automotive row has controls that the automotive list does not
    // know, such as tbMakePM. They give no text: only what the list needs is checked, and extra
    // controls are allowed. The texts must also come in the order of the list.
    const Case cases[] = {
        {"conducted, complete", App::Conducted, linkControlTable(App::Conducted), {}},
        {"radiated, complete", App::Radiated, linkControlTable(App::Radiated), {}},
        {"automotive, complete", App::Automotive, linkControlTable(App::Automotive), {}},
        {"conducted without the reverse table-making box",
         App::Conducted,
         withoutRow(linkControlTable(App::Conducted), "tbMakePM(1)"),
         {"tbMakePM(1) is missing"}},
        {"radiated without the dBm option",
         App::Radiated,
         withoutRow(linkControlTable(App::Radiated), "optdBm(1)"),
         {"optdBm(1) is missing"}},
        {"automotive without its logging timer",
         App::Automotive,
         withoutRow(linkControlTable(App::Automotive), "TimerLoggin"),
         {"TimerLoggin is missing"}},
        {"a conducted window is no automotive one",
         App::Automotive,
         linkControlTable(App::Conducted),
         {"tbMakeForward is missing", "tbMakeReverse is missing"}},
        {"RF as a plain button",
         App::Conducted,
         withKind(linkControlTable(App::Conducted), "cmdRF", ControlKind::CommandButton),
         {"cmdRF must be a CheckBox (a toggle button), not a CommandButton"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh form for each row, so no control of an earlier table can hide a missing one.
        Form window(QStringLiteral("WirixMainUi"));
        ASSERT_TRUE(window.build(c.table));
        EXPECT_EQ(checkLinkControls(window, c.app), c.problems);
    }
}

TEST_F(driverlink_WindowAdapter, LinkReadsAndWritesTheWindowsControlsThroughARealDriver) {
    // The script answers two of the link's pokes: the interlock question and RF on. RF off has no
    // answer here, and rfOff below still returns Done.
    installDriver("Generators", "TarvoQ51",
                  "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n"
                  "on poke TxtRFOffON ON set TxtExpander RFO=OK\n");
    // These fields must be set before linkGenerator, which reads them through the adapter's
    // settings().
    store().CondSettings.GenDriver.set("TarvoQ51");
    store().CondSettings.GenBusType.set("USB");
    store().CondSettings.GenComPort = 3;
    LinkTestWindow window(App::Conducted);
    ASSERT_EQ(checkLinkControls(window, App::Conducted), QStringList());
    DriverLink link(App::Conducted, boxes);
    window.link.attachTo(link);
    RunStandIn run;  // on and levelling
    window.link.setRun(&run);

    ASSERT_EQ(link.linkGenerator(), 1);  // the driver name came from the store through the adapter
    // The test sets this flag itself after linking, as do the other tests here that send to a
    // generator.
    store().GenDriverOk = 1;
    EXPECT_EQ(link.setFreq(150.0f), Outcome::Done);
    EXPECT_EQ(window.label("lbCurrFreq")->caption(), "150.000 MHz");
    EXPECT_EQ(window.textBox("tbMakeFreq")->text(), "150.000 MHz");
    // Both members of the lbStatus array are checked, since one setStatus call has to reach the
    // two of them.
    EXPECT_EQ(window.label("lbStatus", 0)->caption(), "Frequency Sent");
    EXPECT_EQ(window.label("lbStatus", 1)->caption(), "Frequency Sent");
    // the run replays no table: the levelling timer takes the next step
    EXPECT_TRUE(window.timer("TimerProbe")->enabled());
    EXPECT_EQ(window.timer("TimerProbe")->property("Interval").toInt(), 1000);

    EXPECT_EQ(link.rfOn(), Outcome::Done);
    EXPECT_EQ(window.check("cmdRF")->value(), 1);
    EXPECT_EQ(window.check("cmdRF")->caption(), "RF ON");
    EXPECT_EQ(link.rfOff(), Outcome::Done);
    EXPECT_EQ(window.check("cmdRF")->value(), 0);
    EXPECT_EQ(window.check("cmdRF")->caption(), "RF OFF");
    // Switching RF off also replaces the reverse read-out with dashes.
    EXPECT_EQ(window.label("lbRevMeas")->caption(), "-----");

    // 12 is a palette index, not a colour value. The adapter turns it into bright red, 255, 0, 0.
    window.link.setBackColor("lbRevMeas", 12);
    EXPECT_EQ(window.label("lbRevMeas")->backColor(), RGB(255, 0, 0));
    link.exitDrivers();
}

// Whether a frequency goes out, and whether the link hands the run its next step after a frequency or a
// level, is the run's answer (on, paused); the START and Pause captions only show it, and here they show
// the opposite.
TEST_F(driverlink_WindowAdapter, TheRunNotTheButtonCaptionsDecidesWhatAFrequencyAndALevelDo) {
    // nextStep covers two effects that must go together: TimerProbe gets enabled and CoarseStep
    // goes from 0 to 1.
    struct Case {
        const char* what;
        bool on, paused;
        const char *execCaption, *pauseCaption;
        bool frequencySent, nextStep;
    };
    const Case cases[] = {
        {"a levelled run stepping, the buttons reading as idle", true, false, "Start Test", "Continue", true, true},
        {"a paused run (a continue sends before RF on): no step armed", true, true, "Abort Test", "Pause", true, false},
        {"no run, the buttons reading as running", false, false, "Abort Test", "Pause", false, false},
    };
    const QString driver =
        installDriver("Generators", "TarvoQ51", "on poke TxtExpander IS_ILOK? set TxtExpander NO_ILOK\n");
    store().CondSettings.GenDriver.set("TarvoQ51");
    LinkTestWindow window(App::Conducted);
    DriverLink link(App::Conducted, boxes);
    window.link.attachTo(link);
    RunStandIn run;
    window.link.setRun(&run);
    ASSERT_EQ(link.linkGenerator(), 1);
    store().GenDriverOk = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run.on = c.on;
        run.paused = c.paused;
        // The captions contradict the run's state in each row, so code that read them in place of
        // isRunOn or isPaused would fail.
        window.button("cmdExec")->setCaption(c.execCaption);
        window.button("cmdPause")->setCaption(c.pauseCaption);
        // Both timers start in the state opposite to the one to be proved: TimerProbe off, so that
        // finding it on shows the link armed it, and TimerDwell on, so that finding it off shows
        // the link stopped it.
        window.timer("TimerProbe")->setEnabled(false);
        window.timer("TimerDwell")->setEnabled(true);
        store().CoarseStep = 0;
        // One driver serves all rows and its record keeps growing, so only the entries added after
        // this point belong to this frequency.
        const qsizetype before = exchangeOf(driver).size();
        // Done does not mean sent: the row with no run also returns it, though no frequency
        // reaches the driver.
        EXPECT_EQ(link.setFreq(150.0f), Outcome::Done);
        const QStringList sent = exchangeOf(driver).mid(before);
        EXPECT_EQ(sent.contains("POKE TxtFreq 150.000 MHz"), c.frequencySent) << qPrintable(sent.join(" | "));
        EXPECT_EQ(window.timer("TimerProbe")->enabled(), c.nextStep);
        EXPECT_EQ(store().CoarseStep == 1, c.nextStep);
        // A paused run counts as on, so its dwell timer stays enabled.
        EXPECT_EQ(window.timer("TimerDwell")->enabled(), c.on);  // a frequency with no run stops the dwell

        // Switched off again so that the level has to arm the timer by itself and cannot pass on
        // what the frequency did.
        window.timer("TimerProbe")->setEnabled(false);
        EXPECT_EQ(link.setLevel(-20.0f), Outcome::Done);
        EXPECT_EQ(window.label("lbStatus", 0)->caption(), "Level Sent");
        EXPECT_EQ(window.timer("TimerProbe")->enabled(), c.nextStep);
    }
    link.exitDrivers();
}

TEST_F(driverlink_WindowAdapter, RadiatedReadsItsUnitOption) {
    LinkTestWindow window(App::Radiated, "AerixMainUi");
    // Read through the adapter, while the option itself is set on the window, so the two must meet
    // at the same member, index 1.
    EXPECT_FALSE(window.link.optionValue("optdBm", 1));
    window.option("optdBm", 1)->setValue(true);
    EXPECT_TRUE(window.link.optionValue("optdBm", 1));
}

TEST_F(driverlink_WindowAdapter, RunLockKeepsTimersAndTheRunControlsAndTheNoRunEndUnlocks) {
    LinkTestWindow window(App::Conducted);
    // These are added to the link's own controls, to show that the lock covers the whole window
    // and not only what the link uses. The line stands for the kinds that are skipped.
    ASSERT_TRUE(window.build({row::button("cmdMakeExec").at(0, 0, 900, 300).caption("Start Cal"),
                              row::menu("mnuFile").caption("&File"), row::line("lnAxis").ends(0, 0, 100, 0)}));
    // One timer on and one off: a lock that touched timers would stop this one, and an unlock
    // would start TimerProbe.
    window.timer("TimerDwell")->setEnabled(true);
    store().KeepEnabledNames = {"cmdExec", "cmdPause"};

    LockFormControls(window, false, store().KeepEnabledNames);
    EXPECT_EQ(store().ControlsEnabled, kFalse);
    for (const char* name : {"cmdMakeExec", "mnuFile", "tbMakeFreq", "cmdRF"})
        EXPECT_FALSE(window.find(name)->enabled()) << name;
    EXPECT_FALSE(window.find("lbStatus", 1)->enabled());
    // The first two are spared by name, the other two by kind.
    for (const char* name : {"cmdExec", "cmdPause", "TimerDwell", "lnAxis"})
        EXPECT_TRUE(window.find(name)->enabled()) << name;
    EXPECT_FALSE(window.timer("TimerProbe")->enabled());  // timers are never touched

    // No run has landed: the window holds the stand-in, which ends a run by unlocking the window.
    RunHooks& run = window.link.run();
    // run() gives a usable object even though hasRun() is false, so callers need no null check.
    EXPECT_FALSE(window.link.hasRun());
    EXPECT_FALSE(run.isRunOn());
    EXPECT_FALSE(run.isTableLevelRun());
    run.endRun();
    EXPECT_EQ(store().ControlsEnabled, kTrue);
    for (const char* name : {"cmdMakeExec", "mnuFile", "tbMakeFreq", "cmdRF"})
        EXPECT_TRUE(window.find(name)->enabled()) << name;
    EXPECT_FALSE(window.timer("TimerProbe")->enabled());

    // A run that has landed takes the stand-in's place, and gives it back.
    window.link.setRun(&this->window);
    // "this->" picks the bench's own window, which the local window hides. The cast makes both
    // sides pointers to RunHooks.
    EXPECT_EQ(&window.link.run(), static_cast<RunHooks*>(&this->window));
    window.link.setRun(nullptr);
    EXPECT_EQ(&window.link.run(), &run);
}

TEST_F(driverlink_WindowAdapter, CommunicationErrorEndsThroughTheNoRunStandIn) {
    // The script makes the driver quit partway: the frequency still gets through, and the level
    // then finds it gone.
    installDriver("Generators", "TarvoQ51", "exit-after 2\n");
    store().CondSettings.GenDriver.set("TarvoQ51");
    LinkTestWindow window(App::Conducted);
    DriverLink link(App::Conducted, boxes);
    window.link.attachTo(link);
    ASSERT_EQ(link.linkGenerator(), 1);
    store().GenDriverOk = 1;
    store().MeasureActive = kTrue;
    // Locked first, so that the unlocking at the end can be seen. cmdRF is not on the kept list
    // and is therefore disabled here.
    LockFormControls(window, false, {"cmdExec", "cmdPause"});

    EXPECT_EQ(link.setFreq(100.0f, true), Outcome::Done);  // forced: no run is on
    EXPECT_EQ(link.setLevel(-20.0f), Outcome::RunEnded);   // the driver has gone
    // A lost driver is reported once, not once for each failed step.
    EXPECT_EQ(commErrors(), 1);
    EXPECT_EQ(store().ControlsEnabled, kTrue);  // the stand-in's end unlocked the window
    EXPECT_TRUE(window.find("cmdRF")->enabled());
}

TEST_F(driverlink_WindowAdapter, WindowThatGoesLeavesTheLinkWithoutAWindow) {
    // The link is declared outside the block so that it outlives the window.
    DriverLink link(App::Automotive, boxes);
    {
        LinkTestWindow window(App::Automotive);
        window.link.attachTo(link);
        EXPECT_EQ(&link.window(), &window.link);
    }
    // window() still returns an object after the window has gone, and its run answers that it is
    // not on.
    EXPECT_FALSE(link.window().run().isRunOn());
    link.window().setStatus("nobody reads this");  // the link reports to no window, safely
    // Empty, not 20 blanks: without a window nothing is read from the store.
    EXPECT_TRUE(link.window().settings().generator.driverName.isEmpty());
}

}  // namespace
