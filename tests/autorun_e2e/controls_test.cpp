// The run's own interruptions and the operator's hands on the bench: a break point met by a sweep, the
// "Level out of RANGE" box of the current levelling, the RF, MOD and step buttons of a paused run and the
// Measure button outside a run, the start delay.
#include "autorunbench.h"

#include "model/tracefile.h"
#include "platform/exchange/client.h"
#include "shell/infodialog.h"

namespace tarvo::automotive::testing {
namespace {

class RunControls : public AutoRunBench {
protected:
    // A BCI calibration (method 4) of the flat limit, set up and ready to start.
    void calibrationReady() {
        open();
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();
    }
    // The levels sent from command `from` on, as the simulator received them.
    QStringList levelsSent(int from) const {
        QStringList out;
        for (const QString& c : bench->simulatorCommands().mid(from))
            if (c.startsWith(QLatin1String("#SCLV "))) out << c.mid(6).chopped(1);
        return out;
    }
};

// A break point at 50 MHz: the sweep stops before its first step at or above it, RF off while the box
// shows the comment; then RF on and the sweep goes on. A calibration sends its start level again.
class BreakPointRun : public RunControls, public ::testing::WithParamInterface<bool> {};

TEST_P(BreakPointRun, StopsBeforeTheBreakFrequencyWithRfOffAndGoesOn) {
    const bool calibration = GetParam();
    if (calibration) {
        calibrationReady();
    } else {
        writeBciTable();
        open();
        bciSettings(2);
        store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
        choose(kDualMeter);
    }
    model::TestSettings& s = store().AutoSettings;
    s.BreakFreq[0] = 50;
    s.BreakComment[0].set(QStringLiteral("MOVE CLAMP"));
    bool rfWhileShown = true;
    double freqWhileShown = 0;
    int commandsAtBox = 0;
    dialogs.whenText(QStringLiteral("MOVE CLAMP")).whileOpen([&] {
        rfWhileShown = rfOnAtSimulator();
        freqWhileShown = bench->generatorState()->freqMhz;
        commandsAtBox = commandCount();
    });
    if (calibration)
        window->button(QStringLiteral("cmdMakeExec"))->click();
    else
        startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());

    const auto boxes = dialogs.recordsOf(QStringLiteral("MsgBox"));
    int shown = 0;
    for (const auto& b : boxes)
        if (b.text == QStringLiteral("MOVE CLAMP")) {
            ++shown;
            EXPECT_EQ(b.title, QStringLiteral("Break point  1"));
            EXPECT_EQ(b.icon, vbInformation);
        }
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(rfWhileShown);
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const auto firstAbove = std::find_if(freqs.begin(), freqs.end(), [](float f) { return f >= 50; });
    ASSERT_NE(firstAbove, freqs.begin());
    if (calibration) {
        // the calibration measured the point below 50 MHz, moved on and asks before the next frequency
        EXPECT_NEAR(freqWhileShown, *(firstAbove - 1), 1e-3);
        // the start level (the generator minimum) is sent again after the box
        EXPECT_EQ(levelsSent(commandsAtBox).value(0).toStdString(), "-107.0 dBm");
        EXPECT_TRUE(texts().contains(QStringLiteral("Calibration Finished")));
    } else {
        EXPECT_NEAR(freqWhileShown, *(firstAbove - 1), 1e-3);
        EXPECT_EQ(model::theTrace().PointCount(), int(freqs.size()));
        EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
    }
    EXPECT_FALSE(rfOnAtSimulator());
}

INSTANTIATE_TEST_SUITE_P(Runs, BreakPointRun, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return info.param ? std::string("Calibration") : std::string("Test");
});

// The current levelling of a BCI calibration whose generator minimum gives the jig far more than the
// limit: the level computed falls below the minimum and the next tick asks, RF off. Abort ends the run;
// Retry starts the step again from the start level (and meets the box again); Ignore dwells the step at
// the minimum, the bound it passed, and the sweep goes on.
class RangeBox : public RunControls, public ::testing::WithParamInterface<int> {};

TEST_P(RangeBox, AsksWithRfOffAndActsOnTheAnswer) {
    const int answer = GetParam();
    calibrationReady();
    store().AutoSettings.GenMinLevel = 0;  // 1 dBm, the first level, gives the jig about 250 mA
    bool rfWhileAsked = false;
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(answer).times(2).whileOpen([&] {
        rfWhileAsked = rfWhileAsked || rfOnAtSimulator();
    });
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(vbAbort);
    const int calStart = commandCount();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());

    EXPECT_FALSE(rfWhileAsked);
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    const auto rangeBoxes = [&] { return int(texts().filter(QStringLiteral("Level out of RANGE")).size()); };
    const auto box = dialogs.recordsOf(QStringLiteral("MsgBox")).value(0);
    // the text, and the meter the levelling followed with its last reading
    EXPECT_TRUE(box.text.startsWith(QStringLiteral("Level out of RANGE\r\n\"TARVOM42TER\": ")))
        << box.text.toStdString();
    EXPECT_EQ(box.buttons, vbAbortRetryIgnore);
    EXPECT_EQ(box.icon, vbExclamation);
    EXPECT_EQ(box.title, QStringLiteral("ISO 11452_4"));
    // every level sent is within the generator's range but the one computed below it
    const QStringList levels = levelsSent(calStart);
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    if (answer == vbAbort) {
        EXPECT_EQ(rangeBoxes(), 1);
        EXPECT_EQ(levels, (QStringList{QStringLiteral("1.0 dBm"), QStringLiteral("-6.8 dBm")}));
    } else if (answer == vbRetry) {
        EXPECT_EQ(rangeBoxes(), 3);
        EXPECT_EQ(levels.count(QStringLiteral(".0 dBm")), 2);  // the start level, once per Retry
        EXPECT_EQ(frequenciesSent(), std::vector<float>{1.0f});
    } else {
        EXPECT_EQ(rangeBoxes(), 3);
        EXPECT_EQ(levels.count(QStringLiteral(".0 dBm")), 2);  // the minimum, once per Ignore
        // each Ignore dwelt its step at the minimum and the sweep went on
        const std::vector<float> sent = frequenciesSent();
        ASSERT_GE(sent.size(), 3u);
        EXPECT_FLOAT_EQ(sent[2], freqs[2]);
    }
}

INSTANTIATE_TEST_SUITE_P(Answers, RangeBox, ::testing::Values(vbAbort, vbRetry, vbIgnore),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == vbAbort   ? std::string("Abort")
                                    : info.param == vbRetry ? std::string("Retry")
                                                            : std::string("Ignore");
                         });

// In a pause the operator's RF and MOD buttons switch the generator, the frequency buttons step the
// frequency by the percent step (held within start and stop); the continue goes on from there.
// ---- a START refused ----------------------------------------------------------------------------------------

// START with the generator released says so before the table question and the test information: no
// report is begun.
TEST_F(RunControls, StartWithTheGeneratorReleasedIsRefusedBeforeTheTestInformation) {
    bciTestSetUp(2);
    model::DisplaySetting& d = store().AutoDisplay;
    d.AutoGridNames[0].set(QString());
    d.AutoGridRows[0] = 0;
    window->initComponentsGrid();
    ASSERT_FALSE(model::instruments().SelGenerator);
    window->button(QStringLiteral("cmdExec"))->click();
    EXPECT_EQ(texts(), QStringList{QStringLiteral("No Generator selected")});
    EXPECT_TRUE(shell::existingInfoUi() == nullptr || !shell::existingInfoUi()->isVisible());
    EXPECT_TRUE(QDir(bench->path(QStringLiteral("Reports"))).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(idle());
}

// A test refused after the test information, before RF was ever on (the generator's driver went away
// with its program while the dialog was open, so the link fails): the header Done wrote is taken back.
TEST_F(RunControls, ALinkThatFailsAfterTheTestInformationLeavesNoReport) {
    bciTestSetUp(2);
    dialogs.whenText(QStringLiteral("Selected Calibration Table is")).answer(vbNo);
    dialogs.whenText(QStringLiteral("Table settings are")).answer(vbNo);
    window->button(QStringLiteral("cmdExec"))->click();
    ASSERT_NE(shell::existingInfoUi(), nullptr) << texts().join(" / ").toStdString();
    ASSERT_TRUE(QFile::remove(bench->path(QStringLiteral("Generators/TarvoQ51"))));
    exchange::Link driver;
    ASSERT_EQ(driver.open(QStringLiteral("TarvoQ51"), QStringLiteral("FORM1"), 5000), 0);
    driver.poke(QStringLiteral("TxtExpander"), QStringLiteral("EXIT"));
    driver.close();
    const int commandsBefore = commandCount();
    answerInfo();
    ASSERT_TRUE(runToEnd());
    EXPECT_GE(countHolding(QStringLiteral("comunication error")), 1) << texts().join(" / ").toStdString();
    EXPECT_EQ(lastCommandHolding(QStringLiteral("#SRFO ON")) < commandsBefore, true) << "RF was never on";
    EXPECT_FALSE(QFile::exists(bench->path(QStringLiteral("Reports/Bench run.txt")))) << "no header alone";
    EXPECT_FALSE(shell::reportHeaderPending());
}

TEST_F(RunControls, ButtonsOfAPausedRunActOnTheGenerator) {
    writeBciTable();
    open();
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kDualMeter);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(
        forms::TimerScheduler::instance().runUntil([] { return model::theTrace().PointCount() >= 3; }, 3600 * 1000));
    window->button(QStringLiteral("cmdMakePause"))->click();
    ASSERT_EQ(run().phase(), RunPhase::Paused);
    ASSERT_FALSE(rfOnAtSimulator());

    auto* rf = window->check(QStringLiteral("cmdRF"));
    auto* mod = window->check(QStringLiteral("cmdMod"));
    ASSERT_TRUE(rf->enabled());
    ASSERT_TRUE(mod->enabled());
    rf->operatorClick();
    EXPECT_TRUE(rfOnAtSimulator());
    EXPECT_EQ(rf->caption(), QStringLiteral("RF ON"));
    rf->operatorClick();
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(rf->caption(), QStringLiteral("RF OFF"));
    mod->operatorClick();
    EXPECT_FALSE(bench->generatorState()->modOn);
    EXPECT_EQ(mod->caption(), QStringLiteral("MOD OFF"));
    mod->operatorClick();
    EXPECT_TRUE(bench->generatorState()->modOn);
    EXPECT_EQ(mod->caption(), QStringLiteral("MOD ON"));

    // the step in force is the fourth (1.331 MHz): up once, down twice, each sent
    const float freq = store().CurFreq;
    window->button(QStringLiteral("cmdFreqSpinUp"))->click();
    EXPECT_NEAR(bench->generatorState()->freqMhz, freq * 1.1, 1e-3);
    window->button(QStringLiteral("cmdFreqSpinDw"))->click();
    window->button(QStringLiteral("cmdFreqSpinDw"))->click();
    EXPECT_NEAR(bench->generatorState()->freqMhz, freq * 1.1 * 0.9 * 0.9, 1e-3);
    for (int i = 0; i < 5; ++i) window->button(QStringLiteral("cmdFreqSpinDw"))->click();
    EXPECT_FLOAT_EQ(store().CurFreq, 1.0f);  // held at the start
    EXPECT_EQ(run().phase(), RunPhase::Paused);
    EXPECT_FALSE(rfOnAtSimulator());

    window->button(QStringLiteral("cmdMakePause"))->click();  // continue
    EXPECT_TRUE(rfOnAtSimulator());
    EXPECT_NEAR(bench->generatorState()->freqMhz, 1.0, 1e-3);
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
}

// The Measure button outside a run takes one reading of the chosen power meter and shows it; without a
// generator or a power meter it says which is missing.
TEST_F(RunControls, MeasureOutsideARunReadsThePowerMeterOnce) {
    open();
    bciSettings(2);
    choose(kDualMeter);
    auto* measure = window->button(QStringLiteral("cmdMeasures"));
    measure->click();
    EXPECT_TRUE(texts().isEmpty()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(window->label(QStringLiteral("lbFwdMeas"))->caption().endsWith(QStringLiteral(" dBm")));
    EXPECT_TRUE(window->label(QStringLiteral("lbRevMeas"))->caption().endsWith(QStringLiteral(" dBm")));
    EXPECT_TRUE(isSet(store().ManualMeasure));
    EXPECT_FALSE(isSet(store().MeasureActive));
    EXPECT_FALSE(rfOnAtSimulator());

    model::instruments().SelPowerMeter.reset();
    measure->click();
    EXPECT_EQ(texts().last(), QStringLiteral("Monitor Power Meter is not selected"));
    model::instruments().SelGenerator.reset();
    measure->click();
    EXPECT_EQ(texts().last(), QStringLiteral("Generator is not selected"));
    EXPECT_FALSE(isSet(store().MeasureActive));
}

// The start delay is waited whole up to the box's highest value (36000 s), before the first frequency.
TEST_F(RunControls, StartDelayOfTheHighestValueIsWaitedWhole) {
    writeBciTable();
    open();
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kDualMeter);
    window->check(QStringLiteral("chkStartDelay"))->operatorClick();
    auto* delay = window->textBox(QStringLiteral("tbStartDelay"));
    delay->operatorType(QStringLiteral("36000"));
    delay->fire(Event::LostFocus);
    ASSERT_EQ(delay->text(), QStringLiteral("36000"));
    const qint64 before = clock.nowMs();
    const int firstCommand = commandCount();
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_GE(clock.nowMs() - before, 36000LL * 1000);
    EXPECT_LT(clock.nowMs() - before, 36010LL * 1000);
    EXPECT_FALSE(bench->simulatorCommands().mid(firstCommand).filter(QStringLiteral("#SCFR")).isEmpty());
    window->button(QStringLiteral("cmdExec"))->click();  // abort
}

}  // namespace
}  // namespace tarvo::automotive::testing
