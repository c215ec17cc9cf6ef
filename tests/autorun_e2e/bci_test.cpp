// Bulk current injection on the simulated bench: the table-making calibration on the 50 ohm jig, the
// test from the table it made, the closed loop on the monitoring probe.
#include "autorunbench.h"

#include "model/conversions.h"
#include "model/levellingchoices.h"
#include "model/results.h"
#include "model/tracefile.h"
#include "runcore/runresults.h"

namespace tarvo::automotive::testing {
namespace {

class BciRun : public AutoRunBench {
protected:
    // A BCI calibration of the flat 100 mA limit, run to its end; the table file's path.
    QString calibrate() {
        open();
        bciSettings();
        choose(kTerMeter);
        window->option(QStringLiteral("optTable"), 1)->operatorClick();  // table making: method 4
        EXPECT_EQ(store().TestMethod, 4);
        EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), QStringLiteral("tab_FLAT100"));
        window->button(QStringLiteral("cmdMakeExec"))->click();
        EXPECT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        EXPECT_TRUE(runToEnd());
        return bench->path(QStringLiteral("Calibrations/tab_FLAT100.A4T"));
    }
    // The results file beside a report, read back.
    static model::RunResults resultsBeside(const QString& reportPath) {
        model::RunResults results;
        QFile file(model::fileBesideReport(reportPath, QStringLiteral("csv")));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
        QString error;
        EXPECT_TRUE(model::parseResultsCsv(file.readAll(), results, &error)) << error.toStdString();
        return results;
    }
    static std::optional<float> reading(const model::ResultPoint& p, const QString& name, const QString& unit) {
        for (const model::ResultReading& r : p.readings)
            if (r.name == name && r.unit == unit) return r.value;
        return std::nullopt;
    }
};

// The chart of a bulk-current-injection test after the operator came back to its window (it was activated
// again) before START: the quantity of its method, never the field. From the table the level alone (no
// second axis); in closed loop the current.
class BciChartAxis : public BciRun, public ::testing::WithParamInterface<std::pair<int, qint16>> {};

TEST_P(BciChartAxis, ATestShowsItsMethodsQuantityAfterItsWindowWasActivatedAgain) {
    const auto [method, unitKind] = GetParam();
    bciTestSetUp(method);
    window->Form_Activate();  // the operator back in the window after another
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    ASSERT_TRUE(runUntil([this] { return model::theTrace().PointCount() >= 2 || idle(); }));
    EXPECT_EQ(store().ChartUnitKind, unitKind);
    EXPECT_EQ(model::theTrace().Header.UnitKind, unitKind) << "the sweep's quantity";
    // the right axis: none for the level alone, else its labels with the unit's icon
    EXPECT_EQ(window->find(QStringLiteral("lbGrVmY"), 4)->visible(), unitKind != 0);
    EXPECT_EQ(window->find(QStringLiteral("pctUnitChart"), 2)->visible(), unitKind != 0);
}

INSTANTIATE_TEST_SUITE_P(Methods, BciChartAxis,
                         ::testing::Values(std::pair<int, qint16>{2, 0}, std::pair<int, qint16>{3, 3}),
                         [](const auto& info) {
                             return std::string(info.param.first == 2 ? "FromTheTable" : "InClosedLoop");
                         });

TEST_F(BciRun, CalibrationMakesATableWhoseEveryLevelGivesTheJigTheLimitCurrent) {
    testsupport::RowWatch rows(*bench);
    const QString tablePath = calibrate();
    // every point's row: the level sent, held with RF on when the powers it shows were read
    EXPECT_TRUE(rows.agree(powerColumns(QStringLiteral("TarvoM42TER"), 0.0051)));
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_EQ(window->button(QStringLiteral("cmdExec"))->caption(), QStringLiteral("Start Test"));
    ASSERT_TRUE(QFileInfo(tablePath).isFile()) << texts().join(" | ").toStdString();
    EXPECT_EQ(QFileInfo(tablePath).size(), model::AutoTable::Size);

    model::AutoTable t;
    ASSERT_TRUE(
        model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_FLAT100.A4T"), t));
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    ASSERT_EQ(freqs.size(), 64u);
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        qint16 flag = 0;
        const float level = float(model::AutoUnpackTableWord(t.Levels[i], flag, -107)) / 10.0f;
        const double ma = model.bciCurrent(freqs[i], level) * 1000;
        if (qEnvironmentVariableIsSet("AUTORUN_DEBUG"))
            printf("%8.3f MHz %6.1f dBm %7.2f mA fwd %6.2f\n", freqs[i], level, ma, t.ForwardDbm[i]);
        EXPECT_GE(ma, 90.0 - 0.5) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz at " << level << " dBm";
        // the forward power as the sensor read it behind its 40 dB coupling, not as its read-out rounds it
        EXPECT_NEAR(t.ForwardDbm[i], model.forwardPortDbm(freqs[i], level) + 40, 0.02) << freqs[i] << " MHz";
    }
    EXPECT_FLOAT_EQ(t.StartFreq, 1);
    EXPECT_FLOAT_EQ(t.StopFreq, 400);
    EXPECT_EQ(t.LimitName.trimmed(), QStringLiteral("FLAT100"));

    // the report: its first line, 65-character rows; the save question before "Calibration Finished"
    const QStringList reports = reportFiles();
    ASSERT_EQ(reports.size(), 1) << reports.join(",").toStdString();
    const QStringList lines = files::readTextLines(bench->path(QStringLiteral("Reports/") + reports[0]));
    // the report's own lines, then the levelling choices the calibration ran with
    const QStringList choices = model::levellingReportLines({}, true);
    ASSERT_EQ(lines.size(), 13 + 64 + choices.size());
    EXPECT_EQ(lines.mid(13 + 64), choices);
    EXPECT_TRUE(lines[0].startsWith(QStringLiteral(" T a r v o  Fendra - ISO11452_4 - B.C.I.   Date: ")))
        << lines[0].toStdString();
    // rows of frequency, level, forward, reverse and the current the probe read there (mA)
    EXPECT_TRUE(lines[12].endsWith(QStringLiteral("Current(mA)"))) << lines[12].toStdString();
    for (int i = 13; i < 13 + 64; ++i) EXPECT_EQ(lines[i].size(), 80) << lines[i].toStdString();
    EXPECT_EQ(lines[13 + 63].left(20), QStringLiteral("            400.000 "));

    // the results beside the report: a row per point at position 1, with its powers and current
    const model::RunResults results = resultsBeside(bench->path(QStringLiteral("Reports/") + reports[0]));
    ASSERT_EQ(results.points().size(), freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const model::ResultPoint& p = results.points()[i];
        EXPECT_EQ(p.freq, runcore::frequencyAsSent(freqs[i])) << i << ": the frequency the generator was sent";
        EXPECT_EQ(p.position, 1);
        EXPECT_NE(p.levelling, model::LevellingOutcome::None) << i;
        qint16 flag = 0;
        EXPECT_NEAR(p.level, float(model::AutoUnpackTableWord(t.Levels[i], flag, -107)) / 10.0f, 0.05) << i;
        EXPECT_EQ(reading(p, QStringLiteral("Forward"), QStringLiteral("dBm")), t.ForwardDbm[i]) << i;
        const std::optional<float> ma = reading(p, QStringLiteral("Current"), QStringLiteral("mA"));
        ASSERT_TRUE(ma) << i;
        EXPECT_NEAR(*ma, model.bciCurrent(freqs[i], p.level) * 1000, 1.0) << i;
        // the report and the row state the same current, as the read-out cut it to its hundredths
        const QString reported = lines[13 + int(i)].mid(65).trimmed();
        EXPECT_EQ(reported, QString::number(double(*ma), 'f', 2)) << i << ": the row's " << *ma;
    }
    const QStringList boxes = texts();
    const int save = int(boxes.indexOf(QStringLiteral("Would you like to save this sweep?")));
    const int finished = int(boxes.indexOf(QStringLiteral("Calibration Finished")));
    EXPECT_GE(save, 0);
    EXPECT_GT(finished, save);
    EXPECT_EQ(store().AutoSettings.TableName.trimmed(), QStringLiteral("tab_FLAT100"));
}

TEST_F(BciRun, TestReplaysTheTableWithPeakConservationAndEndsWithRfOffAndTheDriversToldExit) {
    calibrate();
    model::AutoTable table;
    ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")),
                                         QStringLiteral("tab_FLAT100.A4T"), table));
    bciSettings(2);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    store().AutoSettings.PeakConservation = 1;  // AM 80 %: the table levels are played 5.1 dB lower
    choose(kDualMeter);
    ASSERT_EQ(store().TestMethod, 2);
    dialogs.clearRecords();
    const int testStart = commandCount();  // what the generator held during the calibration does not count
    testsupport::RowWatch rows(*bench);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(rows.agree(powerColumns(QStringLiteral("TarvoM42DUAL"), 0.051)));

    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const std::vector<float> sent = frequenciesSent();
    ASSERT_GE(sent.size(), 64u);
    EXPECT_FLOAT_EQ(sent.back(), 400.0f);
    EXPECT_EQ(window->label(QStringLiteral("lbCurrFreq"))->caption(), QStringLiteral("400.000 MHz"));
    EXPECT_EQ(model::theTrace().PointCount(), 64);
    for (int i = 0; i < 64; ++i) {
        const float expected = tableLevel(table, i) - 5.1f;
        EXPECT_TRUE(generatorHeld(freqs[std::size_t(i)], expected, testStart))
            << freqs[std::size_t(i)] << " MHz, " << expected;
        EXPECT_NEAR(model::theTrace().Points[std::size_t(i)].GenLevel, expected, 0.01) << i;
    }
    // the results beside the report: a row per point, with the powers the chart shows
    const model::RunResults results = resultsBeside(store().TestLogFile);
    ASSERT_EQ(results.points().size(), 64u);
    for (std::size_t i = 0; i < 64; ++i) {
        const model::ResultPoint& p = results.points()[i];
        const model::TracePoint& drawn = model::theTrace().Points[i];
        EXPECT_EQ(p.freq, runcore::frequencyAsSent(drawn.GenFreq)) << i << ": the frequency the generator was sent";
        EXPECT_NEAR(p.level, drawn.GenLevel, 0.051) << i << ": the level as sent, to its tenth";
        EXPECT_EQ(reading(p, QStringLiteral("Forward"), QStringLiteral("dBm")), drawn.Forward) << i;
        EXPECT_EQ(reading(p, QStringLiteral("Reverse"), QStringLiteral("dBm")), drawn.Reverse) << i;
        EXPECT_EQ(p.levelling, model::LevellingOutcome::None) << i;
        EXPECT_EQ(p.row, 0);
    }
    EXPECT_FALSE(rfOnAtSimulator());
    const auto save = dialogs.recordsOf(QStringLiteral("MsgBox"));
    bool asked = false;
    for (const auto& r : save)
        if (r.text == QStringLiteral("Would you like to save this sweep?"))
            asked = r.title == QStringLiteral("Automotive");
    EXPECT_TRUE(asked);
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
    EXPECT_TRUE(meterToldExit(QStringLiteral("TarvoM42DUAL")));
    EXPECT_FALSE(generatorDriverServes());
    EXPECT_EQ(run().phase(), RunPhase::Idle);
    EXPECT_EQ(window->button(QStringLiteral("cmdExec"))->caption(), QStringLiteral("Start Test"));
}

TEST_F(BciRun, MultiScanRowsRunWithTheirOwnLimitFilesAndGiveTheSingleScanOneBack) {
    calibrate();
    // three tables made for three limits, and the limits: one per row
    model::AutoTable table;
    ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")),
                                         QStringLiteral("tab_FLAT100.A4T"), table));
    const QStringList limits{QStringLiteral("LIM1"), QStringLiteral("LIM2"), QStringLiteral("LIM3")};
    const float currents[] = {90, 110, 120};
    const float starts[] = {1, 20, 100}, stops[] = {20, 100, 400};
    for (int row = 0; row < 3; ++row) {
        writeLimit(limits[row], {{1, 400, currents[row], currents[row]}});
        table.LimitName.set(limits[row]);
        ASSERT_TRUE(
            model::AutoSaveTableFile(bench->path(QStringLiteral("Calibrations/tabL%1.A4T").arg(row + 1)), table));
    }
    bciSettings(2);
    model::TestSettings& s = store().AutoSettings;
    for (int row = 0; row < 3; ++row) {
        const auto i = std::size_t(row);
        s.MsStartFreq[i] = starts[row];
        s.MsStopFreq[i] = stops[row];
        s.MsStepFreq[i] = 1;
        s.MsStepPercent[i] = 10;
        s.MsDwell[i] = 500;
        s.MsModIndex[i] = 1;
        s.MsDepth[i] = 80;
        s.MsTestLevel[i] = currents[row];
        s.MsCWOn[i] = kFalse;
        s.MsTableName[i].set(QStringLiteral("tabL%1").arg(row + 1));
        store().AutoDisplay.MsLimitFile[i].set(limits[row]);
    }
    s.MsRowCount = 3;
    s.MultiScan = kTrue;
    choose(kDualMeter);
    testsupport::RowWatch rows(*bench);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_EQ(window->textBox(QStringLiteral("tbLimit"))->text(), QStringLiteral("LIM1"));

    // each row runs on its own limit file
    for (int row = 1; row <= 3; ++row) {
        ASSERT_TRUE(
            forms::TimerScheduler::instance().runUntil([row] { return store().MultiScanRow == row; }, 3600 * 1000))
            << "row " << row;
        EXPECT_EQ(store().LimitData.LimitName.trimmed(), limits[row - 1]);
        EXPECT_FLOAT_EQ(store().LimitData.Bands[0].StartLevel, currents[row - 1]);
        EXPECT_EQ(store().AutoSettings.TableName.trimmed(), QStringLiteral("tabL%1").arg(row));
    }
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(rows.agree(powerColumns(QStringLiteral("TarvoM42DUAL"), 0.051)));
    // the single-scan set-up and its limit are back; the rows follow each other without a break record
    EXPECT_EQ(store().LimitData.LimitName.trimmed(), QStringLiteral("FLAT100"));
    EXPECT_EQ(store().AutoSettings.LimitFile.trimmed(), QStringLiteral("FLAT100"));
    EXPECT_FLOAT_EQ(store().AutoSettings.StartFreq, 1);
    EXPECT_FLOAT_EQ(store().AutoSettings.StopFreq, 400);
    for (const model::TracePoint& p : model::theTrace().Points) EXPECT_FALSE(p.isBreak());
    // the results: each point with its row, the rows in order, one row per recorded point
    const model::RunResults results = resultsBeside(store().TestLogFile);
    ASSERT_EQ(results.points().size(), std::size_t(model::theTrace().PointCount()));
    int lastRow = 1;
    for (const model::ResultPoint& p : results.points()) {
        EXPECT_GE(p.row, lastRow);
        EXPECT_LE(p.row, 3);
        // a row starts on the table point at or below its start frequency (the table steps 10 %)
        EXPECT_GE(p.freq, starts[p.row - 1] / 1.1f) << p.row;
        EXPECT_LE(p.freq, stops[p.row - 1] * 1.0001f) << p.row;
        lastRow = p.row;
    }
    EXPECT_EQ(lastRow, 3);
    const std::vector<float> sent = frequenciesSent();
    EXPECT_TRUE(std::find(sent.begin(), sent.end(), 20.0f) != sent.end());
    EXPECT_FLOAT_EQ(sent.back(), 400.0f);
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
}

// With "Levelling = computed" beside the settings file, the calibration computes each level from the
// measured response: the table of the stepped levelling within a tenth of a dB, with fewer levels sent.
TEST_F(BciRun, ComputedLevellingMakesTheSteppedTableWithFewerLevelsSent) {
    calibrate();
    auto tableLevels = [this] {
        model::AutoTable t;
        EXPECT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")),
                                             QStringLiteral("tab_FLAT100.A4T"), t));
        std::vector<float> levels;
        for (qint16 word : t.Levels) {
            qint16 flag = 0;
            levels.push_back(float(model::AutoUnpackTableWord(word, flag, -107)) / 10.0f);
        }
        return levels;
    };
    auto levelsSent = [this](int from) {
        const QStringList commands = generatorCommands();
        return int(std::count_if(commands.begin() + from, commands.end(),
                                 [](const QString& c) { return c.startsWith(QLatin1String("#SCLV ")); }));
    };
    const std::vector<float> stepped = tableLevels();
    const int steppedLevels = levelsSent(0);
    const int computedFrom = commandCount();

    model::LevellingChoices choices;
    choices.levelling = model::LevellingMethod::Computed;
    ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(run().context().settingsFilePath()), choices));
    dialogs.whenText(QStringLiteral("allready exists")).answer(vbYes);
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(run().context().choices().levelling, model::LevellingMethod::Computed);

    const std::vector<float> computed = tableLevels();
    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    for (std::size_t i = 0; i < freqs.size(); ++i) EXPECT_NEAR(computed[i], stepped[i], 0.101) << freqs[i] << " MHz";
    const int computedLevels = levelsSent(computedFrom);
    EXPECT_LT(computedLevels, steppedLevels);
    std::printf("levels sent: stepped %d, computed %d\n", steppedLevels, computedLevels);
}

// A closed loop levels with the modulation off; with "CarrierLevelling = on" beside the settings file it
// switches the modulation on for each dwell and off again before the next point is levelled (the MOD
// button shows what the generator was last told).
TEST_F(BciRun, CarrierLevellingModulatesTheClosedLoopsDwellsOnly) {
    calibrate();
    ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
    for (const bool carrier : {false, true}) {
        model::LevellingChoices choices;
        choices.carrierLevelling = carrier;
        ASSERT_TRUE(
            model::writeLevellingChoices(model::levellingChoicesPath(run().context().settingsFilePath()), choices));
        bciSettings(3);
        store().AutoSettings.StopFreq = 20;
        store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
        choose(kTerMeter, {}, true);
        int ticks = 0, ticksModulated = 0, dwells = 0, dwellsModulated = 0;
        auto modulated = [this] { return window->check(QStringLiteral("cmdMod"))->value() == 1; };
        window->onTimer(QStringLiteral("TimerProbe"), [&] {
            ++ticks;
            if (modulated()) ++ticksModulated;
            run().parts().levelling.TimerProbe();
        });
        window->onTimer(QStringLiteral("TimerDwell"), [&] {
            ++dwells;
            if (modulated()) ++dwellsModulated;
            run().parts().sweep.TimerDwell();
        });
        startTest();
        ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
        EXPECT_TRUE(runToEnd());
        EXPECT_EQ(run().context().choices().carrierLevelling, carrier);
        EXPECT_GT(ticks, dwells) << carrier;
        EXPECT_EQ(ticksModulated, 0) << carrier;
        EXPECT_GE(dwells, 30) << carrier;
        EXPECT_EQ(dwellsModulated, carrier ? dwells : 0) << carrier;
    }
}

// The levelling timer of a BCI calibration, by the replaceable clock: the first tick of a frequency
// comes 1000 ms after the frequency was sent, a tick after a coarse step 1500 ms after it, every other
// tick the settings' period (offset 32) after the level before it. A tick's own work waits 400 ms at
// most: one interlock question (300 ms) and the settling before the level (100 ms).
TEST_F(BciRun, LevellingTicksComeAtTheSettingsPeriodAndAskTheInterlockOnce) {
    open();
    bciSettings();
    store().AutoSettings.ProbeInterval = 250;
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    struct Tick {
        qint64 start, end;
        int interval;
        float freq;
    };
    std::vector<Tick> ticks;
    window->onTimer(QStringLiteral("TimerProbe"), [&] {
        const int interval = window->timer(QStringLiteral("TimerProbe"))->interval();
        const qint64 start = clock.nowMs();
        const float freq = store().CurFreq;
        run().parts().levelling.TimerProbe();
        ticks.push_back({start, clock.nowMs(), interval, freq});
    });
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().CurFreq > 1.4f; }, 3600 * 1000));

    ASSERT_GT(ticks.size(), 10u);
    int fine = 0;
    for (std::size_t i = 0; i < ticks.size(); ++i) {
        const Tick& t = ticks[i];
        EXPECT_LE(t.end - t.start, 400) << "tick " << i << " at " << t.freq << " MHz";
        if (i == 0 || ticks[i - 1].freq != t.freq) {
            EXPECT_EQ(t.interval, 1000) << "the first tick at " << t.freq << " MHz";
            continue;
        }
        EXPECT_EQ(t.start - ticks[i - 1].end, t.interval) << "tick " << i;
        EXPECT_TRUE(t.interval == 1500 || t.interval == 250) << "tick " << i << ": " << t.interval << " ms";
        fine += t.interval == 250;
    }
    EXPECT_GE(fine, 4);
}

// With "Settling = confirmed" and a settle time, the first levelling tick of a frequency comes when the
// settle time after the point's last confirmed setting has passed, not the prescribed second; the later
// ticks keep the settings' period.
TEST_F(BciRun, WithConfirmedSettlingTheFirstTickOfAFrequencyComesAfterTheSettleTime) {
    open();
    bciSettings();
    store().AutoSettings.ProbeInterval = 250;
    choose(kTerMeter);
    model::LevellingChoices choices;
    choices.settling = model::SettlingMethod::Confirmed;
    choices.settleMs = 50;
    ASSERT_TRUE(model::writeLevellingChoices(model::levellingChoicesPath(run().context().settingsFilePath()), choices));
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    std::map<float, int> firstInterval;  // frequency -> the interval its first tick came after
    window->onTimer(QStringLiteral("TimerProbe"), [&] {
        firstInterval.emplace(store().CurFreq, window->timer(QStringLiteral("TimerProbe"))->interval());
        run().parts().levelling.TimerProbe();
    });
    window->button(QStringLiteral("cmdMakeExec"))->click();
    ASSERT_TRUE(forms::TimerScheduler::instance().runUntil([] { return store().CurFreq > 1.4f; }, 3600 * 1000));
    ASSERT_GT(firstInterval.size(), 3u);
    // the first frequency is armed by the run's start, each later one by its step
    for (auto it = std::next(firstInterval.begin()); it != firstInterval.end(); ++it)
        EXPECT_LE(it->second, 50) << "the first tick at " << it->first << " MHz";
}

// The harness of the closed-loop test: as at the calibration, but 190-250 MHz out of reach.
const QString kUnreachableBand = QStringLiteral("1:11, 10:12, 100:15, 180:15.5, 190:27, 250:27, 260:15.9, 400:16");

TEST_F(BciRun, ClosedLoopStartsEachStep6dBUnderTheTableAndHoldsTheLimitCurrentOrTheForwardPowerLimit) {
    calibrate();
    model::AutoTable table;
    ASSERT_TRUE(model::AutoReadTableFile(bench->path(QStringLiteral("Calibrations/")),
                                         QStringLiteral("tab_FLAT100.A4T"), table));
    ASSERT_TRUE(bench->set(QStringLiteral("automotive.injection-loss"), kUnreachableBand));
    ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
    bciSettings(3);
    store().AutoSettings.TableName.set(QStringLiteral("tab_FLAT100"));
    choose(kTerMeter, {}, true);
    ASSERT_EQ(store().TestMethod, 3);
    const int testStart = commandCount();
    testsupport::RowWatch rows(*bench);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(isSet(store().CurrentProbeRun));

    // a step that cannot reach the current ends at the forward-power limit, the forward read-out light red
    const bool limitShown = forms::TimerScheduler::instance().runUntil(
        [this] { return window->label(QStringLiteral("lbFwdMeas"))->foreColor() == QBColor(12); }, 6 * 3600 * 1000);
    EXPECT_TRUE(limitShown);
    EXPECT_GT(store().CurFreq, 180);
    EXPECT_LT(store().CurFreq, 260);
    EXPECT_TRUE(runToEnd());
    EXPECT_TRUE(rows.agree(powerColumns(QStringLiteral("TarvoM42TER"), 0.0051)));
    saveChart(QStringLiteral("autorun-closed-loop-chart"));

    const std::vector<float> freqs = sweepFreqs(1, 400, 10);
    const testbench::BenchModel model = bench->model();
    std::vector<BciTestValue> records;
    for (const BciTestValue& r : store().BciTestValues)
        if (r.RefFreq != 0) records.push_back(r);
    ASSERT_EQ(records.size(), freqs.size());
    int atLimit = 0;
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const BciTestValue& r = records[i];
        EXPECT_NEAR(r.RefFreq, freqs[i], freqs[i] * 1e-4);
        EXPECT_TRUE(generatorHeld(freqs[i], tableLevel(table, int(i)) - 6.0f, testStart)) << freqs[i] << " MHz";
        // the limit at factor 4 of the table's forward power
        EXPECT_NEAR(r.CwPowerLimit, table.ForwardDbm[i] + 6.01f, 0.02) << freqs[i];
        // what the forward sensor reads behind its 40 dB coupling, at the level the step dwelt at
        EXPECT_LE(model.forwardPortDbm(freqs[i], r.GenLevel) + 40, r.CwPowerLimit + 0.05) << freqs[i] << " MHz";
        const double ma = model.bciCurrent(freqs[i], r.GenLevel) * 1000;
        if (ma < 89.5) {
            ++atLimit;
            EXPECT_GE(r.RefPower, r.CwPowerLimit - 0.3) << freqs[i] << " MHz: below the current, below the limit";
            EXPECT_LE(r.RefPower, r.CwPowerLimit + 0.05) << freqs[i] << " MHz";
        } else {
            EXPECT_LE(ma, 100.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz";
            EXPECT_NEAR(r.RefCurrent, ma, 1.0) << freqs[i] << " MHz";
        }
        EXPECT_FLOAT_EQ(r.CurrentLimit, 100.0f);
    }
    EXPECT_GE(atLimit, 3);
    EXPECT_LE(atLimit, 5);
    // the report's "Test values:" block: after its heading a row per record, frequency and current as
    // recorded
    QFile report(store().TestLogFile);
    ASSERT_TRUE(report.open(QIODevice::ReadOnly)) << store().TestLogFile.toStdString();
    const QStringList lines = QString::fromLatin1(report.readAll()).split(QStringLiteral("\r\n"));
    const qsizetype block = lines.indexOf(QStringLiteral("Test values:"));
    ASSERT_GE(block, 0);
    for (std::size_t i = 0; i < records.size(); ++i) {
        const QStringList cells = lines.value(block + 2 + qsizetype(i)).simplified().split(QLatin1Char(' '));
        ASSERT_EQ(cells.size(), 8) << i;
        EXPECT_NEAR(cells[0].toDouble(), records[i].RefFreq, 0.001) << i;
        EXPECT_NEAR(cells[3].toDouble(), records[i].RefCurrent, 0.001) << i;
    }
    EXPECT_FALSE(lines.value(block + 2 + qsizetype(records.size())).startsWith(QLatin1String("  ")));
    // the run ends on the set-up table view
    EXPECT_TRUE(window->canvas(QStringLiteral("pctSetupTable"))->visible());
    EXPECT_FALSE(rfOnAtSimulator());
}

// The demo bench as laid out (its harness out of reach at 190-250 MHz) with its demo limit BENCH100: a
// person's way through a BCI calibration below that band and the test on the table it made.
class DemoBench : public AutoRunBench {
protected:
    QString benchText() const override { return {}; }
};

TEST_F(DemoBench, CalibrationBelowTheUnreachableBandThenTheTestOnItsTable) {
    open();
    bciSettings();
    model::TestSettings& s = store().AutoSettings;
    s.StopFreq = 180;
    s.LimitFile.set(QStringLiteral("BENCH100"));
    ASSERT_TRUE(model::LoadLimitFile(bench->path(QStringLiteral("Limits/BENCH100.lts")), store().LimitData));
    window->textBox(QStringLiteral("tbLimit"))->setText(QStringLiteral("BENCH100"));
    choose(kTerMeter);
    window->option(QStringLiteral("optTable"), 1)->operatorClick();
    ASSERT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), QStringLiteral("tab_BENCH100"));
    window->button(QStringLiteral("cmdMakeExec"))->click();
    EXPECT_TRUE(runToEnd());
    ASSERT_TRUE(QFileInfo(bench->path(QStringLiteral("Calibrations/tab_BENCH100.A4T"))).isFile())
        << texts().join(" | ").toStdString();

    bciSettings(2);
    s.StopFreq = 180;
    s.LimitFile.set(QStringLiteral("BENCH100"));
    ASSERT_TRUE(model::LoadLimitFile(bench->path(QStringLiteral("Limits/BENCH100.lts")), store().LimitData));
    window->textBox(QStringLiteral("tbLimit"))->setText(QStringLiteral("BENCH100"));
    s.TableName.set(QStringLiteral("tab_BENCH100"));
    choose(kDualMeter);
    startTest();
    ASSERT_TRUE(run().isRunOn()) << texts().join(" | ").toStdString();
    EXPECT_TRUE(runToEnd());
    EXPECT_EQ(texts().last(), QStringLiteral("Test Finished"));
    EXPECT_EQ(model::theTrace().PointCount(), int(sweepFreqs(1, 180, 10).size()));
}

}  // namespace
}  // namespace tarvo::automotive::testing
