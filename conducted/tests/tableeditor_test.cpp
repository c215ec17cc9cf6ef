// The conducted level-table editor and its grids on real table files in the program's
// Calibrations folder.
#include "conducted/tests/condtest.h"
#include "model/leveltables.h"
#include "shell/infodialog.h"

namespace tarvo::conducted::testing {
namespace {

// References into the shared store, not copies: an assignment through cond() changes the settings
// the open window works with.
model::TestSettings& cond() { return store().CondSettings; }
model::CondTable& inUse() { return store().CondTableData; }

// A conducted table: 0.15 - 230 MHz at 1 %, 10 V, every point at -20 dBm.
model::CondTable percentTable() {
    // StepType 1 makes Step a percentage of the frequency; with 0 it counts in MHz, as in LIN.FCT
    // below. The impedance of -1 reads as 150 ohm in the editor. The tests copy this table and
    // change single fields, so several expectations, such as the 739 points, hang on its values.
    model::CondTable t;
    t.StartFreq = 0.15f;
    t.StopFreq = 230;
    t.Step = 1;
    t.TestLevel = 10;
    t.StepType = 1;
    t.EnvImpedance = -1;
    t.Kind.set("CND");
    t.Comment.set("fixture");
    // Every word gets the level, whatever number of points the range and step give, so a changed
    // spacing still finds -20 dBm at its points.
    for (auto& word : t.Levels) word = model::encodeTableWord(-20);
    return t;
}

// Adds the steps these tests share to the window fixture: put a table file in place, bring up the
// editor, browse to the file with the dialog replies prepared. Each test opens the window itself,
// so files that the opening reads can be written first.
class CondTables : public CondWindowTest {
protected:
    QString tablePath(const QString& name) const { return path("Calibrations/" + name); }
    void writeTable(const QString& name, const model::CondTable& t) const {
        QDir().mkpath(path("Calibrations"));
        // A failed ASSERT in a helper leaves the helper, not the test, so after a failed write the
        // test goes on and reports later mismatches as well.
        ASSERT_TRUE(model::CondSaveTableFile(tablePath(name), t));
    }
    // The editor on the "Setup table" tab, as the operator brings it up.
    static void showEditor(WirixMainUi& w) {
        w.tabStrip("SSTMain")->setTab(0);
        w.option("optTable", 0)->operatorClick();
        QApplication::processEvents();
    }
    static forms::Grid& result(WirixMainUi& w) { return *w.grid("gridMakeTable", 1); }
    void loadAndBrowse(WirixMainUi& w, const QString& name, int answer = vbNo) {
        // Both replies are queued before the click, because the click opens the dialogs that ask
        // for them. The default answer, vbNo, declines using the table's settings for the test.
        dialogs.queueFile(tablePath(name));
        dialogs.queueAnswer(answer);
        w.button("cmdEditLoadBrowse")->operatorClick();
    }
};

TEST_F(CondTables, PercentTableFillsItsPoints) {
    writeTable("FIX1.FCT", percentTable());
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "FIX1.FCT");
    forms::Grid& g = result(w);
    // With 1 % steps, 0.15 x 1.01^737 is about 229.6 and the next step would pass 230, so 738
    // stepped points and the stop itself make 739. This is an ASSERT because the cells below are
    // read by row number.
    ASSERT_EQ(g.rows(), 740) << "739 points and the header";
    EXPECT_EQ(g.textMatrix(0, 0), "Freq.(MHZ)");
    EXPECT_EQ(g.textMatrix(0, 1), "Level (dBm)");
    // Row 0 is the header, so the point at index n of Levels stands in row n + 1.
    EXPECT_EQ(g.textMatrix(1, 0), "0.150");
    EXPECT_EQ(g.textMatrix(2, 0), "0.152");
    EXPECT_EQ(g.textMatrix(739, 0), "230.000") << "the last point is the stop frequency";
    EXPECT_EQ(g.textMatrix(1, 1), "-20.0");
    EXPECT_TRUE(g.hasCellPicture(1, 1));
    EXPECT_EQ(cond().TableName.trimmed(), "FIX1");
    EXPECT_EQ(w.frame("frTable", 1)->caption().trimmed(), "FIX1");
    EXPECT_EQ(text(w, "tbMakeFile"), "FIX1");
    EXPECT_EQ(text(w, "tbTableData", 2), "1.0 %");
    EXPECT_EQ(text(w, "tbTableData", 7), "150 ohm");
    EXPECT_EQ(store().FoundTables.value(0).trimmed(), "FIX1");
}

// A settings file of an older version keeps its table's name with the extension ("FIX1.FCT"): the editor
// shows the table of the name without it, read as the table in use.
TEST_F(CondTables, ATableNameKeptWithItsExtensionIsTheTableOfTheNameWithoutIt) {
    writeTable("FIX1.FCT", percentTable());
    // The settings file has to be on disk before open(), since the first activation reads it.
    // Nothing is browsed to here: the table comes from the stored name alone.
    model::TestSettings s;
    model::setDefaultSettings(model::App::Conducted, s, "\\Var\\CondDisplaySetting.cid", path("Calibrations/"));
    s.TableName.set("FIX1.FCT");
    QDir().mkpath(path("Var"));
    ASSERT_TRUE(model::writeSettingsFile(path("Var/CondDefault.TSC"), s));
    WirixMainUi& w = open();
    showEditor(w);
    EXPECT_EQ(cond().TableName.trimmed(), "FIX1");
    EXPECT_EQ(w.frame("frTable", 1)->caption().trimmed(), "FIX1");
    // Comparing the complete table shows that the file was read, not just that its name was
    // shortened.
    EXPECT_EQ(inUse(), percentTable());
}

TEST_F(CondTables, LinearTableAndTheCutAtTheStop) {
    model::CondTable t = percentTable();
    t.StartFreq = 0.15f;
    t.StopFreq = 0.2f;
    // From 0.15 to 0.2 in steps of 0.01 MHz there are six points: 0.15, 0.16, 0.17, 0.18, 0.19 and
    // 0.2. With the header that is seven rows. Neither 0.01 nor 0.2 is exact in a float, so the
    // cut must neither drop the stop nor add a point beyond it.
    t.Step = 0.01f;
    t.StepType = 0;
    writeTable("LIN.FCT", t);
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "LIN.FCT");
    forms::Grid& g = result(w);
    ASSERT_EQ(g.rows(), 7);
    EXPECT_EQ(g.textMatrix(1, 0), "0.150");
    EXPECT_EQ(g.textMatrix(6, 0), "0.200");
}

TEST_F(CondTables, TakingOverAPercentTableWhileSteppingInMHz) {
    model::CondTable t = percentTable();
    t.StartFreq = 1;
    t.StopFreq = 100;
    t.Step = 2;
    t.TestLevel = 3;
    writeTable("PCT.FCT", t);
    WirixMainUi& w = open();
    // The setting and its check box both start on MHz steps, so the checks below can pass through
    // the take-over alone.
    cond().CondStepInPercent = 0;
    w.check("chkStep")->setValue(0);
    showEditor(w);
    loadAndBrowse(w, "PCT.FCT", vbYes);
    EXPECT_EQ(dialogs.records().last().text, "Would you like to use this setting for the test?");
    EXPECT_EQ(w.check("chkStep")->value(), 1);
    EXPECT_EQ(cond().CondStepInPercent, 1);
    EXPECT_EQ(cond().StepPercent, 2.0f) << "the table's step, not the percentage stored before";
    EXPECT_EQ(cond().StartFreq, 1.0f);
    EXPECT_EQ(cond().StopFreq, 100.0f);
    EXPECT_EQ(cond().TestLevel, 3.0f);
    EXPECT_EQ(inUse().StartFreq, 1.0f) << "the take-over leaves the table in use as read";
    EXPECT_FALSE(isSet(store().FillingTableGrid));
    for (int box : {0, 1, 2, 3}) EXPECT_EQ(w.textBox("tbTableData", box)->foreColor(), 0) << box;
}

TEST_F(CondTables, OlderTableIsAPercentTableAt150Ohm) {
    model::CondTable t = percentTable();
    // The three fields as an older table has them: no kind, zero impedance, zero step type. In a
    // "CND" table StepType 0 means steps in MHz, but here the loading has to read the step of 1 as
    // 1 %.
    t.Kind.set(QString());
    t.EnvImpedance = 0;
    t.StepType = 0;
    writeTable("OLD.FCT", t);
    WirixMainUi& w = open();
    // Starts from 0, so that the change to a non-zero impedance shows although the operator
    // answers No.
    cond().EnvImpedance = 0;
    showEditor(w);
    loadAndBrowse(w, "OLD.FCT", vbNo);
    EXPECT_EQ(text(w, "tbTableData", 7), "150 ohm");
    EXPECT_EQ(text(w, "tbTableData", 2), "1.00 %");
    EXPECT_EQ(cond().StepInPercent, 1);
    EXPECT_NE(cond().EnvImpedance, 0) << "whatever the operator answers";
    EXPECT_TRUE(w.option("optEnvImp", 0)->value()) << "the option shows the impedance now in use";
    // Steps of 1 MHz would give 230 points from 0.15 to 229.15, then the stop and the header: 232
    // rows. So 740 can come from the percentage but not from MHz steps.
    EXPECT_EQ(result(w).rows(), 740) << "spaced by the percentage";
}

TEST_F(CondTables, TruncatedTableChangesNothing) {
    writeTable("GOOD.FCT", percentTable());
    writeFile("Calibrations/CUT.FCT", QByteArray(1000, '\0'));
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "GOOD.FCT", vbNo);
    dialogs.clearRecords();
    // A copy, not a reference: inUse() would follow the live table and the comparison below would
    // prove nothing.
    const model::CondTable before = inUse();
    loadAndBrowse(w, "CUT.FCT");
    EXPECT_EQ(messages(), QStringList({"TABLE cannot be loaded"}));
    EXPECT_EQ(dialogs.records().last().title, "FILE CUT.FCT");
    EXPECT_EQ(dialogs.records().last().icon, vbCritical);
    EXPECT_TRUE(inUse() == before);
    EXPECT_EQ(cond().TableName.trimmed(), "GOOD");
}

TEST_F(CondTables, FailedSaveSaysSoAndKeepsTheName) {
    writeTable("GOOD.FCT", percentTable());
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "GOOD.FCT", vbNo);
    dialogs.clearRecords();
    dialogs.queueFile(path("no such folder/NEW.FCT"));
    w.button("cmdEditSave")->operatorClick();
    ASSERT_EQ(messages().size(), 1);
    EXPECT_TRUE(messages().first().contains("  -  ")) << messages().first().toStdString();
    EXPECT_EQ(cond().TableName.trimmed(), "GOOD");
    // a good save writes the table and takes it into use under its new name
    dialogs.queueFile(tablePath("NEW.FCT"));
    w.button("cmdEditSave")->operatorClick();
    EXPECT_EQ(read("Calibrations/NEW.FCT").size(), 3525);
    EXPECT_EQ(cond().TableName.trimmed(), "NEW");
}

TEST_F(CondTables, SaveRefusesANameThatIsNoTableName) {
    writeTable("GOOD.FCT", percentTable());
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "GOOD.FCT", vbNo);
    // The name ".FCT" leaves nothing once the extension is off, and the second one holds path
    // separators that lead through another folder. The doubled backslashes are C++ escapes for
    // single ones.
    for (const QString& name : {QStringLiteral(".FCT"), QStringLiteral("up\\..\\NEW.FCT")}) {
        SCOPED_TRACE(name.toStdString());
        dialogs.clearRecords();
        dialogs.queueFile(tablePath(name));
        w.button("cmdEditSave")->operatorClick();
        ASSERT_EQ(messages().size(), 1);
        EXPECT_TRUE(messages().first().startsWith("Table name not valid")) << messages().first().toStdString();
        EXPECT_FALSE(QFile::exists(tablePath(name))) << "nothing written";
        EXPECT_EQ(cond().TableName.trimmed(), "GOOD");
    }
}

TEST_F(CondTables, GapsFillLinearlyAsChangedPoints) {
    model::CondTable t = percentTable();
    // From -20.0 at index 10 to -17.0 at index 13 there are three steps of 1 dB, so index 11
    // becomes -19.0 and index 12 becomes -18.0. Unpacked in tenths these are -190 and -180, and in
    // the grid they stand in rows 12 and 13.
    t.Levels[10] = model::encodeTableWord(-20.0);
    t.Levels[11] = model::TableWordEmpty;
    t.Levels[12] = model::TableWordEmpty;
    t.Levels[13] = model::encodeTableWord(-17.0);
    writeTable("GAP.FCT", t);
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "GAP.FCT", vbNo);
    EXPECT_EQ(result(w).textMatrix(12, 1), "-----");
    w.button("cmdEditFillTable")->operatorClick();
    qint16 flag = 0;
    EXPECT_EQ(model::CondUnpackTableWord(inUse().Levels[11], flag, -100), -190);
    // Filled points carry the changed flag, whereas a level typed in the grid is stored as plain.
    EXPECT_EQ(flag, model::TableFlagChanged);
    EXPECT_EQ(model::CondUnpackTableWord(inUse().Levels[12], flag, -100), -180);
    EXPECT_EQ(flag, model::TableFlagChanged);
    EXPECT_EQ(result(w).textMatrix(12, 1), "-19.0");
    EXPECT_EQ(result(w).textMatrix(13, 1), "-18.0");
}

TEST_F(CondTables, EditingALevelInTheGrid) {
    writeTable("EDIT.FCT", percentTable());
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "EDIT.FCT", vbNo);
    forms::Grid& g = result(w);
    g.operatorClick(5, 1);
    EXPECT_EQ(text(w, "tbEditLevel"), "-20 dBm");
    EXPECT_TRUE(w.find("cmdEditRemove")->enabled());
    struct Case {
        const char* typed;
        int row;            // the row edited
        qint16 stored;      // tenths, or -9999 for nothing stored
        const char* shows;  // the edit box afterwards
    };
    // The cases run in order, each starting where the one before left the grid. An accepted level
    // moves on a row, so 14.9 in row 5 and -129.9 in row 6 lead to row 7, and the box then shows
    // the next row's -20. A refused entry stays in row 7: 15 is out of range, and 14.96 would be
    // 15.0 in tenths. A comma serves as the decimal point, so -12,5 is stored as -125.
    const Case cases[] = {
        {"14.9", 5, 149, "-20 dBm"}, {"-129.9", 6, -1299, "-20 dBm"}, {"15", 7, -9999, "ERROR"},
        {"", 7, -9999, "ERROR"},     {"14.96", 7, -9999, "ERROR"},    {"-12,5", 7, -125, "-20 dBm"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(g.row(), c.row) << c.typed;
        const qint16 before = inUse().Levels[std::size_t(c.row - 1)];
        // The empty case types nothing, so Enter meets the box still holding "ERROR" from the
        // refused 15; that text must not be stored either.
        if (*c.typed) typeInto(w, "tbEditLevel", c.typed);
        pressEnter(w, "tbEditLevel");
        qint16 flag = 0;
        const qint16 level = model::CondUnpackTableWord(inUse().Levels[std::size_t(c.row - 1)], flag, -100);
        if (c.stored == -9999) {
            EXPECT_EQ(inUse().Levels[std::size_t(c.row - 1)], before) << c.typed << ": \"ERROR\" stores nothing";
        } else {
            EXPECT_EQ(level, c.stored) << c.typed;
            EXPECT_EQ(flag, model::TableFlagPlain) << c.typed;
        }
        EXPECT_EQ(text(w, "tbEditLevel"), c.shows) << c.typed;
    }
    EXPECT_EQ(g.textMatrix(5, 1), "14.9");
    EXPECT_EQ(g.textMatrix(7, 1), "-12.5");
    // Remove empties the point of the current row
    g.operatorClick(3, 1);
    w.button("cmdEditRemove")->operatorClick();
    qint16 flag = 0;
    model::CondUnpackTableWord(inUse().Levels[2], flag, -100);
    EXPECT_EQ(flag, model::TableFlagEmpty);
    // The spacing belongs to the expected text: a point emptied by Remove reads " ----" in the
    // grid and " ---- " in the box, while a point already empty in the loaded file reads "-----".
    EXPECT_EQ(g.textMatrix(3, 1), " ----");
    EXPECT_EQ(text(w, "tbEditLevel"), " ---- ");
    EXPECT_FALSE(w.find("cmdEditRemove")->enabled());
}

TEST_F(CondTables, ClearAndEraseAskFirst) {
    writeTable("ERASE.FCT", percentTable());
    WirixMainUi& w = open();
    showEditor(w);
    loadAndBrowse(w, "ERASE.FCT", vbNo);
    dialogs.queueAnswer(vbCancel);
    w.button("cmdEditClearTable")->operatorClick();
    EXPECT_EQ(cond().TableName.trimmed(), "ERASE");
    dialogs.queueAnswer(vbOK);
    w.button("cmdEditClearTable")->operatorClick();
    EXPECT_EQ(cond().TableName.trimmed(), "None");
    EXPECT_EQ(result(w).textMatrix(1, 1), "-----") << "an empty table built from the settings";
    EXPECT_EQ(w.frame("frTable", 1)->caption().trimmed(), "None");
    // Erase: Cancel keeps the file, OK deletes it; the table in use stays
    dialogs.queueFile(tablePath("ERASE.FCT"));
    dialogs.queueAnswer(vbCancel);
    w.button("cmdEditErase")->operatorClick();
    EXPECT_TRUE(QFile::exists(tablePath("ERASE.FCT")));
    EXPECT_EQ(dialogs.records().last().title, "ERASE.FCT");
    // The cancelled pass used up its queued file, so the file is queued again.
    dialogs.queueFile(tablePath("ERASE.FCT"));
    dialogs.queueAnswer(vbOK);
    w.button("cmdEditErase")->operatorClick();
    EXPECT_FALSE(QFile::exists(tablePath("ERASE.FCT")));
}

TEST_F(CondTables, LoadTableFileForTheStart) {
    writeTable("RUN.FCT", percentTable());
    WirixMainUi& w = open();
    // "None" names no file
    EXPECT_FALSE(w.loadTableFile(false));
    EXPECT_EQ(messages(), QStringList({"TABLE cannot be loaded"}));
    // the named table, with its settings listed when they differ
    cond().TableName.set("RUN");
    // The name box has to hold a name too: with an empty box, loading without browsing fills the
    // load buffer but leaves the table in use alone, as the next test shows.
    if (auto* box = w.textBox("tbMakeFile")) box->setText("RUN");
    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(w.loadTableFile(false));
    EXPECT_TRUE(dialogs.records().last().text.startsWith("Table settings are:\r\n  Start Frequency = "));
    EXPECT_EQ(inUse().Comment.trimmed(), "fixture");
    // browsing: cancelled gives the message and the Measure tab
    dialogs.queueFileCancel();
    // Cancelling still returns true, so true does not mean that a table was loaded; the message
    // tells the difference.
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(messages().last(), "No file table selected");
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    // a name that would leave the table folder is no table
    cond().TableName.set("../x");
    EXPECT_FALSE(w.loadTableFile(false));
    // browsing to a table takes it into use and opens the test-information dialog
    dialogs.queueFile(tablePath("RUN.FCT"));
    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(cond().TableName.trimmed(), "RUN");
    EXPECT_EQ(w.tabStrip("SSTMain")->tab(), 1);
    ASSERT_NE(shell::InfoUi(), nullptr);
    EXPECT_TRUE(shell::InfoUi()->isVisible());
    shell::InfoUi()->close();
}

TEST_F(CondTables, BrowsingTakesTheChosenTableIntoUseWhateverTheNameBox) {
    writeTable("RUN.FCT", percentTable());
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    // In Qt a hidden control does not get the focus until it is shown, so the frame comes up
    // first.
    w.frame("frSetupTable", 1)->setVisible(true);
    // Entering the box, emptying it and moving the focus away runs what the window does on leaving
    // the box, now with an empty text.
    focusOn(w, "tbMakeFile");
    w.textBox("tbMakeFile")->setText(QString());  // the operator empties the name box
    focusOn(w, "cmdMakeExec");
    ASSERT_TRUE(text(w, "tbMakeFile").isEmpty());
    // the table the operator browses to is the one in use, as START asked
    dialogs.queueFile(tablePath("RUN.FCT"));
    dialogs.queueAnswer(vbNo);
    EXPECT_TRUE(w.loadTableFile(true));
    EXPECT_EQ(cond().TableName.trimmed(), "RUN");
    EXPECT_EQ(inUse().Comment.trimmed(), "fixture");
    shell::InfoUi()->close();
    // without browsing, an empty name box leaves the table in the load buffer only
    model::CondTable other = percentTable();
    // The two tables differ in their comment alone, so the comment tells which of them sits in
    // which buffer.
    other.Comment.set("other");
    writeTable("OTHER.FCT", other);
    cond().TableName.set("OTHER");
    EXPECT_TRUE(w.loadTableFile(false));
    EXPECT_EQ(inUse().Comment.trimmed(), "fixture");
    EXPECT_EQ(store().CondTableEdit.Comment.trimmed(), "other");
}

TEST_F(CondTables, MakeAutomaticTableNeedsAPowerMeter) {
    WirixMainUi& w = open();
    w.tabStrip("SSTMain")->setTab(0);
    w.option("optTable", 1)->operatorClick();
    EXPECT_EQ(messages().last(), "No power meter selected, please select a power meter for monitor position.");
    EXPECT_TRUE(w.option("optTable", 0)->value());
    EXPECT_TRUE(w.frame("frSetupTable", 0)->visible());
    EXPECT_TRUE(w.find("pctSetupTable")->visible());
}

TEST_F(CondTables, GridLayoutModes) {
    WirixMainUi& w = open();
    // The size is fixed first, because the expected left positions hold for a panel 9765 wide.
    w.find("pctSetupTable")->move(30, 30, 9765, 6195);
    struct Case {
        int mode;
        bool measures, result;
        double measuresLeft, resultLeft;
    };
    // Mode 0 shows the result grid alone and mode 1 the measures alone, each at 3270; mode 2 shows
    // both, at 60 and 6440. The 0 given for a hidden frame is a filler and is not compared.
    const Case cases[] = {{0, false, true, 0, 3270}, {1, true, false, 3270, 0}, {2, true, true, 60, 6440}};
    for (const Case& c : cases) {
        w.SetPosGridsTable(c.mode);
        EXPECT_EQ(w.frame("frTable", 0)->visible(), c.measures) << c.mode;
        EXPECT_EQ(w.frame("frTable", 1)->visible(), c.result) << c.mode;
        if (c.measures) {
            EXPECT_EQ(w.frame("frTable", 0)->left(), c.measuresLeft) << c.mode;
        }
        if (c.result) {
            EXPECT_EQ(w.frame("frTable", 1)->left(), c.resultLeft) << c.mode;
        }
        EXPECT_EQ(w.state().GridLayoutMode, c.mode);
    }
    w.SetPosGridsTable(5);
    EXPECT_EQ(w.state().GridLayoutMode, 5) << "a later resize passes it again";
}

}  // namespace
}  // namespace tarvo::conducted::testing
