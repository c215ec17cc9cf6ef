// The radiated level-table editor and grids on real table files: the result grid of the table in use,
// the measures grid of the calibration positions, in-place edits, gap filling, Load & Browse with the
// take-over, Save, Clear, Erase and loadTableFile.
#include "model/leveltables.h"
#include "radiated/tests/radtest.h"
#include "shell/infodialog.h"
#include "tests/support/unkeptfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

namespace tarvo::radiated::testing {
namespace {

class RadTableTest : public RadWindowTest {
protected:
    // The "Setup table" tab with one of its options clicked.
    void tableOption(AerixMainUi& w, int option) {
        w.tabStrip("SSTMain")->setTab(0);
        click(w, "optTable", option);
    }
    // A table file in the Calibrations folder.
    void writeTable(const QString& name, float start, float stop, float step, bool percent, float level,
                    const std::function<void(model::RadTable&)>& edit = {}) {
        model::RadTable t;
        t.StartFreq = start;
        t.StopFreq = stop;
        t.Step = step;
        t.StepInPercent = percent ? -1 : 0;
        t.Level = level;
        t.Kind.set(QStringLiteral("RAD"));
        t.Comment.set(QStringLiteral("made by the test"));
        model::RadClearTableArray(t);
        for (int i = 0; i < 10; ++i) t.Words[std::size_t(i)] = model::encodeTableWord(-20 + i);
        if (edit) edit(t);
        QDir().mkpath(path("Calibrations"));
        ASSERT_TRUE(model::RadSaveTableFile(path("Calibrations/" + name), t));
    }
    forms::Grid& result(AerixMainUi& w) { return *w.grid("gridMakeTable", 1); }
    forms::Grid& measures(AerixMainUi& w) { return *w.grid("gridMakeTable", 0); }
};

// The name proposed for the table to make, by the test level.
struct ProposedName {
    const char* name;
    float level;
    const char* table;
};

class RadProposedTable : public RadTableTest, public ::testing::WithParamInterface<ProposedName> {};

TEST_P(RadProposedTable, NameCarriesTheLevelAsAWholeNumber) {
    AerixMainUi& w = open();
    store().RadSettings.TestLevel = GetParam().level;
    tableOption(w, 1);
    EXPECT_EQ(text(w, "tbMakeFile"), GetParam().table);
    EXPECT_EQ(text(w, "tbMakeComment"), "Table Automatic ");
    EXPECT_EQ(caption(w, "cmdMakeChart"), "View Data");
    EXPECT_TRUE(visible(w, "frSetupTable", 1));
    EXPECT_FALSE(visible(w, "frSetupTable", 0));
}

INSTANTIATE_TEST_SUITE_P(Levels, RadProposedTable,
                         ::testing::Values(ProposedName{"TenVoltsPerMetre", 10, "tab_010"},
                                           ProposedName{"Three", 3, "tab_03"},
                                           ProposedName{"TwoAndAHalfToEven", 2.5f, "tab_02"},
                                           ProposedName{"ThreeAndAHalfToEven", 3.5f, "tab_04"}),
                         [](const auto& info) { return std::string(info.param.name); });

// The calibration panel's View button shows the view not shown and offers the other; which view comes
// next is the window's own record of the view shown, whatever text was last written on the button.
TEST_F(RadTableTest, ViewButtonFlipsBetweenChartAndDataWhateverItsCaptionReads) {
    AerixMainUi& w = open();
    EXPECT_EQ(caption(w, "cmdMakeChart"), "View Chart");  // the window opens on the data
    tableOption(w, 1);                                    // the calibration panel opens on the chart
    ASSERT_EQ(caption(w, "cmdMakeChart"), "View Data");
    w.button("cmdMakeChart")->setEnabled(true);
    struct Click {
        const char* strayCaption;  // written on the button before the click; nullptr: none
        bool chartShown;
    };
    const Click clicks[] = {{nullptr, false}, {"View Data", true}, {"View Chart", false}, {nullptr, true}};
    for (const Click& c : clicks) {
        SCOPED_TRACE(c.strayCaption ? c.strayCaption : "no stray caption");
        if (c.strayCaption) w.button("cmdMakeChart")->setCaption(QLatin1String(c.strayCaption));
        click(w, "cmdMakeChart");
        EXPECT_EQ(visible(w, "pctGraph"), c.chartShown);
        EXPECT_EQ(visible(w, "pctSetupTable"), !c.chartShown);
        EXPECT_EQ(caption(w, "cmdMakeChart"), c.chartShown ? "View Data" : "View Chart");
    }
}

TEST_F(RadTableTest, EmptyTableFromThePercentSweep) {
    AerixMainUi& w = open();
    tableOption(w, 0);
    EXPECT_TRUE(visible(w, "pctSetupTable"));
    forms::Grid& g = result(w);
    ASSERT_EQ(g.rows(), 256);
    EXPECT_EQ(g.textMatrix(0, 0), "Frequency");
    EXPECT_EQ(g.textMatrix(0, 1), "Level");
    EXPECT_EQ(g.textMatrix(1, 0), "80.000");
    EXPECT_EQ(g.textMatrix(2, 0), "80.800");
    EXPECT_EQ(g.textMatrix(3, 0), "81.608");
    EXPECT_EQ(g.textMatrix(255, 0), "1000.000");
    EXPECT_EQ(g.textMatrix(255, 1), "-----");
    EXPECT_EQ(g.colWidth(1), 1500);
    EXPECT_EQ(store().RadTableData.Kind.value(), "RAD");
    EXPECT_EQ(store().FoundTables.value(0), store().RadSettings.TableName.value());
}

TEST_F(RadTableTest, MegahertzSweepIsSpacedLinearly) {
    AerixMainUi& w = open();
    store().RadSettings.StepInPercent = 0;
    store().RadSettings.StepFreq = 20;
    store().RadSettings.StopFreq = 150;
    store().RadTableData.StartFreq = 0;
    tableOption(w, 0);
    forms::Grid& g = result(w);
    EXPECT_EQ(g.rows(), 6);
    EXPECT_EQ(g.textMatrix(2, 0), "100.000");
    EXPECT_EQ(g.textMatrix(5, 0), "150.000") << "the last point at the stop frequency";
}

TEST_F(RadTableTest, MeasuresGridHasAColumnPerPosition) {
    AerixMainUi& w = open();
    tableOption(w, 1);
    forms::Grid& m = measures(w);
    ASSERT_EQ(m.cols(), 17);
    EXPECT_EQ(m.textMatrix(0, 0), "Frequency");
    for (int p = 1; p <= 16; ++p) EXPECT_EQ(m.textMatrix(0, p), QStringLiteral("Points %1").arg(p));
    EXPECT_EQ(m.rows(), 256);
    EXPECT_EQ(m.textMatrix(255, 16), "-----");
    EXPECT_EQ(m.textMatrix(3, 0), "81.608");
    EXPECT_TRUE(visible(w, "frTable", 0));
    EXPECT_FALSE(visible(w, "frTable", 1));
    int dots = 0;
    for (int k = 0; k < 16; ++k) dots += visible(w, "pctDot", k) ? 1 : 0;
    EXPECT_EQ(dots, 16);
}

TEST_F(RadTableTest, ResumedCalibrationShowsEveryStoredPoint) {
    AerixMainUi& w = open();
    model::RadCalVector& v = store().RadCalVectorData;
    for (auto& block : v.Readings) block.fill(0);
    v.Readings[0][0] = -125;
    v.Readings[15][254] = 37;
    w.callMethod("ReloadMakeSetupGrid");
    forms::Grid& m = measures(w);
    EXPECT_EQ(m.textMatrix(1, 1), "-12.5");
    EXPECT_EQ(m.textMatrix(255, 16), "3.7") << "the last point row is written too";
    EXPECT_EQ(m.textMatrix(0, 16), "Points 16");
}

TEST_F(RadTableTest, LevelsAreEditedInPlace) {
    AerixMainUi& w = open();
    tableOption(w, 0);
    forms::Grid& g = result(w);
    g.operatorClick(3, 1);
    EXPECT_EQ(text(w, "tbEditLevel"), " ---- ");
    typeInto(w, "tbEditLevel", "-12,5");
    pressEnter(w, "tbEditLevel");
    qint16 flag = 0;
    EXPECT_EQ(model::RadUnpackTableWord(store().RadTableData.Words[2], flag, -100), -125);
    EXPECT_EQ(flag, model::TableFlagPlain);
    EXPECT_EQ(g.textMatrix(3, 1), "-12.5");
    EXPECT_EQ(g.row(), 4) << "the edit moved on";
    // a level out of range, then the text "ERROR" itself: nothing is stored
    typeInto(w, "tbEditLevel", "15");
    pressEnter(w, "tbEditLevel");
    EXPECT_EQ(text(w, "tbEditLevel"), "ERROR");
    EXPECT_EQ(g.row(), 4);
    pressEnter(w, "tbEditLevel");
    EXPECT_EQ(store().RadTableData.Words[3], model::TableWordEmpty) << "ERROR is no level";
    typeInto(w, "tbEditLevel", "14.9");
    pressEnter(w, "tbEditLevel");
    EXPECT_EQ(model::RadUnpackTableWord(store().RadTableData.Words[3], flag, -100), 149);
    // Remove empties the point of the row clicked
    g.operatorClick(3, 1);
    EXPECT_TRUE(enabled(w, "cmdEditRemove"));
    click(w, "cmdEditRemove");
    EXPECT_EQ(store().RadTableData.Words[2], model::TableWordEmpty);
    EXPECT_EQ(g.textMatrix(3, 1), " ----");
}

TEST_F(RadTableTest, FillTableInterpolatesBetweenPlainPoints) {
    AerixMainUi& w = open();
    tableOption(w, 0);
    auto& words = store().RadTableData.Words;
    words[10] = model::encodeTableWord(-20.0);
    words[13] = model::encodeTableWord(-17.0);
    click(w, "cmdEditFillTable");
    qint16 flag = 0;
    EXPECT_EQ(model::RadUnpackTableWord(words[11], flag, -100), -190);
    EXPECT_EQ(flag, model::TableFlagChanged);
    EXPECT_EQ(model::RadUnpackTableWord(words[12], flag, -100), -180);
    EXPECT_EQ(words[9], model::TableWordEmpty) << "points before the first plain one stay";
    EXPECT_EQ(result(w).textMatrix(12, 1), "-19.0");
}

TEST_F(RadTableTest, SaveWritesTheWholeTableAndAFailureKeepsTheName) {
    AerixMainUi& w = open();
    tableOption(w, 0);
    dialogs.queueFile(QStringLiteral("MyTable"));
    click(w, "cmdEditSave");
    EXPECT_EQ(dialogs.recordsOf("Save").first().text, "Save FILE TABLE as");
    EXPECT_EQ(read("Calibrations/MyTable.FAC").size(), 3503);
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "MyTable");
    EXPECT_EQ(text(w, "tbMakeFile"), "MyTable");
    EXPECT_EQ(caption(w, "frTable", 1), store().RadSettings.TableName.value());
    // a folder that is not there: told, the name stays
    dialogs.queueFile(path("NoSuchFolder/Other.FAC"));
    click(w, "cmdEditSave");
    EXPECT_TRUE(messages().last().contains(QLatin1String("  -  "))) << messages().last().toStdString();
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "MyTable");
    // a name with dots in it (a lab's by its level) is that name's table file, never one cut at a dot
    dialogs.queueFile(QStringLiteral("Cal 1.5 dB"));
    click(w, "cmdEditSave");
    EXPECT_EQ(read("Calibrations/Cal 1.5 dB.FAC").size(), 3503);
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "Cal 1.5 dB");
}

TEST_F(RadTableTest, LoadAndBrowseTakesTheTablesSettingsOverWhenAsked) {
    writeTable("T3.FAC", 100, 900, 2, true, 3);
    AerixMainUi& w = open();
    tableOption(w, 0);
    dialogs.queueFile(QStringLiteral("T3.FAC"));
    dialogs.whenText("Would you like to use this setting for the test?").answer(vbYes);
    click(w, "cmdEditLoadBrowse");
    EXPECT_EQ(text(w, "tbTableData", 0), "100.000 MHz");
    EXPECT_EQ(text(w, "tbTableData", 2), "2.0 %");
    EXPECT_EQ(text(w, "tbTableData", 3), "3.0 V/m");
    EXPECT_EQ(text(w, "tbTableData", 5).trimmed(), "T3") << "the table in use after the grid refill";
    EXPECT_EQ(w.textBox("tbTableData", 0)->foreColor(), 0) << "taken over: black again";
    const model::TestSettings& s = store().RadSettings;
    EXPECT_EQ(s.StartFreq, 100.0f);
    EXPECT_EQ(s.StopFreq, 900.0f);
    EXPECT_EQ(s.StepPercent, 2.0f);
    EXPECT_EQ(s.TestLevel, 3.0f);
    EXPECT_EQ(s.TableName.value().trimmed(), "T3");
    EXPECT_EQ(model::tableFolderOf(s), path("Calibrations/"));
    EXPECT_EQ(text(w, "tbMakeFile"), "tab_03") << "the level taken over proposes the table to make";
    // the table in use kept its own header
    EXPECT_EQ(store().RadTableData.StartFreq, 100.0f);
    EXPECT_EQ(result(w).textMatrix(1, 1), "-20.0");
}

// The folder of a table browsed is kept in the settings relative to the program folder when it lies in
// it (a copy of the program folder then names its own tables), absolute when it lies outside.
TEST_F(RadTableTest, TheBrowsedTablesFolderIsKeptRelativeToTheProgramFolder) {
    writeTable("T3.FAC", 100, 900, 2, true, 3);
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy(path("Calibrations/T3.FAC"), outside.path() + "/T5.FAC"));
    AerixMainUi& w = open();
    tableOption(w, 0);
    struct Case {
        QString chosen;
        QString stored;
    };
    const Case cases[] = {
        {path("Calibrations/T3.FAC"), "Calibrations\\"},
        {outside.path() + "/T5.FAC", outside.path() + "/"},
    };
    for (const Case& c : cases) {
        dialogs.queueFile(c.chosen);
        dialogs.whenText("Would you like to use this setting for the test?").answer(vbNo);
        click(w, "cmdEditLoadBrowse");
        const model::TestSettings& s = store().RadSettings;
        EXPECT_EQ(s.TablePath.trimmed(), c.stored) << c.chosen.toStdString();
        EXPECT_EQ(model::tableFolderOf(s), QFileInfo(c.chosen).absolutePath() + "/") << c.chosen.toStdString();
    }
}

// A table chosen in a folder the settings cannot keep (read back, their table folder would name another
// folder) is refused where it is chosen, Load & Browse and Save alike, with the reason: a letter outside
// Windows-1252, a path longer than the record's field, a name holding "\", a name in the program folder
// beginning with a blank. Nothing is taken or written: the table in use, its name and its folder stay.
TEST_F(RadTableTest, ATableFolderTheSettingsCannotKeepIsRefusedWhereItIsChosen) {
    writeTable("T3.FAC", 100, 900, 2, true, 3);
    QTemporaryDir outside;
    AerixMainUi& w = open();
    tableOption(w, 0);
    dialogs.queueFile(path("Calibrations/T3.FAC"));
    dialogs.whenText("Would you like to use this setting for the test?").answer(vbNo);
    click(w, "cmdEditLoadBrowse");
    ASSERT_EQ(store().RadSettings.TablePath.trimmed(), "Calibrations\\");
    const model::TestSettings before = store().RadSettings;
    const float inUse = store().RadTableData.StartFreq;
    for (const testsupport::UnkeptFolder& c : testsupport::unkeptTableFolders(outside.path(), path(""))) {
        ASSERT_TRUE(QDir().mkpath(c.folder)) << c.folder.toStdString();
        ASSERT_TRUE(QFile::copy(path("Calibrations/T3.FAC"), c.folder + "/T5.FAC"));
        for (const char* button : {"cmdEditLoadBrowse", "cmdEditSave"}) {
            const std::string what = c.folder.toStdString() + ", " + button;
            const QString chosen = c.folder + (button == std::string("cmdEditSave") ? "/T6.FAC" : "/T5.FAC");
            dialogs.clearRecords();
            dialogs.queueFile(chosen);
            click(w, button);
            const QList<ScriptedDialogs::Record> boxes = dialogs.recordsOf("MsgBox");
            ASSERT_EQ(boxes.size(), 1) << what;
            EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(c.folder))) << what;
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.reason)))
                << what << ": " << boxes[0].text.toStdString();
            EXPECT_EQ(store().RadSettings.TablePath, before.TablePath) << what;
            EXPECT_EQ(store().RadSettings.TableName, before.TableName) << what;
            EXPECT_EQ(store().RadTableData.StartFreq, inUse) << what;
        }
        EXPECT_FALSE(QFileInfo::exists(c.folder + "/T6.FAC")) << "nothing saved in " << c.folder.toStdString();
    }
}

TEST_F(RadTableTest, LoadAndBrowseOfAShortFileStops) {
    writeFile("Calibrations/short.FAC", QByteArray(3000, '\0'));
    AerixMainUi& w = open();
    tableOption(w, 0);
    const QString nameBefore = store().RadSettings.TableName.value();
    dialogs.queueFile(QStringLiteral("short.FAC"));
    click(w, "cmdEditLoadBrowse");
    EXPECT_EQ(messages(), QStringList({"TABLE cannot be loaded"}));
    EXPECT_EQ(store().RadSettings.TableName.value(), nameBefore);
}

TEST_F(RadTableTest, LoadTableFileListsTheTableAndOpensTheInformationDialog) {
    writeTable("T4.FAC", 80, 1000, 1, true, 3);
    AerixMainUi& w = open();
    dialogs.queueFile(QStringLiteral("T4.FAC"));
    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(w.loadTableFile(true));
    ASSERT_EQ(messages().size(), 1);
    const QStringList listing = messages().first().split(QStringLiteral("\r\n"));
    EXPECT_EQ(listing, QStringList({"Table settings are:", "  Start Frequency = 80.000 MHz",
                                    "  Stop Frequency = 1000.000 MHz", "  Step Frequency = 1.0 %", "  Limit = 3.0 V/m",
                                    "Would you like to use this setting for the test?"}));
    EXPECT_EQ(store().RadSettings.TestLevel, 10.0f) << "No keeps the settings";
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "T4");
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    ASSERT_NE(shell::existingInfoUi(), nullptr);
    EXPECT_TRUE(shell::existingInfoUi()->isVisible());
    // no file chosen, and a table named in the settings that is not there
    dialogs.queueFileCancel();
    EXPECT_FALSE(w.loadTableFile(true));
    EXPECT_EQ(messages().last(), "No file table selected");
    store().RadSettings.TableName.set(QStringLiteral("None"));
    EXPECT_FALSE(w.callMethod("loadTableFile", {false}).toBool());
    EXPECT_EQ(messages().last(), "TABLE cannot be loaded");
}

// A table chosen in the dialog is taken into use whatever the name box of the table to make holds;
// only a table named by the settings (no dialog) waits in the load buffer while that box is empty.
TEST_F(RadTableTest, LoadTableFileWithAnEmptyNameBoxTakesTheChosenTable) {
    writeTable("T6.FAC", 100, 900, 1, true, 10);
    AerixMainUi& w = open();
    typeAndLeave(w, "tbMakeFile", "", "tbFreqStart");
    ASSERT_EQ(text(w, "tbMakeFile"), "");
    dialogs.queueFile(QStringLiteral("T6.FAC"));
    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "T6");
    EXPECT_EQ(store().RadTableData.StartFreq, 100.0f);
    EXPECT_EQ(result(w).textMatrix(1, 0), "100.000");
    ASSERT_NE(shell::existingInfoUi(), nullptr);
    EXPECT_TRUE(shell::existingInfoUi()->isVisible());

    // named by the settings, with the box still empty: read and shown, not taken into use
    writeTable("T7.FAC", 200, 800, 1, true, 10);
    store().RadSettings.TableName.set(QStringLiteral("T7"));
    EXPECT_TRUE(w.loadTableFile(false));
    EXPECT_EQ(text(w, "tbTableData", 0), "200.000 MHz");
    EXPECT_EQ(store().RadTableData.StartFreq, 100.0f);
}

// A table whose level the settings cannot hold leaves the stored level as it is, also when the level
// list was last edited before another file was opened.
TEST_F(RadTableTest, ATakenOverLevelTheSettingsCannotHoldKeepsTheStoredOne) {
    writeTable("T8.FAC", 80, 1000, 1, true, 0.3f);
    writeSettings("Var/Level3.tst", [](model::TestSettings& s) { s.TestLevel = 3; });
    AerixMainUi& w = open();
    showSettings(w);
    typeAndLeave(w, "cbLimit", "10", "tbFreqStart");
    dialogs.queueFile(QStringLiteral("Level3.tst"));
    clickMenu(w, "mnuFileChilds", 0);
    ASSERT_EQ(store().RadSettings.TestLevel, 3.0f);
    tableOption(w, 0);
    dialogs.queueFile(QStringLiteral("T8.FAC"));
    dialogs.whenText("Would you like to use this setting for the test?").answer(vbYes);
    click(w, "cmdEditLoadBrowse");
    EXPECT_EQ(store().RadSettings.TestLevel, 3.0f);
    EXPECT_EQ(w.combo("cbLimit")->text(), "3");
}

TEST_F(RadTableTest, ClearAndErase) {
    writeTable("T5.FAC", 80, 1000, 1, true, 10);
    AerixMainUi& w = open();
    tableOption(w, 0);
    dialogs.queueFile(QStringLiteral("T5.FAC"));
    click(w, "cmdEditLoadBrowse");
    dialogs.queueAnswer(vbCancel);
    click(w, "cmdEditClearTable");
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "T5");
    dialogs.queueAnswer(vbOK);
    click(w, "cmdEditClearTable");
    EXPECT_EQ(store().RadSettings.TableName.value().trimmed(), "None");
    EXPECT_EQ(result(w).textMatrix(1, 1), "-----");
    EXPECT_TRUE(QFile::exists(path("Calibrations/T5.FAC"))) << "no file is touched";
    dialogs.queueFile(QStringLiteral("T5.FAC"));
    dialogs.queueAnswer(vbOK);
    click(w, "cmdEditErase");
    EXPECT_EQ(dialogs.recordsOf("MsgBox").last().title, "T5.FAC");
    EXPECT_FALSE(QFile::exists(path("Calibrations/T5.FAC")));
}

}  // namespace
}  // namespace tarvo::radiated::testing
