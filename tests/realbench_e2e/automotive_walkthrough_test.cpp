// README "A real bench", "An automotive bench", word for word on simulated instruments: tarvo-scpisim plays
// the lab's LAN generator and three-channel power meter (strict SCPI on TCP ports of 127.0.0.1, the demo's
// bench model behind them, the monitor channel on the jig for the calibration and on the current probe for
// the test). The lab's folder is laid out and the drivers installed by the README's blocks, the meter's
// dBm name and the current probe's factor file by this walkthrough's own; the automotive window opens
// from the launcher at its first start, the instruments are added through the instrument dialog, the
// injection probe and the current probe through the device dialog, the current limit in the limit editor;
// then the calibration on the jig and the closed-loop test on the current probe, each ending with RF off,
// its report and its results file.
#include "tests/autorun_e2e/autorunbench.h"
#include "tests/realbench_e2e/labbench.h"
#include "tests/scpi_e2e/scpibench.h"

#include "automotive/window/autodialogs.h"
#include "dialogs/limiteditor.h"
#include "model/conversions.h"
#include "model/methodrules.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::realbench {
namespace {

using automotive::testing::AutoRunBench;
using automotive::testing::sweepFreqs;

class LabAutomotiveWalkthrough : public AutoRunBench {
protected:
    QString benchText() const override { return testbench::demoBenchText(); }
    bool withSimulator() const override { return false; }  // the lab's generator is the SCPI one

    Walkthrough readme{QStringLiteral("lab-automotive")};
    NamedBoxes boxes{dialogs};
    std::unique_ptr<LabFolder> lab;

    void SetUp() override {
        AutoRunBench::SetUp();
        if (HasFatalFailure()) return;
        // the limit editor the program's File > Limits opens
        automotive::automotiveDialogs().limitEditor = [](Form&) -> Form* { return setup::showLimitEditor(); };
        ASSERT_TRUE(readme.found()) << "README.md has no automotive real-bench walkthrough";
        lab = std::make_unique<LabFolder>(*bench);
    }
    void TearDown() override {
        automotive::automotiveDialogs().limitEditor = {};
        AutoRunBench::TearDown();
    }

    bool rfOnAtScpiGenerator() const {
        const auto state = bench->generatorState();
        return state && state->rfOn;
    }
    QStringList labLines(const QString& relative) const { return files::readTextLines(lab->path(relative)); }
};

TEST_F(LabAutomotiveWalkthrough, AddTheInjectionProbeTheCurrentProbeAndTheLimitCalibrateAndTestInClosedLoop) {
    // the conducted walkthrough's steps 1-3: the folder, the drivers, the generator's edit
    ASSERT_TRUE(lab->runs(QStringLiteral("lay out")));
    ASSERT_TRUE(lab->runs(QStringLiteral("install the drivers")));
    ASSERT_TRUE(lab->pointAt(
        QStringLiteral("Generators/TARVOSCPIGEN.scpi"),
        lab->startInstrument(QStringLiteral("TARVOSCPIGEN"), {QStringLiteral("--role"), QStringLiteral("generator")})));

    // 1. the meter's name answering in dBm, and the current probe's factor file
    readme.says(QStringLiteral("`Current Probes/LABCP.cpf`"));
    readme.says(QStringLiteral("-4 dB ohm at 1 MHz, 0 at 10 MHz, 1.5 at 100 MHz, -1 at 400 MHz"));
    readme.says(QStringLiteral("ln -s TarvoScpiMeter \"Power Meters/TARVOSCPIM42TERDBM\""));
    ASSERT_TRUE(lab->runs(QStringLiteral("automotive meter and current probe")));
    const QString meterModel = QStringLiteral("Power Meters/TARVOSCPIM42TERDBM.scpi");
    EXPECT_TRUE(labLines(meterModel).contains(QStringLiteral("answer = dbm")));
    EXPECT_FALSE(labLines(meterModel).contains(QStringLiteral("answer = watts")));
    ASSERT_TRUE(lab->pointAt(
        meterModel, lab->startInstrument(QStringLiteral("TARVOSCPIM42TERDBM"),
                                         {QStringLiteral("--role"), QStringLiteral("power"),
                                          QStringLiteral("--bench-kind"), QStringLiteral("automotive"),
                                          QStringLiteral("--channels"), QStringLiteral("monitor,forward,reverse")})));
    // the factor file, read by the program's own look-up, gives the bench's probe
    EXPECT_EQ(QFileInfo(lab->path(QStringLiteral("Current Probes/LABCP.cpf"))).size(), model::ProbeTable::Size);
    {
        const QString folder = files::programFolder();
        files::setProgramFolder(lab->folder());
        model::ProbeTable probe;
        EXPECT_EQ(model::LoadCurrentProbe(QStringLiteral("LABCP.cpf"), probe), 1);
        files::setProgramFolder(folder);
        const testbench::BenchConfig config = bench->config();
        for (float mhz : {1.0f, 3.3f, 10.0f, 27.0f, 50.0f, 99.9f, 100.0f, 250.0f, 400.0f})
            EXPECT_NEAR(model::AutoProbeFactorAt(probe, mhz),
                        testbench::BenchModel::probeFactorDb(config.autoProbe, mhz), 0.051)
                << mhz << " MHz";
    }

    // 2. the automotive window at its first start: the standard and the closed-loop method
    files::setProgramFolder(lab->folder());
    readme.says(QStringLiteral("Open Automotive from the toolbar"));
    open();
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
    readme.says(QStringLiteral("On Setups choose \"ISO 11452 - 4\" and the method \"B C I + Current Probe\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("ISO 11452 - 4")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("B C I + Current Probe")));

    // 3. the generator and the meter through the instrument dialog
    readme.says(
        QStringLiteral("on Generators LAB GEN, driver TARVOSCPIGEN; on Power Meters LAB METER, driver "
                       "TARVOSCPIM42TERDBM, with CM201, CF202 and CR203 in Monitor, Forward and Reverse"));
    addInstrument(*window, QStringLiteral("Generators"), 0, QStringLiteral("Fendra - add Generator"),
                  QStringLiteral("LAB GEN"), QStringLiteral("TARVOSCPIGEN"));
    addInstrument(*window, QStringLiteral("Power Meters"), 1, QStringLiteral("Fendra - add Power Meter"),
                  QStringLiteral("LAB METER"), QStringLiteral("TARVOSCPIM42TERDBM"),
                  {QStringLiteral("CM201"), QStringLiteral("CF202"), QStringLiteral("CR203")});
    const model::InstrumentSet& set = model::instruments();
    readme.says(QStringLiteral("They are the first rows, so the window chooses them"));
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, "LAB GEN");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "LAB METER");
    EXPECT_TRUE(set.SelPowerMeter->MonitorOK());

    // 4. the injection probe: its level limits the generator's range under ISO 11452 - 4
    readme.says(QStringLiteral("in the device dialog (\"Fendra - add Device\") type LAB BCI PROBE in \"Name\""));
    readme.says(QStringLiteral("type -60 and 0 in \"Level limits\""));
    addDevice(*window, QStringLiteral("Devices"), QStringLiteral("LAB BCI PROBE"), QStringLiteral("B.C.I."),
              QStringLiteral("-60"), QStringLiteral("0"));
    readme.says(QStringLiteral("then double-click LAB BCI PROBE to choose it"));
    doubleClickInstrument(*window, QStringLiteral("Devices"), 3, QStringLiteral("LAB BCI PROBE"));
    ASSERT_TRUE(set.SelDevice);
    EXPECT_EQ(set.SelDevice->InstrName, "LAB BCI PROBE");
    readme.says(
        QStringLiteral("Under ISO 11452 - 4 the chosen device's \"Level limits\" are the generator's level range: "
                       "the calibration's first level is From + 1 dBm"));
    const model::TestSettings& s = store().AutoSettings;
    EXPECT_EQ(s.GenMinLevel, -60.0f);
    EXPECT_EQ(s.GenMaxLevel, 0.0f);
    {
        const std::optional<double> needed = bench->model().levelFor(testbench::Quantity::BciCurrent, 0.05, 10);
        ASSERT_TRUE(needed.has_value());
        readme.says(QStringLiteral("(on the simulated bench about -12 dBm for 50 mA at 10 MHz)"));
        EXPECT_NEAR(*needed, -12, 1);
    }

    // 5. the current probe, its factor file chosen in the dialog
    readme.says(QStringLiteral("Add the current probe on Current Probes: right-click the grid, \"Add new\""));
    popUpItem(*window, QStringLiteral("Current Probes"), 4, QStringLiteral("Add new"));
    instrdialogs::DevCPPropsUi* probeDialog = deviceDialog();
    ASSERT_NE(probeDialog, nullptr) << boxes.all().toStdString();
    readme.says(
        QStringLiteral("(\"Fendra - add Probe\") press \"...\" beside \"Cal. File name\" and choose LABCP.cpf"));
    EXPECT_EQ(probeDialog->windowTitle(), "Fendra - add Probe");
    dialogs.queueFile(lab->path(QStringLiteral("Current Probes/LABCP.cpf")));
    ASSERT_TRUE(clickButton(*probeDialog, QStringLiteral("...")));
    readme.says(QStringLiteral("(its name, LABCP, is taken from the file)"));
    EXPECT_EQ(probeDialog->textBox(QStringLiteral("tbName"))->text(), "LABCP");
    ASSERT_TRUE(clickButton(*probeDialog, QStringLiteral("Save")));
    EXPECT_EQ(deviceDialog(), nullptr);
    readme.says(QStringLiteral("then double-click LABCP to choose it"));
    doubleClickInstrument(*window, QStringLiteral("Current Probes"), 4, QStringLiteral("LABCP"));
    ASSERT_TRUE(set.SelCurrentProbe);
    EXPECT_EQ(set.SelCurrentProbe->FileName, "LABCP.cpf");

    // 6. the current limit, made in the limit editor and saved
    readme.says(QStringLiteral("File > Limits > New opens the limit editor with one empty row"));
    ASSERT_TRUE(chooseMenu(*window, QStringLiteral("Limits"), QStringLiteral("New")));
    setup::SetLimitsUI* editor = setup::limitEditor();
    ASSERT_NE(editor, nullptr) << boxes.all().toStdString();
    forms::Grid* bands = editor->grid(QStringLiteral("gridLimits"));
    ASSERT_EQ(bands->rows(), 2);
    readme.says(
        QStringLiteral("Type 10, 50, 100 and 50 in its first row (\"Start Freq. (MHz)\", \"Start Level (mA)\", "
                       "\"Stop Freq. (MHz)\", \"Stop Level (mA)\")"));
    const char* const cells[] = {"10", "50", "100", "50"};
    for (int c = 0; c < 4; ++c) {
        bands->operatorClick(1, c);
        editor->textBox(QStringLiteral("tbInsert"))->operatorType(QLatin1String(cells[c]));
    }
    readme.says(QStringLiteral("LAB50 in \"Limit name\" and 10 in \"Tolerance (%)\", choose \"Below\""));
    typeInto(editor->textBox(QStringLiteral("tbLimitName")), QStringLiteral("LAB50"));  // under its label
    typeBeside(*editor, QStringLiteral("Tolerance (%)"), QStringLiteral("10"));
    ASSERT_TRUE(chooseOption(*editor, QStringLiteral("Below")));
    readme.says(QStringLiteral("press Apply and answer \"Do you want to save limit?\": Yes"));
    boxes.answer(QStringLiteral("Do you want to save limit?"), vbYes);
    ASSERT_TRUE(clickButton(*editor, QStringLiteral("Apply")));
    readme.says(QStringLiteral("`Limits/LAB50.lts`, the limit in use"));
    model::LimitRecord saved;
    ASSERT_TRUE(model::LoadLimitFile(lab->path(QStringLiteral("Limits/LAB50.lts")), saved))
        << boxes.all().toStdString();
    EXPECT_EQ(saved.Bands[0], (model::LimitBand{10, 100, 50, 50}));
    EXPECT_FLOAT_EQ(saved.Tolerance, 10);
    EXPECT_EQ(model::tolerancePositionText(saved.TolerancePosition), "Below");
    EXPECT_EQ(store().LimitData.LimitName.trimmed(), "LAB50");
    readme.says(QStringLiteral("Close the editor"));
    ASSERT_TRUE(clickButton(*editor, QStringLiteral("Close")));
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();

    // 7. the sweep
    readme.says(QStringLiteral("on Settings type Start 10, Stop 100, Step 5"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("10"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("100"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
    EXPECT_EQ(s.StartFreq, 10);
    EXPECT_EQ(s.StopFreq, 100);
    EXPECT_EQ(s.StepPercent, 5);
    const std::vector<float> freqs = sweepFreqs(10, 100, 5);

    // 8. the calibration on the jig, the monitor sensor at its output
    readme.says(QStringLiteral("choose \"Make automatic table\" (its name is tab_LAB50) and press \"Start Cal\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    EXPECT_EQ(window->textBox(QStringLiteral("tbMakeFile"))->text().trimmed(), "tab_LAB50");
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    readme.says(QStringLiteral("\"Calibration Finished\""));
    boxes.answer(QStringLiteral("Calibration Finished"));
    const std::size_t calibrationFrom = scpi::e2e::scpiGeneratorCommands(*bench, QStringLiteral("TARVOSCPIGEN"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtScpiGenerator());
    readme.says(QStringLiteral("`Calibrations/tab_LAB50.A4T`"));
    model::AutoTable table;
    ASSERT_TRUE(
        model::AutoReadTableFile(lab->path(QStringLiteral("Calibrations/")), QStringLiteral("tab_LAB50.A4T"), table));
    EXPECT_EQ(reportCount(lab->folder(), QStringLiteral("tab_LAB50 *.WHL")), 1);
    // the generator's range the device gave (step 4): the first level From + 1 dBm, none beyond To
    const std::vector<scpi::e2e::SentStep> held =
        scpi::e2e::scpiGeneratorHeld(*bench, QStringLiteral("TARVOSCPIGEN"), calibrationFrom);
    ASSERT_FALSE(held.empty());
    EXPECT_NEAR(held.front().dbm, -59, 0.05);
    for (const scpi::e2e::SentStep& step : held) {
        EXPECT_GE(step.dbm, -60) << step.mhz << " MHz";
        EXPECT_LE(step.dbm, 0) << step.mhz << " MHz";
    }
    // every level of the table gives the jig 45-50 mA, the limit's band
    const testbench::BenchModel model = bench->model();
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        qint16 flag = 0;
        const float level = float(model::AutoUnpackTableWord(table.Levels[i], flag, s.GenMinLevel)) / 10.0f;
        const double ma = model.bciCurrent(freqs[i], level) * 1000;
        EXPECT_GE(ma, 45.0 - 0.3) << freqs[i] << " MHz at " << level << " dBm";
        EXPECT_LE(ma, 50.0 * std::pow(10.0, 0.1 / 20) + 0.3) << freqs[i] << " MHz at " << level << " dBm";
    }

    // 9. the closed-loop test, the monitor sensor on the current probe
    dialogs.clearRecords();
    readme.says(QStringLiteral("(on the simulated bench: `tarvo-bench set automotive.monitor probe`)"));
    ASSERT_TRUE(bench->set(QStringLiteral("automotive.monitor"), QStringLiteral("probe")));
    readme.says(QStringLiteral("On Settings choose Modulation \"Int AM 1KHz\", Depth 80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1KHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    EXPECT_EQ(s.ModIndex, 1);
    EXPECT_EQ(s.Depth, 80);
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("START says so first: answer \"") + model::kCarrierOnlyWarning +
                QStringLiteral(": the EUT gets CW in its sweep, not the Int AM 1KHz 80 % set.\""));
    readme.says(QStringLiteral("\"Continue?\": Yes"));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tab_LAB50\", would you like to change it?\": No"));
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tab_LAB50\", would you like to change it?"), vbNo);
    // the closed loop levels and dwells on the unmodulated carrier ("Level on the carrier" not chosen): its START
    // says the AM set is not applied and asks whether to go on
    boxes.answer(model::kCarrierOnlyWarning, vbYes);
    readme.says(QStringLiteral("type the title LABBCI1"));
    readme.says(
        QStringLiteral("(four times the calibration's forward power at first: the limit editor's \"Power "
                       "limit\")"));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No, then \"Test Finished\""));
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("LABBCI1"));
    EXPECT_EQ(store().TestMethod, 3) << "the closed loop on the current probe";
    ASSERT_TRUE(runToEnd()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    // the box says what the README quotes
    EXPECT_EQ(boxes.shown(model::kCarrierOnlyWarning +
                          QStringLiteral(": the EUT gets CW in its sweep, not the Int AM 1KHz 80 % set.")),
              1)
        << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("The report is `Reports/LABBCI1.txt` (its \"Test values:\" the current of every step)"));
    const QStringList report = labLines(QStringLiteral("Reports/LABBCI1.txt"));
    const qsizetype values = report.indexOf(QStringLiteral("Test values:"));
    ASSERT_GE(values, 0) << report.join('\n').toStdString();
    readme.says(QStringLiteral("the results file `Reports/LABBCI1.csv`"));
    EXPECT_GT(labLines(QStringLiteral("Reports/LABBCI1.csv")).size(), qsizetype(freqs.size()));
    readme.says(QStringLiteral("RF is off at the generator"));
    EXPECT_FALSE(rfOnAtScpiGenerator());
    // every step levelled on the current probe: the harness current at the limit's band, or the forward
    // power at its limit, four times the calibration's
    std::vector<BciTestValue> records;
    for (const BciTestValue& r : store().BciTestValues)
        if (r.RefFreq != 0) records.push_back(r);
    ASSERT_EQ(records.size(), freqs.size());
    for (std::size_t i = 0; i < freqs.size(); ++i) {
        const BciTestValue& r = records[i];
        const double ma = model.bciCurrent(freqs[i], r.GenLevel) * 1000;
        if (r.RefPower < r.CwPowerLimit - 0.3) {
            EXPECT_GE(ma, 45.0 - 0.5) << freqs[i] << " MHz";
            EXPECT_LE(ma, 50.0 * std::pow(10.0, 0.1 / 20) + 0.5) << freqs[i] << " MHz";
        }
        EXPECT_FLOAT_EQ(r.CurrentLimit, 50.0f) << freqs[i] << " MHz";
        EXPECT_NEAR(r.CwPowerLimit, table.ForwardDbm[i] + 6.02f, 0.02) << freqs[i] << " MHz";
    }
    saveChart(QStringLiteral("realbench-automotive-closed-loop"));
}

}  // namespace
}  // namespace tarvo::realbench
