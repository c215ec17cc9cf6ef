// The radiated run's controls on the simulated bench: refusals that give the window back, a pause
// taken at the end of a dwell with the event log, a break point, the start delay, multi-scan rows, the
// overwrite question of the calibration start, "Ignore" at "Level out of RANGE", the calibration button
// during the saturation test, and a calibration cancelled at a position prompt; multi-scan rows on a slow
// machine.
#include "radbench.h"

#include "driverlink/hooks.h"
#include "model/leveltables.h"
#include "model/textfiles.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "shell/eventlog.h"
#include "shell/infodialog.h"
#include "shell/progresswindow.h"

namespace tarvo::radiated::e2e {
namespace {

class RunControls : public RadBench {
protected:
    model::TestSettings& twoClosedLoopRows();
};

void expectUnlockedIdle(AerixMainUi& w) {
    EXPECT_EQ(w.run().phase(), RunPhase::Idle);
    EXPECT_TRUE(isSet(store().ControlsEnabled)) << "the window is given back";
    EXPECT_TRUE(w.find(QStringLiteral("tbFreqStart"))->enabled());
    EXPECT_EQ(w.find(QStringLiteral("cmdExec"))->caption(), "Start Test");
}

// ---- refusals ------------------------------------------------------------------------------------

struct Refusal {
    const char* name;
    float start, stop;
    bool generator;  // a generator is chosen
    bool calibration;
    const char* message;
    float stepPercent = 1;
    bool beforeInfo = false;        // a test refused at START, before the test-information dialog
    bool fieldMeter = false;        // the field probe is chosen too
    const char* table = "REFUSED";  // the calibration's table name
};

class Refusals : public RadBench, public ::testing::WithParamInterface<Refusal> {};

TEST_P(Refusals, TellTheOperatorAndGiveTheWindowBack) {
    const Refusal& c = GetParam();
    RadSetup r;
    r.start = c.start;
    r.stop = c.stop;
    r.stepPercent = c.stepPercent;
    r.tableStandard = c.calibration;  // a test: closed loop, no table asked for
    writeSettings(r);
    open();
    if (c.generator) choose(0, QStringLiteral("BENCH Q51"));
    if (c.fieldMeter) choose(2, QStringLiteral("BENCH FIELD PROBE"));
    if (c.calibration) {
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), QString::fromLatin1(c.table));
        click(QStringLiteral("cmdMakeExec"));
    } else {
        click(QStringLiteral("cmdExec"));
        if (c.beforeInfo)
            EXPECT_EQ(shell::existingInfoUi(), nullptr) << "no test information is asked for";
        else
            infoDone();
    }
    EXPECT_EQ(count(QLatin1String(c.message)), 1) << messages().join('|').toStdString();
    expectUnlockedIdle(*window);
    EXPECT_FALSE(isSet(store().MakingTable));
    EXPECT_TRUE(generatorCommands().filter(QStringLiteral("#SRFO ON")).isEmpty());
    // RF was never on: no report is left, not even its header
    EXPECT_TRUE(QDir(path(QStringLiteral("Reports"))).entryList(QDir::Files).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(
    Start, Refusals,
    ::testing::Values(Refusal{"StartNotBelowStop", 200, 200, true, false, "START Freq. HIGHER Then STOP Freq", 1, false,
                              true},
                      Refusal{"NoGenerator", 80, 200, false, false, "Generator is not selected", 1, true},
                      Refusal{"NoFieldMeter", 80, 200, true, false, "Field Meter is not selected", 1, true},
                      Refusal{"CalibrationWithoutGenerator", 80, 200, false, true,
                              "Generator is not selected.\r\nIt is necessary to produce the field."},
                      Refusal{"CalibrationBeyondTheTablePoints", 0.01f, 1000, true, true, "Too many STEPs!", 0.5f},
                      Refusal{"CalibrationNamedLongerThanTheSettingsKeep", 80, 200, true, true,
                              "it is 56 characters long in the settings file", 1, false, false,
                              "TTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTTT 3 V-m"}),
    [](const auto& info) { return std::string(info.param.name); });

// A test refused after the test information, before RF was ever on (its generator's driver program is
// missing, so its check fails): the header Done wrote is taken back, no report holds a header alone.
TEST_F(RunControls, ATestRefusedAfterTheTestInformationLeavesNoReport) {
    openClosedLoopTest(110);
    ASSERT_TRUE(QFile::remove(path(QStringLiteral("Generators/TarvoQ51"))));
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Check your instruments setup.")), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(QDir(path(QStringLiteral("Reports"))).entryList(QDir::Files).isEmpty());
    expectUnlockedIdle(*window);
}

// The report states the test's own time: from its sweep's begin (the information given) to its end, not
// the minutes the operator spent in the test-information dialog after START.
TEST_F(RunControls, TheReportsElapsedTimeIsTheTestsOwnNotTheTimeTheInformationTook) {
    openClosedLoopTest(90);
    click(QStringLiteral("cmdExec"));
    shell::InfoDialog* info = shell::existingInfoUi();
    ASSERT_NE(info, nullptr) << messages().join('|').toStdString();
    clock.advance(105 * 1000);  // the operator types the test's information
    info->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("RAD1"));
    const qint64 began = clock.nowMs();
    qint64 ended = -1;
    dialogs.whenText(QStringLiteral("Test Finished")).whileOpen([&] { ended = clock.nowMs(); });
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    ASSERT_GT(ended, began) << messages().join('|').toStdString();
    const QStringList end =
        files::readTextLines(path(QStringLiteral("Reports/RAD1.txt"))).filter(QStringLiteral("End Test - Time: "));
    ASSERT_EQ(end.size(), 1);
    const QStringList hms = end.first().section(QStringLiteral("Elapsed Time: "), 1).trimmed().split(':');
    ASSERT_EQ(hms.size(), 3) << end.first().toStdString();
    const int stated = hms[0].toInt() * 3600 + hms[1].toInt() * 60 + hms[2].toInt();
    EXPECT_NEAR(stated, (ended - began) / 1000.0, 1.0) << end.first().toStdString();
    EXPECT_LT(stated, 105) << end.first().toStdString();
}

// ---- pause, break point, start delay ------------------------------------------------------------------

TEST_F(RunControls, PauseAtTheEndOfADwellThenTheEventLogContinuesIt) {
    openClosedLoopTest(110);
    // a start delay of 5 s, counted on the clock without letting anything run
    window->check(QStringLiteral("chkStartDelay"), 0) ? window->check(QStringLiteral("chkStartDelay"), 0)->setValue(1)
                                                      : window->check(QStringLiteral("chkStartDelay"))->setValue(1);
    auto* delay = window->textBox(QStringLiteral("tbStartDelay"), 0)
                      ? window->textBox(QStringLiteral("tbStartDelay"), 0)
                      : window->textBox(QStringLiteral("tbStartDelay"));
    delay->setText(QStringLiteral("5"));
    store().RadSettings.BreakFreq[0] = 100;
    store().RadSettings.BreakComment[0].set(QStringLiteral("Look at the EUT"));
    bool rfOffAtBreak = false;
    dialogs.whenText(QStringLiteral("Look at the EUT")).answer(vbOK).whileOpen([&] { rfOffAtBreak = rfLastOff(); });
    click(QStringLiteral("cmdExec"));
    const qint64 beforeDone = clock.nowMs();
    infoDone();
    EXPECT_GE(clock.nowMs() - beforeDone, 5000);  // the countdown
    EXPECT_EQ(shell::openWaitingUi(), nullptr);   // and its window gone
    ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 3; }));
    click(QStringLiteral("cmdPause"));  // a request: taken when the dwell ends
    EXPECT_NE(phase(), RunPhase::Paused);
    ASSERT_TRUE(runUntil([this] { return phase() == RunPhase::Paused; }));
    EXPECT_TRUE(rfLastOff());
    EXPECT_EQ(caption(QStringLiteral("cmdPause")), "Continue");
    EXPECT_TRUE(window->find(QStringLiteral("cmdPause"))->enabled());  // the operator's Continue
    EXPECT_TRUE(window->find(QStringLiteral("cmdExec"))->enabled());   // and Abort Test
    EXPECT_TRUE(window->find(QStringLiteral("cmdRF"))->enabled());     // the operator has the bench
    EXPECT_TRUE(caption(QStringLiteral("lbStatus"), 0).contains(QStringLiteral("S T O P P E D    (pause)")));
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_NE(log, nullptr);
    log->button(QStringLiteral("cmdSave"))->fire(Event::Click);  // the entry saved: the run stays paused
    EXPECT_EQ(phase(), RunPhase::Paused);
    const double readAt = bench->generatorState()->freqMhz;  // the point read before the pause
    click(QStringLiteral("cmdPause"));                       // the continue: the run goes on
    EXPECT_EQ(caption(QStringLiteral("cmdPause")), "Pause");
    // RF back on with the next point, never on the point already read
    ASSERT_TRUE(runUntil([this] { return !rfLastOff(); }));
    EXPECT_GT(bench->generatorState()->freqMhz, readAt + 0.001);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_TRUE(rfOffAtBreak);
    EXPECT_EQ(count(QStringLiteral("Look at the EUT")), 1);
    EXPECT_EQ(
        dialogs.recordsOf(QStringLiteral("MsgBox")).at(messages().indexOf(QStringLiteral("Look at the EUT"))).title,
        "Break point  1");
    EXPECT_EQ(messages().last(), "Test Finished");
    expectUnlockedIdle(*window);
}

// A closed-loop multi-scan test of two rows, 80-90 MHz at 10 V/m and 150-160 MHz at 3 V/m, in 5 % steps
// modulated AM 1 kHz at 80 %, its window open on the bench: the settings.
model::TestSettings& RunControls::twoClosedLoopRows() {
    RadSetup r;
    r.tableStandard = false;
    writeSettings(r);
    open();
    chooseBench(false);
    model::TestSettings& s = store().RadSettings;
    s.MultiScan = -1;
    s.MsRowCount = 2;
    const float starts[] = {80, 150}, stops[] = {90, 160};
    for (int i = 0; i < 2; ++i) {
        s.MsStartFreq[i] = starts[i];
        s.MsStopFreq[i] = stops[i];
        s.MsStepFreq[i] = 1;
        s.MsStepPercent[i] = 5;
        s.MsDwell[i] = 1000;
        s.MsModIndex[i] = 1;
        s.MsDepth[i] = 80;
        s.MsTestLevel[i] = i == 0 ? 10 : 3;
        s.MsCWOn[i] = 0;
    }
    s.StepInPercent = -1;
    return s;
}

TEST_F(RunControls, MultiScanRowsRunOneAfterTheOtherWithABreakBetween) {
    model::TestSettings& s = twoClosedLoopRows();
    const model::TestSettings before = s;
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1);
    const model::RunTrace& trace = model::theTrace();
    int breaks = 0;
    QList<float> rowOneFields, rowTwoFields;
    for (const model::TracePoint& p : trace.Points) {
        if (p.isBreak()) {
            ++breaks;
            continue;
        }
        (breaks == 0 ? rowOneFields : rowTwoFields) << p.Monitor;
        EXPECT_TRUE((p.GenFreq >= 80 && p.GenFreq <= 90) || (p.GenFreq >= 150 && p.GenFreq <= 160)) << p.GenFreq;
    }
    EXPECT_GE(breaks, 1);               // the row's end and the next row's start each mark the trace
    ASSERT_EQ(rowOneFields.size(), 4);  // 80, 84, 88.2, 90
    ASSERT_EQ(rowTwoFields.size(), 3);  // 150, 157.5, 160
    for (float f : rowOneFields) EXPECT_NEAR(f, 10.5, 0.55);  // each row at its own level
    for (float f : rowTwoFields) EXPECT_NEAR(f, 3.5, 0.55);
    EXPECT_EQ(store().RadSettings, before);  // the settings as before the run
    EXPECT_EQ(store().MultiScanRow, 0);
}

// A closed-loop multi-scan test on a slow machine, every exchange with the drivers taking 0.6 s (the clock moves
// that much at each event pass of the run): each row's first point gets its level and RF on before anything
// reads it, so the probe never reads a row's point with RF off and no point is taken for one measured without
// its field. The rows run as on a quick machine.
TEST_F(RunControls, MultiScanRowsOnASlowMachineSwitchRfOnBeforeTheirPointIsRead) {
    twoClosedLoopRows();
    const std::function<void()> yieldBefore = driverlink::services().yield;
    driverlink::services().yield = [&] {
        clock.advance(600);
        yieldBefore();
    };
    click(QStringLiteral("cmdExec"));
    infoDone();
    const bool ended = runUntilIdle();
    driverlink::services().yield = yieldBefore;
    ASSERT_TRUE(ended);
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(messages().filter(QStringLiteral("RF was off while the point")).isEmpty())
        << messages().join('|').toStdString();
    // every reading of the probe made with the field on
    const QList<testbench::BenchReading> readings = bench->meterReadings(QStringLiteral("TarvoHx75"));
    ASSERT_FALSE(readings.isEmpty());
    for (const testbench::BenchReading& reading : readings)
        EXPECT_TRUE(reading.generator.hasSignal())
            << "read at " << reading.generator.freqMhz << " MHz with RF off: " << reading.reply.toStdString();
    // both rows whole, each at its own level
    QList<float> fields;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) fields << p.Monitor;
    ASSERT_EQ(fields.size(), 7);  // 80, 84, 88.2, 90; 150, 157.5, 160
    for (int i = 0; i < fields.size(); ++i) EXPECT_NEAR(fields[i], i < 4 ? 10.5 : 3.5, 0.55) << i;
    EXPECT_TRUE(rfLastOff());
}

TEST_F(RunControls, MeasurementLogOfTheReportGoesToTempWithTheLogSwitch) {
    openClosedLoopTest(90);
    model::DebugLogOn = true;
    click(QStringLiteral("cmdExec"));
    shell::existingInfoUi()->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("My txt test"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    model::DebugLogOn = false;
    EXPECT_TRUE(exists(QStringLiteral("Reports/My txt test.txt")));
    // only the folder and the extension change
    const QStringList lines = files::readTextLines(path(QStringLiteral("Temp/My txt test.fnl")));
    ASSERT_GE(lines.size(), 5);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral("Ostrel Fendra - ")));
    EXPECT_EQ(lines[2], "Test Measurements value ");
    EXPECT_EQ(lines[3], "Gen.Freq.(MHz)\tGen.Level(dBm)\tForward(V/m)\tReverse(dBm)\tE Field(Vm)");
    const int points = model::theTrace().PointCount();
    ASSERT_EQ(points, 13);  // 80 .. 90 MHz in 1 % steps, the last at 90
    const QStringList data = lines.mid(4).filter(QStringLiteral("\t"));
    ASSERT_EQ(data.size(), points);
    const QStringList fields = data.first().split(QLatin1Char('\t'));
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].trimmed(), "80.000");
    EXPECT_EQ(fields[2].trimmed(), "---");  // no forward power measured: a field probe
    EXPECT_NEAR(fields[4].trimmed().toDouble(), 10.5, 0.55);
}

TEST_F(RunControls, TimedCwRowHoldsItsFrequencyForItsTime) {
    RadSetup r;
    r.tableStandard = false;
    writeSettings(r);
    open();
    chooseBench(false);
    model::TestSettings& s = store().RadSettings;
    s.MultiScan = -1;
    s.MsRowCount = 1;
    s.MsCWOn[0] = -1;
    s.MsCWFreq[0] = 100;
    s.MsTestLevel[0] = 10;
    s.MsModIndex[0] = 1;
    s.MsDepth[0] = 80;
    s.MsStartFreq[0] = s.MsStopFreq[0] = s.MsStepFreq[0] = s.MsStepPercent[0] = -1;
    s.CWTime = 20;
    click(QStringLiteral("cmdExec"));
    const qint64 started = clock.nowMs();
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_GE(clock.nowMs() - started, 20000);
    EXPECT_LT(clock.nowMs() - started, 40000);
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1);
    const QStringList frequencies = generatorCommands().filter(QStringLiteral("#SCFR"));
    ASSERT_FALSE(frequencies.isEmpty());
    for (const QString& f : frequencies) EXPECT_EQ(f, "#SCFR 100*");
    EXPECT_TRUE(rfLastOff());
    // the field was held at the test level while the row lasted
    EXPECT_NEAR(bench->model().radiatedField(100, bench->generatorState()->levelDbm, 1), 10.5, 0.55);
}

TEST_F(RunControls, DwellOfSixtyOneSecondsStepsEverySixtyTwo) {
    RadSetup r;
    r.stop = 82;  // three points of a table run
    r.dwell = 61000;
    r.tableName = QStringLiteral("FLAT");
    writeSettings(r);
    writeFlatTable(QStringLiteral("FLAT"), -20.0);
    open();
    chooseBench(true);
    dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
    click(QStringLiteral("cmdExec"));
    infoDone();
    QList<qint64> stepsAt;
    for (int k = 1; k <= 3; ++k) {
        ASSERT_TRUE(runUntil([k] { return store().PointIndex >= k; }));
        stepsAt << clock.nowMs();
    }
    for (int k = 1; k < 3; ++k) {
        EXPECT_GE(stepsAt[k] - stepsAt[k - 1], 62000);
        EXPECT_LT(stepsAt[k] - stepsAt[k - 1], 63000);  // the commands' own waits on top
    }
    ASSERT_TRUE(runUntilIdle());
}

// ---- calibration controls ---------------------------------------------------------------------------

TEST_F(RunControls, TableNameDialogAndTheDataOrChartView) {
    writeSettings(RadSetup{});
    open();
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("CALX  "));
    dialogs.queueFile(QStringLiteral("CALNEW"));
    click(QStringLiteral("cmdMakeFile"));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text(), "CALNEW  ");
    const ScriptedDialogs::Record save = dialogs.recordsOf(QStringLiteral("Save")).last();
    EXPECT_EQ(save.text, "Save FILE TABLE as");
    EXPECT_EQ(save.filter, "Table Files (*.Fac)|*.Fac");
    EXPECT_EQ(save.flags, 8194);
    EXPECT_EQ(save.defaultText, "CALX.Fac");      // the name as the calibration's start takes it
    dialogs.queueFile(QStringLiteral("CALNEW"));  // the first 8 characters of the name in use
    click(QStringLiteral("cmdMakeFile"));
    EXPECT_EQ(count(QStringLiteral("Files cannot have the same name")), 1);
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text(), "CALNEW  ");
    dialogs.queueFileCancel();
    click(QStringLiteral("cmdMakeFile"));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text(), "CALNEW  ");
    dialogs.queueFile(QStringLiteral("Cal 1.5 dB"));  // a lab's name by its level: every dot its own
    click(QStringLiteral("cmdMakeFile"));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text(), "Cal 1.5 dB  ");

    window->find(QStringLiteral("cmdMakeChart"))->setEnabled(true);
    window->find(QStringLiteral("cmdMakeChart"))->setCaption(QStringLiteral("View Data"));
    click(QStringLiteral("cmdMakeChart"));
    EXPECT_EQ(caption(QStringLiteral("cmdMakeChart")), "View Chart");
    EXPECT_TRUE(window->find(QStringLiteral("pctSetupTable"))->visible());
    EXPECT_FALSE(window->find(QStringLiteral("pctGraph"))->visible());
    store().TableChartDrawn = kFalse;
    click(QStringLiteral("cmdMakeChart"));
    EXPECT_EQ(caption(QStringLiteral("cmdMakeChart")), "View Data");
    EXPECT_TRUE(window->find(QStringLiteral("pctGraph"))->visible());
    EXPECT_TRUE(isSet(store().TableChartDrawn));  // the scales drawn once
}

TEST_F(RunControls, ExistingTableIsAskedAboutByItsTrimmedName) {
    RadSetup r;
    r.stop = 84;
    r.positions = 4;
    writeSettings(r);
    QFile existing(path(QStringLiteral("Calibrations/KEEP.FAC")));
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write(QByteArray(3503, '\0'));
    existing.close();
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("KEEP  "));  // as the name dialog leaves it
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbCancel);
    click(QStringLiteral("cmdMakeExec"));
    EXPECT_EQ(count(QStringLiteral("KEEP    allready exists !   \r\n Overwrite it?")), 1)
        << messages().join('|').toStdString();
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/KEEP.FAC")), 3503);
    EXPECT_FALSE(isSet(store().MakingTable));
    expectUnlockedIdle(*window);
}

TEST_F(RunControls, IgnoreHoldsTheLowerLimitThroughTheDwell) {
    RadSetup r;
    r.stop = 84;
    r.positions = 4;
    writeSettings(r);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("IGNORED"));
    // an amplifier too weak for the field: the levelling climbs past the generator's upper limit
    bench->set(QStringLiteral("amplifier.gain"), QStringLiteral("0"));
    int questionAt = -1;
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(vbIgnore).times(1).whileOpen([&] {
        questionAt = int(generatorCommands().size());
    });
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(vbAbort);
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    ASSERT_GE(questionAt, 0) << messages().join('|').toStdString();
    // after Ignore: the lower limit, RF on, then nothing changes the level until the next frequency
    const QStringList after = generatorCommands().mid(questionAt);
    const int lower = int(after.indexOf(QRegularExpression(QStringLiteral("^#SCLV -10[0-9]\\.0 dBm\\*$"))));
    ASSERT_GE(lower, 0) << after.join(' ').toStdString();
    const int nextFreq = int(after.indexOf(QRegularExpression(QStringLiteral("^#SCFR .*$")), lower));
    ASSERT_GT(nextFreq, lower);
    EXPECT_TRUE(after.mid(lower + 1, nextFreq - lower - 1).filter(QStringLiteral("#SCLV")).isEmpty())
        << after.mid(lower, nextFreq - lower + 1).join(' ').toStdString();
}

TEST_F(RunControls, CalibrationButtonDuringTheSaturationTestOnlyStopsIt) {
    RadSetup r;
    r.stop = 120;
    r.stepPercent = 5;
    r.positions = 4;
    r.saturationTest = true;
    writeSettings(r);
    open();
    chooseBench(true);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("STOPPED"));
    // the operator clicks the calibration button while the test lets the event loop run
    int yields = 0;
    driverlink::services().yield = [&] {
        DoEventsOnce();
        if (isSet(store().SatTestRunning) && ++yields == 12) click(QStringLiteral("cmdMakeExec"));
    };
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    const QStringList lines = files::readTextLines(path(QStringLiteral("Temp/Saturation Test.txt")));
    const int rows = int(lines.filter(QStringLiteral("\t - \t")).size()) - 1;  // the head line has one too
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, 10);                                        // stopped before the last of the ten points
    EXPECT_EQ(count(QStringLiteral("Be aware set limit")), 1);  // no second calibration started
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/STOPPED.FAC")), 3503);
    EXPECT_FALSE(isSet(store().SatTestRunning));
    EXPECT_TRUE(rfLastOff());
}

TEST_F(RunControls, CancelAtTheSecondPromptMakesATableFromPositionOne) {
    RadSetup r;
    r.stop = 84;
    r.positions = 4;
    writeSettings(r);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("FIRSTONLY"));
    atMove = [this](int position) {
        if (position == 1) dialogs.queueAnswer(vbCancel);  // the next box: the prompt for position 2
    };
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("want to finish  ?")), 1);
    EXPECT_EQ(count(QStringLiteral("Make a table anyway?")), 1);
    // an aborted calibration's table is kept under its own name
    EXPECT_EQ(sizeOf(QStringLiteral("Calibrations/FIRSTONLY_Aborted.FAC")), 3503);
    EXPECT_FALSE(exists(QStringLiteral("Calibrations/FIRSTONLY.FAC")));
    model::RadCalVector v;
    model::RadCalLevels l;
    ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/tab_10.VEC")), v, l), 0);
    for (int p = 1; p < 16; ++p)
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(v.Readings[std::size_t(p)][std::size_t(i)], v.Readings[0][std::size_t(i)]);
    EXPECT_TRUE(rfLastOff());
    expectUnlockedIdle(*window);
}

}  // namespace
}  // namespace tarvo::radiated::e2e
