// The stripline on the simulated bench: the table-making calibration levelled on the field probe, the
// test that replays its table, and a multi-scan run whose CW row is timed.
#include "autorunbench.h"

#include "model/conversions.h"
#include "model/eutmonitoring.h"
#include "model/levellingchoices.h"
#include "model/methodrules.h"
#include "model/results.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

namespace tarvo::automotive::testing {
namespace {

class StriplineRun : public AutoRunBench {
protected:
    QString calibrate() { return calibrateStripline(); }

    model::AutoTable readTable() {
        model::AutoTable t;
        EXPECT_TRUE(
            model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_100.A5T"), t));
        return t;
    }
};

TEST_F(StriplineRun, CalibrationLevelsTheFieldIntoItsToleranceAndReportsTheNetPower) {
    testsupport::RowWatch rows(*bench);
    const QString tablePath = calibrate();
    // every point's row: the level sent, held with RF on when the probe read the field it shows
    std::vector<testsupport::RowColumn> columns = powerColumns(QStringLiteral("TarvoM42DUAL"), 0.0051);
    columns.push_back(testsupport::replyColumn(QStringLiteral("Field"), QStringLiteral("V/m"),
                                               QStringLiteral("TarvoK81Strip"), 0, testsupport::ReplyAs::Number, 0,
                                               0.0051));
    EXPECT_TRUE(rows.agree(columns));
    ASSERT_TRUE(QFileInfo(tablePath).isFile()) << texts().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(tablePath).size(), model::AutoTable::Size);
    const model::AutoTable t = readTable();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const float level = tableLevel(t, int(i));
        const double field = model.striplineField(freqs[i], level);
        EXPECT_GE(field, 100 * std::pow(10.0, -0.1 / 20) - 0.01) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_LE(field, 110 * std::pow(10.0, 0.1 / 20) + 0.01) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_GT(t.ForwardDbm[i], t.ReverseDbm[i]);
    }
    EXPECT_FLOAT_EQ(t.TestLevel, 100);
    saveChart(QStringLiteral("autorun-stripline-calibration-chart"));

    const QStringList reports = reportFiles();
    ASSERT_EQ(reports.size(), 1);
    const QStringList lines = files::readTextLines(bench->path(QStringLiteral("Reports/") + reports[0]));
    // the report's own lines, then the levelling choices the calibration ran with
    const QStringList choices = model::levellingReportLines({}, true);
    ASSERT_EQ(lines.size(), 12 + int(freqs.size()) + choices.size());
    EXPECT_EQ(lines.mid(12 + int(freqs.size())), choices);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" T a r v o  Fendra - ISO11452_5 - Stripline   Date: ")));
    EXPECT_EQ(lines[7], QStringLiteral("\tTest limit: 100 V/m"));
    EXPECT_TRUE(lines[11].endsWith(QStringLiteral("Net Power(Watt)")));
    for (int i = 11; i < 12 + int(freqs.size()); ++i) EXPECT_EQ(lines[i].size(), 85) << lines[i].toStdString();
    // the net power column is forward less reverse, in watts
    const QString first = lines[12];
    const float net = model::DbmDiffWatt(t.ForwardDbm[0], t.ReverseDbm[0]);
    EXPECT_NEAR(first.mid(65).trimmed().toDouble(), net, 0.05 + net * 1e-4);
}

// With "Levelling = computed" beside the settings file the table making computes each level from the field
// read: the stepped levelling's table within a tenth of a dB. Its results beside the report hold the field
// of every point.
TEST_F(StriplineRun, ComputedLevellingMakesTheSteppedTableAndKeepsTheFieldOfEveryPoint) {
    calibrate();
    const model::AutoTable stepped = readTable();
    const int computedFrom = commandCount();
    model::LevellingChoices choices;
    choices.levelling = model::LevellingMethod::Computed;
    ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(run().context().settingsFilePath()), choices));
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbYes);
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
    const model::AutoTable computed = readTable();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    for (std::size_t i = 0; i < freqs.size(); ++i)
        EXPECT_NEAR(tableLevel(computed, int(i)), tableLevel(stepped, int(i)), 0.101) << freqs[i] << " MHz";
    // fewer levels sent than the stepped levelling sent
    const QStringList commands = generatorCommands();
    auto levels = [&commands](qsizetype from, qsizetype to) {
        return std::count_if(commands.begin() + from, commands.begin() + to,
                             [](const QString& c) { return c.startsWith(QLatin1String("#SCLV ")); });
    };
    EXPECT_LT(levels(computedFrom, commands.size()), levels(0, computedFrom));

    // the newest report (the two calibrations may have ended within the second that names it)
    const QStringList reports =
        QDir(bench->path(QStringLiteral("Reports"))).entryList({QStringLiteral("*.WHL")}, QDir::Files, QDir::Time);
    ASSERT_FALSE(reports.isEmpty());
    QFile file(
        model::fileBesideReport(bench->path(QStringLiteral("Reports/") + reports.first()), QStringLiteral("csv")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    model::RunResults results;
    ASSERT_TRUE(model::parseResultsCsv(file.readAll(), results));
    ASSERT_EQ(results.points().size(), freqs.size());
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const model::ResultPoint& p = results.points()[i];
        EXPECT_EQ(p.position, 1);
        const auto field = std::find_if(p.readings.begin(), p.readings.end(), [](const model::ResultReading& r) {
            return r.name == QLatin1String("Field") && r.unit == QLatin1String("V/m");
        });
        ASSERT_NE(field, p.readings.end()) << i;
        EXPECT_NEAR(*field->value, model.striplineField(freqs[i], tableLevel(computed, int(i))), 2.0) << i;
    }
}

TEST_F(StriplineRun, TestReplaysTheTableAndRecordsTheTestValues) {
    calibrate();
    const model::AutoTable t = readTable();
    striplineSettings();
    store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    ASSERT_EQ(store().TestMethod, 5);
    const int testStart = commandCount();  // what the generator held during the calibration does not count
    testsupport::RowWatch rows(*bench);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd()) << phaseName(run().phase()) << " " << store().CurFreq << " "
                            << texts().join(" | ").toStdString() << " status "
                            << window->label(QStringLiteral("lbStatus"), 0)->caption().toStdString();
    EXPECT_TRUE(rows.agree(powerColumns(QStringLiteral("TarvoM42DUAL"), 0.051)));
    // the stripline test reads no monitor: its results have no monitor column
    for (const model::ReadingColumn& c : model::theResults().readingColumns())
        EXPECT_NE(c.name, QStringLiteral("Monitor")) << c.heading().toStdString();

    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const std::vector<StripTestValue> values = recordedStripValues();
    ASSERT_EQ(values.size(), freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        EXPECT_NEAR(values[i].Freq, freqs[i], freqs[i] * 1e-4);
        EXPECT_NEAR(values[i].GenLevel, tableLevel(t, int(i)), 0.01) << freqs[i] << " MHz";
        EXPECT_TRUE(generatorHeld(freqs[i], tableLevel(t, int(i)), testStart)) << freqs[i] << " MHz";
        EXPECT_NEAR(values[i].NetPower,
                    float(model::RadWattToDbm(model::DbmDiffWatt(values[i].FwdPower, values[i].RevPower))), 0.01);
        EXPECT_NEAR(values[i].FwdPower, t.ForwardDbm[i], 0.2) << freqs[i] << " MHz";
    }
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
    EXPECT_FALSE(rfOnAtSimulator());
}

// A stripline has no injection device: after a bulk-current-injection test (its table, made with the BCI
// probe, loaded, the probe still chosen on Devices) the stripline calibration's table names no device and
// no limit of that table, and the stripline test from it asks "No device registered in this table,
// continue anyway ?" before it runs.
TEST_F(StriplineRun, AfterABciTestTheStriplineTableNamesNoDeviceAndItsTestAsksAboutIt) {
    bciTestSetUp(2);
    startTest();
    ASSERT_TRUE(runToEnd());
    ASSERT_EQ(texts().last(), QStringLiteral("Test Finished")) << texts().join(" | ").toStdString();

    striplineSettings();
    choose(kDualMeter, kStripProbe);
    store().AutoDisplay.AutoGridNames[3].set(kBciDevice);  // the BCI probe stays chosen on Devices
    window->initDevCPGrid();
    ASSERT_TRUE(model::instruments().SelDevice);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->SetUpTable();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    const model::AutoTable t = readTable();
    EXPECT_EQ(t.Device.trimmed(), QString());
    EXPECT_EQ(t.LimitName.trimmed(), QString());
    EXPECT_FLOAT_EQ(t.TestLevel, 100);

    striplineSettings();
    store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    dialogs.clearRecords();
    startTest();
    EXPECT_EQ(texts().count(QStringLiteral("No device registered in this table, continue anyway ?")), 1)
        << texts().join(" | ").toStdString();
    EXPECT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
}

// The stripline test checks the EUT once before RF and never during the test: with EUT monitoring set up
// beside its settings file its START says so before anything else is asked or sent, and goes on only when the
// operator says so (No: the window idle, nothing sent, no test information asked for).
TEST_F(StriplineRun, WithEutMonitoringSetUpItsStartSaysTheTestDoesNotWatchTheEut) {
    open();
    striplineSettings();
    ASSERT_EQ(store().TestMethod, 5);
    model::EutMonitoring m;
    model::MonitorChannel lamp;
    lamp.name = QStringLiteral("EUT lamp");
    m.channels.push_back(lamp);
    const QString monitoring = model::eutMonitoringPath(run().context().settingsFilePath());
    ASSERT_TRUE(model::writeEutMonitoring(monitoring, m));
    dialogs.whenText(model::kEutNotWatchedWarning).answer(vbNo);
    dialogs.clearRecords();
    const int before = commandCount();
    window->button(QStringLiteral("cmdExec"))->click();
    ASSERT_EQ(texts().size(), 1) << texts().join(" | ").toStdString();
    EXPECT_TRUE(texts().first().startsWith(model::kEutNotWatchedWarning + QStringLiteral(": the ISO 11452-5 stripline "
                                                                                         "test checks the EUT once "
                                                                                         "before RF and never during "
                                                                                         "the test")))
        << texts().first().toStdString();
    EXPECT_TRUE(texts().first().contains(QDir::toNativeSeparators(monitoring))) << texts().first().toStdString();
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_EQ(shell::existingInfoUi() && shell::existingInfoUi()->isVisible(), false);
    EXPECT_EQ(commandCount(), before);
    EXPECT_FALSE(rfOnAtSimulator());
}

// Answered Yes, the test runs, and what the START said its report states, the report says: its settings say the
// test not monitored and why, and the PDF (the report's text, its statement of conformity) says the same.
TEST_F(StriplineRun, WithEutMonitoringSetUpAndGoneOnItsReportAndItsPdfStateTheTestNotMonitored) {
    calibrate();
    striplineSettings();
    store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    model::EutMonitoring m;
    model::MonitorChannel lamp;
    lamp.name = QStringLiteral("EUT lamp");
    m.channels.push_back(lamp);
    const QString settings = run().context().settingsFilePath();
    ASSERT_TRUE(model::writeEutMonitoring(model::eutMonitoringPath(settings), m));
    dialogs.whenText(model::kEutNotWatchedWarning).answer(vbYes);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runToEnd());
    const QString reportPath = shell::lastRun().reportPath;
    ASSERT_FALSE(reportPath.isEmpty());

    const QString why = model::unwatchedEutReason(model::BudgetMethod::Stripline, settings);
    ASSERT_FALSE(why.isEmpty());
    const QStringList lines = files::readTextLines(reportPath);
    const QStringList said = lines.filter(QStringLiteral("EUT monitoring:"));
    ASSERT_EQ(said.size(), 1) << lines.join("\n").toStdString();
    EXPECT_EQ(said.first().simplified(), QStringLiteral("EUT monitoring: not monitored: ") + why.simplified());

    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "poppler-utils is not installed (scripts/setup.sh installs it)";
    const QString pdf = shell::savePdfReportOf(reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("EUT monitoring: not monitored: the ISO 11452-5 stripline test")))
        << text.left(4000).toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("No statement of conformity: the EUT's behaviour was not monitored")))
        << text.right(3000).toStdString();
}

TEST_F(StriplineRun, StartAboveStopIsRefusedWithNothingSentAndTheWindowUnlocked) {
    calibrate();
    striplineSettings();
    store().AutoSettings.TableName.set(QStringLiteral("tab_100"));
    store().AutoSettings.StartFreq = 400;
    store().AutoSettings.StopFreq = 200;
    const int commandsBefore = int(bench->simulatorCommands().size());
    dialogs.clearRecords();
    startTest();
    EXPECT_TRUE(texts().contains(QStringLiteral("           Cannot Start Test:\r\nSTART Freq. HIGHER Then STOP Freq")))
        << texts().join(" | ").toStdString();
    for (const QString& c : bench->simulatorCommands().mid(commandsBefore)) {
        EXPECT_FALSE(c.startsWith(QLatin1String("#SCFR")) || c.startsWith(QLatin1String("#SCLV"))) << c.toStdString();
    }
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_TRUE(isSet(store().ControlsEnabled));
    EXPECT_TRUE(window->textBox(QStringLiteral("tbFreqStart"))->enabled());
    EXPECT_EQ(window->button(QStringLiteral("cmdExec"))->caption(), QStringLiteral("Start Test"));
    EXPECT_FALSE(rfOnAtSimulator());
}

// A single-scan CW stripline test holds its CW frequency at that point's table level until it is ended,
// also after an abort the operator cancels.
TEST_F(StriplineRun, CwTestHoldsItsTablePointThroughACancelledAbort) {
    calibrate();
    striplineSettings();
    model::TestSettings& s = store().AutoSettings;
    s.TableName.set(QStringLiteral("tab_100"));
    s.CWOn = kTrue;
    s.CWFreq = 50;
    const int testStart = commandCount();
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    forms::TimerScheduler::instance().runUntil([] { return false; }, 10000);
    dialogs.whenText(QStringLiteral("Sure you want")).answer(vbCancel);
    window->button(QStringLiteral("cmdExec"))->click();  // "Abort Test", then Cancel
    forms::TimerScheduler::instance().runUntil([] { return false; }, 20000);

    EXPECT_TRUE(run().isRunOn());
    EXPECT_TRUE(rfOnAtSimulator());
    const model::AutoTable t = readTable();
    const float level = tableLevel(t, model::AutoTableIndexOf(t, 50));
    const std::vector<GenState> held = generatorStates(testStart);
    ASSERT_FALSE(held.empty());
    for (const GenState& g : held) {
        EXPECT_NEAR(g.freq, 50, 0.5) << "the generator left the CW frequency";
        EXPECT_NEAR(g.level, level, 0.051) << "another point's level at the CW frequency";
    }
}

// A stripline calibration that cannot reach its field below the generator's maximum: the range box, RF
// off while it asks; Ignore dwells the step at the generator's minimum, Abort ends the run.
TEST_F(StriplineRun, FieldOutOfTheGeneratorRangeAsksAndIgnoreDwellsAtTheMinimum) {
    open();
    striplineSettings();
    choose(kDualMeter, kStripProbe);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->SetUpTable();
    store().AutoSettings.GenMaxLevel = -20;  // far too little for 100 V/m
    bool rfWhileAsked = false;
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(vbIgnore).times(2).whileOpen([&] {
        rfWhileAsked = rfWhileAsked || rfOnAtSimulator();
    });
    dialogs.whenText(QStringLiteral("Level out of RANGE")).answer(vbAbort);
    const int calStart = commandCount();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
    // the box's text, then the meters the levelling followed with their last readings
    const QStringList rangeBoxes = texts().filter(QStringLiteral("Level out of RANGE"));
    EXPECT_EQ(rangeBoxes.size(), 3);
    for (const QString& text : rangeBoxes)
        EXPECT_TRUE(text.startsWith(QStringLiteral("Level out of RANGE\r\n\"TARVO"))) << text.toStdString();
    EXPECT_EQ(dialogs.recordsOf(QStringLiteral("MsgBox")).value(0).title, QStringLiteral("ISO 11452_5"));
    EXPECT_FALSE(rfWhileAsked);
    // each Ignore: the minimum sent, RF on again, the step dwelt there; never a level above the maximum
    const QStringList commands = bench->simulatorCommands().mid(calStart);
    EXPECT_EQ(commands.count(QStringLiteral("#SCLV -107.0 dBm*")), 2) << commands.join(" ").toStdString();
    for (const GenState& g : generatorStates(calStart)) EXPECT_LE(g.level, -20.0f);
    EXPECT_FALSE(rfOnAtSimulator());
    EXPECT_EQ(run().phase(), RunPhase::Idle);
}

// A field probe that reads over its range in the middle of a stripline calibration: the level drops by
// 40 dB at once (never below the generator's minimum) and the levelling climbs back; the table made is
// as good as without the episode.
TEST_F(StriplineRun, FieldOverRangeDropsTheLevelBy40dBAndTheLevellingRecovers) {
    open();
    striplineSettings();
    choose(kDualMeter, kStripProbe);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    window->SetUpTable();
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [this] { return store().PointIndex >= 3 && run().phase() == RunPhase::Levelling; }, 3600 * 1000));
    const double before = bench->generatorState()->levelDbm;
    const int overAt = commandCount();
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoK81Strip.form"), QStringLiteral("over-range")));
    auto levelSent = [&] {
        for (const QString& c : bench->simulatorCommands().mid(overAt))
            if (c.startsWith(QLatin1String("#SCLV "))) return true;
        return false;
    };
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(levelSent, 60000));
    EXPECT_NEAR(bench->generatorState()->levelDbm, std::max(before - 40, -107.0), 0.051);
    ASSERT_TRUE(bench->set(QStringLiteral("TarvoK81Strip.form"), QStringLiteral("normal")));
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(texts().contains(QStringLiteral("Calibration Finished"))) << texts().join(" | ").toStdString();
    const model::AutoTable t = readTable();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const double field = model.striplineField(freqs[i], tableLevel(t, int(i)));
        EXPECT_GE(field, 100 * std::pow(10.0, -0.1 / 20) - 0.01) << freqs[i] << " MHz";
        EXPECT_LE(field, 110 * std::pow(10.0, 0.1 / 20) + 0.01) << freqs[i] << " MHz";
    }
}

// A timed CW row holds its time (30 s when none is set), then the test goes on as after a sweep: the next row,
// or the test's end; a CW row first leaves the row after it to run, and the test finishes with every row run.
class StriplineCwRow : public StriplineRun, public ::testing::WithParamInterface<int> {};

TEST_P(StriplineCwRow, HoldsItsTimeThenTheTestGoesOnAsAfterASweep) {
    const int cwRow = GetParam();
    calibrate();
    striplineSettings();
    model::TestSettings& s = store().AutoSettings;
    s.TableName.set(QStringLiteral("tab_100"));
    s.CWTime = 0;  // taken as 30 s
    sweepThenCwRows(s, cwRow);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    // the hold is on from its start's RF on
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
        [this] { return run().context().holdsCw || run().phase() == RunPhase::Idle; }, 3600 * 1000));
    const qint64 cwStart = clock.nowMs();
    EXPECT_EQ(store().MultiScanRow, cwRow + 1);
    if (cwRow == 0) {
        // the sweep row comes after the hold (its settings in place of the CW row's)
        ASSERT_TRUE(forms::TimerScheduler::instance().runUntil(
            [this] { return !isSet(store().AutoSettings.CWOn) || run().phase() == RunPhase::Idle; }, 3600 * 1000));
        EXPECT_EQ(store().MultiScanRow, 2) << "the test ended with its CW row: " << texts().join(" | ").toStdString();
    } else {
        EXPECT_TRUE(runToEnd());
    }
    const qint64 held = clock.nowMs() - cwStart;
    // from the start of the row (its sends take a few hundred milliseconds of the 30 s) to the test's end, or to
    // the sweep row's start, which comes with the hold's end and takes its own sends (up to 6 s on this bench)
    EXPECT_GE(held, 30000 - 1000);
    EXPECT_LE(held, 30000 + 2 * (500 + 1500) + (cwRow == 0 ? 6000 : 0));
    EXPECT_TRUE(runToEnd());
    // every row ran, the sweep's points recorded in its own row
    int sweepPoints = 0;
    for (const model::ResultPoint& p : model::theResults().points()) sweepPoints += p.row == 2 - cwRow ? 1 : 0;
    EXPECT_GT(sweepPoints, 0) << "no point of the sweep row";
    EXPECT_EQ(texts().filter(QStringLiteral("Test Finished")).size(), 1) << texts().join(" | ").toStdString();
    // the CW frequency is held at its table point, with that point's level
    const model::AutoTable t = readTable();
    EXPECT_TRUE(generatorHeld(model::AutoTableFreqAt(t, 50), tableLevel(t, model::AutoTableIndexOf(t, 50))));
    EXPECT_FALSE(rfOnAtSimulator());
    // the single-scan set-up is back
    EXPECT_FALSE(isSet(store().AutoSettings.CWOn));
    EXPECT_FLOAT_EQ(store().AutoSettings.StopFreq, 400);
}

INSTANTIATE_TEST_SUITE_P(Rows, StriplineCwRow, ::testing::Values(1, 0),
                         [](const auto& info) { return info.param == 1 ? "CwRowLast" : "CwRowFirst"; });

}  // namespace
}  // namespace tarvo::automotive::testing
