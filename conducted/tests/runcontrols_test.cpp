// The conducted calibration panel, the range box, CW mode, multi-scan rows, long dwells and the Measure
// button, through the window's controls against recording test-double drivers on the fake clock.
#include "conducted/panel/condpanel.h"
#include "conducted/tests/runtest.h"
#include "driverlink/replies.h"
#include "model/tracefile.h"
#include "platform/files/vbnum.h"
#include "testbench/fixture/smallfolder.h"

namespace tarvo::conducted::testing {
namespace {

// A power meter whose monitor, forward and reverse channels answer one fixed reading.
QString meterScript(const QString& reading) {
    // The three values between the bars are the monitor, forward and reverse channels. Every
    // request gets the same reply whatever level the generator was sent, so a test decides with
    // one string whether the levelling is satisfied, climbs or falls.
    return QStringLiteral("item TxtOK 1\non request TxtLevel reply \"") + reading + QStringLiteral("\"\n");
}

// Fixture for runs through the window's controls. A test assigns setUp, calls prepare() to write
// the files, install the drivers and open the window, and then begins a calibration or a test.
// Results are read from the recorded pokes, the messages and the store.
class CondControls : public CondRunTest {
protected:
    QString generator, meter;
    // Must be assigned before prepare(), because the default files are written there and a later
    // change would not reach them.
    std::function<void(model::TestSettings&)> setUp;

    // The table name is set before setUp runs, so a test may still replace it.
    void adjust(model::TestSettings& s, model::DisplaySetting&) override {
        s.TableName.set(QStringLiteral("tabc_10"));
        if (setUp) setUp(s);
    }
    // The window on the bench's lists with test doubles for the generator and the power meter.
    void prepare(const QString& meterReading = QStringLiteral("50.000 mW|1.000 mW|10.000 uW")) {
        // The files have to be there before open() reads them, and the table must exist because
        // the settings name it. Its level of -20 is what CW mode later sends as "-20.0".
        writeDefaultFiles();
        writeTable("tabc_10", -20);
        generator = installTestDriver("Generators", "TarvoQ51", QString::fromLatin1(kGeneratorScript));
        meter = installTestDriver("Power Meters", "TarvoM42CdnTER", meterScript(meterReading));
        open();
        choose(0, "BENCH Q51");
        choose(1, "BENCH CDN METER");
        choose(3, "BENCH CDN");
    }
    // The calibration option of the set-up table tab (its name "tabc_10").
    void calibrationTab() {
        window->tabStrip("SSTMain")->setTab(0);
        // Setting the value marks the option; the click after it runs its handler.
        window->option("optTable", 1)->setValue(true);
        click("optTable", 1);
    }
    void startTest() {
        window->tabStrip("SSTMain")->setTab(1);
        store().TestMethod = 0;
        // Registered before the start is pressed, since the boxes open inside the click. "No"
        // keeps the table the settings already name.
        dialogs.whenText("Selected Calibration Table is").answer(vbNo);
        dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
        click("cmdExec");
        doneInInfo();
    }
    // Lists the values sent to one item of the generator, oldest first: the poke "TxtRFOffON ON"
    // gives "ON", and an emptied item gives an empty string.
    QStringList sent(const QString& item) const {
        QStringList out;
        // The blank after the item name keeps items apart whose names merely begin alike.
        for (const QString& p : pokesOf(generator))
            if (p.startsWith(item + " ")) out << p.mid(item.size() + 1);
        return out;
    }
};

// ---- the calibration panel ---------------------------------------------------------------------------------

struct NameChoice {
    const char* name;
    const char* file;  // chosen in the save dialog; "" cancels it
    // All messages joined and compared whole, so an empty text means that no box may appear.
    const char* message;
    const char* box;  // the name box afterwards
};

class CondTableName : public CondControls, public ::testing::WithParamInterface<NameChoice> {};

// The dialog puts the chosen name in the box without folder and extension. A cancelled dialog or
// the name already in use leaves the box as it was and gives a message.
TEST_P(CondTableName, TheSaveDialogNamesTheTableToMake) {
    const NameChoice& c = GetParam();
    prepare();
    calibrationTab();
    ASSERT_EQ(window->textBox("tbMakeFile")->text(), "tabc_10");
    EXPECT_EQ(window->textBox("tbMakeComment")->text(), "Table Automatic DEVICE=BENCH CDN");
    if (*c.file)
        dialogs.whenTitle("Save FILE TABLE as").file(path("Calibrations/") + c.file);
    else
        dialogs.whenTitle("Save FILE TABLE as").cancel();
    click("cmdMakeFile");
    // The dialog must open in the calibration folder, where the tables are looked for.
    EXPECT_EQ(dialogs.recordsOf("Save").last().folder, path("Calibrations"));
    EXPECT_EQ(messages().join(" / "), QString::fromLatin1(c.message));
    EXPECT_EQ(window->textBox("tbMakeFile")->text(), QString::fromLatin1(c.box));
}

// "Cal 1.5 dB" checks that only the table extension is cut off and not everything after the last
// dot. The accepted names are expected with two blanks behind them.
INSTANTIATE_TEST_SUITE_P(Panel, CondTableName,
                         ::testing::Values(NameChoice{"ANewName", "newtab.Fct", "", "newtab  "},
                                           NameChoice{"ANameWithDots", "Cal 1.5 dB", "", "Cal 1.5 dB  "},
                                           NameChoice{"TheSameName", "tabc_10.Fct", "Files cannot have the same name",
                                                      "tabc_10"},
                                           NameChoice{"Cancelled", "", "No File table name selected.", "tabc_10"}),
                         [](const ::testing::TestParamInfo<NameChoice>& i) { return i.param.name; });

struct StartRefusal {
    const char* name;
    const char* box;  // the name box
    float stepPercent;
    int overwrite;  // the answer to the overwrite question (0: none asked)
    // Only a part of the message is compared, since some boxes carry more text around it.
    const char* message;
};

class CondCalibrationStart : public CondControls, public ::testing::WithParamInterface<StartRefusal> {};

// Each refusal must leave the panel as if the button had not been pressed: no calibration flag
// set, the button caption unchanged and no frequency sent.
TEST_P(CondCalibrationStart, IsRefusedWithNothingArmed) {
    const StartRefusal& c = GetParam();
    // Captures the parameter by reference, which holds because it lives as long as the test.
    setUp = [&c](model::TestSettings& s) { s.StepPercent = c.stepPercent; };
    prepare();
    calibrationTab();
    window->textBox("tbMakeFile")->setText(QString::fromLatin1(c.box));
    // Registered only for the case that expects the question; 0 means it must not come up.
    if (c.overwrite) dialogs.whenText("allready exists").answer(c.overwrite);
    click("cmdMakeExec");
    EXPECT_TRUE(messages().join(" / ").contains(QString::fromLatin1(c.message)))
        << messages().join(" / ").toStdString();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(isSet(store().MakingTable));
    EXPECT_FALSE(isSet(store().MakeTableStart));
    EXPECT_EQ(store().CondCalibrating, 0);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(pokesOf(generator).filter("TxtFreq").isEmpty()) << "nothing was sent";
}

// The name "none" is refused whatever its case or the blanks around it. "tabc_10" exists because
// prepare() wrote it, so only that case gets as far as the overwrite question. A step of 0.01 %
// from 0.15 to 230 MHz would need over 73,000 frequencies, against some 740 at 1 %.
INSTANTIATE_TEST_SUITE_P(Panel, CondCalibrationStart,
                         ::testing::Values(StartRefusal{"None", " none ", 1, 0, "No table name selected"},
                                           StartRefusal{"Blank", "   ", 1, 0, "No table name selected"},
                                           StartRefusal{"OutsideTheFolder", "../tabc", 1, 0, "name not valid"},
                                           StartRefusal{"LongerThanTheSettingsKeep",
                                                        "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT 3 V-m", 1,
                                                        0, "it is 56 characters long in the settings file"},
                                           StartRefusal{"OverwriteCancelled", "tabc_10", 1, vbCancel,
                                                        "allready exists !"},
                                           StartRefusal{"TooManySteps", "newtab", 0.01f, 0,
                                                        "Too many STEPs!\r\nReduce the RANGE or increase STEP value"}),
                         [](const ::testing::TestParamInfo<StartRefusal>& i) { return i.param.name; });

// A calibration sweeps with modulation index 0. An abort must restore the operator's index, while
// a finished calibration leaves index 1; both are tried one after the other in the same window.
TEST_F(CondControls, AnAbortedCalibrationGivesTheModulationBackAndAFinishedOneLeavesIntAm1kHz) {
    setUp = [](model::TestSettings& s) {
        s.ModIndex = 4;  // "Int AM 400Hz"
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    prepare(QStringLiteral("67.222 mW|1.000 mW|10.000 uW"));  // 6 sqrt(50 P) = 11 V: every step taken at once
    for (bool abort : {true, false}) {
        calibrationTab();
        // Set again in each round so that both start from the same index, and a 4 afterwards can
        // only be the restored one.
        store().CondSettings.ModIndex = 4;
        dialogs.whenText("allready exists").answer(vbOK);
        dialogs.whenText("to FINISH?").answer(vbOK);
        dialogs.whenText("Calibration Finished").answer(vbOK);
        click("cmdMakeExec");
        ASSERT_NE(phase(), RunPhase::Idle) << messages().join(" / ").toStdString();
        EXPECT_EQ(store().CondSettings.ModIndex, 0) << "the calibration sweeps unmodulated";
        if (abort) {
            // Waits until a few points are recorded, so that the abort hits a running sweep and
            // not its start.
            ASSERT_TRUE(runUntil([&] { return store().LastPointIndex >= 2; }));
            // The button that started the calibration also stops it, after the question answered
            // above.
            click("cmdMakeExec");
        } else {
            ASSERT_TRUE(runUntil([&] { return idle(); }));
        }
        EXPECT_TRUE(idle());
        EXPECT_EQ(store().CondSettings.ModIndex, abort ? 4 : 1) << (abort ? "after an abort" : "after the end");
    }
}

// A table the calibration could not write is in use nowhere: the settings name no table, so the next test
// asks for its table instead of replaying the table named before (or an older file of the same name)
// without a word.
struct UnwrittenTable {
    const char* name;
    const char* made;  // the table the calibration makes; "tabc_10" is the one in use before
};

class CondUnwrittenTable : public CondControls, public ::testing::WithParamInterface<UnwrittenTable> {};

// Lets a calibration run into a folder that has become read-only, then follows the consequences:
// the message, the untouched old table, the settings in memory and on disk, and the next start.
TEST_P(CondUnwrittenTable, IsNotReplayedByTheNextTest) {
    const UnwrittenTable& c = GetParam();
    setUp = [](model::TestSettings& s) {
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    prepare(QStringLiteral("67.222 mW|1.000 mW|10.000 uW"));
    // Compared again after the failed save. It matters most in the case where the new table has
    // the same name as the old one.
    const QByteArray oldTable = fileBytes("Calibrations/tabc_10.FCT");
    calibrationTab();
    window->textBox("tbMakeFile")->setText(QString::fromLatin1(c.made));
    dialogs.whenText("allready exists").answer(vbOK);
    dialogs.whenText("Calibration Finished").answer(vbOK);
    {
        click("cmdMakeExec");
        // The folder may turn read-only only after the start was accepted; any earlier, the start
        // itself could be what fails.
        ASSERT_TRUE(runUntil([&] { return store().PointIndex >= 1 || idle(); }))
            << messages().join(" / ").toStdString();
        ASSERT_FALSE(idle()) << messages().join(" / ").toStdString();
        // Calibrations turns read-only while the calibration runs
        QString whyNot;
        // Lives until the end of this block, so the folder is back to normal before the table's
        // bytes are read and the next test is started.
        const auto readOnly =
            testbench::SmallFolder::over(path("Calibrations"), testbench::SmallFolder::Kind::ReadOnly, &whyNot);
        if (!readOnly) GTEST_SKIP() << whyNot.toStdString();
        ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    }
    const QString tablePath = path("Calibrations/") + QString::fromLatin1(c.made) + ".FCT";
    const QStringList told = messages().filter("The file \"" + tablePath + "\" could not be written and was not saved");
    // Exactly one box: the failed write and the table not made are told together, not in two
    // messages.
    ASSERT_EQ(told.size(), 1) << messages().join(" / ").toStdString();
    EXPECT_TRUE(told.front().contains("The level table \"" + tablePath + "\" was not made."))
        << told.front().toStdString();
    EXPECT_EQ(fileBytes("Calibrations/tabc_10.FCT"), oldTable) << "the old table stays as it was";
    EXPECT_EQ(store().CondSettings.TableName.trimmed(), "None");
    EXPECT_EQ(caption("frTable", 1).trimmed(), "None");
    // Read from the disk into a separate record, because the settings in memory could say "None"
    // while the file still names the old table.
    model::TestSettings saved;
    ASSERT_EQ(model::readSettingsFile(model::App::Conducted, path("Var/CondDefault.TSC"), saved),
              model::SettingsRead::Ok);
    EXPECT_EQ(saved.TableName.trimmed(), "None") << "the next start of the program names no table either";

    // the next test asks for its table
    dialogs.clearRecords();
    window->tabStrip("SSTMain")->setTab(1);
    store().TestMethod = 0;
    click("cmdExec");
    EXPECT_EQ(count("No Calibration Table selected, please select it before to continue."), 1)
        << messages().join(" / ").toStdString();
    EXPECT_TRUE(messages().filter("Selected Calibration Table is").isEmpty());
    // The recorded pokes still include the calibration, whose own RF ON is the one allowed here. A
    // test that had run would add a second.
    EXPECT_TRUE(pokesOf(generator).filter("TxtRFOffON ON").size() <= 1) << "no test ran on a table";
}

INSTANTIATE_TEST_SUITE_P(TableMaking, CondUnwrittenTable,
                         ::testing::Values(UnwrittenTable{"ANewTable", "newtab"},
                                           UnwrittenTable{"TheTableInUseOverwritten", "tabc_10"}),
                         [](const ::testing::TestParamInfo<UnwrittenTable>& i) { return i.param.name; });

// ---- the saturation test's question -------------------------------------------------------------------------

struct SaturationQuestion {
    const char* name;
    int answer;
    // Whether the saturation test is expected to run after this answer.
    bool tested;
};

class CondSaturationQuestion : public CondControls, public ::testing::WithParamInterface<SaturationQuestion> {};

// With one channel the meter serves the monitor during the calibration and has to be moved to the
// forward position for the saturation test. OK goes on to the test, Cancel skips it, and the table
// is saved in both cases. The fixed reading gives 0 dB between the two levels, below the 3.1 dB
// that saturationPointPasses asks for, so the test fails whenever it runs.
TEST_P(CondSaturationQuestion, AMeterOnTheMonitorIsMovedFirstOrTheTestSkipped) {
    const SaturationQuestion& c = GetParam();
    setUp = [](model::TestSettings& s) {
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    // Has to be set before the default files are written, since the display record goes out with
    // them.
    display.SatTest = 1;
    // a one-channel meter (no "TER" or "DUAL" in its driver's name) sits on the monitor for the calibration
    const QString list = path("Var/CondInstrumentsData.asc");
    // The bench's list is edited on disk before the window opens, taking "TER" out of the meter's
    // driver name. The test driver is then installed under the shortened name, which is why
    // prepare() cannot be used here.
    QStringList lines = files::readTextLines(list);
    for (QString& l : lines)
        if (l == "<FILENAME>TARVOM42CDNTER") l = "<FILENAME>TARVOM42CDN";
    ASSERT_TRUE(files::writeTextLines(list, lines));
    writeDefaultFiles();
    writeTable("tabc_10", -20);
    generator = installTestDriver("Generators", "TarvoQ51", QString::fromLatin1(kGeneratorScript));
    meter = installTestDriver("Power Meters", "TarvoM42Cdn", meterScript("67.222 mW|1.000 mW|10.000 uW"));
    open();
    choose(0, "BENCH Q51");
    choose(1, "BENCH CDN METER");
    choose(3, "BENCH CDN");
    calibrationTab();
    // Both start with the opposite of what is expected, so a box that never opened would fail the
    // checks too.
    bool monitorFrameAtTest = true, forwardFrameAtTest = false;
    dialogs.whenText("Please disconnect the Power Meter from Monitor position").answer(c.answer);
    // The frames are read while the box is open, because they may change again once the window is
    // unlocked.
    dialogs.whenText("Amplifer not suitable for testing.").answer(vbOK).whileOpen([&] {
        monitorFrameAtTest = window->find("frMakeData", 1)->enabled();
        forwardFrameAtTest = window->find("frMakeData", 2)->enabled();
    });
    dialogs.whenText("allready exists").answer(vbOK);
    dialogs.whenText("Calibration Finished").answer(vbOK);
    click("cmdMakeExec");
    ASSERT_TRUE(runUntil([&] { return count("Calibration Finished") == 1; })) << messages().join(" / ").toStdString();
    // The question comes once for the calibration, not once for each of its points.
    EXPECT_EQ(messages().filter("Please disconnect the Power Meter").size(), 1);
    // the meter reads the same at both levels: a test that runs fails
    EXPECT_EQ(count("Amplifer not suitable for testing.\r\nSee \\Temp\\CondVx Saturation Test.txt for detail."),
              c.tested ? 1 : 0);
    EXPECT_EQ(QFile::exists(path("Temp/CondVx Saturation Test.txt")), c.tested);
    if (c.tested) {
        EXPECT_FALSE(monitorFrameAtTest);
        EXPECT_TRUE(forwardFrameAtTest);
    }
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10.FCT")).size(), 3525) << "the table is saved either way";
    EXPECT_TRUE(window->find("tbFreqStart")->enabled()) << "the window is unlocked";
}

INSTANTIATE_TEST_SUITE_P(TableMaking, CondSaturationQuestion,
                         ::testing::Values(SaturationQuestion{"MovedAndTested", vbOK, true},
                                           SaturationQuestion{"Skipped", vbCancel, false}),
                         [](const ::testing::TestParamInfo<SaturationQuestion>& i) { return i.param.name; });

// ---- the range box ----------------------------------------------------------------------------------------

struct RangeCase {
    const char* name;
    const char* reading;
    // The bound as the generator is sent it; boundTenths is the same level as the table keeps it,
    // in tenths of a dB: "-107.0" becomes -1070.
    const char* boundSent;
    qint16 boundTenths;
};

class CondRangeBox : public CondControls, public ::testing::WithParamInterface<RangeCase> {};

// The meter's fixed reading never reaches the target, so the level runs on until it passes a bound
// and the box opens. Ignore must then send the bound itself, dwell there and record it, and go on
// to the next step.
TEST_P(CondRangeBox, IgnoreDwellsAtTheBoundTheLevelWentPast) {
    const RangeCase& c = GetParam();
    setUp = [](model::TestSettings& s) {
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    prepare(QString::fromLatin1(c.reading));
    calibrationTab();
    int boxes = 0;
    QStringList levelsAtBox;
    // This answer serves only once; the one registered after it takes the following boxes and ends
    // the run, which would otherwise ask at each further point.
    dialogs.whenText("Level out of RANGE").answer(vbIgnore).times(1).whileOpen([&] {
        ++boxes;
        // A snapshot of the levels sent so far, so the first entry beyond it is the one that
        // Ignore caused.
        levelsAtBox = sent("TxtLevel");
    });
    dialogs.whenText("Level out of RANGE").answer(vbAbort);
    click("cmdMakeExec");
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    ASSERT_GE(boxes, 1);
    // the start's RF off (its item emptied first), then RF on
    EXPECT_EQ(sent("TxtRFOffON").mid(0, 3), (QStringList{"", "OFF", "ON"}));
    EXPECT_EQ(pokesOf(generator).filter("TxtRFOffON").size() >= 2, true);
    // Ignore sent the bound the level went past, and the step recorded that level
    const QStringList levels = sent("TxtLevel");
    ASSERT_GT(levels.size(), levelsAtBox.size());
    EXPECT_EQ(levels[levelsAtBox.size()], QString::fromLatin1(c.boundSent));
    EXPECT_EQ(store().CondCalVectorData.Readings[0][0], c.boundTenths);
    for (const QString& l : levels) EXPECT_LE(vb::Val(l), 10.0) << "never above the maximum";
}

// A zero reading makes each calibration step +10 dB, which soon passes the maximum. 9999 W is
// about 4242 V by 6 sqrt(50 P), so the level is driven down past the minimum.
INSTANTIATE_TEST_SUITE_P(
    Levelling, CondRangeBox,
    ::testing::Values(RangeCase{"NoReadingClimbsPastTheMaximum", "0.000 mW|1.000 mW|10.000 uW", "10.0", 100},
                      RangeCase{"AHugeReadingFallsPastTheMinimum", "9999.0 W|1.000 mW|10.000 uW", "-107.0", -1070}),
    [](const ::testing::TestParamInfo<RangeCase>& i) { return i.param.name; });

// ---- CW, multi-scan rows, long dwells, Measure ---------------------------------------------------------------

TEST_F(CondControls, CwModeStaysOnTheTablePointOfItsFrequency) {
    // -1 is the "on" value of this setting, as for MultiScan further down.
    setUp = [](model::TestSettings& s) {
        s.CWOn = -1;
        s.CWFreq = 80;
    };
    prepare();
    startTest();
    EXPECT_EQ(phase(), RunPhase::CwHold);
    EXPECT_EQ(caption("lbStatus", 0), "CW MODE");
    EXPECT_EQ(sent("TxtLevel"), QStringList{"-20.0"}) << "the table level of the CW point";
    const QStringList freqs = sent("TxtFreq");
    ASSERT_EQ(freqs.size(), 1);
    // The frequency sent is that of the table point belonging to 80 MHz, which may lie a little
    // beside it; half a megahertz is allowed.
    EXPECT_NEAR(vb::Val(freqs.first()), 80, 0.5);
    EXPECT_FALSE(window->find("cmdPause")->enabled());
    // One hour passes in a single jump and then another in small stretches, so a dwell timer left
    // running would show itself in either way.
    clock.advance(3600000);
    DoEventsOnce();
    runUntil([] { return false; }, 3600000);
    EXPECT_EQ(sent("TxtFreq").size(), 1) << "no stepping";
    // a pause and a continue go back to the CW frequency
    click("cmdMakePause");
    click("cmdMakePause");
    EXPECT_EQ(phase(), RunPhase::CwHold);
    runUntil([] { return false; }, 60000);
    // Continuing must not send the frequency a second time.
    EXPECT_EQ(sent("TxtFreq").size(), 1);
    dialogs.whenText("to FINISH?").answer(vbOK);
    click("cmdExec");
    EXPECT_TRUE(idle());
    EXPECT_EQ(sent("TxtRFOffON").last(), "OFF");
}

// 500 MHz has no point in the table, so no level is known for it. The run has to end before any
// frequency is sent, and the window must be unlocked again.
TEST_F(CondControls, ACwFrequencyOutsideTheTableEndsTheRun) {
    setUp = [](model::TestSettings& s) {
        s.CWOn = -1;
        s.CWFreq = 500;
    };
    prepare();
    startTest();
    EXPECT_TRUE(idle());
    EXPECT_EQ(count("Cannot find related level"), 1);
    EXPECT_TRUE(sent("TxtFreq").isEmpty());
    EXPECT_TRUE(window->find("tbFreqStart")->enabled());
}

TEST_F(CondControls, MultiScanRowsSweepInOrderAndTheSingleSetupComesBack) {
    // The rows rise without overlapping, which lets the loop below tell from a frequency alone
    // which row it belongs to.
    const std::pair<float, float> rows[] = {{0.15f, 0.3f}, {10, 20}, {100, 110}};
    setUp = [&rows](model::TestSettings& s) {
        s.MultiScan = -1;
        s.MsRowCount = 3;
        s.StepInPercent = 1;  // the step type of the table last taken into use
        for (int i = 0; i < 3; ++i) {
            const auto k = std::size_t(i);
            s.MsStartFreq[k] = rows[i].first;
            s.MsStopFreq[k] = rows[i].second;
            s.MsStepPercent[k] = 1;
            s.MsStepFreq[k] = 1;
            // Different from the single scan's 1000 ms, so the check at the end notices if a row's
            // value stays in the settings.
            s.MsDwell[k] = 500;
            s.MsTestLevel[k] = 10;
            s.MsModIndex[k] = 0;
            s.MsDepth[k] = 80;
            s.MsTableName[k].set(QStringLiteral("tabc_10"));
        }
    };
    prepare();
    // startTest() is not used here because it registers an answer for the table question, and this
    // start must not ask that question.
    window->tabStrip("SSTMain")->setTab(1);
    store().TestMethod = 0;
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    click("cmdExec");
    EXPECT_EQ(count("Selected Calibration Table is \"tabc_10\", would you like to change it?"), 0)
        << "a multi-scan start asks for no table";
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    // each row's frequencies, in row order
    const QStringList freqs = sent("TxtFreq");
    // Moves on to the next row when a frequency lies beyond the stop of the present one. The 0.001
    // absorbs the rounding of the text sent, and row < 2 keeps the index inside the three rows.
    int row = 0;
    for (const QString& f : freqs) {
        const double mhz = vb::Val(f);
        while (row < 2 && mhz > rows[row].second + 0.001) ++row;
        // A row begins at a point of the table, which may lie just under the row's start: for 10
        // MHz down to 9.95 is accepted.
        EXPECT_GE(mhz, rows[row].first * 0.995) << f.toStdString() << ": the start on the table's grid";
        EXPECT_LE(mhz, rows[row].second + 0.001) << f.toStdString();
    }
    // Without this the loop would also pass if the later rows had never been swept.
    ASSERT_EQ(row, 2) << freqs.join(" ").toStdString() << messages().join(" / ").toStdString();
    EXPECT_EQ(freqs.last(), "110.000 MHz");
    int breaks = 0;
    for (const model::TracePoint& p : model::theTrace().Points) breaks += p.isBreak();
    // Three rows have two gaps between them; a break after the last row would make it three.
    EXPECT_EQ(breaks, 2) << "a break record between rows";
    EXPECT_EQ(count("Test Finished"), 1);
    // the single-scan set-up is back
    EXPECT_EQ(store().CondSettings.StartFreq, 0.15f);
    EXPECT_EQ(store().CondSettings.StopFreq, 230.0f);
    EXPECT_EQ(store().CondSettings.Dwell, 1000.0f);
    EXPECT_EQ(run().state().CondScanRow, 0);
}

TEST_F(CondControls, ADwellOfAMillionMillisecondsIsHeldWhole) {
    setUp = [](model::TestSettings& s) {
        // That is 1000 seconds, far more than the 65,535 an unsigned 16-bit interval could hold,
        // so any cut in the value would shorten the dwell visibly.
        s.Dwell = 1000000;
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    prepare();
    startTest();
    ASSERT_EQ(phase(), RunPhase::Dwelling);
    EXPECT_EQ(window->timer("TimerDwell")->interval(), 1000000);
    // Stops one second before the dwell is over; the next wait then allows ten seconds for the
    // step to come.
    runUntil([&] { return sent("TxtFreq").size() > 1; }, 999000);
    EXPECT_EQ(sent("TxtFreq").size(), 1) << "still dwelling on the first step";
    ASSERT_TRUE(runUntil([&] { return sent("TxtFreq").size() > 1; }, 10000));
}

// In a pause the RF is off and the operator has the generator in hand. RF, modulation and level
// must be sent as soon as they are pressed, while the sweep stands still until the second press of
// Pause.
TEST_F(CondControls, InAPauseTheOperatorSwitchesRfAndModulationAndStepsTheLevel) {
    setUp = [](model::TestSettings& s) {
        s.StartFreq = 10;
        s.StopFreq = 12;
    };
    prepare();
    startTest();
    EXPECT_FALSE(window->find("cmdRF")->enabled()) << "not while the run goes";
    click("cmdMakePause");
    ASSERT_EQ(phase(), RunPhase::Paused);
    EXPECT_EQ(sent("TxtRFOffON").last(), "OFF");
    EXPECT_EQ(caption("cmdRF"), "RF OFF");
    // the operator presses RF and MOD
    window->check("cmdRF")->setValue(1);
    click("cmdRF");
    EXPECT_EQ(sent("TxtRFOffON").last(), "ON");
    EXPECT_EQ(caption("cmdRF"), "RF ON");
    window->check("cmdMod")->setValue(1);
    click("cmdMod");
    EXPECT_EQ(caption("cmdMod"), "MOD ON");
    EXPECT_EQ(sent("TxtModOnOff").last(), "ON");
    // a level step of 0.1 dB, sent at once; none past the generator's maximum
    const float level = store().CurLevel;
    click("cmdLevelSpinUp");
    EXPECT_FLOAT_EQ(store().CurLevel, level + 0.1f);
    // Compared through the same text function that formats the level item, so the check does not
    // depend on how many decimals are sent.
    EXPECT_EQ(sent("TxtLevel").last(), driverlink::levelItemText(store().CurLevel));
    const int freqs = int(sent("TxtFreq").size());
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(int(sent("TxtFreq").size()), freqs) << "no step while paused";
    click("cmdMakePause");
    // The run goes back to stepping, and the wait below shows that it still reaches its end after
    // what the operator changed.
    EXPECT_EQ(phase(), RunPhase::Stepping);
    ASSERT_TRUE(runUntil([&] { return idle(); }));
}

TEST_F(CondControls, MeasureOutsideARunNeedsAPowerMeter) {
    prepare();
    // prepare() has already chosen this meter, so the second double-click takes the choice back.
    choose(1, "BENCH CDN METER");  // chosen again: no power meter any more
    ASSERT_FALSE(model::instruments().SelPowerMeter);
    click("cmdMeasures");
    EXPECT_EQ(count("Power Meter is not selected"), 1);
    // The refusal leaves the manual request set but starts no measurement.
    EXPECT_TRUE(isSet(store().ManualMeasure));
    EXPECT_FALSE(isSet(store().MeasureActive));
    // with the meter: one reading shown, and nothing runs afterwards
    choose(1, "BENCH CDN METER");
    // The reading of 1.000 mW is 0 dBm at the meter, and with the 40 dB of the coupler added the
    // label shows 40.0 dBm.
    click("cmdMeasures");
    EXPECT_FALSE(isSet(store().MeasureActive));
    EXPECT_EQ(caption("lbFwdMeas"), "40.0 dBm") << "1 mW through the coupler's 40 dB";
    EXPECT_TRUE(idle());
}

}  // namespace
}  // namespace tarvo::conducted::testing
