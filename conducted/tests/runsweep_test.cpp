// The conducted START and the sweep of a test from the level table, through the window's controls,
// against the recording test-double driver in the generator's place, on the fake clock.
#include "conducted/tests/runtest.h"
#include "driverlink/replies.h"
#include "model/calreport.h"
#include "model/tracefile.h"
#include "platform/exchange/client.h"
#include "platform/files/vbnum.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"

#include <cmath>

namespace tarvo::conducted::testing {
namespace {

class CondSweep : public CondRunTest {
protected:
    QString generator;
    // A sweep set-up over the table's grid (0.15-230 MHz in 1 % steps, every point -20 dBm).
    float start = 0.15f, stop = 230;
    std::array<float, 6> breaks{};
    qint16 modIndex = 0;

    void adjust(model::TestSettings& s, model::DisplaySetting&) override {
        s.StartFreq = start;
        s.StopFreq = stop;
        s.TableName.set(QStringLiteral("tabc_10"));
        s.Dwell = 2000;
        s.BreakFreq = breaks;
        s.BreakComment[0].set(QStringLiteral("Move the clamp"));
        s.ModIndex = modIndex;
    }

    // Lays out the table and the generator, opens the window and chooses the generator and device.
    void prepare(const QString& script = QString::fromLatin1(kGeneratorScript)) {
        writeDefaultFiles();
        writeTable("tabc_10", -20);
        generator = installTestDriver("Generators", "TarvoQ51", script);
        open();
        choose(0, "BENCH Q51");
        choose(3, "BENCH CDN");
        store().TestMethod = 0;
    }

    // START, the table kept (an unmodulated sweep agreed to), the test-information dialog's Done: the sweep runs.
    void start_() {
        dialogs.whenText("Selected Calibration Table is").answer(vbNo);
        dialogs.whenText("Warning, the modulation is off.").answer(vbYes);
        dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
        click("cmdExec");
        doneInInfo();
    }

    // The text of the n-th frequency the sweep sends (from 0), on the grid of the 0.15 MHz 1 % table.
    float stepFreq(int n) const {
        model::CondTable t;
        t.StartFreq = 0.15f;
        t.StopFreq = 230;
        t.Step = 1;
        t.StepType = 1;
        t.Kind.set(QStringLiteral("CND"));
        const int k = model::CondTableIndexOf(t, start);
        float f = static_cast<float>(double(t.StartFreq) * std::pow(1.01, k));
        for (int i = 0; i < n; ++i) f = model::nextSweepFreq(f, true, 1, 1);
        return f;
    }

    // The frequencies and levels the generator was sent, in order.
    QStringList sent(const QString& item) const {
        QStringList out;
        for (const QString& p : pokesOf(generator))
            if (p.startsWith(item + " ")) out << p.mid(item.size() + 1);
        return out;
    }
};

TEST_F(CondSweep, StartTestsTheDriversThenLinksAndSetsTheFirstStep) {
    modIndex = 1;  // "Int AM 1kHz"
    prepare();
    // the generator's driver runs already (an earlier run linked it)
    store().CondSettings.GenDriver.set(QStringLiteral("TARVOQ51"));
    ASSERT_EQ(driverlink::CondLinkGenerator(), 1);
    start_();
    ASSERT_EQ(phase(), RunPhase::Dwelling);
    EXPECT_EQ(caption("cmdExec"), "Abort Test");
    // the driver test (EXIT, relink, CHKDEVICE), then the run's link and check, RF off (its item emptied
    // first, so the driver sends it whatever it held), the modulation, the interlock query before the level,
    // the level, the first frequency, RF on after its query
    QStringList order;
    for (const QString& p : pokesOf(generator))
        if (!p.startsWith("TxtExpander RFO") && p != "TxtModOnOff ") order << p;
    const QStringList expected{"TxtExpander EXIT",      "EXIT",           "TxtExpander CHKDEVICE",
                               "TxtExpander CHKDEVICE", "TxtRFOffON ",    "TxtRFOffON OFF",
                               "TxtModOnOff ON",        "TxtIntExt INT",  "TxtModPer 80.0",
                               "TxtExpander IS_ILOK?",  "TxtLevel -20.0", "TxtFreq 0.150 MHz",
                               "TxtExpander IS_ILOK?",  "TxtRFOffON ON"};
    EXPECT_EQ(order.join(" | ").toStdString(), expected.join(" | ").toStdString());
    EXPECT_TRUE(QFile::exists(path("Reports/Conducted run.txt"))) << "the report header was written";
    EXPECT_TRUE(store().KeepEnabledNames.contains("cmdExec"));
    EXPECT_EQ(store().KeepEnabledNames.size(), 48);  // with the EUT fault button
    EXPECT_FALSE(window->find("tbFreqStart")->enabled()) << "the window is locked to the run controls";
    EXPECT_TRUE(window->find("cmdPause")->enabled());
}

// The radiated window's standard ("N.C. - 801.3.84") stays in the store when it closes; the conducted
// run's boxes are not titled with it.
TEST_F(CondSweep, TheRadiatedStandardTitlesNoConductedBox) {
    store().RunMsgTitle = QStringLiteral("N.C. - 801.3.84");
    prepare();
    start_();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    const QList<ScriptedDialogs::Record> finished = dialogs.recordsOf(QStringLiteral("MsgBox"));
    int seen = 0;
    for (const ScriptedDialogs::Record& r : finished)
        if (r.text == QLatin1String("Test Finished")) {
            ++seen;
            EXPECT_EQ(r.title, QLatin1String("Tarvo Fendra"));
        }
    EXPECT_EQ(seen, 1);
}

TEST_F(CondSweep, AMethodZeroSweepSendsEveryTableStepAndEndsOnTheStop) {
    prepare();
    const qint64 t0 = clock.nowMs();
    start_();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    const QStringList freqs = sent("TxtFreq");
    ASSERT_EQ(freqs.size(), 739);
    EXPECT_EQ(freqs.first(), "0.150 MHz");
    EXPECT_EQ(freqs[737], "229.585 MHz");
    EXPECT_EQ(freqs.last(), "230.000 MHz");
    EXPECT_EQ(sent("TxtLevel").size(), 739) << "one level per step";
    EXPECT_EQ(window->timer("TimerDwell")->interval(), 2000);
    EXPECT_GE(clock.nowMs() - t0, 739 * 2000) << "every step dwelt its Dwell";
    EXPECT_EQ(count("Would you like to save this sweep?"), 1);
    EXPECT_EQ(count("Test Finished"), 1);
    QFile report(path("Reports/Conducted run.txt"));
    ASSERT_TRUE(report.open(QIODevice::ReadOnly));
    EXPECT_TRUE(report.readAll().contains("End Test")) << "the end of the test is logged";
    EXPECT_EQ(caption("lbStatus", 0), "   End Of TEST");
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
    EXPECT_FALSE(window->find("cmdPause")->enabled());
    EXPECT_EQ(model::theTrace().PointCount(), 739);
    EXPECT_EQ(store().CondSettings.StartFreq, 0.15f) << "the single-scan set-up is back";
}

// The scan panel offers the depth entries by the modulation only while no run is on (the run's phase
// says so, whatever the START button reads); a refresh during a run leaves them as the run left them.
TEST_F(CondSweep, TheDepthEntriesFollowTheModulationOnlyWhileNoRunIsOn) {
    modIndex = 1;  // "Int AM 1kHz": a depth applies
    prepare();
    window->CondShowScanParameters();
    EXPECT_TRUE(window->find("lbDepth")->enabled()) << "idle: offered by the modulation";
    start_();
    ASSERT_EQ(phase(), RunPhase::Dwelling);
    ASSERT_FALSE(window->find("lbDepth")->enabled()) << "the run locked the window";
    window->CondShowScanParameters();
    EXPECT_FALSE(window->find("lbDepth")->enabled()) << "a refresh during the run leaves the entry alone";
    EXPECT_FALSE(window->find("lbDepthPerc")->enabled());
    // the run's caption says nothing: a START caption during the run decides nothing either
    window->find("cmdExec")->setCaption(QStringLiteral("Start Test"));
    window->CondShowScanParameters();
    EXPECT_FALSE(window->find("lbDepth")->enabled());
    window->find("cmdExec")->setCaption(QStringLiteral("Abort Test"));
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    store().CondSettings.ModIndex = 0;
    window->CondShowScanParameters();
    EXPECT_FALSE(window->find("lbDepth")->enabled()) << "idle, unmodulated: no depth";
    store().CondSettings.ModIndex = 1;
    window->CondShowScanParameters();
    EXPECT_TRUE(window->find("lbDepth")->enabled());
}

TEST_F(CondSweep, ABreakPointStopsBeforeTheFirstStepAtOrAboveIt) {
    start = 70;
    stop = 90;
    breaks = {80, 0, 0, 0, 0, 0};
    prepare();
    QStringList seenAtBox;
    dialogs.whenTitle("Break point  1").answer(vbOK).whileOpen([&] { seenAtBox = pokesOf(generator); });
    start_();
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    ASSERT_EQ(count("Move the clamp"), 1);
    // RF went off before the box, and the last frequency sent then was the step before 80 MHz
    QStringList freqsBefore;
    for (const QString& p : seenAtBox)
        if (p.startsWith("TxtFreq ")) freqsBefore << p.mid(8);
    const float last = float(vb::Val(freqsBefore.last()));
    EXPECT_LT(last, 80);
    EXPECT_GE(model::predictedPercentFreq(last, 1), 80.0f);
    EXPECT_EQ(seenAtBox.last(), "TxtRFOffON OFF");
    // after the box RF comes back before the next frequency
    const QStringList all = pokesOf(generator);
    const int box = int(seenAtBox.size());
    const int on = int(all.indexOf("TxtRFOffON ON", box));
    int nextFreq = box;
    while (nextFreq < all.size() && !all[nextFreq].startsWith("TxtFreq ")) ++nextFreq;
    EXPECT_GT(on, 0);
    EXPECT_LT(on, nextFreq) << "RF on before the first step at or above the break point";
    EXPECT_GE(vb::Val(all[nextFreq].mid(8)), 80.0);
}

TEST_F(CondSweep, APauseAskedMidDwellFallsAtItsEnd) {
    start = 70;
    stop = 90;
    prepare();
    dialogs.setDefaultAnswer(vbOK);
    start_();
    ASSERT_EQ(phase(), RunPhase::Dwelling);
    const int freqsBefore = int(sent("TxtFreq").size());
    clock.advance(500);
    DoEventsOnce();
    click("cmdPause");
    EXPECT_EQ(phase(), RunPhase::Dwelling) << "the request waits for the end of the dwell";
    EXPECT_EQ(caption("cmdPause"), "Pause");
    ASSERT_TRUE(runUntil([&] { return phase() == RunPhase::Paused; }, 5000));
    EXPECT_EQ(caption("cmdPause"), "Continue");
    EXPECT_EQ(int(sent("TxtFreq").size()), freqsBefore) << "no next step while paused";
    EXPECT_EQ(sent("TxtRFOffON").last(), "OFF");
    EXPECT_TRUE(window->find("cmdFreqSpinUp")->visible());
    EXPECT_TRUE(window->find("cmdExec")->enabled());  // Abort Test, and the Continue, in the pause
    EXPECT_TRUE(window->find("cmdPause")->enabled());
    EXPECT_TRUE(window->find("cmdMeasures")->enabled());
    // the event-log window's Close leaves the run paused; its Continue continues it
    shell::LogUi()->CloseLog();
    EXPECT_EQ(phase(), RunPhase::Paused);
    click("cmdPause");
    EXPECT_EQ(phase(), RunPhase::Stepping);
    ASSERT_TRUE(runUntil([&] { return int(sent("TxtFreq").size()) > freqsBefore; }, 10000));
    EXPECT_EQ(caption("cmdPause"), "Pause");
}

TEST_F(CondSweep, TheInterlockQueryPausesTheRunAndAContinueStaysPausedWhileItIsOpen) {
    start = 70;
    stop = 90;
    // from the third step's frequency on the generator leaves its interlock query unanswered, which
    // reads as "ILOK", until the operator steps the frequency down from the third, where the run pauses
    const float down = model::stepFrequencyByHand(stepFreq(2), -1, true, 1, 1, 0.15f, 230);
    prepare(QString::fromLatin1(kGeneratorScript) + "on poke TxtFreq \"" + driverlink::frequencyText(stepFreq(2)) +
            "\" set TxtExpander IS_ILOK?\n" + "on poke TxtFreq \"" + driverlink::frequencyText(down) +
            "\" set TxtExpander OK\n");
    dialogs.setDefaultAnswer(vbOK);
    start_();
    ASSERT_TRUE(runUntil([&] { return phase() == RunPhase::Paused || idle(); }, 100000));
    ASSERT_EQ(phase(), RunPhase::Paused);
    EXPECT_GE(count("The Interlock was activated"), 1);
    EXPECT_TRUE(isSet(store().TestPaused));
    const int told = count("The Interlock was activated");
    // Continue while the interlock is still open: told once more, and the run stays paused
    click("cmdMakePause");
    EXPECT_EQ(count("The Interlock was activated"), told + 1);
    EXPECT_EQ(phase(), RunPhase::Paused);
    EXPECT_EQ(caption("cmdPause"), "Continue");
    // the operator steps the frequency down (the generator closes its interlock there) and continues
    click("cmdFreqSpinDw");
    click("cmdMakePause");
    EXPECT_NE(phase(), RunPhase::Paused);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(count("Test Finished"), 1);
}

// ---- a START refused --------------------------------------------------------------------------------------

// START with the generator released says so before the table question and the test information: no
// report is begun.
TEST_F(CondSweep, StartWithTheGeneratorReleasedIsRefusedBeforeTheTestInformation) {
    modIndex = 1;  // modulated: no question about the modulation before
    prepare();
    choose(0, "BENCH Q51");  // the second double click releases it
    ASSERT_FALSE(model::instruments().SelGenerator);
    click("cmdExec");
    EXPECT_EQ(messages(), QStringList{"No Generator selected"});
    EXPECT_TRUE(shell::existingInfoUi() == nullptr || !shell::existingInfoUi()->isVisible());
    EXPECT_TRUE(QDir(path("Reports")).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(idle());
    EXPECT_EQ(caption("cmdExec"), "Start Test");
}

// A test refused after the test information, before RF was ever on (its generator's driver went away
// with its program while the dialog was open, so the link fails): the header Done wrote is taken back,
// the report left as it was before (none, or an older report of that title byte for byte).
struct EarlyEnd {
    const char* name;
    const char* oldReport;  // "": no report of that title before
};

class CondHeaderTakenBack : public CondSweep, public ::testing::WithParamInterface<EarlyEnd> {};

TEST_P(CondHeaderTakenBack, WhenTheLinkFailsAfterTheTestInformation) {
    const QByteArray old(GetParam().oldReport);
    prepare();
    if (!old.isEmpty()) {
        QFile report(path("Reports/Conducted run.txt"));
        ASSERT_TRUE(report.open(QIODevice::WriteOnly));
        report.write(old);
    }
    dialogs.whenText("Would you like to cancel the old file?").answer(vbNo);  // the header is appended
    dialogs.whenText("Selected Calibration Table is").answer(vbNo);
    click("cmdExec");
    ASSERT_NE(shell::existingInfoUi(), nullptr);
    ASSERT_TRUE(QFile::remove(generator));
    exchange::Link driver;
    ASSERT_EQ(driver.open("TarvoQ51", "FORM1", 5000), 0);
    driver.poke("TxtExpander", "EXIT");
    doneInInfo();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_GE(countHolding("comunication error"), 1) << messages().join(" / ").toStdString();
    EXPECT_FALSE(sent("TxtRFOffON").contains("ON")) << "RF was never on";
    if (old.isEmpty())
        EXPECT_FALSE(QFile::exists(path("Reports/Conducted run.txt"))) << "no report with a header alone";
    else
        EXPECT_EQ(fileBytes("Reports/Conducted run.txt"), old);
    EXPECT_FALSE(shell::reportHeaderPending());
}

INSTANTIATE_TEST_SUITE_P(Start, CondHeaderTakenBack,
                         ::testing::Values(EarlyEnd{"NoReportBefore", ""},
                                           EarlyEnd{"AnOlderReportOfTheTitle", "An older test\r\nEUT 7\r\n"}),
                         [](const ::testing::TestParamInfo<EarlyEnd>& i) { return i.param.name; });

TEST_F(CondSweep, AbortEndsTheRunWithRfOffAndUnlocksTheWindow) {
    start = 70;
    stop = 90;
    prepare();
    start_();
    ASSERT_TRUE(runUntil([&] { return sent("TxtFreq").size() >= 5; }, 100000));
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdExec");
    EXPECT_TRUE(idle());
    EXPECT_EQ(caption("lbStatus", 0), "   End Of TEST");
    EXPECT_EQ(caption("lbStatus", 1), "   End Of TEST");
    EXPECT_EQ(sent("TxtRFOffON").last(), "OFF");
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(window->find("cmdExec")->enabled());
    EXPECT_TRUE(window->find("tbFreqStart")->enabled());
    const int freqs = int(sent("TxtFreq").size());
    clock.advance(60000);
    DoEventsOnce();
    EXPECT_EQ(int(sent("TxtFreq").size()), freqs) << "no step after the end";
    EXPECT_EQ(count("Test Finished"), 0);
    EXPECT_TRUE(QFile::exists(path("Reports/Conducted run.txt"))) << "a test that ran keeps its report";
}

TEST_F(CondSweep, CancelOnTheAbortQuestionGoesOnWithRfBackOn) {
    start = 70;
    stop = 90;
    prepare();
    start_();
    ASSERT_TRUE(runUntil([&] { return sent("TxtFreq").size() >= 3; }, 100000));
    dialogs.whenText("to FINISH?").answer(vbCancel);
    click("cmdExec");
    EXPECT_EQ(phase(), RunPhase::Stepping);
    EXPECT_EQ(sent("TxtRFOffON").last(), "ON");
    EXPECT_FALSE(window->find("cmdFreqSpinUp")->visible());
    EXPECT_FALSE(window->find("cmdRF")->enabled());
    EXPECT_FALSE(window->find("cmdMeasures")->enabled());
    ASSERT_TRUE(runUntil([&] { return idle(); }));
    EXPECT_EQ(count("Test Finished"), 1);
}

}  // namespace
}  // namespace tarvo::conducted::testing
