// README "A real bench", the conducted walkthrough word for word, on simulated instruments: tarvo-scpisim
// plays the lab's LAN generator and three-channel power meter (strict SCPI on TCP ports of 127.0.0.1, the
// simulated bench's model behind them). The README's lay-out command makes the program folder, its
// commands install the SCPI drivers beside copies of the shipped model files, the lab's edit points them
// at the instruments; the conducted window opens from the launcher at its first start, the two
// instruments are added through the program's own instrument dialog (the real dialog; its driver query
// starts the real driver) and the coupling network through the device dialog, the README's tarvo-exchange
// block checks both instruments, then the window calibrates and tests from the table, with the boxes the
// README names.
#include "conducted/tests/runtest.h"
#include "driverlink/startline.h"
#include "model/instrumentlist.h"
#include "scpidrivers/model/modelfile.h"
#include "tests/realbench_e2e/labbench.h"
#include "tests/scpi_e2e/scpibench.h"

#include <QRegularExpression>

namespace tarvo::realbench {
namespace {

using conducted::testing::CondRunTest;

// The conducted window's test bench together with a lab folder laid out from the README. The test
// body pairs each README sentence, given to `readme.says`, with the operation that carries it out.
// Message boxes go through `boxes`, which works on the same `dialogs` as the base fixture, so an
// answer has to be registered there before the step that brings its box up.
class RealBenchWalkthrough : public CondRunTest {
protected:
    Walkthrough readme{QStringLiteral("realbench")};
    NamedBoxes boxes{dialogs};
    // A pointer because the folder is built from `*bench`: members are constructed before SetUp
    // runs, and the bench is dereferenced only once the base class's SetUp has succeeded.
    std::unique_ptr<LabFolder> lab;

    // An ASSERT that fails inside the base SetUp returns from that function alone, so the fatal
    // failure is looked up here before `*bench` is used. The README section is checked before the
    // folder is made, and a fatal failure at either place keeps the test body from running.
    void SetUp() override {
        CondRunTest::SetUp();
        if (HasFatalFailure()) return;
        ASSERT_TRUE(readme.found()) << "README.md has no real-bench walkthrough";
        lab = std::make_unique<LabFolder>(*bench);
    }
    QString labPath(const QString& relative) const { return lab->path(relative); }
    // Gives the lines of one entry of the conducted list, read from the lab's file and not from
    // the program's memory, so the steps that use it check what a Save left on disk.
    QStringList listEntryOf(const QString& name) const {
        return lab->listEntryOf(QStringLiteral("Var/CondInstrumentsData.asc"), name);
    }
};

// One long test because each step works on what the earlier ones left: the folder, the drivers,
// the simulated instruments, the chosen entries, the calibration table. The steps cannot be
// reordered or run alone, and what later steps cannot do without is an ASSERT, which ends the test
// there.
TEST_F(RealBenchWalkthrough, LayOutAddTheInstrumentsAndTheCdnCheckThemCalibrateAndTest) {
    // 1. the program folder
    readme.says(QStringLiteral("scripts/lay-out-lab.sh ~/tarvo-lab"));
    ASSERT_TRUE(lab->runs(QStringLiteral("lay out")));
    // Each list must hold its heading line and nothing else. Step 4 (nothing chosen) and step 7
    // (the first row is chosen as it is added) both depend on starting from empty lists.
    for (const char* list :
         {"Var/RadInstrumentsData.asc", "Var/CondInstrumentsData.asc", "Var/AutoInstrumentsData.asc"})
        EXPECT_EQ(files::readTextLines(labPath(QLatin1String(list))), QStringList{"#Instruments Driver list"}) << list;
    readme.says(QStringLiteral("`Var/801-3-84.TST` with its display file `Var/801-3-84.rid`"));
    EXPECT_TRUE(QFileInfo::exists(labPath(QStringLiteral("Var/801-3-84.TST"))));
    EXPECT_TRUE(QFileInfo::exists(labPath(QStringLiteral("Var/801-3-84.rid"))));

    // 2. the drivers under the lab's names, beside copies of the shipped model files
    readme.says(QStringLiteral("ln -s TarvoScpiGen Generators/TARVOSCPIGEN"));
    ASSERT_TRUE(lab->runs(QStringLiteral("install the drivers")));
    const QString generatorModel = QStringLiteral("Generators/TARVOSCPIGEN.scpi");
    const QString meterModel = QStringLiteral("Power Meters/TARVOSCPIM42TER.scpi");

    // 3. the lab's edit: the instruments' addresses
    readme.says(QStringLiteral("A LAN instrument: `host` (its address) and `port`"));
    // The simulated generator is started while the arguments are evaluated, so what
    // `startInstrument` returns about it is known before `pointAt` edits the model file.
    ASSERT_TRUE(lab->pointAt(
        generatorModel,
        lab->startInstrument(QStringLiteral("TARVOSCPIGEN"), {QStringLiteral("--role"), QStringLiteral("generator")})));
    // The channel order given here is the order of the three sensor boxes in step 6 and of the
    // three readings in step 9. Changing it means changing those too.
    ASSERT_TRUE(lab->pointAt(
        meterModel, lab->startInstrument(QStringLiteral("TARVOSCPIM42TER"),
                                         {QStringLiteral("--role"), QStringLiteral("power"),
                                          QStringLiteral("--bench-kind"), QStringLiteral("conducted"),
                                          QStringLiteral("--channels"), QStringLiteral("monitor,forward,reverse")})));

    // 4. the program at its first start: empty lists, nothing chosen
    files::setProgramFolder(lab->folder());
    readme.says(QStringLiteral("open Conducted from the toolbar"));
    // The window opens after the program folder has been set, so it reads the lab's lists and
    // drivers.
    open();
    // Held as a reference through the whole test: the choices made in steps 7 and 8 are seen
    // through it without fetching the set again.
    const model::InstrumentSet& set = model::instruments();
    readme.says(QStringLiteral("no instrument is chosen"));
    EXPECT_FALSE(set.SelGenerator || set.SelPowerMeter);

    // 5. the generator through the instrument dialog
    readme.says(QStringLiteral("on Components, Generators, right-click the grid and choose \"Add new\""));
    popUpItem(*window, QStringLiteral("Generators"), 0, QStringLiteral("Add new"));
    // `instrumentDialog()` gives the open dialog or null. The same call after Save therefore shows
    // that the dialog has closed, and the pointer is fetched anew for the power meter in step 6.
    instrdialogs::InstrsPropsUi* dialog = instrumentDialog();
    ASSERT_NE(dialog, nullptr) << boxes.all().toStdString();
    readme.says(QStringLiteral("(\"Fendra - add Generator\")"));
    EXPECT_EQ(dialog->windowTitle(), "Fendra - add Generator");
    readme.says(QStringLiteral("type LAB GEN in \"Instruments name\""));
    typeBeside(*dialog, QStringLiteral("Instruments name"), QStringLiteral("LAB GEN"));
    readme.says(QStringLiteral("choose TARVOSCPIGEN in \"Instr. driver name\" (listed once"));
    // the program and the lab's link beside it, one name to the program
    EXPECT_EQ(dialog->combo(QStringLiteral("cbDriverName"))->items(),
              (QStringList{"TARVOQ51", "TARVOQ53", "TARVOSCPIGEN"}));
    pick(besideLabel(*dialog, QStringLiteral("Instr. driver name")), QStringLiteral("TARVOSCPIGEN"));
    readme.says(QStringLiteral("\"Bus type\" USB, frequency 0.1 to 3000 MHz, level -110 to 10 dBm"));
    // Nothing is typed into the bus and range fields. They are filled from the driver's answer
    // once its name is picked, so this check comes first and tells a query that failed from an
    // answer with other values.
    EXPECT_TRUE(dialog->busOk()) << "the driver answered its capability query";
    EXPECT_EQ(dialog->combo(QStringLiteral("cbBusType"))->text(), "USB");
    EXPECT_EQ(dialog->textBox(QStringLiteral("tbLFreq"))->text(), "0.1");
    EXPECT_EQ(dialog->textBox(QStringLiteral("tbHFreq"))->text(), "3000");
    EXPECT_EQ(dialog->textBox(QStringLiteral("tbLLev"))->text(), "-110");
    EXPECT_EQ(dialog->textBox(QStringLiteral("tbHLev"))->text(), "10");
    readme.says(QStringLiteral("Press Save"));
    ASSERT_TRUE(clickButton(*dialog, QStringLiteral("Save")));
    EXPECT_EQ(instrumentDialog(), nullptr) << "the dialog closes";
    readme.says(QStringLiteral("the entry is in `Var/CondInstrumentsData.asc`"));
    const QStringList lanExample = listEntry(QStringLiteral("LAN generator"));
    // Guards the comparison that follows: with no example in the README and no entry in the file,
    // two empty lists would be equal and the check would pass on nothing.
    ASSERT_FALSE(lanExample.isEmpty()) << "README.md shows no LAN generator entry";
    EXPECT_EQ(listEntryOf(QStringLiteral("LAB GEN")), lanExample) << "the README's LAN entry is what the dialog wrote";
    EXPECT_GT(gridRow(*window->grid("GridComps", 0), QStringLiteral("LAB GEN")), 0);

    // 6. the three-channel power meter the same way
    readme.says(QStringLiteral("Add the power meter the same way on Power Meters: LAB METER, driver TARVOSCPIM42TER"));
    popUpItem(*window, QStringLiteral("Power Meters"), 1, QStringLiteral("Add new"));
    dialog = instrumentDialog();
    ASSERT_NE(dialog, nullptr) << boxes.all().toStdString();
    typeBeside(*dialog, QStringLiteral("Instruments name"), QStringLiteral("LAB METER"));
    pick(besideLabel(*dialog, QStringLiteral("Instr. driver name")), QStringLiteral("TARVOSCPIM42TER"));
    EXPECT_TRUE(dialog->busOk());
    readme.says(QStringLiteral("type CM201, CF202 and CR203 in Monitor, Forward and Reverse"));
    const char* const sensors[] = {"CM201", "CF202", "CR203"};
    const char* const roles[] = {"Monitor", "Forward", "Reverse"};
    // Index i ties a position caption to its serial number box: for i = 1 the caption must read
    // Forward, and CF202 is typed beside it. The box must be enabled first, since an operator
    // could not type into it otherwise.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(plainCaption(dialog->find(QStringLiteral("lbPos"), i)->caption()), QLatin1String(roles[i]));
        ASSERT_TRUE(dialog->textBox(QStringLiteral("tbSN"), i)->enabled()) << roles[i];
        typeInto(dialog->textBox(QStringLiteral("tbSN"), i), QLatin1String(sensors[i]));
    }
    ASSERT_TRUE(clickButton(*dialog, QStringLiteral("Save")));
    EXPECT_EQ(instrumentDialog(), nullptr) << boxes.all().toStdString();
    const QStringList meterEntry = listEntryOf(QStringLiteral("LAB METER"));
    // `contains` on a string list compares whole lines, so the three numbers must stand in this
    // order, separated by single spaces, with no fourth one after them. The start line in step 9
    // gives the same numbers separated by "|".
    EXPECT_TRUE(meterEntry.contains("<S/N>CM201 CF202 CR203")) << meterEntry.join(" / ").toStdString();
    EXPECT_TRUE(meterEntry.contains("<POSITION>Monitor Forward Reverse")) << meterEntry.join(" / ").toStdString();

    // 7. both chosen: at the first start the window chooses the first row of each grid
    readme.says(QStringLiteral("LAB GEN and LAB METER are chosen once added"));
    // Nothing in the test has chosen these two by hand, unlike the device in step 8, which takes a
    // double-click. It is an ASSERT because both pointers are dereferenced next and again in step
    // 9.
    ASSERT_TRUE(set.SelGenerator && set.SelPowerMeter);
    EXPECT_EQ(set.SelGenerator->InstrName, "LAB GEN");
    EXPECT_EQ(set.SelPowerMeter->InstrName, "LAB METER");
    readme.says(QStringLiteral("their rows are marked \"V\""));
    // The first number of each pair is the index of the `GridComps` grid, 0 for generators and 1
    // for power meters, and column 0 of that grid holds the mark.
    for (const auto& [kind, name] : {std::pair{0, "LAB GEN"}, std::pair{1, "LAB METER"}}) {
        forms::Grid& grid = *window->grid("GridComps", kind);
        EXPECT_EQ(grid.textMatrix(gridRow(grid, QLatin1String(name)), 0), "V") << name;
    }

    // 8. the coupling network through the device dialog, chosen: its level limits the generator's range
    readme.says(QStringLiteral("the demo's \"BENCH CDN\" is such an entry of its `Var/CondInstrumentsData.asc`"));
    readme.says(QStringLiteral("On Components, Devices, right-click the grid and choose \"Add new\""));
    readme.says(
        QStringLiteral("(\"Fendra - add Device\") type LAB CDN in \"Name\", choose C.D.N. in \"Type\", type -60 "
                       "and 0 in \"Level limits\""));
    // The lower limit is passed before the upper one: -60 must come back as `<LOWLEV>` and 0 as
    // `<UPLEV>` in the entry read below.
    addDevice(*window, QStringLiteral("Devices"), QStringLiteral("LAB CDN"), QStringLiteral("C.D.N."),
              QStringLiteral("-60"), QStringLiteral("0"));
    const QStringList deviceEntry = listEntryOf(QStringLiteral("LAB CDN"));
    EXPECT_TRUE(deviceEntry.contains("<TYPE>device") && deviceEntry.contains("<BUSTYPE>C.D.N.") &&
                deviceEntry.contains("<UPLEV>0") && deviceEntry.contains("<LOWLEV>-60"))
        << deviceEntry.join(" / ").toStdString();
    readme.says(QStringLiteral("then double-click LAB CDN to choose it"));
    doubleClickInstrument(*window, QStringLiteral("Devices"), 3, QStringLiteral("LAB CDN"));
    ASSERT_TRUE(set.SelDevice);
    EXPECT_EQ(set.SelDevice->InstrName, "LAB CDN");
    readme.says(
        QStringLiteral("its \"Level limits\" are the generator's level range: a calibration's first level is "
                       "From + 1 dBm"));
    // Choosing the device has put its limits into the settings, `<LOWLEV>` as the minimum and
    // `<UPLEV>` as the maximum. Step 10 builds on them: its first level is -60 + 1 = -59 dBm.
    EXPECT_EQ(store().CondSettings.GenMinLevel, -60.0f);
    EXPECT_EQ(store().CondSettings.GenMaxLevel, 0.0f);
    {
        // the level the test level needs on this bench lies well inside them
        const std::optional<double> needed = bench->model().levelFor(testbench::Quantity::ConductedVoltage, 10, 10);
        ASSERT_TRUE(needed.has_value());
        readme.says(QStringLiteral("(on the simulated bench about -22 dBm)"));
        // About -22 dBm is 38 dB above the lower limit and 22 dB below the upper one, so the
        // calibration can reach its test level without being stopped by the device's range.
        EXPECT_NEAR(*needed, -22, 1);
    }

    // 9. both checked with tarvo-exchange, each driver on the start line the program gives it
    readme.says(QStringLiteral("Generators/TARVOSCPIGEN \"/BUS=USB; COM=1 IEEE=0 /service\" &"));
    readme.says(QStringLiteral("\"Power Meters/TARVOSCPIM42TER\" \"/BUS=USB; /sn=CM201|CF202|CR203\" &"));
    // the start lines are the ones the program builds from the two entries
    const QStringList checkBlock = commandBlock(QStringLiteral("check"));
    // Builds the start line from the chosen entry with the program's own `startSwitches`, so the
    // README's commands are held against what the program would really send. Where the rule starts
    // no driver, the fallback text cannot match a README line and the check fails with a readable
    // cause. The result is trimmed because the README shows the switches without outer spaces.
    const auto startLine = [](driverlink::StartRule rule, const model::Instrument& in) {
        return driverlink::startSwitches(
                   {rule, in.FileName, in.BusType, in.ComPNum, double(in.BusAddr), in.GetSN2String()})
            .value_or(QStringLiteral("no driver started"))
            .trimmed();
    };
    // The README's line has to equal this one from end to end, quotes and closing "&" included,
    // because `contains` looks for a whole element of the list.
    EXPECT_TRUE(checkBlock.contains(QStringLiteral("Generators/TARVOSCPIGEN \"%1\" &")
                                        .arg(startLine(driverlink::StartRule::Generator, *set.SelGenerator))))
        << checkBlock.join('\n').toStdString();
    EXPECT_TRUE(checkBlock.contains(QStringLiteral("\"Power Meters/TARVOSCPIM42TER\" \"%1\" &")
                                        .arg(startLine(driverlink::StartRule::CondPowerMeter, *set.SelPowerMeter))))
        << checkBlock.join('\n').toStdString();
    // The block runs in the lab folder because its commands name the drivers by relative paths. It
    // starts them in the background with "&", hence the separate check that none is left running
    // when it ends.
    const BlockRun check = runBlock(checkBlock, lab->folder());
    ASSERT_TRUE(check.finished) << qPrintable(check.out) << qPrintable(check.err);
    EXPECT_EQ(check.exitCode, 0) << qPrintable(check.err);
    EXPECT_TRUE(check.leftNothingRunning) << "the block leaves a driver running";
    const QStringList printed = check.out.split(QLatin1Char('\n'));
    ASSERT_GE(printed.size(), 7) << qPrintable(check.out);
    const QString identity = QStringLiteral("Tarvo Bench,SCPI-SIM,0001,1.0");
    EXPECT_EQ(printed.mid(0, 3), (QStringList{"1", identity, "1"})) << qPrintable(check.out);
    EXPECT_EQ(printed.mid(4, 3), (QStringList{"1", identity, "1"})) << qPrintable(check.out);
    // RF off at the generator: the three channels at the sensors' floor
    readme.says(QStringLiteral("\"0.10000 nW|0.10000 nW|0.10000 nW\" (-70 dBm)"));
    // 0.1 nW is 10^-7 mW, and 10 times its base-10 logarithm is -70 dBm. Three equal readings at
    // that figure show that no channel sees a signal, which agrees with the generator's RF state
    // checked next.
    EXPECT_EQ(printed.value(7), "0.10000 nW|0.10000 nW|0.10000 nW") << qPrintable(check.out);
    EXPECT_TRUE(bench->generatorState().has_value() && !bench->generatorState()->rfOn);

    // 10. the calibration on the lab's coupling network, the operator back in the window
    QApplication::setActiveWindow(window->window());
    readme.says(QStringLiteral("on Settings type Start 10, Stop 30, Step 2"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    typeBeside(*window, QStringLiteral("Start"), QStringLiteral("10"));
    typeBeside(*window, QStringLiteral("Stop"), QStringLiteral("30"));
    typeBeside(*window, QStringLiteral("Step"), QStringLiteral("2"));
    // The settings are read right after the typing, so a value that did not arrive is found here
    // and not as a wrong table after the whole calibration.
    EXPECT_EQ(store().CondSettings.StartFreq, 10.0f);
    EXPECT_EQ(store().CondSettings.StopFreq, 30.0f);
    EXPECT_EQ(store().CondSettings.StepPercent, 2.0f);
    readme.says(QStringLiteral("on the \"Setup table\" tab choose \"Make automatic table\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Setup table")));
    ASSERT_TRUE(chooseOption(*window, QStringLiteral("Make automatic table")));
    readme.says(
        QStringLiteral("(its name is tabc_10; the comment names the device, \"Table Automatic DEVICE=LAB CDN\")"));
    EXPECT_EQ(window->textBox("tbMakeFile")->text(), "tabc_10");
    // The device name in the comment comes from the choice made in step 8, so that step has to
    // stay ahead of making the table.
    EXPECT_EQ(window->textBox("tbMakeComment")->text(), "Table Automatic DEVICE=LAB CDN");
    readme.says(QStringLiteral("press \"Start Cal\""));
    readme.says(QStringLiteral("\"Calibration Finished\""));
    // The answer is registered before the button is pressed because the box comes up while the run
    // is going on. Boxes the test did not name are listed by `unnamed()`, which must be empty
    // afterwards.
    boxes.answer(QStringLiteral("Calibration Finished"));
    // Counts the commands the generator has received so far, so that `scpiGeneratorHeld` looks at
    // the calibration alone. This is a count of commands; the one taken before the test in step 11
    // is a count of steps, and the two cannot be exchanged.
    const std::size_t calibrationFrom = scpi::e2e::scpiGeneratorCommands(*bench, QStringLiteral("TARVOSCPIGEN"));
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Cal")));
    // The checks that follow read files and logs that are complete only once the window is idle
    // again.
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Calibration Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("`Calibrations/tabc_10.FCT`"));
    EXPECT_EQ(reportCount(lab->folder(), QStringLiteral("tabc_10 *.WHL")), 1);
    const std::vector<scpi::e2e::SentStep> held =
        scpi::e2e::scpiGeneratorHeld(*bench, QStringLiteral("TARVOSCPIGEN"), calibrationFrom);
    // Needed before `front()`, which is undefined on an empty vector, and because the loop over
    // the limits below would pass without a single step.
    ASSERT_FALSE(held.empty()) << "the SCPI generator took the calibration's steps";
    // within the device's level limits (step 8): the first level From + 1 dBm, none beyond To
    EXPECT_NEAR(held.front().dbm, -59, 0.05);
    for (const scpi::e2e::SentStep& step : held) {
        EXPECT_GE(step.dbm, -60) << step.mhz << " MHz";
        EXPECT_LE(step.dbm, 0) << step.mhz << " MHz";
    }
    // the level the table keeps at each frequency gives 10-12.5 V at the port, as the meter read it
    const testbench::BenchModel model = bench->model();
    model::CondTable table;
    // The table is read back from the saved file, so its writing is tested along with its levels.
    // The folder is passed with its closing slash, apart from the file name.
    ASSERT_TRUE(
        model::CondReadTableFile(labPath(QStringLiteral("Calibrations/")), QStringLiteral("tabc_10.FCT"), table));
    // The frequencies are worked out again from the values typed in Settings (10, 30, 2). Row i is
    // then taken to belong to `table.Levels[i]`, so the grid must stay the same as those settings.
    const std::vector<float> rows = model::CalGrid{10, 30, 2, true}.points();
    // Step is a percentage: at 10 MHz, 2 percent is 0.2 MHz, and it takes more than 50 points to
    // get to 30. Read as a step of 2 MHz it would give just 11 points, which this check would
    // catch.
    ASSERT_GT(rows.size(), 50u);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        qint16 flag = 0;
        // The unpacked level is in tenths of a dB, so -220 becomes -22.0 dBm. The -60 is the
        // device's lower limit from step 8 and has to change along with it. `flag` is filled by
        // the call and not used here.
        const double volts =
            model.conductedVoltage(rows[i], model::CondUnpackTableWord(table.Levels[i], flag, -60) / 10.0);
        // The 0.01 V of slack is for rounding and is smaller than a table step: 0.1 dB is about
        // 1.2 percent in voltage, so one step below 10 V would be about 9.89 V and fail.
        EXPECT_GE(volts, 9.99) << rows[i] << " MHz";
        EXPECT_LE(volts, 12.51) << rows[i] << " MHz";
    }

    // 11. the test from the table
    dialogs.clearRecords();
    readme.says(QStringLiteral("on Settings choose Modulation \"Int AM 1kHz\", Depth 80"));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Settings")));
    pick(window->combo(QStringLiteral("cbModName")), QStringLiteral("Int AM 1kHz"));
    typeBeside(*window, QStringLiteral("Depth"), QStringLiteral("80"));
    readme.says(QStringLiteral("on the Measure tab press \"Start Test\""));
    ASSERT_TRUE(clickTab(*window, QStringLiteral("Measure")));
    readme.says(QStringLiteral("\"Selected Calibration Table is \"tabc_10\", would you like to change it?\": No"));
    // No keeps tabc_10, the table made in step 10, on which the voltage check at the end depends.
    // This answer and the three below are registered before Start Test, as their boxes come up
    // during the run.
    boxes.answer(QStringLiteral("Selected Calibration Table is \"tabc_10\", would you like to change it?"), vbNo);
    readme.says(QStringLiteral("Would you like to use this setting for the test?\": Yes"));
    boxes.answer(QStringLiteral("Would you like to use this setting for the test?"), vbYes);
    readme.says(QStringLiteral("title LAB1"));
    readme.says(QStringLiteral("\"Would you like to save this sweep?\": No"));
    boxes.answer(QStringLiteral("Would you like to save this sweep?"), vbNo);
    readme.says(QStringLiteral("\"Test Finished\""));
    boxes.answer(QStringLiteral("Test Finished"));
    // Taken with the same function that reads the steps after the run, so the difference of the
    // two sizes is the number of steps this test sent, and the index leaves out those of the
    // calibration.
    const std::size_t testFrom = scpi::e2e::scpiGeneratorSteps(*bench, QStringLiteral("TARVOSCPIGEN")).size();
    ASSERT_TRUE(clickButton(*window, QStringLiteral("Start Test")));
    // Comes between the button and the wait for idle, because the test information is asked for
    // once the test has been started. The title LAB1 given here is the name of the report and
    // results files read below.
    informationDone(boxes, QStringLiteral("LAB1"));
    ASSERT_TRUE(runUntil([&] { return idle(); })) << boxes.all().toStdString();
    EXPECT_EQ(boxes.shown(QStringLiteral("Test Finished")), 1) << boxes.all().toStdString();
    EXPECT_TRUE(boxes.unnamed().isEmpty()) << boxes.unnamed().join(" | ").toStdString();
    readme.says(QStringLiteral("`Reports/LAB1.txt`"));
    EXPECT_FALSE(files::readTextLines(labPath(QStringLiteral("Reports/LAB1.txt"))).isEmpty());
    readme.says(QStringLiteral("the results file `Reports/LAB1.csv`"));
    // Strictly more lines than frequencies: with one line for each frequency, at least one other
    // line, such as a heading, must be there too.
    EXPECT_GT(files::readTextLines(labPath(QStringLiteral("Reports/LAB1.csv"))).size(), rows.size());
    readme.says(QStringLiteral("RF is off at the generator"));
    ASSERT_TRUE(bench->generatorState().has_value());
    EXPECT_FALSE(bench->generatorState()->rfOn);
    // every step of the test at its table level: 10-12.5 V at the port, modulated
    const std::vector<scpi::e2e::SentStep> steps =
        scpi::e2e::scpiGeneratorSteps(*bench, QStringLiteral("TARVOSCPIGEN"));
    EXPECT_EQ(steps.size() - testFrom, rows.size()) << "the test replays the table's frequencies";
    // Starts at `testFrom`, so these are the levels sent while replaying the table. The voltage is
    // computed from what the generator was really told, where step 10 computed it from the saved
    // table.
    for (std::size_t i = testFrom; i < steps.size(); ++i) {
        const double volts = model.conductedVoltage(steps[i].mhz, steps[i].dbm);
        EXPECT_GE(volts, 9.99) << steps[i].mhz << " MHz";
        EXPECT_LE(volts, 12.51) << steps[i].mhz << " MHz";
    }
    // The log is the simulated instrument's, so it shows the depth of 80 arriving and not merely
    // being set in the window. A log that cannot be read counts as empty and fails the check.
    EXPECT_TRUE(files::readFileWhole(bench->path(QStringLiteral("Temp/TARVOSCPIGEN.scpisim.log")))
                    .value_or(QByteArray())
                    .contains("SOUR:AM:DEPT 80 PCT"))
        << "the test ran modulated";
    saveChart(QStringLiteral("realbench-conducted"));
}

// The list entries README "A real bench" shows are what the program reads and writes: each read by the
// program's list reader and written back by its writer gives the same lines, with the fields the README
// says. The model-file lines shown with each, put in place of the shipped file's connection, make a model
// file the drivers take, reaching the instrument the way the README says.
TEST(RealBenchListEntries, ReadmeExamplesAreWhatTheProgramReadsAndWrites) {
    // One README example: the list entry found by `name`, the fields it must give, and the
    // model-file lines shown with it.
    struct Example {
        const char* name;
        const char *type, *fileName, *busType;
        int comPort;
        const char* serialNumbers;
        const char* modelFile;  // the README's line naming the model file whose lines follow
        const char* shipped;    // the shipped model file they change
        // How the driver reaches the instrument, which is not the same as `busType`: the LAN and
        // the USBTMC examples both have USB in the list entry and differ here.
        scpi::Connection connection;
    };
    const Example examples[] = {
        {"LAN generator", "generator", "TARVOSCPIGEN", "USB", 1, "", "# Generators/TARVOSCPIGEN.scpi",
         "GenericScpiGenerator.scpi", scpi::Connection::Lan},
        {"USBTMC power meter", "power meter", "TARVOSCPIM42TER", "USB", 1, "CM201 CF202 CR203",
         "# Power Meters/TARVOSCPIM42TER.scpi", "GenericScpiPowerMeter3.scpi", scpi::Connection::Usbtmc},
        {"serial generator", "generator", "TARVOSCPIGEN2", "RS232", 2, "", "# Generators/TARVOSCPIGEN2.scpi",
         "GenericScpiGenerator.scpi", scpi::Connection::Serial},
    };
    for (const Example& e : examples) {
        const QStringList entry = listEntry(QLatin1String(e.name));
        ASSERT_FALSE(entry.isEmpty()) << "README.md shows no " << e.name << " entry";
        model::InstrumentSet set;
        model::parseInstrumentLines(QStringList{"#Instruments Driver list"} + entry, set);
        // Reading and writing back must give the same lines in the same order, so a field the
        // reader drops or the writer puts elsewhere is found even if none of the checks below
        // names it.
        EXPECT_EQ(model::instrumentLines(set), QStringList{"#Instruments Driver list"} + entry) << e.name;
        const model::InstrCollection& list =
            set.collection(QLatin1String(e.type) == QLatin1String("generator") ? model::InstrKind::Generator
                                                                               : model::InstrKind::PowerMeter);
        ASSERT_EQ(list.Count(), 1) << e.name;
        // The collection counts from 1, so `Item(1)` is the single entry.
        const model::InstrumentPtr in = list.Item(1);
        EXPECT_EQ(in->FileName, QLatin1String(e.fileName)) << e.name;
        EXPECT_EQ(in->BusType, QLatin1String(e.busType)) << e.name;
        EXPECT_EQ(in->ComPNum, e.comPort) << e.name;
        EXPECT_EQ(in->serialNumber(), QLatin1String(e.serialNumbers)) << e.name;

        // the model file's connection lines
        const QStringList lines = readmeLines();
        const qsizetype at = lines.indexOf(QStringLiteral("    ") + QLatin1String(e.modelFile));
        ASSERT_GE(at, 0) << "README.md shows no model-file lines for " << e.name;
        QStringList keys, snippet;
        // Takes the lines of the README's code block, which are indented by four spaces, up to the
        // first line that is not; an empty line ends it too. The indent is cut off and the first
        // word kept as the key, so "    host = x" gives the key "host".
        for (qsizetype i = at + 1; i < lines.size() && lines[i].startsWith(QLatin1String("    ")); ++i) {
            snippet << lines[i].mid(4);
            keys << lines[i].mid(4).section(QLatin1Char(' '), 0, 0);
        }
        ASSERT_FALSE(snippet.isEmpty()) << e.name;
        QStringList model;
        for (const QString& line :
             files::readTextLines(QStringLiteral(TARVO_PROGRAM_DIR "/models/") + QLatin1String(e.shipped))) {
            // Leaves out the shipped file's LAN connection lines and whatever keys the snippet
            // sets itself; the snippet is added at the end. A kept `port` line would belong to a
            // LAN connection and not to the USBTMC or serial one under test.
            const QString key = line.section(QLatin1Char(' '), 0, 0);
            if (key != QLatin1String("connect") && key != QLatin1String("host") && key != QLatin1String("port") &&
                !keys.contains(key))
                model << line;
        }
        model << snippet;
        QString why;
        // `mid(2)` cuts the "# " off the README's line, so "# Generators/TARVOSCPIGEN.scpi" is
        // passed as the file name "Generators/TARVOSCPIGEN.scpi".
        const std::optional<scpi::ModelFile> parsed =
            scpi::parseModelFile(model.join(QLatin1Char('\n')).toLatin1(), QLatin1String(e.modelFile).mid(2), &why);
        ASSERT_TRUE(parsed.has_value()) << e.name << ": " << qPrintable(why);
        EXPECT_EQ(parsed->connection, e.connection) << e.name;
        const bool serial = e.connection == scpi::Connection::Serial;
        EXPECT_EQ(parsed->buses, QStringList{QLatin1String(serial ? "RS232" : "USB")})
            << e.name << ": the bus the dialog writes is the first of the driver's answer";
        if (e.connection == scpi::Connection::Usbtmc) {
            EXPECT_EQ(parsed->device, "/dev/usbtmc0");
            // "CM201 CF202 CR203" split at the spaces gives three sensors, and the model file must
            // name the same ones in the same channel order.
            EXPECT_EQ(parsed->sensors, in->serialNumber().split(QLatin1Char(' '))) << "each sensor on its channel";
        }
        if (serial) {
            EXPECT_EQ(parsed->comPort, 0) << "the COM port is the start line's, the entry's <COMMPORT>";
        }
    }
}

// Step 3's VXI-11 edit of a shipped model file: `connect = vxi11` with the `port` line kept is refused, with
// the words the README quotes; with it taken out the file reaches the instrument's portmapper on 111, or
// on the port `portmapper-port` names.
TEST(RealBenchModelFiles, AVxi11FileTakesNoPortAndItsPortmapperPortIsOptional) {
    // The README wraps its sentences, so its lines are joined and runs of white space reduced to
    // one space; otherwise a phrase that goes over a line end would not be found.
    const QString step = readmeLines().join(QLatin1Char(' ')).simplified();
    ASSERT_TRUE(
        step.contains(QLatin1String("take the `port` line out: it belongs to `connect = lan`, and the driver "
                                    "refuses a VXI-11 file that keeps it (status 303, `TxtStatus` `... "
                                    "\"port\" belongs to connect = lan`)")));
    ASSERT_TRUE(step.contains(QLatin1String("`portmapper-port` names the portmapper's port where it is not 111")));
    QStringList shipped = files::readTextLines(QStringLiteral(TARVO_PROGRAM_DIR "/models/GenericScpiGenerator.scpi"));
    // Without this line `indexOf` would give -1, which is no valid position for the replacement
    // below.
    ASSERT_TRUE(shipped.contains(QStringLiteral("connect = lan")));
    shipped.replace(shipped.indexOf(QStringLiteral("connect = lan")), QStringLiteral("connect = vxi11"));
    const auto parse = [](const QStringList& lines, QString* why) {
        return scpi::parseModelFile(lines.join(QLatin1Char('\n')).toLatin1(), QStringLiteral("TARVOSCPIGEN.scpi"), why);
    };
    QString why;
    // The connection line is the one thing changed so far, with `port` still in place, and the
    // reason text is checked as well, so a refusal for some other cause does not pass.
    EXPECT_FALSE(parse(shipped, &why).has_value());
    EXPECT_TRUE(why.contains(QLatin1String("\"port\" belongs to connect = lan"))) << qPrintable(why);

    // Keeps the lines that do not begin with "port =". A line beginning with "portmapper-port" is
    // not touched, and the size check shows that exactly one line went.
    QStringList withoutPort = shipped.filter(QRegularExpression(QStringLiteral("^(?!port =)")));
    ASSERT_EQ(withoutPort.size(), shipped.size() - 1);
    std::optional<scpi::ModelFile> vxi11 = parse(withoutPort, &why);
    ASSERT_TRUE(vxi11.has_value()) << qPrintable(why);
    EXPECT_EQ(vxi11->connection, scpi::Connection::Vxi11);
    EXPECT_EQ(vxi11->device, "inst0");
    EXPECT_EQ(vxi11->portmapperPort, 111);
    // 11111 differs from the 111 found without the line, so the value read back must come from the
    // file.
    vxi11 = parse(withoutPort + QStringList{QStringLiteral("portmapper-port = 11111")}, &why);
    ASSERT_TRUE(vxi11.has_value()) << qPrintable(why);
    EXPECT_EQ(vxi11->portmapperPort, 11111);
}

// README "A real bench", "Start lines": each row is the start line the program builds for such an entry in
// each window it names (the placeholders filled with an entry's values).
TEST(RealBenchStartLines, ReadmeTableIsWhatTheProgramStarts) {
    using driverlink::StartRule;
    // Joins the README's shortened entry text to a full driver name that holds the same word, such
    // as M42 in TARVOSCPIM42TER.
    struct Entry {
        const char* holds;  // the entry column's text
        const char* driverName;
    };
    const Entry entries[] = {{"generator \"TARVO...\"", "TARVOSCPIGEN"},
                             {"power meter \"...M42...\"", "TARVOSCPIM42TER"},
                             {"field meter \"...HX75...\"", "TARVOSCPIHX75"},
                             {"field meter \"...K81...\"", "TARVOSCPIK81"}};
    // The rules of a window word, by the kind of instrument.
    auto rulesOf = [](const QString& entry, const QString& window) {
        const bool generator = entry.startsWith(QLatin1String("generator"));
        const bool power = entry.startsWith(QLatin1String("power meter"));
        QList<StartRule> rules;
        const bool every = window == QLatin1String("every window");
        // A meter in the radiated window is checked under three rules, so its row must be right
        // for all three; a generator has one rule there.
        if (every || window.contains(QLatin1String("radiated")))
            rules << (generator ? QList<StartRule>{StartRule::RadGenerator}
                                : QList<StartRule>{StartRule::RadMeter, StartRule::RadMeterInstrument,
                                                   StartRule::RadPowerMeter2});
        if (every || window.contains(QLatin1String("conducted")))
            rules << (generator ? StartRule::Generator : StartRule::CondPowerMeter);
        // The generator rule is the one the conducted window uses, so a generator row for "every
        // window" gives three checks: `RadGenerator` once and `Generator` twice. Meters are split
        // here into power meters and, for the rest, field meters.
        if (every || window.contains(QLatin1String("automotive")))
            rules << (generator ? StartRule::Generator : power ? StartRule::AutoPowerMeter : StartRule::AutoFieldMeter);
        return rules;
    };
    QStringList lines = readmeLines();
    const qsizetype from = lines.indexOf(QStringLiteral("### Start lines"));
    ASSERT_GE(from, 0) << "README.md has no \"Start lines\"";
    int checked = 0;
    for (qsizetype i = from + 1; i < lines.size() && !lines[i].startsWith(QLatin1Char('#')); ++i) {
        QString row = lines[i];
        // A "\|" inside a cell is part of the start line, not a column border. It is hidden as the
        // character 1 while the row is split and turned back into "|" once the cell has been taken
        // out.
        row.replace(QStringLiteral("\\|"), QStringLiteral("\x01"));
        const QStringList cells = row.split(QLatin1Char('|'));
        // A row of three columns splits into five parts, the first and last being empty, so the
        // cells are 1 to 3. Headings, the ruler and rows without a start line are passed over here
        // in silence, which is why the number of checks is tested at the end.
        if (cells.size() != 5 || !cells[3].contains(QLatin1String("/BUS="))) continue;
        const QString entry = cells[1].trimmed(), window = cells[2].trimmed();
        QString expected = cells[3].trimmed().remove(QLatin1Char('`')).replace(QLatin1Char('\x01'), QLatin1Char('|'));
        // USB, 3 and 5 are the same values given to `startSwitches` below, and the two places must
        // be changed together.
        expected.replace(QStringLiteral("<BUSTYPE>"), QStringLiteral("USB"))
            .replace(QStringLiteral("<COMMPORT>"), QStringLiteral("3"))
            .replace(QStringLiteral("<BUSADDR>"), QStringLiteral("5"));
        // Replaces from the placeholder to the end of the cell, so whatever the README writes
        // after it goes as well, and puts in the two serial numbers passed below.
        expected.replace(QRegularExpression(QStringLiteral("<the channels' serial numbers[^>]*>.*$")),
                         QStringLiteral("CM201|CF202"));
        const Entry* e = nullptr;
        for (const Entry& candidate : entries)
            if (entry == QLatin1String(candidate.holds)) e = &candidate;
        // A README row whose entry text is not in the table above stops the test, so a new row
        // cannot go unchecked.
        ASSERT_NE(e, nullptr) << "a row of an entry the test does not know: " << qPrintable(entry);
        const QList<StartRule> rules = rulesOf(entry, window);
        ASSERT_FALSE(rules.isEmpty()) << qPrintable(window);
        for (StartRule rule : rules) {
            const std::optional<QString> built = driverlink::startSwitches(
                {rule, QLatin1String(e->driverName), QStringLiteral("USB"), 3, 5, QStringLiteral("CM201|CF202")});
            EXPECT_EQ(built.value_or(QStringLiteral("no driver started")).trimmed(), expected)
                << qPrintable(entry) << ", " << qPrintable(window) << ", rule " << int(rule);
            ++checked;
        }
    }
    // Counts rule checks and not rows. It fails if the README's table changes its shape so that
    // the loop above skips the rows.
    EXPECT_GE(checked, 10);
}

// "A meter whose name holds "TARVO" but none of these words starts no driver, in any window", and the
// conducted window starts none for a power meter without "M42" or "M41".
TEST(RealBenchStartLines, AMeterNameWithoutItsModelWordStartsNoDriver) {
    using driverlink::StartRule;
    // TARVOSCPIMETER and TARVOSCPIPROBE hold TARVO but no model word; SCPIMETERTER holds neither.
    // The other arguments are the ones that do give a start line in the test above, so the name is
    // what makes the difference.
    const struct {
        StartRule rule;
        const char* name;
    } cases[] = {{StartRule::CondPowerMeter, "TARVOSCPIMETER"}, {StartRule::AutoPowerMeter, "TARVOSCPIMETER"},
                 {StartRule::RadMeter, "TARVOSCPIMETER"},       {StartRule::RadPowerMeter2, "TARVOSCPIMETER"},
                 {StartRule::AutoFieldMeter, "TARVOSCPIPROBE"}, {StartRule::RadMeter, "TARVOSCPIPROBE"},
                 {StartRule::CondPowerMeter, "SCPIMETERTER"}};
    for (const auto& c : cases)
        EXPECT_FALSE(driverlink::startSwitches(
                         {c.rule, QLatin1String(c.name), QStringLiteral("USB"), 3, 5, QStringLiteral("CM201|CF202")})
                         .has_value())
            << c.name << ", rule " << int(c.rule);
    EXPECT_TRUE(readmeLines().join(' ').contains(
        QLatin1String("A meter whose name holds \"TARVO\" but none of these words starts no driver, in any window.")));
}

}  // namespace
}  // namespace tarvo::realbench
