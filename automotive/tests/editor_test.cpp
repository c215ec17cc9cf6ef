// The level-table editor: the table grid, points typed, removed, filled and cleared, table files loaded,
// saved and erased, a table's settings taken into use, and the name of a table to make.
#include "autotest.h"

#include "model/limitrecord.h"
#include "shell/infodialog.h"
#include "tests/support/unkeptfolders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

using namespace tarvo;
using namespace tarvo::automotive;
using tarvo::automotive::testing::AutomotiveWindowTest;

namespace {

model::TestSettings& settings() { return store().AutoSettings; }
model::AutoTable& table() { return store().AutoTableData; }

QStringList column(forms::Grid* g, int col) {
    QStringList cells;
    for (int r = 1; r < g->rows(); ++r) cells << g->textMatrix(r, col);
    return cells;
}

// A table over 80-1000 MHz at 10 % (28 points), with every level stored.
model::AutoTable fullTable(float level) {
    model::AutoTable t;
    t.StartFreq = 80;
    t.StopFreq = 1000;
    t.Step = 10;
    t.TestLevel = level;
    t.LimitName.set("Default");
    for (int i = 0; i < 28; ++i) t.Levels[std::size_t(i)] = qint16(-100 - i);
    for (int i = 28; i < model::TablePoints; ++i) t.Levels[std::size_t(i)] = model::TableWordEmpty;
    t.Comment.set("made on the bench");
    t.Device.set("BCI PROBE");
    return t;
}

}  // namespace

class AutomotiveEditor : public AutomotiveWindowTest {
protected:
    VurizorMainUi& openEditor() {
        VurizorMainUi& w = open();
        settings().StartFreq = 80;
        settings().StopFreq = 1000;
        settings().StepPercent = 10;
        w.tabStrip("SSTMain")->operatorSelect(0);
        w.option("optTable", 0)->operatorClick();
        QApplication::processEvents();
        return w;
    }
    forms::Grid* tableGrid(VurizorMainUi& w) { return w.grid("gridMakeTable", 1); }
    void choosePoint(VurizorMainUi& w, int row) {
        tableGrid(w)->setRow(row);
        tableGrid(w)->fire(Event::Click);
    }
    void typeLevel(VurizorMainUi& w, const QString& text) {
        w.textBox("tbEditLevel")->setText(text);
        pressEnter(w, "tbEditLevel");
    }
    void writeTable(const QString& name, const model::AutoTable& t) {
        QDir().mkpath(path("Calibrations"));
        ASSERT_TRUE(model::AutoSaveTableFile(path("Calibrations/" + name), t));
    }
};

TEST_F(AutomotiveEditor, automotive_TableGridOfTheSettingsSweep) {
    VurizorMainUi& w = openEditor();
    table().StartFreq = 0;  // no table valid for the settings
    w.FillMakeTableGrid(1, 1500);
    const QStringList freqs = column(tableGrid(w), 0);
    ASSERT_EQ(freqs.size(), 28);
    EXPECT_EQ(freqs.mid(0, 3), (QStringList{"80.000", "88.000", "96.800"}));
    EXPECT_EQ(freqs.mid(26), (QStringList{"953.454", "1000.000"}));
    EXPECT_EQ(column(tableGrid(w), 1), QStringList(28, "-----"));
    EXPECT_EQ(tableGrid(w)->textMatrix(0, 0), "Freq.(MHZ)");
    EXPECT_EQ(tableGrid(w)->colWidth(1), 1500);
    EXPECT_EQ(table().StartFreq, 80.0f);
    EXPECT_EQ(table().Step, 10.0f);
    // the table as text, for the test-information dialog
    EXPECT_EQ(store().FoundTables.size(), 30);
    EXPECT_EQ(store().FoundTables[1], "Freq.(MHZ)\tLevel (dBm)");
    EXPECT_TRUE(store().FoundTables[2].startsWith("80.000\t"));

    // the measurement grid of a table-making run: one column per position, every level "-----"
    w.InitMakeSetupGrid();
    forms::Grid* measures = w.grid("gridMakeTable", 0);
    EXPECT_EQ(measures->rows(), 29);
    EXPECT_EQ(measures->cols(), 2);
    EXPECT_EQ(measures->textMatrix(28, 0), "1000.000");
    EXPECT_EQ(measures->textMatrix(0, 1), "Level (dBm)");
    EXPECT_EQ(measures->textMatrix(5, 1), "-----");
}

TEST_F(AutomotiveEditor, automotive_PointsTypedAndRemoved) {
    VurizorMainUi& w = openEditor();
    table().StartFreq = 0;
    w.FillMakeTableGrid(1, 1500);
    choosePoint(w, 1);
    EXPECT_EQ(w.textBox("tbEditLevel")->text(), " ---- ");
    EXPECT_FALSE(w.button("cmdEditRemove")->enabled());
    struct Case {
        const char* typed;
        bool stored;
        qint16 tenths;
    };
    const Case cases[] = {
        {"15", false, 0}, {"-130", false, 0}, {"ERROR", false, 0}, {"14.9", true, 149}, {"-129.9", true, -1299}};
    for (const Case& c : cases) {
        const int row = tableGrid(w)->row();
        typeLevel(w, c.typed);
        if (!c.stored) {
            EXPECT_EQ(w.textBox("tbEditLevel")->text(), "ERROR") << c.typed;
            EXPECT_EQ(table().Levels[std::size_t(row - 1)], model::TableWordEmpty) << c.typed;
            EXPECT_EQ(tableGrid(w)->row(), row) << c.typed;
            continue;
        }
        EXPECT_EQ(table().Levels[std::size_t(row - 1)], c.tenths) << c.typed;
        EXPECT_EQ(tableGrid(w)->row(), row + 1) << c.typed;  // on to the next point
    }
    EXPECT_EQ(tableGrid(w)->textMatrix(1, 1), "14.9");
    EXPECT_TRUE(tableGrid(w)->hasCellPicture(1, 1));
    // Enter on an empty point moves on; on the last row it stays
    typeLevel(w, " ---- ");
    EXPECT_EQ(tableGrid(w)->row(), 4);
    choosePoint(w, 28);
    typeLevel(w, " ---- ");
    EXPECT_EQ(tableGrid(w)->row(), 28);
    // a stored point can be removed
    choosePoint(w, 2);
    EXPECT_EQ(w.textBox("tbEditLevel")->text(), "-129.9 dBm");
    EXPECT_TRUE(w.button("cmdEditRemove")->enabled());
    w.button("cmdEditRemove")->operatorClick();
    EXPECT_EQ(table().Levels[1], model::TableWordEmpty);
    EXPECT_EQ(tableGrid(w)->textMatrix(2, 1), " ----");
    EXPECT_FALSE(w.button("cmdEditRemove")->enabled());
}

TEST_F(AutomotiveEditor, automotive_FillTableInterpolatesBetweenStoredPoints) {
    VurizorMainUi& w = openEditor();
    table().StartFreq = 0;
    w.FillMakeTableGrid(1, 1500);
    table().Levels[3] = -200;
    table().Levels[7] = -160;
    table().Levels[5] = model::encodeChangedTableWord(-5.0);  // a flagged point between is overwritten
    w.button("cmdEditFillTable")->operatorClick();
    struct Point {
        int index;
        qint16 tenths;
        qint16 flag;
    };
    const Point expected[] = {{2, 0, model::TableFlagEmpty},      {3, -200, model::TableFlagPlain},
                              {4, -190, model::TableFlagChanged}, {5, -180, model::TableFlagChanged},
                              {6, -170, model::TableFlagChanged}, {7, -160, model::TableFlagPlain},
                              {8, 0, model::TableFlagEmpty}};
    for (const Point& p : expected) {
        qint16 flag = 0;
        const qint16 tenths = model::AutoUnpackTableWord(table().Levels[std::size_t(p.index)], flag, 0);
        EXPECT_EQ(flag, p.flag) << p.index;
        if (p.flag != model::TableFlagEmpty) {
            EXPECT_EQ(tenths, p.tenths) << p.index;
        }
    }
    EXPECT_EQ(tableGrid(w)->textMatrix(5, 1), "-19.0");
}

TEST_F(AutomotiveEditor, automotive_ClearTable) {
    VurizorMainUi& w = openEditor();
    table() = fullTable(30);
    settings().TableName.set("tab1");
    w.FillMakeTableGrid(1, 1500);
    dialogs.queueAnswer(vbCancel);
    w.button("cmdEditClearTable")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "Are You Sure you \r\n  want to Clear TABLE  ?");
    EXPECT_EQ(dialogs.last().icon, vbQuestion);
    EXPECT_EQ(settings().TableName.trimmed(), "tab1");
    EXPECT_EQ(tableGrid(w)->textMatrix(1, 1), "-10.0");
    dialogs.queueAnswer(vbOK);
    w.button("cmdEditClearTable")->operatorClick();
    EXPECT_EQ(settings().TableName.trimmed(), "None");
    EXPECT_EQ(column(tableGrid(w), 1), QStringList(28, "-----"));
    EXPECT_EQ(w.frame("frTable", 1)->caption(), "None");
}

TEST_F(AutomotiveEditor, automotive_SaveTheTableInUse) {
    VurizorMainUi& w = openEditor();
    table() = fullTable(30);
    w.FillMakeTableGrid(1, 1500);
    dialogs.queueFile("Bench BCI");  // in the Calibrations folder, with the table extension added
    w.button("cmdEditSave")->operatorClick();
    EXPECT_EQ(dialogs.recordsOf("Save").last().text, "Save FILE Table as");
    EXPECT_EQ(dialogs.recordsOf("Save").last().filter, "Table Files (*.A4t)|*.A4T");
    EXPECT_EQ(readFile("Calibrations/Bench BCI.A4T").size(), 17176);
    EXPECT_EQ(settings().TableName.trimmed(), "Bench BCI");
    EXPECT_EQ(w.frame("frTable", 1)->caption(), "Bench BCI");
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "Bench BCI");

    // a save that fails is told and the table keeps its name
    dialogs.clearRecords();
    dialogs.queueFile(path("no such folder/other.A4T"));
    w.button("cmdEditSave")->operatorClick();
    ASSERT_GE(dialogs.count("MsgBox"), 1);
    EXPECT_TRUE(dialogs.recordsOf("MsgBox").first().text.contains("  -  "));
    EXPECT_EQ(settings().TableName.trimmed(), "Bench BCI");

    // names that would reach out of the table folder are refused before anything is written
    for (const QString& name : {QStringLiteral("a..b.A4T"), QStringLiteral(" .A4T")}) {
        dialogs.clearRecords();
        dialogs.queueFile(path("Calibrations/") + name);
        w.button("cmdEditSave")->operatorClick();
        EXPECT_TRUE(dialogs.last().text.contains("name not valid")) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(path("Calibrations/") + name)) << name.toStdString();
    }
    // a name with dots in it (a lab's by its level) is that name's table file
    dialogs.queueFile("Bench 1.5 dB");
    w.button("cmdEditSave")->operatorClick();
    EXPECT_EQ(readFile("Calibrations/Bench 1.5 dB.A4T").size(), 17176);
    EXPECT_EQ(settings().TableName.trimmed(), "Bench 1.5 dB");

    // no file chosen
    dialogs.queueFileCancel();
    w.button("cmdEditSave")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "No file table selected");
}

// The settings keep a table's name with its extension, as an older version could ("T80.A4T"): the editor
// shows the table of the name without it, read as the table in use.
TEST_F(AutomotiveEditor, automotive_ATableNameKeptWithItsExtensionIsTheTableOfTheNameWithoutIt) {
    VurizorMainUi& w = openEditor();
    writeTable("T80.A4T", fullTable(30));
    settings().TableName.set("T80.A4T");
    w.option("optTable", 0)->operatorClick();
    EXPECT_EQ(settings().TableName.trimmed(), "T80");
    EXPECT_EQ(w.frame("frTable", 1)->caption(), "T80");
    EXPECT_EQ(table().StartFreq, 80.0f);
    EXPECT_EQ(table().Levels[0], -100);
}

TEST_F(AutomotiveEditor, automotive_LoadAndBrowseAndTheTableSettings) {
    VurizorMainUi& w = openEditor();
    settings().StartFreq = 1;
    settings().StopFreq = 400;
    settings().StepPercent = 1;
    writeTable("T80.A4T", fullTable(30));
    QDir().mkpath(path("Limits"));
    ASSERT_TRUE(model::SaveLimitFile(path("Limits/Default.lts"), model::defaultLimitRecord()));
    dialogs.queueFile("T80.A4T");
    dialogs.queueAnswer(vbYes);  // "Would you like to use this setting for the test?"
    w.button("cmdEditLoadBrowse")->operatorClick();
    EXPECT_EQ(dialogs.recordsOf("Open").last().text, "Table File Browsing & Opening");
    EXPECT_EQ(dialogs.last().text, "Would you like to use this setting for the test?");
    EXPECT_EQ(dialogs.last().buttons, vbYesNo);
    EXPECT_EQ(w.textBox("tbLimit")->text(), "Default");
    EXPECT_EQ(settings().TableName.trimmed(), "T80");
    EXPECT_EQ(model::tableFolderOf(settings()), path("Calibrations/"));
    // the table's sweep taken into use; the table stays the one in use
    EXPECT_EQ(settings().StartFreq, 80.0f);
    EXPECT_EQ(settings().StopFreq, 1000.0f);
    EXPECT_EQ(settings().StepPercent, 5.0f);  // 10 % is beyond the step entry's range
    EXPECT_EQ(table().StartFreq, 80.0f);
    EXPECT_EQ(table().Levels[0], -100);
    EXPECT_EQ(w.textBox("tbTableData", 3)->text(), "Default");
    EXPECT_EQ(w.textBox("tbTableData", 6)->text(), "BCI PROBE");
    EXPECT_FALSE(isSet(store().FillingTableGrid));

    // a file that is shorter than a table is told and changes nothing
    writeFile("Calibrations/Short.A4T", QByteArray(17175, '\0'));
    dialogs.clearRecords();
    dialogs.queueFile("Short.A4T");
    w.button("cmdEditLoadBrowse")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "TABLE cannot be loaded");
    EXPECT_EQ(settings().TableName.trimmed(), "T80");
    EXPECT_EQ(table().StartFreq, 80.0f);
}

// A table chosen in a folder the settings cannot keep (testsupport::unkeptTableFolders) is refused where it
// is chosen, with the reason: by Load & Browse, by the test information's browse and by Save. Nothing is taken or written: the table in use, its name and its folder stay.
TEST_F(AutomotiveEditor, automotive_ATableFolderTheSettingsCannotKeepIsRefusedWhereItIsChosen) {
    VurizorMainUi& w = openEditor();
    writeTable("T80.A4T", fullTable(30));
    dialogs.queueFile(path("Calibrations/T80.A4T"));
    dialogs.queueAnswer(vbNo);  // the table's settings not taken over
    w.button("cmdEditLoadBrowse")->operatorClick();
    ASSERT_EQ(settings().TablePath.trimmed(), "Calibrations\\");
    const model::TestSettings before = settings();
    const float inUse = table().StartFreq;
    QTemporaryDir outside;
    enum class Way { LoadAndBrowse, FromInformation, Save };
    for (const testsupport::UnkeptFolder& c : testsupport::unkeptTableFolders(outside.path(), path(""))) {
        ASSERT_TRUE(QDir().mkpath(c.folder));
        ASSERT_TRUE(QFile::copy(path("Calibrations/T80.A4T"), c.folder + "/T81.A4T"));
        for (const Way way : {Way::LoadAndBrowse, Way::FromInformation, Way::Save}) {
            SCOPED_TRACE(c.folder.toStdString() + ", way " + std::to_string(int(way)));
            dialogs.clearRecords();
            dialogs.queueFile(c.folder + (way == Way::Save ? "/T82.A4T" : "/T81.A4T"));
            if (way == Way::FromInformation)
                EXPECT_FALSE(w.loadTableFile(true));
            else
                w.button(way == Way::Save ? "cmdEditSave" : "cmdEditLoadBrowse")->operatorClick();
            const QList<ScriptedDialogs::Record> boxes = dialogs.recordsOf("MsgBox");
            ASSERT_EQ(boxes.size(), 1);
            EXPECT_TRUE(boxes[0].text.contains(QDir::toNativeSeparators(c.folder))) << boxes[0].text.toStdString();
            EXPECT_TRUE(boxes[0].text.contains(QString::fromUtf8(c.reason))) << boxes[0].text.toStdString();
            EXPECT_EQ(settings().TablePath, before.TablePath);
            EXPECT_EQ(settings().TableName, before.TableName);
            EXPECT_EQ(table().StartFreq, inUse);
        }
        EXPECT_FALSE(QFileInfo::exists(c.folder + "/T82.A4T")) << "nothing saved there";
    }
}

// The folder of a table browsed (Load & Browse, and the test-information dialog's browse) is kept in the
// settings relative to the program folder when it lies in it, absolute when it lies outside.
TEST_F(AutomotiveEditor, automotive_TheBrowsedTablesFolderIsKeptRelativeToTheProgramFolder) {
    VurizorMainUi& w = openEditor();
    writeTable("T80.A4T", fullTable(30));
    QTemporaryDir outside;
    ASSERT_TRUE(QFile::copy(path("Calibrations/T80.A4T"), outside.path() + "/T81.A4T"));
    struct Case {
        QString chosen;
        QString stored;
        bool fromInformation;
    };
    const Case cases[] = {
        {path("Calibrations/T80.A4T"), "Calibrations\\", false},
        {outside.path() + "/T81.A4T", outside.path() + "/", false},
        {path("Calibrations/T80.A4T"), "Calibrations\\", true},
        {outside.path() + "/T81.A4T", outside.path() + "/", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen.toStdString());
        settings().TablePath.set("/somewhere/else/");
        dialogs.queueFile(c.chosen);
        dialogs.queueAnswer(vbNo);  // the table's settings not taken over
        if (c.fromInformation)
            w.loadTableFile(true);
        else
            w.button("cmdEditLoadBrowse")->operatorClick();
        EXPECT_EQ(settings().TablePath.trimmed(), c.stored);
        EXPECT_EQ(model::tableFolderOf(settings()), QFileInfo(c.chosen).absolutePath() + "/");
    }
}

TEST_F(AutomotiveEditor, automotive_LoadTableFileByName) {
    VurizorMainUi& w = openEditor();
    writeTable("T80.A4T", fullTable(30));
    settings().TableName.set("T80");
    settings().TablePath.set(path("Calibrations/"));
    w.textBox("tbMakeFile")->setText("T80");
    EXPECT_TRUE(w.loadTableFile(false));
    EXPECT_EQ(table().StartFreq, 80.0f);

    // a truncated table leaves the one in use
    writeFile("Calibrations/T80.A4T", QByteArray(1000, '\0'));
    dialogs.clearRecords();
    EXPECT_FALSE(w.loadTableFile(false));
    EXPECT_EQ(dialogs.last().text, "TABLE cannot be loaded");
    EXPECT_EQ(table().StartFreq, 80.0f);
    EXPECT_EQ(table().Levels[0], -100);
    // the same by name from the test-information dialog
    EXPECT_FALSE(w.callMethod("loadTableFile", {false}).toBool());
}

TEST_F(AutomotiveEditor, automotive_LoadTableFileBrowsingOpensTheInformationDialog) {
    VurizorMainUi& w = openEditor();
    dialogs.queueFileCancel();
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(dialogs.last().text, "No file table selected");
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);

    auto t = fullTable(30);
    t.StartFreq = settings().StartFreq;
    t.StopFreq = settings().StopFreq;
    t.Step = settings().StepPercent;
    t.TestLevel = settings().TestLevel;
    writeTable("Same.A4T", t);
    dialogs.clearRecords();
    dialogs.queueFile("Same.A4T");
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(dialogs.count("MsgBox"), 0);  // a table that fits asks nothing
    EXPECT_EQ(settings().TableName.trimmed(), "Same");
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    ASSERT_NE(shell::existingInfoUi(), nullptr);
    EXPECT_TRUE(shell::existingInfoUi()->isVisible());
    shell::existingInfoUi()->close();
}

TEST_F(AutomotiveEditor, automotive_NameOfATableToMake) {
    VurizorMainUi& w = openEditor();
    w.textBox("tbMakeFile")->setText("tab_Default");
    dialogs.queueFileCancel();
    w.button("cmdMakeFile")->operatorClick();
    EXPECT_EQ(dialogs.recordsOf("Save").last().defaultText, "tab_Default.A4T");
    EXPECT_EQ(dialogs.last().text, "No File table name selected.");
    dialogs.queueFile("tab_Defa.A4T");  // the same name on its first eight characters
    w.button("cmdMakeFile")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "Files cannot have the same name");
    dialogs.queueFile("Other table.A4T");
    w.button("cmdMakeFile")->operatorClick();
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "Other table  ");
    dialogs.queueFile("Probe 1.5 dB");  // a lab's name by its level: every dot its own
    w.button("cmdMakeFile")->operatorClick();
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "Probe 1.5 dB  ");
    EXPECT_FALSE(QFileInfo::exists(path("Calibrations/Other table.A4T")));  // nothing written
}

TEST_F(AutomotiveEditor, automotive_MakeAutomaticTableOption) {
    writeInstrumentList();
    VurizorMainUi& w = openEditor();
    model::InstrumentSet& set = model::instruments();
    // without the instruments of BCI table making: told, and nothing prepared
    set.SelGenerator.reset();
    dialogs.clearRecords();
    w.option("optTable", 1)->operatorClick();
    EXPECT_EQ(store().TestMethod, 4);
    EXPECT_EQ(dialogs.last().text, "No Generator selected");
    EXPECT_EQ(w.tabStrip("SSTComp")->tab(), 0);
    // with them: the table name and comment proposed and the measurement grid prepared
    set.SelGenerator = set.Generators.Item("GEN Q51");
    set.SelPowerMeter = set.PowerMeters.Item("PM TER");
    set.SelDevice = set.Devices.Item("BCI PROBE");
    w.tabStrip("SSTMain")->operatorSelect(0);
    dialogs.clearRecords();
    w.option("optTable", 1)->operatorClick();
    EXPECT_EQ(dialogs.count("MsgBox"), 0);
    EXPECT_EQ(w.textBox("tbMakeFile")->text(), "tab_Default");
    EXPECT_EQ(w.textBox("tbMakeComment")->text(), "Table Automatic DEVICE=BCI PROBE");
    EXPECT_EQ(w.textBox("tbMakeMonitor")->text(), "----- mA");
    EXPECT_EQ(w.tableLayoutMode(), 1);
    EXPECT_TRUE(w.frame("frSetupTable", 1)->visible());
    EXPECT_EQ(w.grid("gridMakeTable", 0)->rows(), 29);
    // the stripline family makes its table by method 6
    w.option("optStripLineAuto")->operatorClick();
    w.tabStrip("SSTMain")->operatorSelect(0);
    w.option("optTable", 1)->operatorClick();
    EXPECT_EQ(store().TestMethod, 6);
    EXPECT_EQ(w.textBox("tbMakeMonitor")->text(), "----- V/m");
}

TEST_F(AutomotiveEditor, automotive_EraseATableFile) {
    VurizorMainUi& w = openEditor();
    writeTable("Old.A4T", fullTable(30));
    dialogs.queueFile("Old.A4T");
    dialogs.queueAnswer(vbCancel);
    w.button("cmdEditErase")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "Are You Sure you \r\n  want to ERASE IT\r\n    FROM Disk  ?");
    EXPECT_EQ(dialogs.last().title, "Old.A4T");
    EXPECT_TRUE(QFileInfo::exists(path("Calibrations/Old.A4T")));
    dialogs.queueFile("Old.A4T");
    dialogs.queueAnswer(vbOK);
    w.button("cmdEditErase")->operatorClick();
    EXPECT_FALSE(QFileInfo::exists(path("Calibrations/Old.A4T")));
    dialogs.queueFileCancel();
    w.button("cmdEditErase")->operatorClick();
    EXPECT_EQ(dialogs.last().text, "No file table selected");
}

TEST_F(AutomotiveEditor, automotive_MultiscanOption) {
    VurizorMainUi& w = openEditor();
    settings().MsRowCount = 1;
    w.check("optMultiscan")->setEnabled(true);
    w.check("optMultiscan")->operatorClick();
    EXPECT_FALSE(isSet(settings().MultiScan));  // fewer than two rows
    settings().MsRowCount = 2;
    settings().MsStartFreq[0] = 1;
    settings().MsStopFreq[0] = 100;
    settings().MsStartFreq[1] = 50;
    settings().MsStopFreq[1] = 300;
    w.check("optMultiscan")->setValue(0);
    w.check("optMultiscan")->operatorClick();
    EXPECT_TRUE(isSet(settings().MultiScan));
    EXPECT_FALSE(w.frame("frSettingsMeasure", 0)->visible());
    EXPECT_FALSE(w.textBox("tbDwell")->enabled());
    EXPECT_EQ(w.textBox("tbFreqStart")->text(), "1.000");  // the span of the rows
    EXPECT_EQ(w.textBox("tbFreqStop")->text(), "300.000");
    EXPECT_EQ(w.label("lbNewMultiscan")->caption(), "Multiscan Parameters ( 2 )");
}

// A table's sweep taken into use whole, wherever it lies against the sweep of the settings: the stop
// goes first when the table starts at or above the present stop.
TEST_F(AutomotiveEditor, automotive_TableSweepTakenWholeAboveOrBelowTheSettings) {
    VurizorMainUi& w = openEditor();
    writeTable("T80.A4T", fullTable(30));
    QDir().mkpath(path("Limits"));
    ASSERT_TRUE(model::SaveLimitFile(path("Limits/Default.lts"), model::defaultLimitRecord()));
    struct Case {
        const char* name;
        const char* start;
        const char* stop;
    };
    const Case cases[] = {{"a table above the sweep", "1", "50"}, {"a table below the sweep", "2000", "3000"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        enterAndLeave(w, "tbFreqStop", "6000");
        enterAndLeave(w, "tbFreqStart", c.start);
        enterAndLeave(w, "tbFreqStop", c.stop);
        ASSERT_EQ(w.textBox("tbFreqStop")->text(), QString(c.stop) + ".000");
        dialogs.clearRecords();
        dialogs.queueFile("T80.A4T");
        dialogs.queueAnswer(vbYes);  // "Would you like to use this setting for the test?"
        w.button("cmdEditLoadBrowse")->operatorClick();
        EXPECT_EQ(dialogs.count("MsgBox"), 1) << dialogs.last().text.toStdString();
        EXPECT_EQ(settings().StartFreq, 80.0f);
        EXPECT_EQ(settings().StopFreq, 1000.0f);
        EXPECT_EQ(w.textBox("tbFreqStart")->text(), "80.000");
        EXPECT_EQ(table().StartFreq, 80.0f);
    }
}

// A table made for a limit that cannot be read leaves the limit in use, its name in the settings and in
// the limit box: what is shown and stored is the limit the run will use.
TEST_F(AutomotiveEditor, automotive_TableWhoseLimitCannotBeRead) {
    VurizorMainUi& w = openEditor();
    const model::LimitRecord limitInUse = store().LimitData;
    ASSERT_EQ(settings().LimitFile.trimmed(), "Default");
    struct Case {
        const char* name;
        const char* table;
        const char* limit;
        bool browse;
        const char* message;
    };
    const Case cases[] = {
        {"a missing limit, the table named in the settings", "TM", "Missing", false, "File not found."},
        {"a missing limit, the table browsed", "TM", "Missing", true, "File not found."},
        {"a limit name reaching out of the limit folder", "TX", "..\\x", false, "Limit name not valid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto t = fullTable(40);  // another level than the settings': the question comes
        t.LimitName.set(c.limit);
        writeTable(QString(c.table) + ".A4T", t);
        dialogs.clearRecords();
        if (c.browse) {
            dialogs.queueFile(QString(c.table) + ".A4T");
            dialogs.queueAnswer(vbYes);  // "Would you like to use this setting for the test?"
            w.button("cmdEditLoadBrowse")->operatorClick();
        } else {
            settings().TableName.set(c.table);
            settings().TablePath.set(path("Calibrations/"));
            w.textBox("tbMakeFile")->setText(c.table);
            dialogs.queueAnswer(vbYes);
            EXPECT_TRUE(w.loadTableFile(false));
        }
        bool told = false;
        for (const auto& r : dialogs.recordsOf("MsgBox")) told = told || r.text.startsWith(c.message);
        EXPECT_TRUE(told);
        EXPECT_EQ(settings().LimitFile.trimmed(), "Default");
        EXPECT_EQ(w.textBox("tbLimit")->text(), "Default");
        EXPECT_EQ(store().LimitData, limitInUse);
        EXPECT_EQ(table().StartFreq, 80.0f);  // the table itself is taken
    }
}
