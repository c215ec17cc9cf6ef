// The instrument, device and current-probe grids: the remembered choice, choosing and releasing by
// double click, the generator level range, the bus cells, and the pop-up menu commands.
#include "autotest.h"

#include "instrdialogs/devcpprops.h"
#include "instrdialogs/gridlib.h"
#include "instrdialogs/instrsprops.h"

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

QString marks(forms::Grid* g) {
    QString m;
    for (int r = 1; r < g->rows(); ++r) m += g->textMatrix(r, 0).isEmpty() ? QLatin1Char('.') : QLatin1Char('V');
    return m;
}

int rowOf(forms::Grid* g, const QString& name) {
    for (int r = 1; r < g->rows(); ++r)
        if (g->textMatrix(r, 1) == name) return r;
    return -1;
}

QString chosenName(model::InstrKind kind) {
    const model::InstrumentPtr& p = model::instruments().selected(kind);
    return p ? p->InstrName : QStringLiteral("-");
}

}  // namespace

class AutomotiveGrids : public AutomotiveWindowTest {
protected:
    VurizorMainUi& openWithList() {
        writeInstrumentList();
        VurizorMainUi& w = open();
        EXPECT_EQ(instrdialogs::checkGridControls(w, model::App::Automotive), QStringList());
        return w;
    }
    forms::Grid* grid(VurizorMainUi& w, int kind) { return w.grid("GridComps", kind); }
    // The grid of a kind in front, as the operator sees it.
    void showGrid(VurizorMainUi& w, int kind) {
        w.tabStrip("SSTConfig")->operatorSelect(1);
        w.tabStrip("SSTComp")->operatorSelect(kind);
        QApplication::processEvents();
    }
    void doubleClick(VurizorMainUi& w, int kind, const QString& name) {
        showGrid(w, kind);
        const int r = rowOf(grid(w, kind), name);
        ASSERT_GT(r, 0) << name.toStdString();
        grid(w, kind)->operatorDblClick(r, 1);
    }
};

TEST_F(AutomotiveGrids, automotive_GridsListTheAutomotiveInstruments) {
    VurizorMainUi& w = openWithList();
    // the power-meter grid lists the meters whose driver holds "TER" or "DUAL"
    QStringList meters;
    for (int r = 1; r < grid(w, 1)->rows(); ++r) meters << grid(w, 1)->textMatrix(r, 1);
    EXPECT_EQ(meters, (QStringList{"PM TER", "PM DUAL", "PM NOPOS"}));
    EXPECT_EQ(grid(w, 0)->rows(), 4);
    EXPECT_EQ(grid(w, 3)->rows(), 3);
    EXPECT_EQ(grid(w, 4)->rows(), 2);
    EXPECT_EQ(grid(w, 0)->toolTipText(), "Double click to select");
}

TEST_F(AutomotiveGrids, automotive_RememberedChoiceByNameThenByRow) {
    VurizorMainUi& w = openWithList();
    model::DisplaySetting& d = store().AutoDisplay;
    struct Case {
        const char* what;
        int kind;
        const char* storedName;
        int storedRow;
        const char* marks;
        const char* chosen;
        int rowAfter;
    };
    const Case cases[] = {
        {"a name wins over the row", 0, "GEN USB", 1, "..V", "GEN USB", 3},
        {"a name no longer listed", 0, "GEN GONE", 2, "...", "-", 2},
        {"an empty name takes the row", 0, "", 2, ".V.", "GEN GPIB", 2},
        {"a row past the grid", 0, "", 4, "...", "-", 4},
        {"no name, no row", 2, "", 0, "..", "-", 0},
        {"a device by name", 3, "CDN X", 0, ".V", "CDN X", 2},
        {"a current probe no longer listed", 4, "CP GONE", 0, ".", "-", 0},
    };
    for (const Case& c : cases) {
        model::instruments().SelCurrentProbe = model::instruments().CurrentProbes.Item("CP1");
        d.AutoGridNames[std::size_t(c.kind)].set(QString::fromLatin1(c.storedName));
        d.AutoGridRows[std::size_t(c.kind)] = qint16(c.storedRow);
        if (c.kind <= 2)
            w.initComponentsGrid();
        else
            w.initDevCPGrid();
        EXPECT_EQ(marks(grid(w, c.kind)), QString::fromLatin1(c.marks)) << c.what;
        EXPECT_EQ(chosenName(model::InstrKind(c.kind)), QString::fromLatin1(c.chosen)) << c.what;
        EXPECT_EQ(d.AutoGridRows[std::size_t(c.kind)], c.storedRow == 0 && c.rowAfter == 0 ? 0 : c.rowAfter) << c.what;
    }
}

TEST_F(AutomotiveGrids, automotive_DoubleClickChoosesMovesAndReleases) {
    VurizorMainUi& w = openWithList();
    const model::DisplaySetting& d = store().AutoDisplay;
    doubleClick(w, 2, "PROBE K");
    EXPECT_EQ(marks(grid(w, 2)), ".V");
    EXPECT_EQ(chosenName(model::InstrKind::FieldMeter), "PROBE K");
    EXPECT_EQ(d.AutoGridNames[2].trimmed(), "PROBE K");
    EXPECT_EQ(d.AutoGridRows[2], 2);
    EXPECT_EQ(w.instrCaptions()[2], "PROBE K");
    EXPECT_EQ(w.label("lbLzc")->caption(), "PROBE K");
    doubleClick(w, 2, "PROBE HX");  // moves the mark; the large probe's label takes the name
    EXPECT_EQ(marks(grid(w, 2)), "V.");
    EXPECT_EQ(w.label("lbHx750")->caption(), "PROBE HX");
    EXPECT_EQ(w.label("lbLzc")->caption(), "");
    doubleClick(w, 2, "PROBE HX");  // releases
    EXPECT_EQ(marks(grid(w, 2)), "..");
    EXPECT_EQ(chosenName(model::InstrKind::FieldMeter), "-");
    EXPECT_EQ(d.AutoGridNames[2].trimmed(), "");
    EXPECT_EQ(d.AutoGridRows[2], 0);
    EXPECT_EQ(w.instrCaptions()[2], "");
    // the header row and an empty grid do nothing
    grid(w, 2)->operatorDblClick(0, 1);
    EXPECT_EQ(marks(grid(w, 2)), "..");
}

// The instruments chosen before a START are those of the next start of the program, after a normal exit:
// START saves the settings and display settings as the default files and the new program reads them. The
// record keeps 30 characters of a name: a longer one is found again by them.
TEST_F(AutomotiveGrids, automotive_ChoicesMadeBeforeAStartAreThoseOfTheNextProgramStart) {
    const QString generator = "KEYSIGHT N5181B MXG SIGNAL GENERATOR";
    const QString meter = "ROHDE & SCHWARZ NRX POWER METER, FORWARD AND REVERSE";
    writeInstrumentList();
    model::InstrumentSet set;
    ASSERT_TRUE(model::LoadInstrumentsFile(path("Var/AutoInstrumentsData.asc"), set));
    auto mods = std::make_shared<model::ModCollection>();
    set.Generators.Add("generator", generator, "TARVOSCPIGEN", "USB", 0, 0, 1000, 0.01f, 13, -110, mods, "Brand", "",
                       "", "", 0, 0, generator);
    set.PowerMeters.Add("power meter", meter, "TARVOSCPIM42DUAL", "USB", 0, 0, 1000, 0.01f, 20, -60, mods, "Brand", "",
                        "NULL S8 S9", "Null Forward Reverse", 0, 0, meter);
    ASSERT_TRUE(model::SaveInstrumentsFile(model::AutoInstrumentsFile, set));
    // a folder as a lab lays it out: its list, no settings yet (the first opening makes them)
    VurizorMainUi& w = open();
    doubleClick(w, 0, generator);
    doubleClick(w, 1, meter);
    doubleClick(w, 3, "CDN X");
    w.button("cmdExec")->operatorClick();  // whatever the START meets next (no driver program here)
    QApplication::processEvents();
    // a normal exit, and the program started anew
    dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
    ASSERT_TRUE(launcher->close());
    launcher.reset();
    resetProcessState();
    VurizorMainUi& again = open();
    EXPECT_EQ(chosenName(model::InstrKind::Generator), generator);
    EXPECT_EQ(chosenName(model::InstrKind::PowerMeter), meter);
    EXPECT_EQ(chosenName(model::InstrKind::Device), "CDN X");
    EXPECT_EQ(grid(again, 0)->textMatrix(rowOf(grid(again, 0), generator), 0), "V");
    EXPECT_EQ(grid(again, 1)->textMatrix(rowOf(grid(again, 1), meter), 0), "V");
    EXPECT_EQ(again.label("lbGenName")->caption(), generator) << "the drawing shows the generator chosen";
}

// The instrument dialog saves and the grids are filled again (a lab's generator added): the set-up
// drawing names the generator the grid keeps chosen, not the one it showed before.
TEST_F(AutomotiveGrids, GridsFilledAgainNameTheChosenGeneratorOnTheDrawing) {
    VurizorMainUi& w = openWithList();
    const QString generator = grid(w, 0)->textMatrix(1, 1).trimmed();
    ASSERT_FALSE(generator.isEmpty());
    w.label("lbGenName")->setCaption("Dummy Gen");
    store().AutoDisplay.AutoGridNames[0].set(generator);
    w.initComponentsGrid();
    EXPECT_EQ(chosenName(model::InstrKind::Generator), generator);
    EXPECT_EQ(w.label("lbGenName")->caption(), generator);
}

TEST_F(AutomotiveGrids, automotive_PowerMeterChannels) {
    VurizorMainUi& w = openWithList();
    doubleClick(w, 1, "PM TER");  // chosen at start (row 1 of the defaults): released
    doubleClick(w, 1, "PM DUAL");
    EXPECT_EQ(chosenName(model::InstrKind::PowerMeter), "PM DUAL");
    EXPECT_EQ(w.pmChannelSN()[0], "");
    EXPECT_EQ(w.pmChannelSN()[1], "SN5");
    EXPECT_EQ(w.pmChannelSN()[2], "SN6");
    EXPECT_TRUE(w.frame("frFwd")->enabled());
    EXPECT_TRUE(w.canvas("pctPM", 3)->visible());  // forward channel drawn
    EXPECT_FALSE(w.canvas("pctPM", 0)->visible());
    // a meter without a position is not chosen
    dialogs.clearRecords();
    doubleClick(w, 1, "PM NOPOS");
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_EQ(dialogs.last().title, "Automotive");
    EXPECT_EQ(dialogs.last().icon, vbExclamation);
    EXPECT_EQ(dialogs.last().text,
              "This power meter will be not selected because he has not been assigned a position.\r\n"
              "Press 'Mouse rigth button -> Modify' to asign un position.");
    EXPECT_EQ(chosenName(model::InstrKind::PowerMeter), "PM DUAL");
    EXPECT_EQ(marks(grid(w, 1)), ".V.");
}

// The generator decides the level range under ISO 11452-5, the device under ISO 11452-4.
TEST_F(AutomotiveGrids, automotive_LevelRangesFollowTheGeneratorOrTheDevice) {
    VurizorMainUi& w = openWithList();
    model::TestSettings& s = store().AutoSettings;
    model::DisplaySetting& d = store().AutoDisplay;
    struct Case {
        const char* what;
        int standard;
        std::function<void()> act;
        float min, max;
    };
    auto choose = [&](int kind, const char* name) { return [this, &w, kind, name] { doubleClick(w, kind, name); }; };
    auto refill = [&](int kind) {
        return [&w, &d, kind] {
            d.AutoGridNames[std::size_t(kind)].set(QString());
            d.AutoGridRows[std::size_t(kind)] = 0;
            kind == 0 ? w.initComponentsGrid() : w.initDevCPGrid();
        };
    };
    const Case cases[] = {
        {"ISO-5 generator chosen", 1, choose(0, "GEN GPIB"), -100, 13},
        {"ISO-5 generator released", 1, choose(0, "GEN GPIB"), -100, 10},
        {"ISO-5 refill without a generator", 1, refill(0), -100, 0},
        {"ISO-5 device chosen: no change", 1, choose(3, "CDN X"), -100, 0},
        {"ISO-4 device released", 0, choose(3, "CDN X"), -40, 0},
        {"ISO-4 device chosen", 0, choose(3, "BCI PROBE"), -40, 13},
        {"ISO-4 generator chosen: no change", 0, choose(0, "GEN USB"), -40, 13},
        {"ISO-4 refill without a device", 0, refill(3), -40, 0},
    };
    for (const Case& c : cases) {
        d.MethodOption = qint16(c.standard);
        c.act();
        EXPECT_EQ(s.GenMinLevel, c.min) << c.what;
        EXPECT_EQ(s.GenMaxLevel, c.max) << c.what;
    }
}

TEST_F(AutomotiveGrids, automotive_BusCellsOfTheDoubleClickedRow) {
    VurizorMainUi& w = openWithList();
    model::TestSettings& s = store().AutoSettings;
    struct Case {
        int kind;
        const char* name;
        float busAddr;
        qint16 comPort;
    };
    s.GenBusAddr = 1;
    s.MeterComPort = 1;
    const Case cases[] = {
        {0, "GEN USB", 1, 1},    // USB: nothing
        {0, "GEN Q51", 1, 3},    // RS232: the COM port
        {0, "GEN GPIB", 0, 3},   // GPIB: the address cell (the generator grid shows "X" there)
        {1, "PM TER", 5, 2},     // RS485 (the power-meter grid's own columns): both
        {3, "BCI PROBE", 5, 2},  // a device: nothing
        {2, "PROBE HX", 5, 4},   // released and chosen again alike
        {2, "PROBE HX", 5, 4},
    };
    for (const Case& c : cases) {
        doubleClick(w, c.kind, c.name);
        EXPECT_EQ(s.GenBusAddr, c.busAddr) << c.name;
        EXPECT_EQ(s.MeterComPort, c.comPort) << c.name;
    }
}

TEST_F(AutomotiveGrids, automotive_RowCommandsOfThePopUpMenus) {
    VurizorMainUi& w = openWithList();
    GlobalStore& g = store();
    // without a clicked row: the row commands say so and are greyed on the right button
    g.GridInstrument.reset();
    w.menu("mnuModify")->click();
    EXPECT_EQ(dialogs.last().text, "No instrument selected");
    w.menu("mnuRemoveDev")->click();
    EXPECT_EQ(dialogs.count("MsgBox"), 2);
    EventArgs right;
    right.button = vbRightButton;
    right.index = 3;
    grid(w, 3)->fire(Event::MouseDown, right);
    EXPECT_FALSE(w.menu("mnuRemoveDev")->enabled());
    EXPECT_EQ(w.menuGridKind(), 3);

    // a clicked row of the same grid: its commands; the header row is no instrument
    showGrid(w, 3);
    grid(w, 3)->operatorClick(0, 1);
    EXPECT_EQ(g.GridInstrument, nullptr);
    grid(w, 3)->operatorClick(rowOf(grid(w, 3), "BCI PROBE"), 1);
    ASSERT_NE(g.GridInstrument, nullptr);
    EXPECT_EQ(g.GridInstrKind, 3);
    grid(w, 3)->fire(Event::MouseDown, right);
    EXPECT_TRUE(w.menu("mnuRemoveDev")->enabled());

    // removing the chosen device: the settings question, the list written, the grids refilled
    doubleClick(w, 3, "BCI PROBE");
    grid(w, 3)->operatorClick(rowOf(grid(w, 3), "BCI PROBE"), 1);
    dialogs.clearRecords();
    dialogs.queueAnswer(vbNo);
    w.menu("mnuRemoveDev")->click();
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    EXPECT_EQ(dialogs.last().text, "The settings file will be changed, are you sure?");
    EXPECT_EQ(model::instruments().Devices.Count(), 1);
    EXPECT_EQ(chosenName(model::InstrKind::Device), "-");
    EXPECT_EQ(g.AutoDisplay.AutoGridNames[3].trimmed(), "");
    EXPECT_EQ(marks(grid(w, 3)), ".");
    model::InstrumentSet reread;
    ASSERT_TRUE(model::LoadInstrumentsFile(path("Var/AutoInstrumentsData.asc"), reread));
    EXPECT_EQ(reread.Devices.Count(), 1);

    // removing the chosen current probe leaves no current probe chosen
    doubleClick(w, 4, "CP1");
    grid(w, 4)->operatorClick(1, 1);
    ASSERT_NE(store().GridInstrument, nullptr);
    dialogs.queueAnswer(vbNo);
    w.menu("mnuRemoveDev")->click();
    EXPECT_EQ(chosenName(model::InstrKind::CurrentProbe), "-");
    EXPECT_EQ(w.label("lbCPName")->caption(), "");
}

TEST_F(AutomotiveGrids, automotive_CheckDeviceWithoutAChosenInstrument) {
    VurizorMainUi& w = openWithList();
    GlobalStore& g = store();
    model::instruments().SelFieldMeter.reset();
    EventArgs left;
    left.button = vbLeftButton;
    left.index = 2;
    grid(w, 2)->fire(Event::MouseDown, left);
    g.AutoSettings.Dwell = 777;
    w.menu("mnuChkDevice")->click();
    EXPECT_EQ(dialogs.last().text, "No instrument chosen.");
    EXPECT_EQ(g.RunSettings.Dwell, 777.0f);  // the run's snapshot taken in every case
    EXPECT_EQ(g.RunDisplay, g.AutoDisplay);
}

TEST_F(AutomotiveGrids, automotive_AddAndModifyOpenThePropertyDialogs) {
    VurizorMainUi& w = openWithList();
    GlobalStore& g = store();
    EventArgs left;
    left.button = vbLeftButton;
    left.index = 1;
    grid(w, 1)->fire(Event::MouseDown, left);  // the kind Add new acts on
    w.menu("mnuAdd")->click();
    instrdialogs::InstrsPropsUi* instrument = instrdialogs::instrsPropsUi();
    ASSERT_NE(instrument, nullptr);
    EXPECT_EQ(instrument->callerForm(), &w);
    EXPECT_EQ(instrument->dlgKind(), 1);
    EXPECT_EQ(instrument->dlgApp(), 2);
    EXPECT_FALSE(instrument->editMode());
    instrument->close();

    showGrid(w, 3);
    grid(w, 3)->operatorClick(rowOf(grid(w, 3), "CDN X"), 1);
    ASSERT_NE(g.GridInstrument, nullptr);
    w.menu("mnuModifyDev")->click();
    instrdialogs::DevCPPropsUi* device = instrdialogs::devCPPropsUi();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->callerForm(), &w);
    EXPECT_TRUE(device->editMode());
    EXPECT_EQ(device->origName(), "CDN X");
    device->close();
    QApplication::processEvents();
}
