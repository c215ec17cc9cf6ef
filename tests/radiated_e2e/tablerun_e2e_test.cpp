// Level-table tests on the simulated bench, from the window's buttons: multi-scan rows that each replay
// their own table, CW holds at the table's level for their time, and the demo bench's calibrate-then-test
// path. (The interlock during a sweep, a calibration and a CW hold: runcore/tests/interlock_test.cpp.)
#include "radbench.h"

#include "charts/chartlegend.h"
#include "model/leveltables.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "platform/forms/units.h"
#include "shell/eventlog.h"
#include "shell/pdfreport.h"
#include "tests/support/rowsagree.h"

#include <cmath>

namespace tarvo::radiated::e2e {
namespace {

// The window's own boxes: typed into, then left.
void typeInto(AerixMainUi& w, const QString& name, const QString& text) {
    auto* box = w.textBox(name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    box->fire(Event::GotFocus);
    box->setText(text);
    box->fire(Event::LostFocus);
}

class TableRuns : public RadBench {
protected:
    // Lets the window's timers run for `ms` of fake time.
    void idleFor(qint64 ms) {
        const qint64 until = clock.nowMs() + ms;
        runUntil([this, until] { return clock.nowMs() >= until; }, ms + 1000);
    }

    // On the demo's defaults, as a lab starts: "4 Points - 100%", 80 to 200 MHz in 5 % steps with a dwell
    // of 100 ms, and the calibration CAL4 over its four positions (the probe moved at each prompt).
    void calibrateCal4() {
        open();
        ASSERT_NE(window->option(QStringLiteral("optRad"), 1), nullptr);
        window->option(QStringLiteral("optRad"), 1)->setValue(true);
        click(QStringLiteral("optRad"), 1);
        const model::InstrumentSet& set = model::instruments();
        ASSERT_TRUE(set.SelGenerator && set.SelFieldMeter && set.SelPowerMeter);
        EXPECT_EQ(set.SelGenerator->InstrName, "BENCH Q51");
        EXPECT_EQ(set.SelFieldMeter->InstrName, "BENCH FIELD PROBE");
        EXPECT_EQ(set.SelPowerMeter->InstrName, "BENCH COUPLER PAIR");
        typeInto(*window, QStringLiteral("tbFreqStart"), QStringLiteral("80"));
        typeInto(*window, QStringLiteral("tbFreqStop"), QStringLiteral("200"));
        typeInto(*window, QStringLiteral("tbFreqStep"), QStringLiteral("5"));
        typeInto(*window, QStringLiteral("tbDwell"), QStringLiteral("100"));
        const model::TestSettings& s = store().RadSettings;
        EXPECT_EQ(s.StartFreq, 80);
        EXPECT_EQ(s.StopFreq, 200);
        EXPECT_TRUE(s.StepInPercent);
        EXPECT_EQ(s.StepPercent, 5);
        EXPECT_EQ(s.Dwell, 100);
        openCalibrationPanel();
        setText(QStringLiteral("tbMakeFile"), QStringLiteral("CAL4"));
        click(QStringLiteral("cmdMakeExec"));
        ASSERT_TRUE(runUntilIdle());
        EXPECT_EQ(moves.size(), 4) << messages().join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('|').toStdString();
        ASSERT_EQ(sizeOf(QStringLiteral("Calibrations/CAL4.FAC")), 3503);
    }
    // The test from CAL4: START, the modulation warning, CAL4.FAC, the information with `title` typed in
    // its dialog (then the active window), Done.
    void startTestFromCal4(const QString& title) {
        dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
        dialogs.queueFile(path(QStringLiteral("Calibrations/CAL4.FAC")));
        click(QStringLiteral("cmdExec"));
        shell::InfoDialog* info = shell::existingInfoUi();
        ASSERT_NE(info, nullptr) << messages().join('|').toStdString();
        QApplication::setActiveWindow(info->window());
        QApplication::processEvents();
        EXPECT_FALSE(isSet(store().MainFormActive)) << "the dialog is the active window";
        info->textBox(QStringLiteral("tbTitle"))->setText(title);
        infoDone();
    }
};

// ---- multi-scan rows with their own tables ------------------------------------------------------------

// The levels the generator was sent after its frequency was last set to `mhz` (to within a kHz).
QList<double> levelsSentAt(const QStringList& commands, double mhz) {
    QList<double> levels;
    bool there = false;
    for (const QString& c : commands) {
        if (c.startsWith(QLatin1String("#SCFR ")))
            there = std::abs(c.mid(6).remove(QLatin1Char('*')).toDouble() - mhz) < 0.001;
        else if (there && c.startsWith(QLatin1String("#SCLV ")))
            levels << c.mid(6).section(QLatin1Char(' '), 0, 0).toDouble();
    }
    return levels;
}

TEST_F(TableRuns, MultiScanRowsEachReplayTheirOwnTable) {
    RadSetup r;
    writeSettings(r);
    const model::RadTable ta = climbingTable(10, -30), tb = climbingTable(3, -50), tc = climbingTable(5, -70);
    saveTable(QStringLiteral("TA"), ta);
    saveTable(QStringLiteral("TB"), tb);
    saveTable(QStringLiteral("TC"), tc);
    open();
    chooseBench(true);
    // a sweep at 10 V/m, a CW hold at 5 V/m between two sweeps, a sweep at 3 V/m
    setRows(store().RadSettings, {{80, 84, "TA", 10}, {100, -1, "TC", 5}, {150, 154, "TB", 3}}, 10);
    testsupport::RowWatch rows(*bench);
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Cannot find related level")), 0);
    EXPECT_TRUE(rfLastOff());
    // each row's reading made at its own point's level (the tables climb a tenth a point), RF on
    EXPECT_TRUE(rows.agree(couplerPairColumns(QStringLiteral("V/m"))));

    // the sweeps: each point at the level of its own point of the row's table
    QList<QList<double>> freqs(1), levels(1);
    for (const model::TracePoint& p : model::theTrace().Points) {
        if (p.isBreak()) {
            if (!freqs.last().isEmpty()) {
                freqs << QList<double>();
                levels << QList<double>();
            }
            continue;
        }
        freqs.last() << p.GenFreq;
        levels.last() << p.GenLevel;
    }
    if (freqs.last().isEmpty()) freqs.removeLast();
    ASSERT_EQ(freqs.size(), 2);
    const model::RadTable* tables[] = {&ta, &tb};
    for (int row = 0; row < 2; ++row) {
        const model::RadTable& t = *tables[row];
        const int first = model::RadTableIndexOf(t, float(freqs[row].first()));
        EXPECT_NEAR(t.pointFreq(first), freqs[row].first(), 0.001);
        EXPECT_GE(freqs[row].size(), 4);
        for (int k = 0; k < freqs[row].size(); ++k)
            EXPECT_NEAR(levels[row][k], t.Words[std::size_t(first + k)] / 10.0, 0.001) << row << " " << k;
    }
    // the CW row: its frequency on its table's grid, every level sent there its table's
    const int i = model::RadTableIndexOf(tc, 100);
    const QList<double> cwLevels = levelsSentAt(generatorCommands(), tc.pointFreq(i));
    ASSERT_FALSE(cwLevels.isEmpty());
    for (double l : cwLevels) EXPECT_NEAR(l, tc.Words[std::size_t(i)] / 10.0, 0.001);
}

// ---- a pause in a table test ------------------------------------------------------------------------

// The operator steps the level down by hand in a pause taken once its point was read; after the continue
// RF comes back on with the next point, at that point's table level (the level stepped by hand never with
// RF on).
TEST_F(TableRuns, AContinueSendsTheTableLevelAgainBeforeRfOn) {
    RadSetup r;
    r.tableName = QStringLiteral("TA");
    r.stop = 90;
    writeSettings(r);
    const model::RadTable ta = climbingTable(10, -30);
    saveTable(QStringLiteral("TA"), ta);
    open();
    chooseBench(true);
    startKeepingTable();
    ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 3; }));
    click(QStringLiteral("cmdPause"));
    ASSERT_TRUE(runUntil([this] { return phase() == RunPhase::Paused; })) << messages().join('|').toStdString();
    click(QStringLiteral("cmdLevelSpinDw"));
    click(QStringLiteral("cmdLevelSpinDw"));
    const double readAt = bench->generatorState()->freqMhz;  // the point read before the pause
    const qsizetype before = generatorCommands().size();
    shell::EventLogWindow* log = shell::existingLogUi();
    ASSERT_NE(log, nullptr);
    log->button(QStringLiteral("cmdSave"))->fire(Event::Click);  // the entry saved
    click(QStringLiteral("cmdPause"));                           // the continue: the run goes on
    ASSERT_TRUE(runUntil([this] { return bench->generatorState() && bench->generatorState()->rfOn; }));
    const QStringList continued = generatorCommands().mid(before);
    const qsizetype rfOn = continued.indexOf(QRegularExpression(QStringLiteral("#SRFO ON.*")));
    ASSERT_GE(rfOn, 0) << continued.join('|').toStdString();
    const QStringList levels = continued.mid(0, rfOn).filter(QStringLiteral("#SCLV "));
    ASSERT_FALSE(levels.isEmpty()) << continued.join('|').toStdString();
    const double next = bench->generatorState()->freqMhz;  // RF on at the next point, not the one read
    EXPECT_GT(next, readAt + 0.001);
    const double tableLevel = ta.Words[std::size_t(model::RadTableIndexOf(ta, float(next)))] / 10.0;
    EXPECT_NEAR(levels.last().mid(6).section(QLatin1Char(' '), 0, 0).toDouble(), tableLevel, 0.001);
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
}

// ---- CW holds at the table's level --------------------------------------------------------------

struct CwCase {
    const char* name;
    bool multiScanRow;  // a timed row, else a single CW test held until the operator aborts
};

class CwWithATable : public TableRuns, public ::testing::WithParamInterface<CwCase> {};

TEST_P(CwWithATable, HoldsTheFrequencyAtItsTableLevelThenRfOff) {
    const CwCase& c = GetParam();
    RadSetup r;
    r.testLevel = 5;
    r.tableName = QStringLiteral("TC");
    writeSettings(r);
    saveTable(QStringLiteral("TA"), climbingTable(10, -30));  // another table in the folder
    const model::RadTable tc = climbingTable(5, -70);
    saveTable(QStringLiteral("TC"), tc);
    open();
    chooseBench(true);
    model::TestSettings& s = store().RadSettings;
    if (c.multiScanRow) {
        setRows(s, {{100, -1, "TC", 5}}, 20);
    } else {
        s.CWOn = -1;
        s.CWFreq = 100;
        s.CWTime = 20;
    }
    const int i = model::RadTableIndexOf(tc, 100);
    const double cwFreq = tc.pointFreq(i), cwLevel = tc.Words[std::size_t(i)] / 10.0;
    const qint64 started = clock.nowMs();
    if (c.multiScanRow) {
        click(QStringLiteral("cmdExec"));
        infoDone();
    } else {
        startKeepingTable();
    }
    // held: RF on at the table's level on the CW frequency
    idleFor(15000);
    ASSERT_NE(phase(), RunPhase::Idle) << messages().join('|').toStdString();
    const auto held = bench->generatorState();
    ASSERT_TRUE(held.has_value());
    EXPECT_TRUE(held->rfOn);
    EXPECT_NEAR(held->freqMhz, cwFreq, 0.001);
    EXPECT_NEAR(held->levelDbm, cwLevel, 0.001);
    if (c.multiScanRow) {
        ASSERT_TRUE(runUntilIdle());
        EXPECT_GE(clock.nowMs() - started, 20000);
        EXPECT_LT(clock.nowMs() - started, 40000);
    } else {
        idleFor(10 * 60 * 1000);  // a single CW test holds until the operator ends it
        ASSERT_NE(phase(), RunPhase::Idle);
        EXPECT_NEAR(bench->generatorState()->levelDbm, cwLevel, 0.001);
        click(QStringLiteral("cmdExec"));  // Abort Test, then OK at "to FINISH?"
        ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(rfLastOff());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    const QStringList commands = generatorCommands();
    for (const QString& f : commands.filter(QStringLiteral("#SCFR")))
        EXPECT_NEAR(f.mid(6).remove(QLatin1Char('*')).toDouble(), cwFreq, 0.001);
    const QList<double> levels = levelsSentAt(commands, cwFreq);
    ASSERT_FALSE(levels.isEmpty());
    for (double l : levels) EXPECT_NEAR(l, cwLevel, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Holds, CwWithATable,
                         ::testing::Values(CwCase{"SingleUntilAborted", false}, CwCase{"TimedMultiScanRow", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the demo bench as a person drives it ------------------------------------------------------------

TEST_F(TableRuns, DemoBenchCalibrateThenTestFromTheWindow) {
    calibrateCal4();
    ASSERT_FALSE(HasFatalFailure());
    startTestFromCal4(QStringLiteral("DEMO RUN"));
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(runUntilIdle()) << phaseName(phase()) << " " << messages().join('|').toStdString();
    EXPECT_EQ(messages().last(), "Test Finished");
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('|').toStdString();
    EXPECT_EQ(shell::existingLogUi(), nullptr);  // never paused
    EXPECT_TRUE(rfLastOff());

    // the files: the table, its report, the test's report; the test replayed the table point by point
    model::RadTable cal4;
    ASSERT_TRUE(model::readRadTableFile(path(QStringLiteral("Calibrations/CAL4.FAC")), cal4));
    EXPECT_EQ(cal4.StartFreq, 80);
    EXPECT_EQ(cal4.Level, 10);
    EXPECT_EQ(cal4.Step, 5);
    EXPECT_TRUE(cal4.StepInPercent);
    EXPECT_EQ(QDir(path(QStringLiteral("Reports"))).entryList({QStringLiteral("CAL4 *.WHL")}).size(), 1);
    const QStringList report = files::readTextLines(path(QStringLiteral("Reports/DEMO RUN.txt")));
    EXPECT_EQ(report.filter(QStringLiteral("Calibration Table name: CAL4")).size(), 1)
        << report.join('\n').toStdString();
    // the peak-conservation field, which the radiated window leaves off (not the level-table switch)
    const QStringList peak = report.filter(QStringLiteral("Peak Conservation:"));
    ASSERT_EQ(peak.size(), 1);
    EXPECT_TRUE(peak.first().trimmed().endsWith(QLatin1String("No"))) << peak.first().toStdString();
    QList<const model::TracePoint*> points;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) points << &p;
    ASSERT_EQ(points.size(), 20);  // 80 MHz x 1.05^0..18, then 200
    for (int k = 0; k < points.size(); ++k) {
        EXPECT_FALSE(model::tableWordEmpty(cal4.Words[std::size_t(k)])) << k;
        EXPECT_NEAR(points[k]->GenLevel, cal4.Words[std::size_t(k)] / 10.0, 0.001) << k;
        EXPECT_GT(points[k]->Forward, -9999) << k;  // the coupler pair read each point
    }
    EXPECT_NEAR(points.last()->GenFreq, 200, 0.001);
}

// The chart of a test after a calibration (CAL4, its field levelled to 18 V/m, in V/m on its own trace)
// holds the test's traces alone: from its start, when nothing of it is drawn yet, to its end, and in the
// picture its report takes. The calibration's picture stays on the window until the test starts. The test
// reads its forward power as the field it gives, named for what it is: "Forward (V/m)".
TEST_F(TableRuns, ATestsChartAndItsReportHoldOnlyItsOwnTracesAfterACalibration) {
    calibrateCal4();
    ASSERT_FALSE(HasFatalFailure());
    const model::DisplaySetting& d = store().RadDisplay;
    const QColor fieldTrace = vbColorToQColor(d.TraceStyles[3].Color);
    auto legendNames = [] {
        QStringList names;
        for (const charts::LegendEntry& e : charts::legendEntries()) names << e.name;
        return names;
    };
    auto fieldPixels = [&fieldTrace](const QImage& picture) {
        int n = 0;
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x) n += picture.pixelColor(x, y) == fieldTrace ? 1 : 0;
        return n;
    };
    // the calibration's picture is kept until the next start
    EXPECT_TRUE(legendNames().contains(QStringLiteral("Field (V/m)"))) << legendNames().join('|').toStdString();
    EXPECT_GT(fieldPixels(charts::chartPicture(*window)), 0);

    startTestFromCal4(QStringLiteral("RAD1"));
    ASSERT_FALSE(HasFatalFailure());
    // started: nothing of the calibration on the chart
    EXPECT_FALSE(legendNames().contains(QStringLiteral("Field (V/m)"))) << legendNames().join('|').toStdString();
    EXPECT_EQ(fieldPixels(charts::chartPicture(*window)), 0);
    screenshot(QStringLiteral("radiated_chart_at_test_start.png"));
    ASSERT_TRUE(runUntilIdle()) << phaseName(phase()) << " " << messages().join('|').toStdString();
    EXPECT_EQ(messages().last(), "Test Finished");
    screenshot(QStringLiteral("radiated_chart_test_after_calibration.png"));

    // ended: its own traces, the forward read as a field named so, and the report's picture the same
    EXPECT_EQ(legendNames(), (QStringList{QStringLiteral("Generator level (dBm)"), QStringLiteral("Forward (V/m)"),
                                          QStringLiteral("Reverse (dBm)")}));
    EXPECT_EQ(fieldPixels(charts::chartPicture(*window)), 0);
    ASSERT_FALSE(shell::lastRun().chart.isNull());
    EXPECT_EQ(fieldPixels(shell::lastRun().chart), 0);
    EXPECT_TRUE(shell::lastRun().reportPath.endsWith(QStringLiteral("RAD1.txt")));
}

}  // namespace
}  // namespace tarvo::radiated::e2e
