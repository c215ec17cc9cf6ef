// The radiated instrument grids on a real instrument list: choosing by double click, the read-out
// frames and the drawing that follow, the choices kept across a restart, removing, the pop-up menu,
// and the meter switch of the 801-3-84 preset.
#include "model/instrumentlist.h"
#include "radiated/tests/radtest.h"

namespace tarvo::radiated::testing {
namespace {

// The grid kind runs through the whole class as one number: 0 for generators, 1 for power meters,
// 2 for field meters. It picks the grid in the GridComps array, the tab page that shows it and the
// entry in RadGridNames, so a new kind has to use the same number in all three places.
class RadGridsTest : public RadWindowTest {
protected:
    // The list the program reads at the window's load.
    void writeList() {
        // The last numbers before and after the frequencies come back in the tests: 3 is read as
        // GenComPort, 13 and -107 as the highest and lowest generator level.
        model::Generators().Add("generator", "GEN1", "TARVOQ51", "RS232", 9, 3, 1000, 0.009f, 13, -107, nullptr, "", "",
                                "SN1", "", 0, 0, "GEN1");
        // The two strings are matched slot by slot: Null has NULL, Forward has 51 and Reverse has
        // 52. The drawing shows 51 in lbPM 0 and 52 in lbPM 1.
        model::PowerMeters().Add("power meter", "PAIR", "TARVOM42DUAL", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "",
                                 "", "NULL 51 52", "Null Forward Reverse", 0, 0, "PAIR");
        // Only the Forward slot is filled, so this meter brings up the single coupler. Its 13 and
        // 5 are expected later as MeterBusAddr and MeterComPort.
        model::PowerMeters().Add("power meter", "SINGLE", "TARVOM42", "RS485", 13, 5, 18000, 10, 20, -60, nullptr, "",
                                 "", "NULL 61 NULL", "Null Forward Null", 0, 0, "SINGLE");
        // Every slot is Null: the meter is listed in the grid, but a double click on it is refused
        // with a message.
        model::PowerMeters().Add("power meter", "NOROLE", "TARVOM42", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "", "",
                                 "NULL NULL NULL", "Null Null Null", 0, 0, "NOROLE");
        // All three slots carry a role. This meter is left out of the grid, so the row count in
        // the first test is one less than the meters added here suggest.
        model::PowerMeters().Add("power meter", "THREE", "TARVOM42TER", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "",
                                 "", "1 2 3", "Monitor Forward Reverse", 0, 0, "THREE");
        model::FieldMeters().Add("field meter", "PROBE", "TARVOHX750", "RS232", 0, 2, 6000, 0.08f, 200, 0.5f, nullptr,
                                 "", "P1", "71", "", 0, 0, "PROBE");
        model::FieldMeters().Add("field meter", "CABLE", "TarvoK77", "RS232", 0, 4, 6000, 0.08f, 200, 0.5f, nullptr, "",
                                 "P2", "72", "", 0, 0, "CABLE");
        QDir().mkpath(path("Var"));
        ASSERT_TRUE(model::SaveInstrumentsFile(model::RadInstrumentsFile));
        model::ReleaseInstruments();
    }
    // The pointer is dereferenced without a check, so the kind must be one of the existing grids.
    forms::Grid& grid(AerixMainUi& w, int kind) { return *w.grid("GridComps", kind); }
    int rowOf(AerixMainUi& w, int kind, const QString& name) {
        forms::Grid& g = grid(w, kind);
        // Row 0 is the heading, which is why the search starts at 1 and an empty grid still counts
        // one row. Column 1 holds the name and column 0 the mark of the chosen instrument.
        for (int r = 1; r < g.rows(); ++r)
            if (g.textMatrix(r, 1) == name) return r;
        return -1;
    }
    // This is a toggle, not a plain selection: a double click on the row already chosen takes the
    // choice away. With GEN1 chosen at the load, the first call for GEN1 leaves no generator and
    // the second call chooses it again. Callers must know the state before they call.
    void choose(AerixMainUi& w, int kind, const QString& name) {
        showComponents(w, kind);
        const int r = rowOf(w, kind, name);
        // A missing name gives -1 and the heading is 0, so only a result above 0 is an instrument.
        // The assertion leaves this helper alone; the calling test runs on.
        ASSERT_GT(r, 0) << name.toStdString();
        // The single click comes before the double click, as with a real mouse, so the row is
        // noted before the double click acts on it.
        grid(w, kind).operatorClick(r, 1);
        grid(w, kind).operatorDblClick(r, 1);
        QApplication::processEvents();
    }
};

TEST_F(RadGridsTest, PowerMeterWithoutPositionsIsNotChosen) {
    writeList();
    AerixMainUi& w = open();
    // Four rows are the heading plus PAIR, SINGLE and NOROLE.
    EXPECT_EQ(grid(w, 1).rows(), 4) << "the meter with three channels is not listed";
    choose(w, 1, "NOROLE");
    ASSERT_EQ(messages().size(), 1);
    EXPECT_EQ(messages().first(),
              "This power meter will be not selected because he has not been assigned a position.\r\n"
              "Press 'Mouse rigth button -> Modify' to asign un position.");
    EXPECT_EQ(dialogs.recordsOf("MsgBox").first().title, "Radiated");
    // The assertion guards the next line, which reads through the pointer.
    ASSERT_NE(model::instruments().SelPowerMeter, nullptr);
    EXPECT_EQ(model::instruments().SelPowerMeter->InstrName, "PAIR") << "the earlier choice stays";
    EXPECT_TRUE(grid(w, 1).textMatrix(rowOf(w, 1, "NOROLE"), 0).isEmpty());
}

TEST_F(RadGridsTest, ChoosingDrivesTheDrawingFramesAndBusData) {
    writeList();
    AerixMainUi& w = open();
    // a fresh display record names no instrument but row 1 of each grid: those are chosen
    EXPECT_EQ(caption(w, "lbGenName"), "GEN1");
    EXPECT_EQ(store().RadSettings.GenMaxLevel, 13.0f);
    EXPECT_EQ(store().RadSettings.GenMinLevel, -107.0f);
    EXPECT_TRUE(enabled(w, "frFwd"));
    EXPECT_TRUE(enabled(w, "frRvs"));
    EXPECT_TRUE(visible(w, "pctCouplerDual"));
    EXPECT_FALSE(visible(w, "pctCoupler"));
    // The captions come from the meter's "NULL 51 52": the empty first slot is skipped, forward
    // goes to label 0 and reverse to label 1.
    EXPECT_EQ(caption(w, "lbPM", 0), "51");
    EXPECT_EQ(caption(w, "lbPM", 1), "52");
    EXPECT_EQ(caption(w, "lbHPM"), "PAIR");
    EXPECT_TRUE(visible(w, "pctHx750")) << "a probe model of 600 and more is the large probe";
    EXPECT_FALSE(visible(w, "pctFieldMeter"));
    EXPECT_TRUE(visible(w, "shOptik"));
    EXPECT_TRUE(enabled(w, "frMonitor"));
    showComponents(w, 0);
    screenshot(w, "radiated-components.png");
    // un-choosing the generator restores the default range; choosing again reads its bus data
    choose(w, 0, "GEN1");
    // GEN1 was chosen at the load, so the call above has removed it. The level range falls back
    // from 13 and -107 to 10 and -100.
    EXPECT_EQ(model::instruments().SelGenerator, nullptr);
    EXPECT_EQ(store().RadSettings.GenMaxLevel, 10.0f);
    EXPECT_EQ(store().RadSettings.GenMinLevel, -100.0f);
    choose(w, 0, "GEN1");
    EXPECT_EQ(store().RadSettings.GenComPort, 3);
    EXPECT_EQ(store().RadSettings.GenMaxLevel, 13.0f);
    // a single meter: the single coupler; its choice leaves the reverse frame as it was
    choose(w, 1, "SINGLE");
    // PAIR was never clicked here. Choosing SINGLE has to clear its mark as well as set its own,
    // or two rows would look chosen.
    EXPECT_EQ(grid(w, 1).textMatrix(rowOf(w, 1, "PAIR"), 0), "") << "one mark per grid";
    EXPECT_EQ(store().RadSettings.MeterBusAddr, 13.0f);
    EXPECT_EQ(store().RadSettings.MeterComPort, 5);
    EXPECT_TRUE(visible(w, "pctCoupler"));
    EXPECT_FALSE(visible(w, "pctCouplerDual"));
    // The width stands for the length of the cable drawn: 1095 ends it at the coupler, and the
    // same shape is stretched to 4015 further down once no meter is chosen.
    EXPECT_EQ(w.find("shSinCoupler")->width(), 1095);
    EXPECT_TRUE(enabled(w, "frRvs"));
    // un-choosing it greys its forward frame
    choose(w, 1, "SINGLE");
    EXPECT_FALSE(enabled(w, "frFwd"));
    EXPECT_FALSE(visible(w, "pctPMForward"));
    EXPECT_EQ(w.find("shSinCoupler")->width(), 4015) << "no coupler: the cable runs on";
    // PROBE was the field meter until now. One call is enough to replace it, because CABLE is not
    // the row already chosen.
    choose(w, 2, "CABLE");
    EXPECT_TRUE(visible(w, "pctFieldMeter"));
    EXPECT_TRUE(visible(w, "shCableK77", 0));
    EXPECT_EQ(caption(w, "lbFieldMeterName"), "CABLE");
}

TEST_F(RadGridsTest, ChoicesSurviveARestartAndARemovedChoiceGoes) {
    writeList();
    AerixMainUi& w = open();
    choose(w, 0, "GEN1");  // un-chosen
    choose(w, 1, "SINGLE");
    choose(w, 2, "CABLE");
    // The answer is queued before the menu click, since the box appears and is answered while the
    // click is still being handled.
    dialogs.queueAnswer(vbYes);
    clickMenu(w, "mnuFileChilds", 2);

    // The restart destroys the first window, so the reference w must not be used from here on.
    AerixMainUi& again = restart();
    const model::InstrumentSet& set = model::instruments();
    // An empty saved choice is kept as empty. Only a fresh display record falls back to row 1,
    // which would have brought GEN1 back.
    EXPECT_EQ(set.SelGenerator, nullptr);
    ASSERT_NE(set.SelPowerMeter, nullptr);
    EXPECT_EQ(set.SelPowerMeter->InstrName, "SINGLE");
    ASSERT_NE(set.SelFieldMeter, nullptr);
    EXPECT_EQ(set.SelFieldMeter->InstrName, "CABLE");
    EXPECT_EQ(grid(again, 2).textMatrix(rowOf(again, 2, "CABLE"), 0), "V");
    EXPECT_TRUE(visible(again, "pctFieldMeter"));

    // remove the chosen power meter through its pop-up menu: the choice is forgotten and saved
    showComponents(again, 1);
    const int r = rowOf(again, 1, "SINGLE");
    // A single click only notes the row for the menu. A double click would un-choose SINGLE first,
    // and the removal of a chosen meter would not be tested.
    grid(again, 1).operatorClick(r, 1);
    dialogs.queueAnswer(vbYes);  // the settings file will be changed
    clickMenu(again, "mnuRemove");
    EXPECT_EQ(model::instruments().SelPowerMeter, nullptr) << "a removed meter is no longer chosen";
    EXPECT_EQ(rowOf(again, 1, "SINGLE"), -1);
    EXPECT_TRUE(store().RadDisplay.RadGridNames[1].value().trimmed().isEmpty());
    // The record is read back from the disk into a separate variable, so the check covers the
    // saved file and not just the record in memory.
    model::DisplaySetting saved;
    ASSERT_EQ(model::LoadDisplaySetting(QStringLiteral("\\Var\\RadDisplaySetting.rid"), saved), 0);
    EXPECT_TRUE(saved.RadGridNames[1].value().trimmed().isEmpty());
    EXPECT_FALSE(read("Var/RadInstrumentsData.asc").contains("SINGLE"));
    // PAIR is in row 1 again, yet it stays unmarked: the fallback to row 1 belongs to the load
    // with a fresh record, not to a removal.
    EXPECT_EQ(grid(again, 1).textMatrix(rowOf(again, 1, "PAIR"), 0), "") << "nothing chosen in its place";
}

// The instruments chosen before a START are those of the next start of the program, after a normal exit:
// START saves the settings and display settings as the default files and the new program reads them. The
// record keeps 30 characters of a name: a longer one is found again by them.
TEST_F(RadGridsTest, ChoicesMadeBeforeAStartAreThoseOfTheNextProgramStart) {
    // This name has 36 characters, so the 30 that are kept end in "SIGNAL GEN".
    const QString generator = "KEYSIGHT N5181B MXG SIGNAL GENERATOR";
    const QString meter = "ROHDE & SCHWARZ NRX POWER METER, FORWARD AND REVERSE";
    // The cut after 30 characters falls on the space behind "WITH". The kept text therefore ends
    // in a blank, and a comparison that trims only one of the two sides would lose this probe.
    const QString probe = "NARDA EP-603 FIELD PROBE WITH OPTICAL LINK";
    writeList();  // the first rows, chosen by a fresh record; the instruments below come after them
    model::Generators().Add("generator", generator, "TARVOSCPIGEN", "USB", 0, 0, 6000, 0.009f, 13, -107, nullptr, "",
                            "", "", "", 0, 0, generator);
    model::PowerMeters().Add("power meter", meter, "TARVOSCPIM42DUAL", "USB", 0, 0, 18000, 10, 20, -60, nullptr, "", "",
                             "NULL 81 82", "Null Forward Reverse", 0, 0, meter);
    model::FieldMeters().Add("field meter", probe, "TARVOSCPIHX75", "USB", 0, 0, 6000, 0.08f, 200, 0.5f, nullptr, "",
                             "P3", "73", "", 0, 0, probe);
    ASSERT_TRUE(model::SaveInstrumentsFile(model::RadInstrumentsFile));
    AerixMainUi& w = open();
    choose(w, 0, generator);
    choose(w, 1, meter);
    choose(w, 2, probe);
    click(w, "cmdExec");  // whatever the START meets next (no table here)
    QApplication::processEvents();
    // The answer is tied to the text of the question rather than queued, because START may raise
    // boxes of its own before the exit is asked.
    dialogs.whenText("Would you like to exit to the Fendra?").answer(vbYes);
    // The launcher is closed in the normal way before restart() runs. restart() alone sets
    // ExitAccepted and drops the window, which would not exercise the exit an operator makes.
    ASSERT_TRUE(launcher->close());
    AerixMainUi& again = restart();
    const model::InstrumentSet& set = model::instruments();
    ASSERT_NE(set.SelGenerator, nullptr);
    // The full name is expected although the record holds 30 characters of it: it comes from the
    // instrument list entry that was found by them.
    EXPECT_EQ(set.SelGenerator->InstrName, generator);
    ASSERT_NE(set.SelPowerMeter, nullptr);
    EXPECT_EQ(set.SelPowerMeter->InstrName, meter);
    ASSERT_NE(set.SelFieldMeter, nullptr);
    EXPECT_EQ(set.SelFieldMeter->InstrName, probe);
    EXPECT_EQ(grid(again, 0).textMatrix(rowOf(again, 0, generator), 0), "V");
    EXPECT_EQ(grid(again, 1).textMatrix(rowOf(again, 1, meter), 0), "V");
    EXPECT_EQ(grid(again, 2).textMatrix(rowOf(again, 2, probe), 0), "V");
    EXPECT_EQ(caption(again, "lbGenName"), generator) << "the drawing shows the generator chosen";
    EXPECT_EQ(caption(again, "lbHPM"), meter);
}

TEST_F(RadGridsTest, CheckDeviceOnlyForTheInstrumentChosenInThisRun) {
    writeList();
    AerixMainUi& w = open();
    showComponents(w, 0);
    const int r = rowOf(w, 0, "GEN1");
    grid(w, 0).operatorClick(r, 1);
    w.runClick("GridComps", 0);
    EventArgs right;
    right.button = vbRightButton;
    right.index = 0;
    w.find("GridComps", 0)->fire(Event::MouseDown, right);
    // GEN1 is the chosen generator at this point, but through the load. The item asks for a choice
    // made by double click since the program started.
    EXPECT_FALSE(w.menu("mnuChkDevice")->enabled()) << "not chosen by double click in this run";
    EXPECT_TRUE(w.menu("mnuModify")->enabled());
    grid(w, 0).operatorDblClick(r, 1);  // un-chosen
    grid(w, 0).operatorDblClick(r, 1);  // chosen in this run
    grid(w, 0).operatorClick(r, 1);
    // The right button is pressed a second time because the menu items are set when the press is
    // handled; the state from the first press would otherwise still be there.
    w.find("GridComps", 0)->fire(Event::MouseDown, right);
    EXPECT_TRUE(w.menu("mnuChkDevice")->enabled());
    EXPECT_EQ(store().SelInstrNames[0], "GEN1");
    // a tab change forgets the noted row: Modify says so
    showComponents(w, 1);
    clickMenu(w, "mnuModify");
    EXPECT_EQ(messages().last(), "No instrument selected");
}

TEST_F(RadGridsTest, MeterSwitchOfTheOnePointPreset) {
    writeList();
    AerixMainUi& w = open();
    click(w, "frComponents");
    EXPECT_TRUE(messages().isEmpty()) << "without the 801-3-84 preset a click does nothing";
    // The option is set and its click handler run from code, as the 801-3-84 choices cannot be
    // reached with the mouse.
    w.option("optRad", 4)->setValue(true);
    w.runClick("optRad", 4);
    w.option("opt801Main")->setValue(true);
    EXPECT_EQ(store().RadSettings.MeterKind, 0);
    choose(w, 1, "PAIR");  // un-chosen
    // Earlier boxes are dropped so that the comparison below sees just the ones this click raises.
    dialogs.clearRecords();
    w.runClick("frComponents");
    EXPECT_EQ(messages(), QStringList({"Power meter is not selected.", "Check septum distance in Components/Others"}));
    // The refused switch leaves MeterKind at 0, the field meter, while the unit option is changed
    // all the same.
    EXPECT_EQ(store().RadSettings.MeterKind, 0);
    EXPECT_TRUE(w.option("optdBm", 1)->value()) << "the field unit in every case";
    choose(w, 1, "PAIR");
    choose(w, 2, "CABLE");
    dialogs.clearRecords();
    w.runClick("frComponents");
    // With a power meter chosen the click moves MeterKind from 0 to 1. The field meter picture and
    // the monitor frame go off, and the next click turns them on again and greys the forward frame
    // instead.
    EXPECT_EQ(store().RadSettings.MeterKind, 1);
    EXPECT_FALSE(visible(w, "pctFieldMeter"));
    EXPECT_FALSE(enabled(w, "frMonitor"));
    w.runClick("frComponents");
    EXPECT_EQ(store().RadSettings.MeterKind, 0);
    EXPECT_TRUE(visible(w, "pctFieldMeter"));
    EXPECT_TRUE(enabled(w, "frMonitor"));
    EXPECT_FALSE(enabled(w, "frFwd"));
}

}  // namespace
}  // namespace tarvo::radiated::testing
