// Level-table tests and the interlock on the simulated bench, from the window's buttons: the interlock
// opening in the middle of a sweep, a calibration and a CW hold (paused with RF off, told once, taken up
// again where it stopped), multi-scan rows that each replay their own table, CW holds at the table's
// level for their time, and the demo bench's calibrate-then-test path.
#include "radbench.h"

#include "model/leveltables.h"
#include "model/tracefile.h"
#include "platform/files/fileio.h"
#include "shell/eventlog.h"

#include <cmath>

namespace tarvo::radiated::e2e {
namespace {

// A table over 80-1000 MHz in 1 % steps whose level climbs 0.1 dB a point from `base` dBm, so every
// point (and every table) has a level of its own.
model::RadTable climbingTable(float testLevel, double base) {
    model::RadTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 1;
    t.StepInPercent = -1;
    t.Level = testLevel;
    t.Kind.set(QStringLiteral("RAD"));
    t.Words.fill(model::TableWordEmpty);
    for (int i = 0; i < 260; ++i) t.Words[std::size_t(i)] = model::encodeTableWord(base + 0.1 * i);
    return t;
}


class TableRuns : public RadBench {
protected:
    void saveTable(const QString& name, const model::RadTable& t) {
        ASSERT_TRUE(model::RadSaveTableFile(path(QStringLiteral("Calibrations/") + name + QStringLiteral(".FAC")), t));
    }
    // START of a single scan that keeps the table named in the settings.
    void startKeepingTable() {
        dialogs.whenText(QStringLiteral("would you like to change it?")).answer(vbNo);
        dialogs.whenText(QStringLiteral("Would you like to use this setting for the test?")).answer(vbNo);
        click(QStringLiteral("cmdExec"));
        infoDone();
    }
    int frequencyCommands() const { return int(generatorCommands().filter(QStringLiteral("#SCFR")).size()); }
    // The bench's interlock opens at the next frequency command.
    void openInterlockAtNextFrequency() {
        ASSERT_TRUE(
            bench->set(QStringLiteral("generator.interlock-at-step"), QString::number(frequencyCommands() + 1)));
    }
    void closeInterlock() {
        ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("0")));
    }
    // Lets the window's timers run for `ms` of fake time.
    void idleFor(qint64 ms) {
        const qint64 until = clock.nowMs() + ms;
        runUntil([this, until] { return clock.nowMs() >= until; }, ms + 1000);
    }
};

// ---- the interlock opening during a test ----------------------------------------------------------

struct InterlockCase {
    const char* name;
    bool tableRun;  // else a closed-loop 801-3-84 test
};

class InterlockDuringATest : public TableRuns, public ::testing::WithParamInterface<InterlockCase> {};

TEST_P(InterlockDuringATest, PausesWithRfOffTellsOnceAndContinuesWhenClosed) {
    const InterlockCase& c = GetParam();
    RadSetup r;
    r.stop = 100;
    r.tableStandard = c.tableRun;
    r.tableName = c.tableRun ? QStringLiteral("TA") : QStringLiteral("None");
    writeSettings(r);
    const model::RadTable table = climbingTable(10, -30);
    saveTable(QStringLiteral("TA"), table);
    open();
    chooseBench(c.tableRun);
    const QString told = QStringLiteral("The Interlock was activated");
    if (c.tableRun)
        startKeepingTable();
    else {
        click(QStringLiteral("cmdExec"));
        infoDone();
    }
    ASSERT_TRUE(runUntil([this] { return store().PointIndex >= 4; }));
    openInterlockAtNextFrequency();
    ASSERT_TRUE(runUntil([this] { return phase() == RunPhase::Paused; }, 10 * 60 * 1000));
    const int pausedAt = store().PointIndex;
    EXPECT_EQ(count(told), 1) << messages().join('|').toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_TRUE(rfLastOff());
    EXPECT_EQ(caption(QStringLiteral("cmdPause")), "Continue");
    ASSERT_NE(shell::existingLogUi(), nullptr);  // the operator notes what the equipment did

    // paused with the interlock open: nothing asks again, nothing switches RF on
    const int commandsPaused = int(generatorCommands().size());
    idleFor(60000);
    EXPECT_EQ(count(told), 1) << messages().join('|').toStdString();
    EXPECT_TRUE(generatorCommands().mid(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    EXPECT_EQ(phase(), RunPhase::Paused);

    // the operator presses the RF button: told once, the button comes back up, RF stays off
    window->check(QStringLiteral("cmdRF"))->setValue(1);
    click(QStringLiteral("cmdRF"));
    idleFor(30000);
    EXPECT_EQ(count(told), 2) << messages().join('|').toStdString();
    EXPECT_EQ(window->check(QStringLiteral("cmdRF"))->value(), 0);
    EXPECT_EQ(caption(QStringLiteral("cmdRF")), "RF OFF");
    EXPECT_FALSE(bench->generatorState()->rfOn);

    // the entry saved while the interlock is still open: told once more, still paused
    shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    idleFor(30000);
    EXPECT_EQ(count(told), 3) << messages().join('|').toStdString();
    EXPECT_EQ(phase(), RunPhase::Paused);
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(store().PointIndex, pausedAt);

    // the event-log window has gone: the pause button continues the test, here once more refused
    EXPECT_EQ(shell::existingLogUi(), nullptr);
    ASSERT_TRUE(window->find(QStringLiteral("cmdPause"))->enabled());
    EXPECT_EQ(caption(QStringLiteral("cmdPause")), "Continue");
    click(QStringLiteral("cmdPause"));
    EXPECT_EQ(count(told), 4);
    EXPECT_EQ(phase(), RunPhase::Paused);

    // the door closed: the next continue takes the run up where it stopped
    closeInterlock();
    click(QStringLiteral("cmdPause"));
    EXPECT_EQ(caption(QStringLiteral("cmdPause")), "Pause");
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(told), 4);
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1);
    EXPECT_TRUE(rfLastOff());
    // no frequency of the sweep was lost
    QList<double> freqs;
    for (const model::TracePoint& p : model::theTrace().Points)
        if (!p.isBreak()) freqs << p.GenFreq;
    ASSERT_FALSE(freqs.isEmpty());
    EXPECT_NEAR(freqs.last(), 100, 0.001);
    for (int i = 1; i + 1 < freqs.size(); ++i) EXPECT_NEAR(freqs[i] / freqs[i - 1], 1.01, 0.002) << i;
    // each point held the level of its own table point (the sweep starts on point 0 of the table)
    if (c.tableRun) {
        QList<double> levels;
        for (const model::TracePoint& p : model::theTrace().Points)
            if (!p.isBreak()) levels << p.GenLevel;
        for (int k = 0; k < levels.size(); ++k) EXPECT_NEAR(levels[k], table.Words[std::size_t(k)] / 10.0, 0.001) << k;
    }
}

INSTANTIATE_TEST_SUITE_P(Runs, InterlockDuringATest,
                         ::testing::Values(InterlockCase{"TableRun", true}, InterlockCase{"ClosedLoop", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TableRuns, InterlockDuringACalibrationPausesItAndStoresNoPointWithoutField) {
    RadSetup r;
    r.stop = 90;
    r.positions = 4;
    writeSettings(r);
    open();
    chooseBench(false);
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("ILK"));
    const QString told = QStringLiteral("The Interlock was activated");
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntil([this] { return run().state().CalPosition == 1 && store().PointIndex >= 4; }));
    openInterlockAtNextFrequency();
    ASSERT_TRUE(runUntil([this] { return phase() == RunPhase::Paused; }, 10 * 60 * 1000));
    EXPECT_EQ(count(told), 1) << messages().join('|').toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption(QStringLiteral("cmdMakePause")), "Continue");
    EXPECT_EQ(shell::existingLogUi(), nullptr);  // a calibration has no event log
    const int commandsPaused = int(generatorCommands().size());
    idleFor(60000);
    EXPECT_EQ(count(told), 1);
    EXPECT_TRUE(generatorCommands().mid(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    closeInterlock();
    click(QStringLiteral("cmdMakePause"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(told), 1);
    EXPECT_TRUE(rfLastOff());
    ASSERT_EQ(sizeOf(QStringLiteral("Calibrations/ILK.FAC")), 3503);
    // every point of position 1, before and after the pause, levelled to 18 V/m on the bench
    model::RadCalVector v;
    model::RadCalLevels l;
    ASSERT_NE(model::RadLoadCalVector(path(QStringLiteral("Temp/tab_10.VEC")), v, l), 0);
    const testbench::BenchModel m = bench->model();
    QList<double> freqs;
    for (double f = 80; f < 90; f *= 1.01) freqs << f;
    freqs << 90;  // the last point on the stop frequency
    for (int i = 0; i < freqs.size(); ++i) {
        const double need = *m.levelFor(testbench::Quantity::RadiatedField, 18, freqs[i], 1);
        EXPECT_GE(v.Readings[0][std::size_t(i)] / 10.0, need - 0.15) << freqs[i];
        EXPECT_LE(v.Readings[0][std::size_t(i)] / 10.0, need + 0.5) << freqs[i];
    }
}

// ---- multi-scan rows with their own tables ------------------------------------------------------------

struct Row {
    float start, stop;  // a CW row: the CW frequency in start, stop -1
    const char* table;
    float testLevel;
};

// The rows into the settings, each with its own table, in 1 % steps.
void setRows(model::TestSettings& s, const QList<Row>& rows, qint16 cwTime) {
    s.MultiScan = -1;
    s.MsRowCount = qint16(rows.size());
    s.StepInPercent = -1;
    s.CWTime = cwTime;
    for (int k = 0; k < rows.size(); ++k) {
        const std::size_t i = std::size_t(k);
        const Row& row = rows[k];
        const bool cw = row.stop < 0;
        s.MsCWOn[i] = cw ? -1 : 0;
        s.MsCWFreq[i] = cw ? row.start : -1;
        s.MsStartFreq[i] = cw ? -1 : row.start;
        s.MsStopFreq[i] = cw ? -1 : row.stop;
        s.MsStepFreq[i] = cw ? -1 : 1;
        s.MsStepPercent[i] = cw ? -1 : 1;
        s.MsDwell[i] = 1000;
        s.MsModIndex[i] = 1;
        s.MsDepth[i] = 80;
        s.MsTableName[i].set(QString::fromLatin1(row.table));
        s.MsTestLevel[i] = row.testLevel;
    }
}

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
    click(QStringLiteral("cmdExec"));
    infoDone();
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(count(QStringLiteral("Cannot find related level")), 0);
    EXPECT_TRUE(rfLastOff());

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

// ---- the interlock opening during a CW hold ----------------------------------------------------------

struct CwInterlockCase {
    const char* name;
    bool tableRun;      // else a levelled hold
    bool multiScanRow;  // a timed row, else a single CW test
};

class InterlockDuringACwHold : public TableRuns, public ::testing::WithParamInterface<CwInterlockCase> {};

TEST_P(InterlockDuringACwHold, PausesTheHoldThenResumesItAtItsFrequencyAndLevelForItsTime) {
    const CwInterlockCase& c = GetParam();
    RadSetup r;
    r.testLevel = 5;
    r.tableStandard = c.tableRun;
    r.tableName = c.tableRun ? QStringLiteral("TC") : QStringLiteral("None");
    writeSettings(r);
    const model::RadTable tc = climbingTable(5, -70);
    saveTable(QStringLiteral("TC"), tc);
    open();
    chooseBench(c.tableRun);
    model::TestSettings& s = store().RadSettings;
    if (c.multiScanRow) {
        setRows(s, {{100, -1, c.tableRun ? "TC" : "None", 5}}, 100);
    } else {
        s.CWOn = -1;
        s.CWFreq = 100;
        s.CWTime = 100;
    }
    const QString told = QStringLiteral("The Interlock was activated");
    const qint64 started = clock.nowMs();
    if (c.tableRun && !c.multiScanRow) {
        startKeepingTable();
    } else {
        click(QStringLiteral("cmdExec"));
        infoDone();
    }
    idleFor(10000);
    ASSERT_TRUE(phase() == RunPhase::Dwelling || phase() == RunPhase::Levelling) << messages().join('|').toStdString();
    const testbench::GeneratorState holding = *bench->generatorState();
    ASSERT_TRUE(holding.rfOn);

    // the door opens during the hold: the hold pauses with RF off and says so once
    ASSERT_TRUE(bench->set(QStringLiteral("generator.interlock-at-step"), QStringLiteral("1")));
    ASSERT_TRUE(runUntil([this] { return phase() == RunPhase::Paused || phase() == RunPhase::Idle; }, 30000));
    const qint64 pausedAt = clock.nowMs();
    EXPECT_EQ(phase(), RunPhase::Paused);
    EXPECT_EQ(count(told), 1) << messages().join('|').toStdString();
    EXPECT_FALSE(bench->generatorState()->rfOn);
    const int commandsPaused = int(generatorCommands().size());
    idleFor(30000);
    EXPECT_EQ(count(told), 1);
    EXPECT_TRUE(generatorCommands().mid(commandsPaused).filter(QStringLiteral("#SRFO ON")).isEmpty());
    // the hold has one frequency: no frequency step buttons, the level ones as in any pause
    EXPECT_FALSE(window->find(QStringLiteral("cmdFreqSpinUp"))->visible());
    EXPECT_FALSE(window->find(QStringLiteral("cmdFreqSpinDw"))->visible());
    EXPECT_TRUE(window->find(QStringLiteral("cmdLevelSpinUp"))->visible());

    // the door closed and the entry saved: the hold goes on where it was
    closeInterlock();
    ASSERT_NE(shell::existingLogUi(), nullptr);
    shell::existingLogUi()->button(QStringLiteral("cmdSave"))->fire(Event::Click);
    const qint64 continuedAt = clock.nowMs();
    idleFor(5000);
    ASSERT_NE(phase(), RunPhase::Idle) << messages().join('|').toStdString();
    const testbench::GeneratorState resumed = *bench->generatorState();
    EXPECT_TRUE(resumed.rfOn);
    EXPECT_NEAR(resumed.freqMhz, holding.freqMhz, 0.001);
    EXPECT_NEAR(resumed.levelDbm, holding.levelDbm, c.tableRun ? 0.001 : 1.0);
    if (c.multiScanRow) {
        ASSERT_TRUE(runUntilIdle());
        // the row held its 100 s with RF on, the pause not counted
        const qint64 held = (pausedAt - started) + (clock.nowMs() - continuedAt);
        EXPECT_GE(held, 100000);
        EXPECT_LT(held, 115000);
    } else {
        click(QStringLiteral("cmdExec"));  // Abort Test, OK at "to FINISH?"
        ASSERT_TRUE(runUntilIdle());
    }
    EXPECT_EQ(count(QStringLiteral("Test Finished")), 1) << messages().join('|').toStdString();
    EXPECT_EQ(count(told), 1);
    EXPECT_TRUE(rfLastOff());
    for (const QString& f : generatorCommands().filter(QStringLiteral("#SCFR")))
        EXPECT_NEAR(f.mid(6).remove(QLatin1Char('*')).toDouble(), holding.freqMhz, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Holds, InterlockDuringACwHold,
                         ::testing::Values(CwInterlockCase{"TableRow", true, true},
                                           CwInterlockCase{"TableSingle", true, false},
                                           CwInterlockCase{"LevelledRow", false, true},
                                           CwInterlockCase{"LevelledSingle", false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the demo bench as a person drives it ------------------------------------------------------------

// The window's own boxes: typed into, then left.
void typeInto(AerixMainUi& w, const QString& name, const QString& text) {
    auto* box = w.textBox(name);
    ASSERT_NE(box, nullptr) << name.toStdString();
    box->fire(Event::GotFocus);
    box->setText(text);
    box->fire(Event::LostFocus);
}

TEST_F(TableRuns, DemoBenchCalibrateThenTestFromTheWindow) {
    open();  // the defaults the program folder holds
    // Setups: "4 Points - 100%"; Components: the bench's generator, field probe and coupler pair are
    // chosen at the first start (row 1 of each list)
    ASSERT_NE(window->option(QStringLiteral("optRad"), 1), nullptr);
    window->option(QStringLiteral("optRad"), 1)->setValue(true);
    click(QStringLiteral("optRad"), 1);
    const model::InstrumentSet& set = model::instruments();
    ASSERT_TRUE(set.SelGenerator && set.SelFieldMeter && set.SelPowerMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, "BENCH Q51");
    EXPECT_EQ(set.SelFieldMeter->InstrName, "BENCH FIELD PROBE");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "BENCH COUPLER PAIR");
    // Settings: 80 to 200 MHz in 5 % steps, a dwell of 100 ms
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
    // Setup table: "Make automatic table", the name CAL4, Start Cal; the probe moved at each prompt
    openCalibrationPanel();
    setText(QStringLiteral("tbMakeFile"), QStringLiteral("CAL4"));
    click(QStringLiteral("cmdMakeExec"));
    ASSERT_TRUE(runUntilIdle());
    EXPECT_EQ(moves.size(), 4) << messages().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("comunication error")), 0) << messages().join('|').toStdString();
    ASSERT_EQ(sizeOf(QStringLiteral("Calibrations/CAL4.FAC")), 3503);

    // the test: START, the modulation warning, CAL4.FAC, the information, Done
    dialogs.whenText(QStringLiteral("Warning, the modulation is off.")).answer(vbYes);
    dialogs.queueFile(path(QStringLiteral("Calibrations/CAL4.FAC")));
    click(QStringLiteral("cmdExec"));
    ASSERT_NE(shell::existingInfoUi(), nullptr) << messages().join('|').toStdString();
    shell::existingInfoUi()->textBox(QStringLiteral("tbTitle"))->setText(QStringLiteral("DEMO RUN"));
    infoDone();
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

}  // namespace
}  // namespace tarvo::radiated::e2e
