// A conducted test levelled on the current-monitoring probe, on the simulated bench through the
// window: a table made on the jig, then the test on another load with the monitor on the probe, its
// corrected table and the second sweep that replays it.
#include "charts/chartstate.h"
#include "conducted/panel/condpanel.h"
#include "model/numtext.h"
#include "model/results.h"
#include "model/tracefile.h"
#include "runcore/runresults.h"
#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"
#include "tests/conducted_e2e/benchrun.h"

#include <algorithm>
#include <cmath>

namespace tarvo::conducted::testing {
namespace {

class CondMethod1 : public CondBench {
protected:
    CondMethod1() {
        start = 10;
        stop = 30;
        dwell2 = 1700;
    }
    // The table made on the jig, then the test's set-up on another load, the monitor sensor on the current
    // probe, whose coupling grows over the band; the questions of its end answered: the sweep not saved, the
    // corrected table saved as tabc_10_cp, the second sweep as `secondSweep` says.
    void probeTestAfterCalibration(int secondSweep) {
        openOnBench();
        calibrate();
        EXPECT_TRUE(bench->set("conducted.eut-impedance", "10"));
        EXPECT_TRUE(bench->set("conducted.current-probe", "10:0.5, 30:1.5"));
        EXPECT_TRUE(bench->set("conducted.monitor", "probe"));
        choose(4, "BENCHCP");
        dialogs.whenText("Warning, the modulation is off.").answer(vbYes);
        dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
        dialogs.whenTitle("Save FILE TABLE as").file(path("Calibrations/tabc_10_cp.Fct"));
        dialogs.whenText("Would you like to start the second sweep").answer(secondSweep);
    }
};

TEST_F(CondMethod1, LevelsOnTheProbeSavesTheCorrectedTableAndReplaysIt) {
    openOnBench();
    calibrate();
    const model::CondTable original = readTable("tabc_10");
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();

    // another load, the monitor sensor on the current probe, whose coupling grows over the band: the
    // current stays below the test level's at the low end and passes it higher up
    ASSERT_TRUE(bench->set("conducted.eut-impedance", "10"));
    ASSERT_TRUE(bench->set("conducted.current-probe", "10:0.5, 30:1.5"));
    ASSERT_TRUE(bench->set("conducted.monitor", "probe"));
    choose(4, "BENCHCP");
    dialogs.whenText("Warning, the modulation is off.").answer(vbYes);
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    dialogs.whenTitle("Save FILE TABLE as").file(path("Calibrations/tabc_10_cp.Fct"));
    bool secondSweepAsked = false;
    std::size_t firstSweep = 0, levelsBefore = 0;
    dialogs.whenText("Would you like to start the second sweep").answer(vbYes).whileOpen([&] {
        secondSweepAsked = true;
        firstSweep = generatorSteps().size();
        levelsBefore = levelsSent().size();
        saveChart("conducted-method1");
    });
    const std::size_t before = generatorSteps().size();
    startTest(1);
    ASSERT_TRUE(runUntil([&] { return secondSweepAsked; })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Modulation OFF during this step."), 1);

    // the corrected table: the accepted levels, flagged where they changed, under the new name
    const model::CondTable corrected = readTable("tabc_10_cp");
    const testbench::BenchModel model = bench->model();
    int flagged = 0, atCeiling = 0, inWindow = 0;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0, originalFlag = 0;
        const double level = model::CondUnpackTableWord(corrected.Levels[i], flag, -100) / 10.0;
        const double ceiling = model::CondUnpackTableWord(original.Levels[i], originalFlag, -100) / 10.0;
        EXPECT_EQ(flag != 0, level != ceiling) << rows[i] << " MHz: flagged exactly where it changed";
        flagged += flag != 0;
        EXPECT_LE(level, ceiling + 0.001) << rows[i] << " MHz: never above the table";
        // what the run read there: 150 ohm times the current the probe's factor file gives
        const double probeDb = model.probeFactorDb(model.config().condProbe, rows[i]);
        const double fileDb = testbench::BenchModel::probeFactorDb(testbench::parseBench({})->condProbe, rows[i]);
        const double reading = 150 * model.conductedCurrent(rows[i], level) * std::pow(10, (probeDb - fileDb) / 20);
        if (std::abs(level - ceiling) < 0.001 && reading < 10) {
            ++atCeiling;
            continue;
        }
        EXPECT_GE(reading, 9.0 - 0.05) << rows[i] << " MHz";
        EXPECT_LE(reading, 10 * 1.012) << rows[i] << " MHz";
        ++inWindow;
    }
    EXPECT_GT(flagged, 0);
    EXPECT_GT(atCeiling, 0) << "points the load takes below the test level stay at the table level";
    EXPECT_GT(inWindow, 0);
    const QStringList report = reportOf("tabc_10_cp");
    ASSERT_GT(report.size(), 13);
    EXPECT_EQ(report[2], "Original table name: tabc_10");
    EXPECT_EQ(report.size(), 13 + int(rows.size()));

    // the second sweep: the corrected levels straight from the table, one per step, dwelt Dwell2Step
    const qint64 t0 = clock.nowMs() - 1700;  // the second sweep's first step has begun
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Test Finished"), 1);
    const std::vector<GeneratorStep> steps = generatorSteps();
    ASSERT_EQ(steps.size() - firstSweep, rows.size());
    // one level per step at most (the driver passes on a level only when it changes): no levelling
    EXPECT_LE(levelsSent().size() - levelsBefore, rows.size()) << "no levelling in the second sweep";
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        EXPECT_NEAR(steps[firstSweep + i].dbm, model::CondUnpackTableWord(corrected.Levels[i], flag, -100) / 10.0,
                    0.001)
            << rows[i] << " MHz";
    }
    EXPECT_EQ(window->timer("TimerDwell")->interval(), 1700);
    EXPECT_GE(clock.nowMs() - t0, qint64(rows.size()) * 1700);
    EXPECT_GT(firstSweep, before);
    saveChart("conducted-method1-second-sweep");
}

// The test's two sweeps are told apart, row by row: every row of its results says which sweep it belongs to
// (in the results file too, and in the PDF's results table), and the second sweep, which reads the current
// on the probe as the first did, records it in its rows and draws it on the chart's current scale.
TEST_F(CondMethod1, EachRowSaysItsSweepAndTheSecondSweepRecordsTheCurrentItReads) {
    probeTestAfterCalibration(vbYes);
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();
    // the monitor's read-out as each row of the second sweep is recorded
    QStringList monitorShown;
    runcore::watchResultPoints([&](const model::ResultPoint& p) {
        const forms::Control* monitor = window->find("lbMonitorMeas");
        if (p.sweep == 2)
            monitorShown << (monitor && monitor->visible() ? monitor->caption() : QStringLiteral("hidden"));
    });
    startTest(1);
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    runcore::watchResultPoints({});
    EXPECT_EQ(count("Test Finished"), 1);

    const std::vector<model::ResultPoint>& points = model::theResults().points();
    std::vector<const model::ResultPoint*> first, second;
    for (const model::ResultPoint& p : points) {
        EXPECT_TRUE(p.sweep == 1 || p.sweep == 2) << p.freq << " MHz: sweep " << p.sweep;
        (p.sweep == 2 ? second : first).push_back(&p);
    }
    EXPECT_GT(first.size(), 0u);
    ASSERT_EQ(second.size(), rows.size()) << "a row for each step of the second sweep";
    // the first sweep's rows all come before the second's
    EXPECT_TRUE(
        std::is_sorted(points.begin(), points.end(),
                       [](const model::ResultPoint& a, const model::ResultPoint& b) { return a.sweep < b.sweep; }));
    const auto current = [](const model::ResultPoint& p) -> std::optional<float> {
        for (const model::ResultReading& r : p.readings)
            if (r.name == QLatin1String("Current") && r.unit == QLatin1String("mA")) return r.value;
        return std::nullopt;
    };
    for (const model::ResultPoint* p : second) {
        const std::optional<float> ma = current(*p);
        ASSERT_TRUE(ma.has_value()) << p->freq << " MHz: the second sweep's row has no current";
        EXPECT_GT(*ma, 0.0f) << p->freq << " MHz";
    }
    for (const model::ResultPoint* p : first) EXPECT_TRUE(current(*p).has_value()) << p->freq << " MHz";

    // the results file and the PDF keep the sweep of each row
    const QString report = shell::lastRun().reportPath;
    model::RunResults read;
    ASSERT_TRUE(model::readResultsFile(model::fileBesideReport(report, QStringLiteral("csv")), read));
    ASSERT_EQ(read.points().size(), points.size());
    for (std::size_t i = 0; i < points.size(); ++i) EXPECT_EQ(read.points()[i].sweep, points[i].sweep);
    if (pdfreadback::havePoppler()) {
        const QString pdf = shell::savePdfReportOf(report);
        ASSERT_FALSE(pdf.isEmpty());
        const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, "-"}).simplified();
        EXPECT_TRUE(text.contains(QStringLiteral("Results Elapsed Sweep Frequency"))) << text.left(3000).toStdString();
    }

    // the chart: the second sweep draws its current, on the current scale the chart shows
    const charts::ChartState& chart = charts::chart();
    EXPECT_EQ(chart.Legend.traces[3], charts::LegendTrace::Current);
    EXPECT_TRUE(chart.Traces.LinPrevX[3] != 0 || chart.Traces.LogPrevX[3] != 0)
        << "no current point of the second sweep on the chart";
    // and its read-out shows the current it reads
    ASSERT_EQ(monitorShown.size(), qsizetype(rows.size()));
    for (const QString& shown : monitorShown) EXPECT_TRUE(shown.endsWith(QLatin1String("A"))) << shown.toStdString();
}

// Each point the closed-loop sweep accepts in its window is recorded at the frequency and level the
// generator held when it was accepted: the level its corrected table keeps for that row, the frequency
// of the row as the frequency read-out shows it.
TEST_F(CondMethod1, EachAcceptedPointIsRecordedAtTheFrequencyAndLevelItWasAcceptedAt) {
    probeTestAfterCalibration(vbNo);
    const std::vector<float> rows = model::CalGrid{10, 30, 1, true}.points();
    testsupport::RowWatch watched(*bench);
    startTest(1);
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    // each accepted point's row: the level held with RF on when the powers it shows were read
    EXPECT_TRUE(watched.agree(meterColumns()));
    const model::CondTable corrected = readTable("tabc_10_cp");
    int recorded = 0;
    for (const model::TracePoint& p : model::theTrace().Points) {
        if (p.isBreak()) continue;
        const auto row =
            std::find_if(rows.begin(), rows.end(), [&](float f) { return std::abs(f - p.GenFreq) < 6e-4f; });
        ASSERT_NE(row, rows.end()) << p.GenFreq << " MHz is no row of the sweep";
        EXPECT_EQ(p.GenFreq, model::asShown(*row, QStringLiteral("####0.000"))) << *row << " MHz";
        qint16 flag = 0;
        const double level =
            model::CondUnpackTableWord(corrected.Levels[std::size_t(row - rows.begin())], flag, -100) / 10.0;
        EXPECT_NEAR(p.GenLevel, level, 0.001) << *row << " MHz: the level it was accepted at";
        EXPECT_GT(p.Monitor, 0) << *row << " MHz: the current read";
        ++recorded;
    }
    EXPECT_GT(recorded, 0) << "points were accepted in the window";
}

}  // namespace
}  // namespace tarvo::conducted::testing

namespace tarvo::conducted::testing {
namespace {

// A multi-scan closed-loop test saves its corrected table but offers no second sweep: a replay row by
// row would take every row's levels from the last row's table.
class CondMethod1Rows : public CondMethod1 {
protected:
    // Two rows over the table's band, as the multi-scan dialog stores them.
    static void storeRows(model::TestSettings& s) {
        s.MsRowCount = 2;
        s.StepInPercent = 1;  // the step type of the table last taken into use
        const std::pair<float, float> spans[] = {{10, 20}, {20, 30}};
        for (int i = 0; i < 2; ++i) {
            const auto k = std::size_t(i);
            s.MsStartFreq[k] = spans[i].first;
            s.MsStopFreq[k] = spans[i].second;
            s.MsStepPercent[k] = 1;
            s.MsStepFreq[k] = 1;
            s.MsDwell[k] = 1000;
            s.MsTestLevel[k] = 10;
            s.MsModIndex[k] = 1;
            s.MsDepth[k] = 80;
            s.MsTableName[k].set(QStringLiteral("tabc_10"));
        }
    }
};

TEST_F(CondMethod1Rows, SavesTheCorrectedTableAndOffersNoSecondSweep) {
    openOnBench();
    calibrate();
    // the rows, as the multi-scan dialog stores them, and the multi-scan option ticked
    storeRows(store().CondSettings);
    window->tabStrip("SSTConfig")->setTab(2);
    window->CondShowScanParameters();
    window->check("optMultiscan")->setValue(1);
    click("optMultiscan");
    ASSERT_TRUE(store().CondSettings.MultiScan);
    ASSERT_TRUE(bench->set("conducted.eut-impedance", "10"));
    ASSERT_TRUE(bench->set("conducted.current-probe", "10:0.5, 30:1.5"));
    ASSERT_TRUE(bench->set("conducted.monitor", "probe"));
    choose(4, "BENCHCP");
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    dialogs.whenTitle("Save FILE TABLE as").file(path("Calibrations/tabc_10_rows.Fct"));
    window->tabStrip("SSTMain")->setTab(1);
    window->option("optCond", 1)->setValue(true);
    click("optCond", 1);
    store().TestMethod = 1;
    click("cmdExec");
    ASSERT_NE(shell::existingInfoUi(), nullptr) << messages().join(" / ").toStdString();
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Would you like to start the second sweep"), 0);
    EXPECT_EQ(count("Modulation OFF during this step."), 0) << "a multi-scan run has loaded its first row already";
    EXPECT_EQ(QFileInfo(path("Calibrations/tabc_10_rows.FCT")).size(), 3525) << "the corrected table is saved";
    EXPECT_FALSE(isSet(store().FirstSweepDone));
    EXPECT_FALSE(isSet(store().SecondSweep));
    EXPECT_EQ(caption("cmdExec"), "Start Test");
}

}  // namespace
}  // namespace tarvo::conducted::testing
