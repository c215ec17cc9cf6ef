// Choosing instruments, devices and current probes in the conducted grids, from a real instrument
// list file, and the grids' pop-up menus.
#include "conducted/tests/condtest.h"
#include "instrdialogs/devcpprops.h"
#include "instrdialogs/instrsprops.h"
#include "model/instrumentlist.h"
#include "model/settingsload.h"

#include <QMenu>

namespace tarvo::conducted::testing {
namespace {

using model::InstrKind;

// Fixture for the grid tests. A test first puts the instrument list and the default files on disk
// with writeList(), then opens the window, which reads them. A choice shows in up to four places
// that must agree: the "V" in column 0 of the grid, the Sel... pointer in model::instruments(),
// the name and row remembered in store().CondDisplay, and a caption on the drawing.
class CondGrids : public CondWindowTest {
protected:
    // Two generators, two power meters (one with its channels placed, one without), two devices and a
    // current probe, written as the conducted instrument list.
    void writeList() {
        // The process-wide set serves as scratch space here: it is filled, saved and emptied
        // again, so whatever a grid shows later must have come from the file.
        model::InstrumentSet& set = model::instruments();
        set.clearCollections();
        set.Generators.Add("generator", "GEN1", "TarvoQ51", "RS232", 0, 3, 1000, 0.1f, 10, -110, nullptr, "", "", "G1",
                           "", 0, 0);
        // The 7 and the 2 after "RS485" are the bus address and the COM port that
        // DoubleClickChoosesOnePerGrid expects in the settings. They differ from GEN1's 0 and 3,
        // so values left over from the earlier choice would be noticed.
        set.Generators.Add("generator", "GEN2", "TarvoQ53", "RS485", 7, 2, 1000, 0.1f, 10, -110, nullptr, "", "", "G2",
                           "", 0, 0);
        // Its three channels carry the positions Monitor, Forward and Reverse, which is what
        // allows this meter to be chosen.
        set.PowerMeters.Add("power meter", "PM1", "DUALTarvoM42", "RS485", 5, 4, 1000, 0.1f, 20, -60, nullptr, "", "",
                            "M1 F1 R1", "Monitor Forward Reverse", 0, 1);
        // "Null" three times means no channel has a position, so a double-click on this meter is
        // refused with a message.
        set.PowerMeters.Add("power meter", "PMX", "TarvoM41", "USB", 0, 0, 1000, 0.1f, 20, -60, nullptr, "", "",
                            "A B C", "Null Null Null", 0, 1);
        // The 5 and the -80 are the level range in dBm that choosing CDN1 puts into the settings.
        // CLAMP1 has 8 and -90, so a test can tell which of the two devices was taken.
        set.Devices.Add("device", "CDN1", "", "C.D.N.", 0, 0, 230, 0.15f, 5, -80, nullptr, "", "", "D1", "", 0, 0);
        set.Devices.Add("device", "CLAMP1", "", "Clamp", 0, 0, 230, 0.15f, 8, -90, nullptr, "", "", "D2", "", 0, 0);
        set.CurrentProbes.Add("cprobe", "CP1", "cp1.cpf", "", 0, 0, 0, 0, 0, 0, nullptr, "", "", "P1", "", 0, 0);
        QDir().mkpath(path("Var"));
        // A failed ASSERT in a helper leaves only the helper, not the test that called it. The
        // later steps here are then skipped while the test itself goes on.
        ASSERT_TRUE(model::SaveInstrumentsFile(model::CondInstrumentsFile, set));
        set.clearCollections();
        // Writes the member `display` as it stands now, so a test that wants remembered choices
        // must edit it before calling writeList().
        writeChoices(display);
    }
    // The default settings and display files, the display record remembering `choices`.
    void writeChoices(const model::DisplaySetting& d) {
        // The settings file names the display file, so the two are written as a pair.
        // SaveDisplaySetting reports success with 0, where the settings writer returns true.
        model::TestSettings s;
        model::setDefaultSettings(model::App::Conducted, s, "\\Var\\CondDisplaySetting.cid", path("Calibrations/"));
        ASSERT_TRUE(model::writeSettingsFile(path("Var/CondDefault.TSC"), s));
        ASSERT_EQ(model::SaveDisplaySetting("\\Var\\CondDisplaySetting.cid", d), 0);
    }
    // No remembered choices.
    model::DisplaySetting display = model::defaultDisplaySetting(model::App::Conducted);
    // The kind is the index in the GridComps control array: 0 generators, 1 power meters, 3
    // devices, 4 current probes. CondGridNames and CondGridRows use the same index.
    static forms::Grid& grid(WirixMainUi& w, int kind) { return *w.grid("GridComps", kind); }
    // Gives the row that shows the name in column 1, or -1 when it is not listed. Tests use the -1
    // to prove that an instrument is gone.
    static int rowOf(forms::Grid& g, const QString& name) {
        // Row 0 is the header, so the search starts at 1.
        for (int r = 1; r < g.rows(); ++r)
            if (g.textMatrix(r, 1) == name) return r;
        return -1;
    }
    // Returns the names of the marked rows as a list rather than the first one found, so a second
    // "V" in the same grid makes the comparison fail.
    static QStringList marked(forms::Grid& g) {
        QStringList names;
        for (int r = 1; r < g.rows(); ++r)
            if (g.textMatrix(r, 0) == "V") names << g.textMatrix(r, 1);
        return names;
    }
    // The operator double-clicks an instrument's row on its tab.
    static void choose(WirixMainUi& w, int kind, const QString& name) {
        // The tabs are numbered without a gap while the kinds are not: devices, kind 3, sit on tab
        // 2 and current probes, kind 4, on tab 3. Kind 2 has no tab, hence the -1, and must not be
        // passed in.
        static const int tabOfKind[] = {0, 1, -1, 2, 3};
        showComponents(w, tabOfKind[kind]);
        forms::Grid& g = grid(w, kind);
        // A double-click toggles: on an unmarked row it chooses, on the marked row it takes the
        // choice back. Calling choose() twice with one name therefore ends with nothing chosen.
        g.operatorDblClick(rowOf(g, name), 1);
    }
    // A right click leaves the grid's pop-up menu open. Closing one popup can uncover another, so
    // the loop goes on until Qt reports none; the tests then click the menu entries directly.
    static void closePopups() {
        while (QWidget* popup = QApplication::activePopupWidget()) popup->close();
    }
};

// The instrument dialog saves and the grids are filled again (a lab's generator added): the set-up
// drawing names the generator the grid keeps chosen, not the one it showed before.
TEST_F(CondGrids, GridsFilledAgainNameTheChosenGeneratorOnTheDrawing) {
    writeList();
    WirixMainUi& w = open();
    // A caption that belongs to no listed generator, so the test can only pass if filling the grid
    // writes the label again.
    w.label("lbGenName")->setCaption("Dummy Gen");
    // Only the remembered name is set, with no double-click, which leaves the refill to find the
    // row and mark it.
    store().CondDisplay.CondGridNames[0].set("GEN2");
    w.initComponentsGrid();
    EXPECT_EQ(marked(grid(w, 0)), QStringList({"GEN2"}));
    EXPECT_EQ(w.label("lbGenName")->caption(), "GEN2");
}

// Follows one grid through three double-clicks: GEN1 is chosen, GEN2 replaces it, and GEN2 again
// clears the choice. After the last two steps the mark, the selected instrument and the remembered
// name and row are compared.
TEST_F(CondGrids, DoubleClickChoosesOnePerGrid) {
    writeList();
    WirixMainUi& w = open();
    choose(w, 0, "GEN1");
    choose(w, 0, "GEN2");
    EXPECT_EQ(marked(grid(w, 0)), QStringList({"GEN2"})) << "one V per grid";
    EXPECT_EQ(model::instruments().SelGenerator->InstrName, "GEN2");
    EXPECT_EQ(store().CondDisplay.CondGridNames[0].trimmed(), "GEN2");
    // The row is remembered beside the name, because it is what a later opening goes by when the
    // record has no name.
    EXPECT_EQ(store().CondDisplay.CondGridRows[0], rowOf(grid(w, 0), "GEN2"));
    EXPECT_EQ(store().CondSettings.GenBusAddr, 7.0f) << "the RS485 address and port of the row";
    EXPECT_EQ(store().CondSettings.GenComPort, 2);
    EXPECT_EQ(w.label("lbGenName")->caption(), "GEN2");
    // double-clicking the chosen row un-chooses it
    choose(w, 0, "GEN2");
    EXPECT_TRUE(marked(grid(w, 0)).isEmpty());
    EXPECT_FALSE(model::instruments().SelGenerator);
    // Row 0 is the header and can never be an instrument, so it stands for "nothing chosen".
    EXPECT_EQ(store().CondDisplay.CondGridRows[0], 0);
    EXPECT_TRUE(store().CondDisplay.CondGridNames[0].trimmed().isEmpty());
}

// Chooses a meter with positions, tries one without, and then takes the first choice back. The
// channel frames and CalMeterKind must follow the meter that is really chosen, not the row last
// clicked.
TEST_F(CondGrids, PowerMeterNeedsItsPositionsAndSetsTheChannels) {
    writeList();
    WirixMainUi& w = open();
    choose(w, 1, "PM1");
    ASSERT_EQ(marked(grid(w, 1)), QStringList({"PM1"}));
    EXPECT_EQ(store().CalMeterKind, 2);
    EXPECT_TRUE(w.find("frFwd")->enabled());
    EXPECT_TRUE(w.find("frRvs")->enabled());
    EXPECT_EQ(store().CondSettings.CondPmBusAddr, 5.0f);
    EXPECT_EQ(store().CondSettings.MeterComPort, 4);
    // PMX is listed but its channels have no positions, so this double-click must change nothing
    // except add a message.
    choose(w, 1, "PMX");
    EXPECT_EQ(messages().last(),
              "This power meter will be not selected because he has not been assigned a position.\r\n"
              "Press 'Mouse rigth button -> Modify' to asign un position.");
    EXPECT_EQ(marked(grid(w, 1)), QStringList({"PM1"})) << "the earlier choice stays";
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, "PM1");
    // PM1 is still the chosen meter, so this double-click takes it back. Had the refusal dropped
    // the choice, it would choose PM1 anew and the kind would be 2 instead of 0.
    choose(w, 1, "PM1");
    EXPECT_EQ(store().CalMeterKind, 0);
    EXPECT_FALSE(w.find("frFwd")->enabled());
}

// The level range comes from the device's own entry, 5 and -80 for CDN1. No generator is chosen in
// this test, so the range cannot have been taken from one.
TEST_F(CondGrids, DeviceSetsTheGeneratorRange) {
    writeList();
    WirixMainUi& w = open();
    choose(w, 3, "CDN1");
    EXPECT_EQ(store().CondSettings.GenMaxLevel, 5.0f);
    EXPECT_EQ(store().CondSettings.GenMinLevel, -80.0f);
    EXPECT_EQ(w.label("lbDevName")->caption(), "CDN1");
    choose(w, 4, "CP1");
    EXPECT_EQ(model::instruments().SelCurrentProbe->InstrName, "CP1");
    EXPECT_EQ(w.label("lbCPName")->caption(), "CP1");
}

// Closes and reopens the window under the same launcher, without restarting the process. The
// choices must come back marked in the grids and with their effects on the settings.
TEST_F(CondGrids, ChoicesSurviveAReopening) {
    writeList();
    WirixMainUi& w = open();
    choose(w, 0, "GEN2");
    choose(w, 3, "CLAMP1");
    choose(w, 4, "CP1");
    // Queued ahead of the click because the exit question opens inside it and has to find its
    // answer waiting.
    dialogs.queueAnswer(vbOK);
    w.button("cmdExit", 1)->click();
    QApplication::processEvents();
    ASSERT_EQ(launcher->childWindow("WirixMainUi"), nullptr);
    launcher->openApplication(model::App::Conducted);
    auto* again = qobject_cast<WirixMainUi*>(launcher->childWindow("WirixMainUi"));
    ASSERT_NE(again, nullptr);
    QApplication::processEvents();
    EXPECT_EQ(marked(grid(*again, 0)), QStringList({"GEN2"}));
    EXPECT_EQ(marked(grid(*again, 3)), QStringList({"CLAMP1"}));
    EXPECT_EQ(marked(grid(*again, 4)), QStringList({"CP1"}));
    EXPECT_EQ(model::instruments().SelDevice->InstrName, "CLAMP1");
    // The lower limit of CLAMP1. Nothing was double-clicked after the reopening, so rechoosing the
    // device must also set the generator range.
    EXPECT_EQ(store().CondSettings.GenMinLevel, -90.0f);
}

// The instruments chosen before a START are those of the next start of the program, after a normal exit:
// START saves the settings and display settings as the default files and the new program reads them. The
// record keeps 30 characters of a name: a longer one is found again by them.
TEST_F(CondGrids, ChoicesMadeBeforeAStartAreThoseOfTheNextProgramStart) {
    // This name has 36 characters, so the 30 that the record keeps end in "SIGNAL GEN". The
    // meter's name has 43 and is cut after "POWER METE". Both have to be found again from the
    // shortened text.
    const QString generator = "KEYSIGHT N5181B MXG SIGNAL GENERATOR";
    const QString meter = "ROHDE & SCHWARZ NRX POWER METER, 3 CHANNELS";
    model::InstrumentSet& set = model::instruments();
    set.clearCollections();
    set.Generators.Add("generator", "GEN1", "TarvoQ51", "RS232", 0, 3, 1000, 0.1f, 10, -110, nullptr, "", "", "G1", "",
                       0, 0);
    set.Generators.Add("generator", generator, "TARVOSCPIGEN", "USB", 0, 0, 1000, 0.1f, 10, -110, nullptr, "", "", "",
                       "", 0, 0);
    set.PowerMeters.Add("power meter", "PM1", "DUALTarvoM42", "RS485", 5, 4, 1000, 0.1f, 20, -60, nullptr, "", "",
                        "M1 F1 R1", "Monitor Forward Reverse", 0, 1);
    set.PowerMeters.Add("power meter", meter, "TARVOSCPIM42CDN", "USB", 0, 0, 1000, 0.1f, 20, -60, nullptr, "", "",
                        "CM201 CF202 CR203", "Monitor Forward Reverse", 0, 1);
    set.Devices.Add("device", "CDN1", "", "C.D.N.", 0, 0, 230, 0.15f, 5, -80, nullptr, "", "", "D1", "", 0, 0);
    set.Devices.Add("device", "CLAMP1", "", "Clamp", 0, 0, 230, 0.15f, 8, -90, nullptr, "", "", "D2", "", 0, 0);
    // Only the list is saved here. writeList() is not used because it would also write default
    // settings and a display record, which this test wants the program to make itself.
    QDir().mkpath(path("Var"));
    ASSERT_TRUE(model::SaveInstrumentsFile(model::CondInstrumentsFile, set));
    set.clearCollections();
    // a folder as a lab lays it out: its list, no settings yet (the first opening makes them)
    WirixMainUi& w = open();
    choose(w, 0, generator);
    choose(w, 1, meter);
    choose(w, 3, "CLAMP1");
    store().TestMethod = 0;
    dialogs.whenText("the modulation is off").answer(vbYes);
    dialogs.queueAnswer(vbOK);  // whatever the START meets (no driver program here)
    w.button("cmdExec")->click();
    QApplication::processEvents();
    // a normal exit, and the program started anew
    dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
    ASSERT_TRUE(launcher->close());
    // Destroying the launcher and resetting the process state removes what is held in memory, so
    // the second open() has only the files to go by.
    launcher.reset();
    resetProcessState();
    WirixMainUi& again = open();
    // The grid must show the full name from the list file, not the 30 characters through which it
    // was found.
    EXPECT_EQ(marked(grid(again, 0)), QStringList({generator}));
    EXPECT_EQ(marked(grid(again, 1)), QStringList({meter}));
    EXPECT_EQ(marked(grid(again, 3)), QStringList({"CLAMP1"}));
    ASSERT_TRUE(model::instruments().SelGenerator);
    EXPECT_EQ(model::instruments().SelGenerator->InstrName, generator);
    ASSERT_TRUE(model::instruments().SelPowerMeter);
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, meter);
    EXPECT_EQ(again.label("lbGenName")->caption(), generator) << "the drawing shows the generator chosen";
    EXPECT_EQ(again.label("lbDevName")->caption(), "CLAMP1");
}

// The remembered name goes before the remembered row, and the row counts only when the name is
// empty. Falling back to the row for a name no longer listed would silently choose another
// instrument.
TEST_F(CondGrids, RechoosingByNameThenByRow) {
    // a record naming a generator no longer listed, and one holding a row but no name
    display.CondGridNames[0].set("GONE");
    // Row 1 does hold a generator, so an empty result shows that the row was not used in place of
    // the missing name.
    display.CondGridRows[0] = 1;
    display.CondGridNames[3].set(QString());
    display.CondGridRows[3] = 2;
    // Must come after the edits to `display`, since it writes them to the file that open() reads.
    writeList();
    WirixMainUi& w = open();
    EXPECT_TRUE(marked(grid(w, 0)).isEmpty());
    EXPECT_FALSE(model::instruments().SelGenerator);
    EXPECT_EQ(store().CondDisplay.CondGridNames[0].trimmed(), "GONE") << "kept for when it comes back";
    EXPECT_EQ(marked(grid(w, 3)), QStringList({"CLAMP1"}));
    EXPECT_EQ(model::instruments().SelDevice->InstrName, "CLAMP1");
}

// Removing a chosen device has to undo the choice everywhere: grid, selected device, generator
// range, remembered name and list file. A choice in another grid must not be touched.
TEST_F(CondGrids, RemovingTheChosenDeviceForgetsIt) {
    writeList();
    WirixMainUi& w = open();
    choose(w, 3, "CDN1");
    choose(w, 0, "GEN1");
    showComponents(w, 2);
    forms::Grid& devices = grid(w, 3);
    // The left click notes the row the menu will act on; the right click after it opens the menu
    // of the same grid.
    devices.operatorClick(rowOf(devices, "CDN1"), 1);
    devices.operatorClick(rowOf(devices, "CDN1"), 1, Qt::RightButton);
    closePopups();
    EXPECT_TRUE(w.menu("mnuModifyDev")->enabled());
    dialogs.queueAnswer(vbYes);  // the settings file will be changed
    w.menu("mnuRemoveDev")->click();
    EXPECT_EQ(rowOf(grid(w, 3), "CDN1"), -1);
    EXPECT_FALSE(model::instruments().SelDevice);
    // With the device gone the range is 10 to -100. These are neither CDN1's 5 and -80 nor GEN1's
    // 10 and -110, so the range falls back to values of its own.
    EXPECT_EQ(store().CondSettings.GenMaxLevel, 10.0f);
    EXPECT_EQ(store().CondSettings.GenMinLevel, -100.0f);
    EXPECT_TRUE(store().CondDisplay.CondGridNames[3].trimmed().isEmpty());
    EXPECT_EQ(marked(grid(w, 0)), QStringList({"GEN1"})) << "other choices stay";
    // The file is read into a separate set, so the check sees what was written and not what the
    // program holds in memory.
    model::InstrumentSet check;
    model::LoadInstrumentsFile(path("Var/CondInstrumentsData.asc"), check);
    EXPECT_FALSE(check.Devices.hasKey("CDN1")) << "the list file is written";
}

// The menu acts on the instrument noted by a click, and only while the menu belongs to the same
// grid. Otherwise Modify and Remove could hit an instrument the operator is not looking at.
TEST_F(CondGrids, MenusActOnTheRowClickedInTheirGrid) {
    writeList();
    WirixMainUi& w = open();
    showComponents(w, 0);
    forms::Grid& gens = grid(w, 0);
    gens.operatorClick(rowOf(gens, "GEN1"), 1);
    showComponents(w, 1);
    // A right click in the meter grid while the noted row is in the generator grid. The note must
    // be dropped rather than carried over to the meters.
    grid(w, 1).operatorClick(1, 1, Qt::RightButton);
    closePopups();
    EXPECT_FALSE(w.menu("mnuModify")->enabled()) << "another grid than the one clicked";
    EXPECT_FALSE(store().GridInstrument);
    // The handlers are called although Modify is disabled, to show that each one checks for an
    // instrument itself and answers with a message.
    w.menu("mnuModify")->click();
    w.menu("mnuRemove")->click();
    EXPECT_EQ(messages(), QStringList({"No instrument selected", "No instrument selected"}));
    // a click on the header row notes no instrument
    gens.operatorClick(0, 1);
    EXPECT_FALSE(store().GridInstrument);
    // check device without a chosen generator
    w.state().MenuGridIndex = 0;
    w.menu("mnuChkDevice")->click();
    EXPECT_EQ(messages().last(), "No instrument chosen.");
    // The run settings must equal the panel's settings even though the check ended at its message.
    EXPECT_TRUE(store().RunSettings == store().CondSettings);
}

// Both dialogs are modeless: the menu click returns while the dialog stays visible, so the test
// can look at it and must close it itself.
TEST_F(CondGrids, AddAndModifyOpenThePropertyDialogs) {
    writeList();
    WirixMainUi& w = open();
    showComponents(w, 0);
    grid(w, 0).operatorClick(1, 1, Qt::RightButton);
    closePopups();
    w.menu("mnuAdd")->click();
    ASSERT_NE(instrdialogs::instrsPropsUi(), nullptr);
    EXPECT_TRUE(instrdialogs::instrsPropsUi()->isVisible());
    instrdialogs::instrsPropsUi()->close();
    showComponents(w, 2);
    forms::Grid& devices = grid(w, 3);
    // Modify needs a noted instrument, hence the left click before the right one. For Add above, a
    // right click alone was enough.
    devices.operatorClick(rowOf(devices, "CLAMP1"), 1);
    devices.operatorClick(rowOf(devices, "CLAMP1"), 1, Qt::RightButton);
    closePopups();
    w.menu("mnuModifyDev")->click();
    ASSERT_NE(instrdialogs::devCPPropsUi(), nullptr);
    EXPECT_TRUE(instrdialogs::devCPPropsUi()->isVisible());
    instrdialogs::devCPPropsUi()->close();
}

}  // namespace
}  // namespace tarvo::conducted::testing
