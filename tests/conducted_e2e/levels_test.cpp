// The levels a conducted test sends on the simulated bench, through the window: a CW test stands on
// its table point's level, and a multi-scan test runs each row at its own table's levels or is refused
// with the reason its table does not fit.
#include "tests/conducted_e2e/benchrun.h"

#include "shell/pdfreport.h"
#include "shell/tests/pdfreadback.h"

#include <QRegularExpression>

#include <algorithm>

namespace tarvo::conducted::testing {
namespace {

class CondLevels : public CondBench {
protected:
    CondLevels() {
        start = 10;
        stop = 30;
    }

    bool cwOn = false;
    float cwFreq = 0;
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.CWOn = cwOn ? kTrue : kFalse;
        s.CWFreq = cwFreq;
        s.ModIndex = 1;
        s.Depth = 80;
    }

    // A table whose every point has its own level (base + 0.1 dB per point), so a level names its point.
    model::CondTable writeRampTable(const QString& name, float base, float from, float to, float step = 1,
                                    bool percent = true) {
        writeTable(name, base, from, to, step);
        model::CondTable t = readTable(name);
        t.StepType = percent ? 1 : 0;
        const std::size_t points = percent ? model::CalGrid{from, to, step, true}.points().size()
                                           : std::size_t(std::lround((to - from) / step)) + 1;
        for (std::size_t i = 0; i < points; ++i) t.Levels[i] = model::encodeTableWord(base + 0.1f * float(i));
        EXPECT_TRUE(model::CondSaveTableFile(path("Calibrations/" + name + ".FCT"), t));
        return t;
    }
    static float levelAt(const model::CondTable& t, int k) {
        qint16 flag = 0;
        return float(model::CondUnpackTableWord(t.Levels[std::size_t(k)], flag, -100)) / 10.0f;
    }
    // The frequencies of a table's points.
    static std::vector<float> gridOf(const model::CondTable& t) {
        if (t.StepType != 0) return model::CalGrid{t.StartFreq, t.StopFreq, t.Step, true}.points();
        std::vector<float> out;
        for (int i = 0; i <= std::lround((t.StopFreq - t.StartFreq) / t.Step); ++i)
            out.push_back(t.StartFreq + t.Step * i);
        return out;
    }
    static float pointFreq(const model::CondTable& t, int k) {
        return static_cast<float>(double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, k));
    }
    void abortRun() {
        dialogs.whenText("to FINISH?").answer(vbOK);
        click("cmdExec");
    }
};

// ---- CW ----------------------------------------------------------------------------------------------------

// A CW test from the table stands on the table point of its CW frequency at that point's level: the
// level the calibration found for the test level there, with the modulation the sweep uses, the same
// level a sweep step on that point sends. Only a closed-loop first sweep starts 6 dB under the table,
// as its sweep does.
struct CwCase {
    const char* name;
    int method;
    float belowTable;  // dB under the table level
};

class CondCw : public CondLevels, public ::testing::WithParamInterface<CwCase> {};

TEST_P(CondCw, StandsOnTheCwPointAtItsLevel) {
    const CwCase& c = GetParam();
    cwOn = true;
    cwFreq = 20;
    tableName = QStringLiteral("ramp");
    const model::CondTable table = writeRampTable("ramp", -30, 10, 30);
    openOnBench();
    if (c.method == 1) choose(4, "BENCHCP");
    startTest(c.method);
    ASSERT_EQ(phase(), RunPhase::CwHold) << messages().join(" / ").toStdString();
    EXPECT_EQ(caption("lbStatus", 0), "CW MODE");
    // the generator stands still: no setting is sent however long the CW test lasts (the hold only asks
    // about the interlock)
    auto settingsSent = [this] { return bench->simulatorCommands().filter(QRegularExpression("^#S")).size(); };
    const qsizetype sent = settingsSent();
    runUntil([] { return false; }, 60000);
    EXPECT_EQ(settingsSent(), sent);

    const int k = model::CondTableIndexOf(table, 20);
    const std::vector<GeneratorStep> steps = generatorSteps();
    ASSERT_EQ(steps.size(), 1u) << "one frequency: the CW point";
    EXPECT_NEAR(steps.back().mhz, pointFreq(table, k), 0.001);
    EXPECT_NEAR(steps.back().dbm, levelAt(table, k) - c.belowTable, 0.05);
    EXPECT_NEAR(bench->generatorState()->levelDbm, levelAt(table, k) - c.belowTable, 0.05);
    EXPECT_TRUE(bench->generatorState()->rfOn);

    abortRun();
    EXPECT_TRUE(idle());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
}

INSTANTIATE_TEST_SUITE_P(Bench, CondCw,
                         ::testing::Values(CwCase{"FromTheTable", 0, 0}, CwCase{"ClosedLoopFirstSweep", 1, 6}),
                         [](const ::testing::TestParamInfo<CwCase>& i) { return i.param.name; });

// ---- multi-scan rows ---------------------------------------------------------------------------------------------

// Two rows, 10-20 and 20-30 MHz in 1 % steps, each with its own table. A row runs when its table fits
// it: the table's step type is the set-up's (the type of the table last taken into use), its step the
// row's step of that type, its level the row's. START checks every row's table before RF: a row whose
// table does not fit refuses the test with its reason (each such row told), no row runs and RF never
// comes on; the single-scan set-up comes back either way.
struct RowsCase {
    const char* name;
    qint16 sweepInPercent;      // the rows step 1 % (1, as the window opens) or 1 MHz (0, "Step percent" unticked)
    int tablesInMhz;            // how many tables, from the last, are stepped in MHz (1 MHz); the others 1 %
    float secondTableStep;      // the second table's step
    qint16 setUpTableStepType;  // the set-up's table step type (1 %, 0 MHz)
    float secondRowLevel;       // V
    const char* refusal;        // empty: both rows run
    int rowsRefused;            // the rows told with the refusal
    int rowsRun;
};

class CondRows : public CondLevels, public ::testing::WithParamInterface<RowsCase> {
protected:
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondLevels::adjust(s, d);
        const RowsCase& c = GetParam();
        s.MultiScan = kTrue;
        s.MsRowCount = 2;
        s.StepInPercent = c.setUpTableStepType;
        const std::pair<float, float> spans[] = {{10, 20}, {20, 30}};
        for (int i = 0; i < 2; ++i) {
            const auto k = std::size_t(i);
            s.MsStartFreq[k] = spans[i].first;
            s.MsStopFreq[k] = spans[i].second;
            s.MsStepPercent[k] = 1;
            s.MsStepFreq[k] = 1;
            s.MsDwell[k] = 1000;
            s.MsTestLevel[k] = i == 0 ? 10 : c.secondRowLevel;
            s.MsModIndex[k] = 1;
            s.MsDepth[k] = 80;
            s.MsCWOn[k] = 0;
            s.MsCWFreq[k] = 900;
            s.MsTableName[k].set(i == 0 ? QStringLiteral("rowA") : QStringLiteral("rowB"));
        }
    }
};

TEST_P(CondRows, RunEachRowAtItsTablesLevelsOrRefuseTheRowThatDoesNotFit) {
    const RowsCase& c = GetParam();
    const model::CondTable a = writeRampTable("rowA", -30, 10, 20, 1, c.tablesInMhz < 2);
    const model::CondTable b = writeRampTable("rowB", -20, 20, 30, c.secondTableStep, c.tablesInMhz < 1);
    openOnBench();
    dialogs.whenText("Would you like to save this sweep?").answer(vbNo);
    window->tabStrip("SSTMain")->setTab(1);
    window->option("optCond", 0)->setValue(true);
    click("optCond", 0);
    if (c.sweepInPercent == 0) {
        // the standard's defaults step in percent; the operator unticks "Step percent"
        window->check("chkStep")->setValue(0);
        click("chkStep");
        ASSERT_EQ(store().CondSettings.CondStepInPercent, 0);
    }
    store().TestMethod = 0;
    const model::TestSettings single = store().CondSettings;
    testsupport::RowWatch watched(*bench);
    click("cmdExec");
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    if (c.rowsRun > 0) {
        EXPECT_TRUE(watched.agree(meterColumns()));
    }

    // one level per step, each row's from its own table, point by point
    const std::vector<float> rowA = gridOf(a), rowB = gridOf(b);
    std::vector<double> expected;
    for (int i = 0; c.rowsRun >= 1 && i < int(rowA.size()); ++i) expected.push_back(levelAt(a, i));
    for (int i = 0; c.rowsRun == 2 && i < int(rowB.size()); ++i) expected.push_back(levelAt(b, i));
    const std::vector<double> levels = levelsSent();
    ASSERT_EQ(levels.size(), expected.size()) << messages().join(" / ").toStdString();
    for (std::size_t j = 0; j < levels.size(); ++j) EXPECT_NEAR(levels[j], expected[j], 0.05) << "step " << j;
    // and the generator stood at each of those levels on that table's point
    for (const GeneratorStep& step : generatorSteps()) {
        if (std::abs(step.mhz - 20) < 0.001) continue;  // the rows' common point
        const std::vector<float>& grid = step.mhz < 20 ? rowA : rowB;
        const auto at =
            std::find_if(grid.begin(), grid.end(), [&](float f) { return std::abs(f - step.mhz) < 0.0015; });
        ASSERT_NE(at, grid.end()) << step.mhz << " MHz is on its row's grid";
        EXPECT_NEAR(step.dbm, levelAt(step.mhz < 20 ? a : b, int(at - grid.begin())), 0.05) << step.mhz << " MHz";
    }
    if (*c.refusal) {
        EXPECT_EQ(int(messages().filter(QString::fromLatin1(c.refusal)).size()), c.rowsRefused)
            << messages().join(" / ").toStdString();
        EXPECT_EQ(count("Test Finished"), 0);
        EXPECT_TRUE(bench->simulatorCommands().filter("#SRFO ON").isEmpty()) << "RF came on";
    } else {
        EXPECT_EQ(count("Test Finished"), 1) << messages().join(" / ").toStdString();
    }
    EXPECT_FALSE(bench->generatorState()->rfOn);
    EXPECT_EQ(caption("cmdExec"), "Start Test");
    EXPECT_TRUE(window->find("cmdSetupMultiscan")->enabled()) << "the window is unlocked";
    EXPECT_EQ(store().CondSettings.StartFreq, single.StartFreq) << "the single-scan set-up is back";
    EXPECT_EQ(store().CondSettings.StopFreq, single.StopFreq);
    EXPECT_EQ(store().CondSettings.TableName.value(), single.TableName.value());
}

INSTANTIATE_TEST_SUITE_P(
    Bench, CondRows,
    ::testing::Values(RowsCase{"TwoPercentTablesRun", 1, 0, 1, 1, 10, "", 0, 2},
                      RowsCase{"TwoMhzTablesRunInMhz", 0, 2, 1, 0, 10, "", 0, 2},
                      RowsCase{"AMhzTableIsRefused", 1, 1, 1, 1, 10, "STEP TYPE is different", 1, 0},
                      RowsCase{"ASetUpInMhzRefusesPercentTables", 1, 0, 1, 0, 10, "STEP TYPE is different", 2, 0},
                      RowsCase{"APercentSweepOverMhzTablesIsRefused", 1, 2, 1, 0, 10, "STEP TYPE is different", 2, 0},
                      RowsCase{"AMhzSweepOverPercentTablesIsRefused", 0, 0, 1, 1, 10, "STEP TYPE is different", 2, 0},
                      RowsCase{"AnotherStepIsRefused", 1, 0, 2, 1, 10, "STEP is different", 1, 0},
                      RowsCase{"AnotherLevelIsRefused", 1, 0, 1, 1, 3, "LIMIT is different", 1, 0}),
    [](const ::testing::TestParamInfo<RowsCase>& i) { return i.param.name; });

// A test started from the window as it opens, its Setups tab never clicked (the coupling option of the
// IEC 61000-4-6 standard only shown as chosen from the display record, the loaded parameters kept): the
// PDF's items name its method, as the radiated and automotive reports name theirs.
TEST_F(CondLevels, ATestFromTheWindowAsItOpensNamesItsStandard) {
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    writeTable("tabc_10", -22, 10, 30);
    tableName = QStringLiteral("tabc_10");
    openOnBench();
    EXPECT_EQ(store().CondSettings.StartFreq, 10.0f) << "the loaded parameters stay";
    dialogs.whenText("Selected Calibration Table is").answer(vbNo);
    click("cmdExec");
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Method (settings: EN 61000-04-06)"))) << text.left(1500).toStdString();
    EXPECT_FALSE(text.contains(QStringLiteral("Method not stated")));
}

// A test whose modulation is off is asked about it at its START, whatever its method, as the radiated START
// asks ("Warning, the modulation is off." and "Continue?", Yes and No, titled "IEC 61000-4-6"): No starts
// nothing, Yes runs it; a test run with a modulation other than its method's (80 % AM at 1 kHz) says so
// among the deviations of its PDF, one run with its method's states none.
struct ModulationCase {
    const char* name;
    qint16 modIndex;
    float depth;
    int answer;              // to the question, 0: it is not asked
    const char* deviations;  // what the PDF states; nullptr: no test ran
};

class CondStartModulation : public CondBench, public ::testing::WithParamInterface<ModulationCase> {
protected:
    CondStartModulation() {
        start = 10;
        stop = 12;
    }
    void adjust(model::TestSettings& s, model::DisplaySetting& d) override {
        CondBench::adjust(s, d);
        s.ModIndex = GetParam().modIndex;
        s.Depth = GetParam().depth;
    }
};

TEST_P(CondStartModulation, OffIsAskedAndAnotherThanTheMethodsIsADeviation) {
    const ModulationCase& c = GetParam();
    writeTable("tabc_10", -22, 10, 30);
    tableName = QStringLiteral("tabc_10");
    openOnBench();  // the window as it opens: a test of method 0 from the table, the modulation as set
    ASSERT_EQ(store().TestMethod, 0);
    dialogs.whenText("Selected Calibration Table is").answer(vbNo);
    dialogs.whenText("Would you like to use this setting for the test?").answer(vbNo);
    if (c.answer) dialogs.whenText("Warning, the modulation is off.").answer(c.answer);
    click("cmdExec");
    const QList<ScriptedDialogs::Record> asked = [&] {
        QList<ScriptedDialogs::Record> r;
        for (const ScriptedDialogs::Record& box : dialogs.recordsOf("MsgBox"))
            if (box.text.startsWith("Warning, the modulation is off.")) r << box;
        return r;
    }();
    ASSERT_EQ(asked.size(), c.answer ? 1 : 0) << messages().join(" / ").toStdString();
    if (c.answer) {
        EXPECT_EQ(asked.first().text, QStringLiteral("Warning, the modulation is off.\r             Continue?"));
        EXPECT_EQ(asked.first().title, "IEC 61000-4-6");
        EXPECT_EQ(asked.first().buttons, vbYesNo);
        EXPECT_EQ(asked.first().icon, vbExclamation);
    }
    if (!c.deviations) {
        EXPECT_TRUE(idle());
        EXPECT_EQ(shell::existingInfoUi(), nullptr) << "no test-information dialog";
        EXPECT_TRUE(bench->simulatorCommands().filter("#SRFO ON").isEmpty()) << "RF never on";
        EXPECT_TRUE(window->find("cmdExec")->enabled());
        return;
    }
    doneInInfo();
    ASSERT_TRUE(runUntil([&] { return idle(); })) << messages().join(" / ").toStdString();
    EXPECT_EQ(count("Test Finished"), 1) << messages().join(" / ").toStdString();
    if (!pdfreadback::havePoppler()) GTEST_SKIP() << "pdftotext is not installed";
    const QString pdf = shell::savePdfReportOf(shell::lastRun().reportPath);
    ASSERT_FALSE(pdf.isEmpty());
    const QString text = pdfreadback::tool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("Deviations from the method ") + QLatin1String(c.deviations)))
        << text.left(2500).toStdString();
}

INSTANTIATE_TEST_SUITE_P(
    Bench, CondStartModulation,
    ::testing::Values(ModulationCase{"OffAnsweredNoStartsNothing", 0, 80, vbNo, nullptr},
                      ModulationCase{"OffAnsweredYesIsADeviation", 0, 80, vbYes,
                                     "Modulation OFF instead of Int AM 1kHz 80 % Calibration used"},
                      ModulationCase{"TheMethodsIsNone", 1, 80, 0, "none Calibration used"},
                      ModulationCase{"AnotherDepthIsADeviation", 1, 50, 0,
                                     "Modulation Int AM 1kHz 50 % instead of Int AM 1kHz 80 % Calibration used"}),
    [](const ::testing::TestParamInfo<ModulationCase>& i) { return i.param.name; });

}  // namespace
}  // namespace tarvo::conducted::testing
