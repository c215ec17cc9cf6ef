// README "A real bench", "A radiated bench", word for word on simulated instruments: tarvo-scpisim plays the
// lab's LAN generator, field probe and two-channel power meter on the coupler (strict SCPI on TCP ports of
// 127.0.0.1, the demo's bench model behind them). The lab's folder is laid out and its generator driver
// installed by the conducted walkthrough's blocks, the probe's and the coupler meter's drivers by this
// walkthrough's own, both checked with its tarvo-exchange block; the radiated window opens from the
// launcher at its first start, the three instruments are added through the program's instrument dialog,
// then a calibration over four positions, the test from its table and the closed-loop test of the laid-out
// 801-3-84 settings file, each ending with RF off, its report and its results file.
#include "tests/radiated_e2e/radbench.h"
#include "tests/realbench_e2e/labbench.h"
#include "tests/scpi_e2e/scpibench.h"

#include "charts/windowchart.h"
#include "model/radtable.h"
#include "model/tracefile.h"
#include "testbench/benchmodel/benchfile.h"

namespace tarvo::realbench {
namespace {

using radiated::e2e::RadBench;

class LabRadiatedWalkthrough : public RadBench {
protected:
    QString benchText() const override { return testbench::demoBenchText(); }
    bool withSimulator() const override { return false; }  // the lab's generator is the SCPI one

    Walkthrough readme{QStringLiteral("lab-radiated")};
    NamedBoxes boxes{dialogs};
    std::unique_ptr<LabFolder> lab;

    void SetUp() override {
        RadBench::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(readme.found()) << "README.md has no radiated real-bench walkthrough";
        lab = std::make_unique<LabFolder>(*bench);
    }

    // RF as the SCPI generator holds it now.
    bool rfOnAtScpiGenerator() const {
        const auto state = bench->generatorState();
        return state && state->rfOn;
    }
    // The lines of a file of the lab's folder.
    QStringList labLines(const QString& relative) const { return files::readTextLines(lab->path(relative)); }
};

TEST_F(LabRadiatedWalkthrough, AddTheProbeAndTheCouplerMeterCalibrateTestAndLevelInClosedLoop) {
    // the conducted walkthrough's steps 1-3: the folder, the generator's driver, the lab's edits
    ASSERT_TRUE(lab->runs(QStringLiteral("lay out")));
    ASSERT_TRUE(lab->runs(QStringLiteral("install the drivers")));
    ASSERT_TRUE(lab->pointAt(
        QStringLiteral("Generators/TARVOSCPIGEN.scpi"),
        lab->startInstrument(QStringLiteral("TARVOSCPIGEN"), {QStringLiteral("--role"), QStringLiteral("generator")})));

    // 1. the probe's and the coupler meter's drivers, each model file pointed at its instrument
    readme.says(QStringLiteral("ln -s TarvoScpiMeter \"Field Meters/TARVOSCPIHX75\""));
    ASSERT_TRUE(lab->runs(QStringLiteral("install the radiated drivers")));
    ASSERT_TRUE(lab->pointAt(QStringLiteral("Field Meters/TARVOSCPIHX75.scpi"),
                             lab->startInstrument(QStringLiteral("TARVOSCPIHX75"),
                                                  {QStringLiteral("--role"), QStringLiteral("field"),
                                                   QStringLiteral("--bench-kind"), QStringLiteral("radiated")})));
    ASSERT_TRUE(lab->pointAt(QStringLiteral("Power Meters/TARVOSCPIM42DUAL.scpi"),
                             lab->startInstrument(QStringLiteral("TARVOSCPIM42DUAL"),
                                                  {QStringLiteral("--role"), QStringLiteral("power"),
                                                   QStringLiteral("--bench-kind"), QStringLiteral("radiated"),
                                                   QStringLiteral("--channels"), QStringLiteral("forward,reverse")})));

    // 2. both checked by hand: status 1 each, RF off: no field, the sensors' floor
    readme.says(QStringLiteral("\"Field Meters/TARVOSCPIHX75\" \"/BUS=USB; COM=1\" &"));
    readme.says(QStringLiteral("\"Power Meters/TARVOSCPIM42DUAL\" \"/BUS=USB; /sn=RF101|RR102\" &"));
    const BlockRun check = runBlock(commandBlock(QStringLiteral("check the radiated meters")), lab->folder());
    ASSERT_TRUE(check.finished) << qPrintable(check.out) << qPrintable(check.err);
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err);
    EXPECT_TRUE(check.leftNothingRunning) << "the block leaves a driver running";
    readme.says(
        QStringLiteral("With RF off the probe reads \"0.00 V/m\" and the meter its sensors' floor, "
                       "\"0.10000 nW|0.10000 nW\""));
    EXPECT_EQ(check.out.split(QLatin1Char('\n')).mid(0, 6),
              (QStringList{"1", "1", "0.00 V/m", "1", "1", "0.10000 nW|0.10000 nW"}))
        << qPrintable(check.out);

    // 3. the radiated window at its first start; the three instruments through the instrument dialog
    files::setProgramFolder(lab->folder());
    readme.says(QStringLiteral("Open Radiated from the toolbar"));
    open();
    QApplication::setActiveWindow(window->window());
    const model::InstrumentSet& set = model::instruments();
    EXPECT_FALSE(set.SelGenerator || set.SelPowerMeter || set.SelFieldMeter);
    readme.says(QStringLiteral("on Generators LAB GEN, driver TARVOSCPIGEN"));
    addInstrument(*window, QStringLiteral("Generators"), 0, QStringLiteral("Fendra - add Generator"),
                  QStringLiteral("LAB GEN"), QStringLiteral("TARVOSCPIGEN"));
    readme.says(
        QStringLiteral("on Field Meters LAB PROBE, driver TARVOSCPIHX75 (the dialog is \"Fendra - add Field "
                       "Meter\": the probe's range 0 to 200 V/m"));
    addInstrument(*window, QStringLiteral("Field Meters"), 2, QStringLiteral("Fendra - add Field Meter"),
                  QStringLiteral("LAB PROBE"), QStringLiteral("TARVOSCPIHX75"));
    readme.says(
        QStringLiteral("on Power Meters LAB COUPLER, driver TARVOSCPIM42DUAL, with RF101 and RR102 in Forward "
                       "and Reverse"));
    addInstrument(*window, QStringLiteral("Power Meters"), 1, QStringLiteral("Fendra - add Power Meter"),
                  QStringLiteral("LAB COUPLER"), QStringLiteral("TARVOSCPIM42DUAL"),
                  {QStringLiteral("RF101"), QStringLiteral("RR102")});
    const QString list = QStringLiteral("Var/RadInstrumentsData.asc");
    EXPECT_TRUE(lab->listEntryOf(list, QStringLiteral("LAB PROBE")).contains("<UPLEV>200"));
    const QStringList coupler = lab->listEntryOf(list, QStringLiteral("LAB COUPLER"));
    EXPECT_TRUE(coupler.contains("<S/N>NULL RF101 RR102")) << coupler.join(" / ").toStdString();
    EXPECT_TRUE(coupler.contains("<POSITION>Null Forward Reverse")) << coupler.join(" / ").toStdString();
    readme.says(QStringLiteral("They are the first rows, so the window chooses them"));
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter && set.SelFieldMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, "LAB GEN");
    EXPECT_EQ(set.SelFieldMeter->InstrName, "LAB PROBE");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "LAB COUPLER");
    readme.says(QStringLiteral("\"Forward Coupling\" and \"Reverse Coupling\", 40 dB at first"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Others")));
    EXPECT_EQ(window->textBox(QStringLiteral("tbFwdCoupling"))->text(), "40.0");
    EXPECT_EQ(window->textBox(QStringLiteral("tbRevCoupling"))->text(), "40.0");

    // 4. the set-up and the sweep, the operator back in the window
    QApplication::setActiveWindow(window->window());
    readme.says(QStringLiteral("on Setups choose \"4 Points - 100%\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setups")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("4 Points - 100%")));
    readme.says(QStringLiteral("on Settings type Start 80, Stop 100, Step 5, Dwelltime 100"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("80"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("100"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("5"));
    typeBeside(*window, QStringLiteral("Dwelltime"), QStringLiteral("100"));
    const model::TestSettings& s = store().RadSettings;
    EXPECT_EQ(s.StartFreq, 80);
    EXPECT_EQ(s.StopFreq, 100);
    EXPECT_EQ(s.StepPercent, 5);
    EXPECT_EQ(s.Dwell, 100);
    EXPECT_EQ(s.Positions, 4);

    // 5. the calibration over four positions (the fixture moves the probe while "Move to position" is open)
    readme.says(QStringLiteral("choose \"Make automatic table\", type the table name LABCAL4"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    typeInto(window->textBox(QStringLiteral("tbMakeFile")), QStringLiteral("LABCAL4"));
    readme.says(QStringLiteral("\"Be aware set limit will be multiplied by 1.8 during calibration.\""));
    boxes.answer(QStringLiteral("Be aware set limit will be multiplied by 1.8 during calibration."));
    readme.says(QStringLiteral("\"Move to position N\""));
    boxes.answer(QStringLiteral("Move to position"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    const std::size_t calibrationFrom = scpi::e2e::scpiGeneratorCommands(*bench, QStringLiteral("TARVOSCPIGEN"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(moves.size(), 4) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    EXPECT_FALSE(rfOnAtScpiGenerator());
    readme.says(QStringLiteral("`Calibrations/LABCAL4.FAC`"));
    model::RadTable table;
    ASSERT_TRUE(model::readRadTableFile(lab->path(QStringLiteral("Calibrations/LABCAL4.FAC")), table));
    EXPECT_EQ(table.Level, 10.0f);
    readme.says(QStringLiteral("`Reports/LABCAL4 <date> <time>.WHL`"));
    EXPECT_EQ(reportCount(lab->folder(), QStringLiteral("LABCAL4 *.WHL")), 1);
    // every position levelled to 18 V/m through the SCPI generator, each reading corrected at its frequency
    EXPECT_GT(scpi::e2e::scpiGeneratorHeld(*bench, QStringLiteral("TARVOSCPIGEN"), calibrationFrom).size(), 4u * 6u);
    const scpi::e2e::CorrectionCheck probe =
        scpi::e2e::meterCorrectionFollowsGenerator(*bench, "TARVOSCPIHX75", "TARVOSCPIGEN");
    EXPECT_GE(probe.readings, 4 * 6);
    EXPECT_TRUE(probe.off.isEmpty()) << probe.off.mid(0, 5).join(" / ").toStdString();

    // 6. the test from the table, modulated
    dialogs.clearRecords();
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1kHz\", Depth 80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1kHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"No Calibration Table selected, please select it before to continue.\""));
    boxes.answer(QStringLiteral("No Calibration Table selected"));
    readme.says(QStringLiteral("choose LABCAL4.FAC"));
    dialogs.queueFile(lab->path(QStringLiteral("Calibrations/LABCAL4.FAC")));
    readme.says(QStringLiteral("title LABRAD1"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    const std::size_t testFrom = scpi::e2e::scpiGeneratorCommands(*bench, QStringLiteral("TARVOSCPIGEN"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("LABRAD1"));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("its report is `Reports/LABRAD1.txt`"));
    EXPECT_EQ(labLines(QStringLiteral("Reports/LABRAD1.txt"))
                  .filter(QStringLiteral("Calibration Table name: LABCAL4"))
                  .size(),
              1);
    readme.says(QStringLiteral("its results file `Reports/LABRAD1.csv`"));
    const std::vector<float> freqs = {80, 84, 88.2f, 92.61f, 97.2405f, 100};
    EXPECT_GT(labLines(QStringLiteral("Reports/LABRAD1.csv")).size(), qsizetype(freqs.size()));
    readme.says(QStringLiteral("RF is off at the generator"));
    EXPECT_FALSE(rfOnAtScpiGenerator());
    // every point at its table level, modulated
    for (std::size_t i = 0; i < freqs.size(); ++i)
        EXPECT_TRUE(scpi::e2e::scpiGeneratorHeldAt(*bench, "TARVOSCPIGEN", freqs[i], table.Words[i] / 10.0, testFrom))
            << freqs[i] << " MHz, " << table.Words[i] / 10.0;
    EXPECT_TRUE(files::readFileWhole(bench->path(QStringLiteral("Temp/TARVOSCPIGEN.scpisim.log")))
                    .value_or(QByteArray())
                    .contains("SOUR:AM:DEPT 80 PCT"))
        << "the test ran modulated";

    // 7. the closed loop of the laid-out 801-3-84 settings file: the first row of each grid chosen; the
    // operator back in the window after the test-information dialog
    dialogs.clearRecords();
    QApplication::setActiveWindow(window->window());
    QApplication::processEvents();
    readme.says(QStringLiteral("File > Open setting, choose 801-3-84.TST: the settings file the lay-out wrote"));
    dialogs.queueFile(lab->path(QStringLiteral("Var/801-3-84.TST")));
    ASSERT_TRUE(chooseMenu(*window, QStringLiteral("File"), QStringLiteral("Open setting")));
    EXPECT_EQ(s.StandardMode, 0) << boxes.all().toStdString();
    EXPECT_EQ(s.Positions, 1);
    EXPECT_EQ(s.ModIndex, 1);
    readme.says(QStringLiteral("the first row of each grid is chosen: LAB GEN, LAB COUPLER and LAB PROBE"));
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter && set.SelFieldMeter) << boxes.all().toStdString();
    EXPECT_EQ(set.SelGenerator->InstrName, "LAB GEN");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "LAB COUPLER");
    EXPECT_EQ(set.SelFieldMeter->InstrName, "LAB PROBE");
    readme.says(QStringLiteral("Put the probe back at the first position"));
    ASSERT_TRUE(bench->set(QStringLiteral("radiated.probe-position"), QStringLiteral("1")));
    readme.says(QStringLiteral("press \"Start Test\", type the title LABRAD2"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    informationDone(boxes, QStringLiteral("LABRAD2"));
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    ASSERT_TRUE(runUntilIdle()) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("`Reports/LABRAD2.txt`, its results file `Reports/LABRAD2.csv`, RF off"));
    EXPECT_FALSE(labLines(QStringLiteral("Reports/LABRAD2.txt")).isEmpty());
    EXPECT_GT(labLines(QStringLiteral("Reports/LABRAD2.csv")).size(), 20);
    EXPECT_FALSE(rfOnAtScpiGenerator());
    // every frequency levelled to 10-11 V/m at the first position, as the bench's model gives it
    const testbench::BenchModel model = bench->model();
    int levelled = 0;
    for (const model::TracePoint& p : model::theTrace().Points) {
        if (p.isBreak()) continue;
        ++levelled;
        const double field = model.radiatedField(p.GenFreq, p.GenLevel, 1);
        EXPECT_GE(field, 9.95) << p.GenFreq << " MHz";
        EXPECT_LE(field, 11.15) << p.GenFreq << " MHz";
    }
    EXPECT_EQ(levelled, 20);
    // the chart spans the opened file's sweep
    const charts::WindowChart* chart = charts::WindowChart::of(*window);
    ASSERT_NE(chart, nullptr);
    EXPECT_EQ(chart->graphStartFreq(), 80);
    EXPECT_EQ(chart->graphStopFreq(), 200) << "MainFormActive " << int(store().MainFormActive);
    screenshot(QStringLiteral("realbench-radiated-closed-loop.png"));
}

}  // namespace
}  // namespace tarvo::realbench
