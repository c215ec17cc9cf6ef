// The current-limit editor and its limit files, driven through the grid, the in-cell editor, the
// menus and buttons, with the launcher hosting a recording automotive window.
#include "dialogtest.h"

#include "dialogs/limiteditor.h"
#include "model/limitrecord.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "store/store.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <vector>

using namespace tarvo;
using namespace tarvo::setup;
using namespace tarvo::setup::testing;
using model::LimitBand;
using model::LimitRecord;

namespace {

// Builds a record as the editor would hold it, with tolerance 10 and position 1 as plain valid
// values. At most 51 bands may be passed, the capacity of a limit, since the loop does not check
// the index.
LimitRecord limitOf(const QString& name, std::vector<LimitBand> bands) {
    LimitRecord r;
    r.LimitName.set(name);
    for (size_t i = 0; i < bands.size(); ++i) r.Bands[i] = bands[i];
    // Must follow the copy of the bands, because the lowest and highest frequency and the highest
    // level are derived from them.
    setBandExtremes(r);
    r.Tolerance = 10;
    r.TolerancePosition = 1;
    return r;
}

QByteArray limitBytes(const LimitRecord& r) { return model::recordBytes(r); }

// Holds the editor opened last and the moves of an operator on it. Two copies of a limit matter in
// these tests: e->record() is what the editor works on, store().LimitData is what the application
// uses, and Apply carries the first into the second.
class LimitEditorTest : public DialogsTest {
public:
    void SetUp() override {
        DialogsTest::SetUp();
        host = openHost(App::Automotive);
        store().LimitData = model::defaultLimitRecord();
        // Zero here means the power limit is given by the factor, and -1 that it is given in
        // watts. The limits 25 and 4 below are the values the power tests expect to find, and to
        // keep after a refusal.
        store().AutoSettings.PowerLimitInWatt = 0;
        store().AutoSettings.PowerLimit = 25;
        store().AutoSettings.PowerLimitFactor = 4;
    }
    SetLimitsUI* open() {
        e = showLimitEditor();
        bringUp(e);
        return e;
    }
    // Looked up through e at every call, so the helpers follow a newly opened editor without being
    // reset.
    forms::Grid* grid() const { return e->grid("gridLimits"); }
    forms::TextBox* insert() const { return e->textBox("tbInsert"); }

    // The operator's moves: a click in a cell lays the editor over it; typing goes into the editor.
    void clickCell(int r, int c) { grid()->operatorClick(r, c); }
    // The text goes into whichever cell the editor lies over, so a click in a cell must come
    // first.
    void typeCell(const QString& text) { insert()->operatorType(text); }
    // Sent to the in-cell editor's widget and not to the grid, since the editor is what handles
    // Enter and the arrow keys here.
    void key(Qt::Key k) { QTest::keyClick(insert()->widget(), k); }
    void menu(const char* item) { e->menu(item)->click(); }
    // Types bands cell by cell into grid rows 1..n (adding rows as needed), columns in grid order.
    void typeBands(const std::vector<LimitBand>& bands) {
        for (size_t i = 0; i < bands.size(); ++i) {
            // Grid row 0 holds the titles, so band 0 belongs in row 1.
            const int r = int(i) + 1;
            // After New the grid has the title row and one empty row. The first band fills that
            // row; each later band finds no row and adds one.
            if (r >= grid()->rows()) menu("mnuAddRow");
            // The grid alternates frequency and level, while a LimitBand in braces gives both
            // frequencies first: {30, 400, 60, 100} is typed as 30, 60, 400, 100.
            const float values[] = {bands[i].StartFreq, bands[i].StartLevel, bands[i].StopFreq, bands[i].StopLevel};
            for (int c = 0; c < 4; ++c) {
                clickCell(r, c);
                typeCell(QString::number(values[c]));
            }
        }
    }
    void typeName(const QString& name) {
        e->textBox("tbLimitName")->setFocus();
        e->textBox("tbLimitName")->operatorType(name);
        e->find("cmdApply")->setFocus();  // leaving the box stores the name in the record
    }
    void pressApply() {
        // Moving the focus first makes a name box that is being left store or refuse its text
        // before Apply is pressed. An empty name is therefore told twice, once on leaving the box
        // and once by Apply.
        e->find("cmdApply")->setFocus();
        e->button("cmdApply")->operatorClick();
    }
    QStringList messages() const {
        // Texts in the order shown, counted since the last clearRecords(); comparing the whole
        // list also catches a message too many.
        QStringList out;
        for (const auto& r : dialogs.recordsOf("MsgBox")) out << r.text;
        return out;
    }
    // Plain files only. A Limits folder that does not exist gives an empty list, just as an empty
    // one does.
    QStringList limitFiles() const { return QDir(path("Limits")).entryList(QDir::Files); }

    RecordingHost* host = nullptr;
    SetLimitsUI* e = nullptr;
};

// ---- typing, applying, saving and reopening -------------------------------------------------------

TEST_F(LimitEditorTest, BandsTypedCellByCellAndAppliedReachTheLimit) {
    open();
    EXPECT_TRUE(e->FormActivated);
    EXPECT_EQ(e->caption(), "Fendra - Limits Setup");
    menu("mnuNew");
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(grid()->textMatrix(0, 0), "Start Freq. (MHz)");
    EXPECT_EQ(grid()->textMatrix(0, 3), "Stop Level (mA)");
    typeBands({{0.15f, 30, 60, 60}, {30, 400, 60, 100}});
    EXPECT_EQ(grid()->textMatrix(2, 2), "400") << "column 2 is the stop frequency";
    typeName("BCI_X");
    // Clears what opening and typing may have recorded, so that the list below holds only what
    // Apply called.
    calls.clear();
    // The answer must be in place before Apply, because the question comes up, and is answered,
    // while the button is being pressed.
    dialogs.whenText("Do you want to save limit?").answer(vbNo);
    pressApply();

    EXPECT_EQ(messages(), QStringList{"Do you want to save limit?"});
    const LimitRecord& limit = store().LimitData;
    EXPECT_EQ(limit.Bands[0], (LimitBand{0.15f, 30, 60, 60}));
    EXPECT_EQ(limit.Bands[1], (LimitBand{30, 400, 60, 100}));
    // Bands beyond those typed must stay empty, or the application would see a third band.
    EXPECT_EQ(limit.Bands[2], LimitBand{});
    // The extremes come from all bands together: the highest of 60, 60, 60 and 100, the lowest
    // start 0.15 and the highest stop 400.
    EXPECT_FLOAT_EQ(limit.MaxLevel, 100) << "the highest current";
    EXPECT_FLOAT_EQ(limit.MinFreq, 0.15f);
    EXPECT_FLOAT_EQ(limit.MaxFreq, 400);
    EXPECT_EQ(limit.LimitName.trimmed(), "BCI_X");
    // Apply stores the name in the automotive settings too, even when the answer was No and no
    // file of that name exists.
    EXPECT_EQ(store().AutoSettings.LimitFile.trimmed(), "BCI_X");
    EXPECT_EQ(calls, QStringList{"SetLimit"});
    EXPECT_TRUE(limitFiles().isEmpty()) << "No writes no file";
}

TEST_F(LimitEditorTest, TheSavedLimitReopensEqual) {
    open();
    menu("mnuNew");
    typeBands({{10, 20, 100, 100}, {20, 400, 100, 50}});
    e->textBox("tbToler")->setFocus();
    e->textBox("tbToler")->operatorType("12");
    // Option 1 stands for position -1, as checked below; the other tests show option 0 as 1 and
    // option 2 as 0. The index and the stored value are different things.
    e->option("optToler", 1)->operatorClick();
    e->check("ckLogScale")->operatorClick();
    typeName("Car1");
    dialogs.whenText("Do you want to save limit?").answer(vbYes);
    pressApply();
    ASSERT_EQ(limitFiles(), QStringList{"Car1.lts"});
    const QByteArray file = readFile(path("Limits/Car1.lts"));
    EXPECT_EQ(file.size(), 876);
    // The file is the bare record, byte for byte, with no header around it; its 876 bytes are the
    // size Open insists on.
    EXPECT_EQ(file, limitBytes(store().LimitData));
    EXPECT_FLOAT_EQ(store().LimitData.Tolerance, 12);
    EXPECT_EQ(store().LimitData.TolerancePosition, -1);
    EXPECT_NE(store().LimitData.LogScale, 0);

    // Copied before New empties the editor, so the reopened record can be compared whole,
    // tolerance, position and scale included.
    const LimitRecord applied = store().LimitData;
    menu("mnuNew");
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "");
    EXPECT_FLOAT_EQ(e->record().Tolerance, 12) << "New keeps the tolerance";
    // The file is queued before the menu is clicked, since the file dialog takes its answer while
    // it is being shown.
    dialogs.queueFile(path("Limits/Car1.lts"));
    menu("mnuOpen");
    EXPECT_EQ(e->record(), applied);
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "Car1");
    // Two bands and the title row.
    EXPECT_EQ(grid()->rows(), 3);
    EXPECT_EQ(grid()->textMatrix(2, 2), "400");
    EXPECT_EQ(e->limitRowCount(), 2);
    const auto dlg = dialogs.recordsOf("Open").first();
    EXPECT_EQ(dlg.text, "Open limits as");
    EXPECT_EQ(dlg.folder, files::programPath("\\Limits"));
    EXPECT_EQ(dlg.flags, 8194);
    EXPECT_EQ(dlg.defaultExt, "lts");
    EXPECT_EQ(dlg.filter, "Limit Files (*.lts)|*.lts");
}

// ---- the check before Apply ------------------------------------------------------------------------

struct ApplyCase {
    const char* name;
    // Loaded into the editor through the store, not typed, so a case can hold values such as -1
    // that stand for an unset cell.
    std::vector<LimitBand> bands;
    const char* limitName;
    QStringList messages;  // what Apply tells, the save question included
    bool applied;
};

// Bands must join exactly: 20 to 20.5 is a gap. A fault does not end the check, so bands 10-20,
// 25-22, 22-30 give the gap between 20 and 25 and also the reversed row 2, while the third band
// joins at 22 and adds nothing. The gap and the reversed band are told apart by their text, and
// only the latter names its row.
const ApplyCase kApplyCases[] = {
    {"AdjacentBandsPass", {{10, 20, 1, 1}, {20, 30, 1, 2}}, "A", {"Do you want to save limit?"}, true},
    {"AGapIsToldOnce",
     {{10, 20, 1, 1}, {20.5f, 30, 1, 2}},
     "A",
     {"The limit must be defined on the whole frequency band without gaps."},
     false},
    {"StopBelowStartNamesTheRow",
     {{50, 40, 1, 1}},
     "A",
     {"At row 1: Start Frequency must be lower or equald than Stop Frequency."},
     false},
    {"EveryFaultyBandIsTold",
     {{10, 20, 1, 1}, {25, 22, 1, 1}, {22, 30, 1, 1}},
     "A",
     {"The limit must be defined on the whole frequency band without gaps.",
      "At row 2: Start Frequency must be lower or equald than Stop Frequency."},
     false},
    {"AnUnsetCellIsTold", {{10, 20, 1, -1}}, "A", {"No valid Frequency or Level are typed!"}, false},
    {"ANegativeFrequencyShownEmptyIsTold", {{-5, 20, 1, 1}}, "A", {"No valid Frequency or Level are typed!"}, false},
    {"ANegativeCurrentShownEmptyIsTold", {{10, 20, -3, 1}}, "A", {"No valid Frequency or Level are typed!"}, false},
    {"AllFiftyOneBandsAreChecked",
     [] {
         std::vector<LimitBand> b;
         // Bands 1-2, 2-3 and so on up to 51-52 join without a gap, so this full limit must pass;
         // it would fail if the check ran past the last band or took it for a gap.
         for (int i = 0; i < 51; ++i) b.push_back({float(i + 1), float(i + 2), 1, 1});
         return b;
     }(),
     "A",
     {"Do you want to save limit?"},
     true},
    {"AnEmptyNameIsTold", {{10, 20, 1, 1}}, "  ", {"Limit name not typed.", "Limit name not typed."}, false},
    {"ANameLeavingLimitsIsRefused",
     {{10, 20, 1, 1}},
     "../Var/x",
     {"Limit name not valid: \"../Var/x\"\r\nA name may not be empty or hold \"/\", \"\\\" or \"..\"."},
     false},
};

// Runs the editor fixture once per case, with a fresh SetUp each time, so no case sees the store
// or the messages of another.
class LimitApply : public LimitEditorTest, public ::testing::WithParamInterface<ApplyCase> {};

INSTANTIATE_TEST_SUITE_P(dialogs, LimitApply, ::testing::ValuesIn(kApplyCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LimitApply, ChecksTheBandsAndTheName) {
    const ApplyCase& c = GetParam();
    const LimitRecord before = model::defaultLimitRecord();
    // The editor takes its record from the store when it opens, which is how the bands of the case
    // get into it.
    store().LimitData = limitOf("Old", c.bands);
    open();
    EXPECT_EQ(e->limitRowCount(), int(c.bands.size()));
    // Must come after open(): the editor already has its own copy, so a difference from "before"
    // at the end can only come from Apply.
    store().LimitData = before;  // what the application had before Apply
    e->textBox("tbLimitName")->setFocus();
    e->textBox("tbLimitName")->operatorType(QString::fromLatin1(c.limitName));
    // Answering No keeps the cases free of files. In the refused cases the question never comes
    // up, as their message lists show.
    dialogs.whenText("Do you want to save limit?").answer(vbNo);
    calls.clear();
    pressApply();
    EXPECT_EQ(messages(), c.messages);
    // A refused limit must leave the application's record as it was and must not call the window;
    // the two checks together rule out a half-done Apply.
    EXPECT_EQ(store().LimitData != before, c.applied);
    EXPECT_EQ(calls, c.applied ? QStringList{"SetLimit"} : QStringList{});
}

TEST_F(LimitEditorTest, DeletingTheFirstBandAppliesTheExtremesOfTheBandsLeft) {
    // The first band alone holds the lowest frequency, 0.15. Deleting it must raise the minimum to
    // 1, while 400 and 80 remain the highest values.
    store().LimitData = limitOf("Three", {{0.15f, 1, 50, 50}, {1, 10, 50, 80}, {10, 400, 80, 80}});
    open();
    // The left click makes row 1 current; the right click that follows only has to open the menu
    // for it.
    clickCell(1, 1);
    grid()->operatorClick(1, 1, Qt::RightButton);
    QMenu* popup = e->menu("mnuRow")->subMenu();
    EXPECT_TRUE(popup->isVisible()) << "a right click pops the Row menu up";
    popup->close();
    menu("mnuDeleteRow");
    // Two bands are left under the title row, and the one that began at 1 has moved up into row 1.
    EXPECT_EQ(grid()->rows(), 3);
    EXPECT_EQ(grid()->textMatrix(1, 0), "1");
    // The editor is hidden with the deletion, or it would go on lying over a cell that now shows
    // another band.
    EXPECT_FALSE(insert()->visible());
    e->textBox("tbLimitName")->setText("Three");
    dialogs.whenText("Do you want to save limit?").answer(vbNo);
    pressApply();
    EXPECT_FLOAT_EQ(store().LimitData.MinFreq, 1);
    EXPECT_FLOAT_EQ(store().LimitData.MaxFreq, 400);
    EXPECT_FLOAT_EQ(store().LimitData.MaxLevel, 80);
    // The bands move up by one, so the place of the former third band must be emptied, not left as
    // a copy.
    EXPECT_EQ(store().LimitData.Bands[2], LimitBand{});
}

// ---- rows and the in-cell editor ----------------------------------------------------------------------

TEST_F(LimitEditorTest, AnEmptyLimitCommitsNothingUntilARowIsAdded) {
    store().LimitData = LimitRecord{};
    open();
    EXPECT_EQ(grid()->rows(), 2) << "one empty data row";
    EXPECT_EQ(e->limitRowCount(), 0);
    EXPECT_EQ(grid()->row(), 1);
    EXPECT_EQ(grid()->col(), 0);
    clickCell(1, 0);
    // A decimal comma is understood as 1.5 in the record, while the cell goes on showing the text
    // just as typed.
    typeCell("1,5");
    key(Qt::Key_Return);
    // Row 1 is drawn but not in use: the row count is still 0, and moving by key is confined to
    // the rows counted.
    EXPECT_EQ(grid()->col(), 0) << "Enter does nothing beyond the rows in use";
    EXPECT_FLOAT_EQ(e->record().Bands[0].StartFreq, 1.5f) << "the typed value is stored all the same";
    EXPECT_EQ(grid()->textMatrix(1, 0), "1,5");

    menu("mnuAddRow");
    // Adding a row brings row 1 into use, and the new, still empty row 2 becomes the current one.
    EXPECT_EQ(e->limitRowCount(), 1);
    EXPECT_EQ(grid()->row(), 2);
    EXPECT_TRUE(insert()->visible());
    clickCell(1, 1);
    typeCell("200");
    key(Qt::Key_Return);
    EXPECT_EQ(grid()->col(), 2) << "Enter commits and moves right";
    EXPECT_TRUE(insert()->widget()->hasFocus());
    // The highest level follows the typed current in the editor's own record, before any Apply.
    EXPECT_FLOAT_EQ(e->record().MaxLevel, 200);
    typeCell("30");
    // The left arrow commits as Enter does, but moves the other way: the 30 just typed stays in
    // column 2 and the editor goes back to column 1.
    key(Qt::Key_Left);
    EXPECT_EQ(grid()->col(), 1);
    EXPECT_EQ(grid()->textMatrix(1, 2), "30");
    EXPECT_EQ(insert()->text(), "200") << "the editor holds the cell it lies over";
    // All three characters of "200" are selected, so that typing replaces the old value.
    EXPECT_EQ(insert()->selLength(), 3);
    key(Qt::Key_Down);
    EXPECT_EQ(grid()->row(), 2);
    key(Qt::Key_Up);
    EXPECT_EQ(grid()->row(), 2) << "the added row lies beyond the rows counted in use";
    // the in-cell editor lies over its cell
    EXPECT_NEAR(insert()->left(), grid()->left() + grid()->cellLeft(), 15);
    // cellLeft and cellTop count from the grid's corner and the editor's position from the form,
    // hence the sum; a difference of up to 15 units is allowed.
    EXPECT_NEAR(insert()->top(), grid()->top() + grid()->cellTop(), 15);
    EXPECT_NEAR(insert()->width(), grid()->cellWidth(), 15);
    EXPECT_EQ(dialogs.count(), 0);
}

TEST_F(LimitEditorTest, ARefusedZeroFrequencyBringsTheOldValueBack) {
    store().LimitData = limitOf("Z", {{10, 20, 1, 1}, {20, 30, 1, 1}});
    open();
    clickCell(2, 0);
    typeCell("0");
    // Typing and committing are separate steps: the record takes the 0 at once, and only Enter
    // checks it. Code that reads the record between the two can meet a value that is about to be
    // refused.
    EXPECT_FLOAT_EQ(e->record().Bands[1].StartFreq, 0) << "typing stores at once";
    key(Qt::Key_Return);
    ASSERT_EQ(messages(), QStringList{"No valid Frequency or Level are typed!"});
    EXPECT_EQ(dialogs.last().icon, vbCritical);
    EXPECT_FLOAT_EQ(e->record().Bands[1].StartFreq, 20) << "the refused commit restores the old value";
    EXPECT_EQ(grid()->textMatrix(2, 0), "20");
    // After the refusal the editor is empty while the cell shows 20 again, and the focus stays in
    // the same cell for another try.
    EXPECT_EQ(insert()->text(), "");
    EXPECT_EQ(grid()->col(), 0);
    EXPECT_TRUE(insert()->widget()->hasFocus());
}

TEST_F(LimitEditorTest, LeavingACellWritesTheEditorsTextIntoIt) {
    store().LimitData = limitOf("L", {{10, 20, 1, 1}});
    open();
    clickCell(1, 3);
    typeCell("7");
    // No Enter here: clicking another cell is enough to commit the 7, and the editor then takes
    // over the text of the newly clicked cell.
    clickCell(1, 0);
    EXPECT_EQ(grid()->textMatrix(1, 3), "7");
    EXPECT_FLOAT_EQ(e->record().Bands[0].StopLevel, 7);
    EXPECT_EQ(insert()->text(), "10");
}

TEST_F(LimitEditorTest, RowMenuKeepsToFiftyOneBands) {
    std::vector<LimitBand> full;
    // Band i begins at i + 1, so the start frequency equals the grid row, which makes a shifted
    // band easy to recognise below.
    for (int i = 0; i < 51; ++i) full.push_back({float(i + 1), float(i + 2), 1, 1});
    store().LimitData = limitOf("Full", full);
    open();
    // 51 bands and the title row; neither menu item may change this count while the limit is full.
    EXPECT_EQ(grid()->rows(), 52) << "all 51 bands shown";
    clickCell(26, 0);
    // Insert is the risky one of the two, since pushing the bands down in a full record would lose
    // the last; band 51-52 is checked for that.
    menu("mnuInsertRow");
    menu("mnuAddRow");
    EXPECT_EQ(messages(), (QStringList{"A limit holds at most 51 bands.", "A limit holds at most 51 bands."}));
    EXPECT_EQ(e->record().Bands[50], (LimitBand{51, 52, 1, 1})) << "no band falls off";
    EXPECT_EQ(grid()->rows(), 52);

    dialogs.clearRecords();
    // Takes out band 26-27, still current from the click above. This makes room for one insertion,
    // and band 27-28 moves up into row 26.
    menu("mnuDeleteRow");
    clickCell(0, 1);  // a header cell: no editor over the titles
    EXPECT_FALSE(insert()->visible());
    EXPECT_EQ(grid()->textMatrix(0, 1), "Start Level (mA)");
    menu("mnuInsertRow");  // the current row went back to the header with the rebuild
    EXPECT_EQ(messages(), QStringList{"No row selected."});
    clickCell(26, 0);
    // The new band goes in ahead of the current row: index 25 gets it, and 27-28 is pushed down
    // again to index 26.
    menu("mnuInsertRow");
    // Unset values are stored as -1 and shown as empty cells, which differs from a LimitBand{}
    // with its default values.
    EXPECT_EQ(e->record().Bands[25], (LimitBand{-1, -1, -1, -1}));
    EXPECT_EQ(e->record().Bands[26], (LimitBand{27, 28, 1, 1}));
    EXPECT_EQ(grid()->row(), 26);
    EXPECT_EQ(grid()->textMatrix(26, 0), "");
}

// ---- tolerance, name and the record shown -------------------------------------------------------------

TEST_F(LimitEditorTest, ToleranceShownAndTypedAndItsPosition) {
    LimitRecord r = limitOf("T", {{10, 20, 1, 1}});
    // Out of range on purpose, to show that the box falls back to 5 for display without correcting
    // the record.
    r.Tolerance = 150;
    r.TolerancePosition = 0;
    store().LimitData = r;
    open();
    EXPECT_EQ(e->textBox("tbToler")->text(), "5") << "a tolerance out of range shows 5";
    EXPECT_FLOAT_EQ(e->record().Tolerance, 150) << "and stays in the record";
    EXPECT_TRUE(e->option("optToler", 2)->value());
    e->textBox("tbToler")->setFocus();
    e->textBox("tbToler")->operatorType("150");
    EXPECT_FLOAT_EQ(e->record().Tolerance, 150) << "150 is out of range: nothing changes";
    // Both the comma and the rounding matter: "7,6" is taken as 7.6 and stored and shown as the
    // whole number 8.
    e->textBox("tbToler")->operatorType("7,6");
    EXPECT_FLOAT_EQ(e->record().Tolerance, 8);
    EXPECT_EQ(e->textBox("tbToler")->text(), "8");
    e->option("optToler", 0)->operatorClick();
    EXPECT_EQ(e->record().TolerancePosition, 1);

    e->textBox("tbLimitName")->setFocus();
    e->textBox("tbLimitName")->operatorType("");
    e->find("cmdApply")->setFocus();
    // Leaving the box emptied is what brings the message, without Apply being pressed; the record
    // keeps its old name "T".
    EXPECT_EQ(messages(), QStringList{"Limit name not typed."});
    EXPECT_EQ(dialogs.last().icon, 0);
    EXPECT_EQ(e->record().LimitName.trimmed(), "T");
}

// ---- limit files -------------------------------------------------------------------------------------

struct FileCase {
    const char* name;
    int bytes;  // -1: no such file
};

// One byte to either side of the 876 a limit file must have, an empty file and no file at all. The
// operator gets the same message for all four.
const FileCase kBadFiles[] = {{"ShortByOne", 875}, {"LongByOne", 877}, {"Empty", 0}, {"Missing", -1}};

class LimitBadFile : public LimitEditorTest, public ::testing::WithParamInterface<FileCase> {};

INSTANTIATE_TEST_SUITE_P(dialogs, LimitBadFile, ::testing::ValuesIn(kBadFiles),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LimitBadFile, OpenTellsFileNotFoundAndChangesNothing) {
    const FileCase& c = GetParam();
    if (c.bytes >= 0) {
        // Starts from a valid record and then cuts or pads it, so the wrong length is the only
        // fault at 875 and 877 bytes. The padding byte is not zero, so it can't be mistaken for
        // empty space at the end.
        QByteArray bytes = limitBytes(limitOf("Other", {{1, 2, 1, 2}}));
        bytes.resize(c.bytes, '\x01');
        writeFile(path("Limits/Bad.lts"), bytes);
    }
    store().LimitData = limitOf("Kept", {{10, 20, 1, 1}});
    open();
    e->textBox("tbLimitName")->setText("Kept");
    // Taken after the name box is set, so the comparison covers only what Open does.
    const LimitRecord before = e->record();
    // Listed before Open, because the bad file itself is in the list in three of the cases; in the
    // fourth a file that appears would be one created by the attempt to open it.
    const QStringList files = limitFiles();
    dialogs.queueFile(path("Limits/Bad.lts"));
    menu("mnuOpen");
    ASSERT_EQ(messages(), QStringList{"File not found."});
    EXPECT_EQ(dialogs.last().icon, vbCritical);
    EXPECT_EQ(dialogs.last().title, "Tarvo Fendra");
    EXPECT_EQ(e->record(), before);
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "Kept") << "the name box stays";
    EXPECT_EQ(grid()->textMatrix(1, 0), "10");
    EXPECT_EQ(limitFiles(), files) << "nothing created";
}

TEST_F(LimitEditorTest, AFileNamedWithPointsOpensUnderItsNameUpToTheFirst) {
    // The record inside carries another name, "Inside", so the test can tell that the name comes
    // from the file: "ISO.4.lts" is cut at its first point to "ISO".
    writeFile(path("Limits/ISO.4.lts"), limitBytes(limitOf("Inside", {{1, 2, 1, 2}})));
    open();
    dialogs.queueFile(path("Limits/ISO.4.lts"));
    // Argument 1 opens a file, using the queued path; 0, used in a later test, starts a new limit.
    e->InitLimitForm(1);  // the automotive window's File > Limits > Open
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "ISO");
    EXPECT_EQ(e->record().LimitName.trimmed(), "ISO");
    EXPECT_EQ(e->record().Bands[0], (LimitBand{1, 2, 1, 2}));
}

TEST_F(LimitEditorTest, SaveAsNamesTheRecordAndSaveUsesTheNameBox) {
    store().LimitData = limitOf("Car1", {{1, 2, 1, 2}});
    open();
    e->textBox("tbLimitName")->setText(" Car1 ");
    // A bare name is enough: the file ends up in the Limits folder with the extension .lts.
    dialogs.queueFile("Car2");
    menu("mnuSaveAs");
    const auto dlg = dialogs.recordsOf("Save").first();
    EXPECT_EQ(dlg.text, "Save limits as");
    EXPECT_EQ(dlg.defaultText, model::limitFilePath("Car1")) << "the path Save would use";
    // Save As renames the record to the file chosen, but leaves the name box as it was. The two
    // names differ from here on, and the steps below depend on that.
    EXPECT_EQ(model::recordFromBytes<LimitRecord>(readFile(path("Limits/Car2.lts"))).LimitName.trimmed(), "Car2");
    EXPECT_EQ(e->textBox("tbLimitName")->text(), " Car1 ");
    menu("mnuSave");
    ASSERT_TRUE(QFileInfo::exists(path("Limits/Car1.lts"))) << "Save trims the name box";
    // Save takes the path from the trimmed name box and the content from the record, so Car1.lts
    // holds a limit that still calls itself "Car2".
    EXPECT_EQ(model::recordFromBytes<LimitRecord>(readFile(path("Limits/Car1.lts"))).LimitName.trimmed(), "Car2");

    // an existing file: Yes overwrites, No goes to Save As, Cancel keeps it
    dialogs.clearRecords();
    // Kept to prove that Cancel leaves the file alone although the record has changed by then.
    const QByteArray before = readFile(path("Limits/Car1.lts"));
    clickCell(1, 3);
    typeCell("9");
    // times(1) uses up the answer with one question, so that the next rule for the same text can
    // give a different one.
    dialogs.whenText("Limit already present").answer(vbCancel).times(1);
    menu("mnuSave");
    EXPECT_EQ(readFile(path("Limits/Car1.lts")), before);
    EXPECT_EQ(dialogs.last().title, "Fendra - Limits");
    EXPECT_EQ(dialogs.last().buttons, vbYesNoCancel);
    dialogs.whenText("Limit already present").answer(vbYes).times(1);
    menu("mnuSave");
    EXPECT_FLOAT_EQ(model::recordFromBytes<LimitRecord>(readFile(path("Limits/Car1.lts"))).Bands[0].StopLevel, 9);
    dialogs.whenText("Limit already present").answer(vbNo).times(1);
    // The answer No leads on to the Save As dialog, which needs its own answer queued beforehand;
    // cancelling it ends the save.
    dialogs.queueFileCancel();
    menu("mnuSave");
    EXPECT_EQ(dialogs.count("Save"), 1) << "No opens Save As";
}

TEST_F(LimitEditorTest, WritesIntoAnUnusableLimitsFolderAreTold) {
    store().LimitData = limitOf("Car1", {{1, 2, 1, 2}});
    open();
    e->textBox("tbLimitName")->setText("Car1");
    // \Limits is a file here: nothing can be written into it
    ASSERT_TRUE(QDir(path("Limits")).removeRecursively());
    // A plain file takes the place of the folder, so writing below it fails on any system without
    // touching permissions.
    writeFile(path("Limits"), "not a folder");
    menu("mnuSave");
    ASSERT_EQ(dialogs.count("MsgBox"), 1);
    // the error's text, and the file under it by its path
    const QString told = "Path not found  -  76\r\n" + path("Limits/Car1.lts");
    EXPECT_EQ(dialogs.last().text, told);
    dialogs.clearRecords();
    // Yes is needed here to reach the write at all; Apply must then report the failure with the
    // same text as Save, after its question.
    dialogs.whenText("Do you want to save limit?").answer(vbYes);
    pressApply();
    EXPECT_EQ(messages(), (QStringList{"Do you want to save limit?", told}));
    // The file standing in for the folder must survive both failed writes.
    EXPECT_EQ(readFile(path("Limits")), QByteArray("not a folder"));
}

// ---- power limit, close, the automotive window's entries -------------------------------------------------

struct PowerCase {
    const char* name;
    // 0 sets the limit in watts, 1 by the factor; the number is also the index of the matching
    // text box.
    int option;
    const char* watts;
    const char* factor;
    const char* message;  // "" accepted
    // What the settings must hold afterwards. A refused case lists the starting values 25, 4 and
    // 0, so even the chosen mode must not have been stored.
    qint16 storedWatts, storedFactor, inWatt;
};

// The upper limit 32767 is the largest value the 16-bit settings fields hold, so 40000 has to be
// refused and not wrapped round. A comma ends the number here, "30,7" giving 30, whereas the
// tolerance box reads it as a decimal sign.
const PowerCase kPowerCases[] = {
    {"ThirtyWatts", 0, "30", "4", "", 30, 4, -1},
    {"FactorSix", 1, "25", "6", "", 25, 6, 0},
    {"ZeroWattsRefused", 0, "0", "4", "The power limit must be from 1 to 32767 W.", 25, 4, 0},
    {"FortyThousandWattsRefused", 0, "40000", "4", "The power limit must be from 1 to 32767 W.", 25, 4, 0},
    {"NegativeFactorRefused", 1, "25", "-2", "The power limit factor must be from 1 to 32767.", 25, 4, 0},
    {"CommaEndsTheNumber", 0, "30,7", "4", "", 30, 4, -1},
};

class LimitPower : public LimitEditorTest, public ::testing::WithParamInterface<PowerCase> {};

INSTANTIATE_TEST_SUITE_P(dialogs, LimitPower, ::testing::ValuesIn(kPowerCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_P(LimitPower, SaveWritesTheAutomotiveSettings) {
    const PowerCase& c = GetParam();
    open();
    // Follows from the 0 that SetUp puts into PowerLimitInWatt.
    EXPECT_TRUE(e->option("optPLimit", 1)->value()) << "the stored factor mode is chosen at load";
    EXPECT_EQ(e->textBox("tbPLimit", 0)->text(), "25");
    EXPECT_EQ(e->textBox("tbPLimit", 1)->text(), "4");
    EXPECT_FALSE(e->textBox("tbPLimit", 0)->enabled());
    // Choosing the mode swaps which box is enabled, so it comes before the values are put in.
    e->option("optPLimit", c.option)->operatorClick();
    EXPECT_TRUE(e->textBox("tbPLimit", c.option)->enabled());
    EXPECT_FALSE(e->textBox("tbPLimit", 1 - c.option)->enabled());
    e->textBox("tbPLimit", 0)->setText(QString::fromLatin1(c.watts));
    e->textBox("tbPLimit", 1)->setText(QString::fromLatin1(c.factor));
    calls.clear();
    e->button("cmdPLimit")->operatorClick();
    const model::TestSettings& s = store().AutoSettings;
    EXPECT_EQ(s.PowerLimit, c.storedWatts);
    EXPECT_EQ(s.PowerLimitFactor, c.storedFactor);
    EXPECT_EQ(s.PowerLimitInWatt, c.inWatt);
    // Tests the first character: an empty message marks the accepted cases, which must show
    // nothing and call the window once.
    if (*c.message) {
        EXPECT_EQ(messages(), QStringList{QString::fromLatin1(c.message)});
        EXPECT_TRUE(calls.isEmpty());
        EXPECT_EQ(e->textBox("tbPLimit", 0)->text(), "25") << "the stored values are shown again";
    } else {
        EXPECT_EQ(dialogs.count(), 0);
        // The window is handed the mode as stored, -1 for watts or 0 for the factor, and not the
        // limit itself.
        EXPECT_EQ(calls, QStringList{QString("setPowerLimit(%1)").arg(c.inWatt)});
    }
}

TEST_F(LimitEditorTest, CloseRefreshesTheTableNameAndTheNextShowingLoadsAfresh) {
    store().LimitData = limitOf("First", {{1, 2, 1, 2}});
    open();
    clickCell(1, 3);
    // An edit that is never applied; closing must drop it without a question and without SetLimit
    // being called.
    typeCell("5");
    calls.clear();
    QPointer<SetLimitsUI> alive = e;
    e->button("cmdClose")->operatorClick();
    settle();
    EXPECT_EQ(calls, QStringList{"SetUpTable"});
    EXPECT_FALSE(alive);
    EXPECT_EQ(limitEditor(), nullptr);
    EXPECT_FLOAT_EQ(store().LimitData.Bands[0].StopLevel, 2) << "only Apply hands the limit over";
    // A new editor object, since the old one is destroyed; it loads from the store, so nothing of
    // the dropped edit comes back.
    open();
    EXPECT_EQ(e->record(), store().LimitData);
    EXPECT_EQ(e->textBox("tbLimitName")->text(), "First");
}

TEST_F(LimitEditorTest, TheAutomotiveWindowStartsANewLimitByName) {
    store().LimitData = limitOf("Shown", {{1, 2, 1, 1}, {2, 3, 1, 1}});
    open();
    // Called by name, the way the automotive window reaches the editor, in place of a direct C++
    // call.
    ASSERT_TRUE(e->callMethod("FormActivated").toBool());
    e->callMethod("InitLimitForm", {0});
    EXPECT_EQ(grid()->rows(), 2);
    EXPECT_EQ(grid()->col(), 3) << "the last cell emptied stays current";
    // Only the editor's own record is emptied; the application keeps its limit until Apply.
    EXPECT_EQ(e->record().Bands[0], LimitBand{});
    // With no band to take it from, the lowest frequency stands at 6000 and not at 0.
    EXPECT_FLOAT_EQ(e->record().MinFreq, 6000);
    EXPECT_EQ(store().LimitData.LimitName.trimmed(), "Shown") << "New changes no limit of the application";
    EXPECT_TRUE(limitFiles().isEmpty());
}

// ---- screenshot ------------------------------------------------------------------------------------------

TEST_F(LimitEditorTest, ScreenshotWithBands) {
    store().LimitData =
        limitOf("ISO 11452-4 L2", {{1, 3, 60, 60}, {3, 10, 60, 100}, {10, 200, 100, 100}, {200, 400, 100, 60}});
    store().LimitData.LogScale = -1;
    open();
    // Lays the in-cell editor over a cell, so that the picture shows it together with the bands.
    clickCell(3, 2);
    // Lets pending layout and paint events run before the grab, which would otherwise catch a
    // half-drawn form.
    QApplication::processEvents();
    const QImage shot = e->grab().toImage();
    ASSERT_FALSE(shot.isNull());
    // The environment variable decides where the picture goes; without it the build folder is
    // used.
    const QString folder =
        qEnvironmentVariable("TARVO_TEST_ARTIFACTS", QStringLiteral(TARVO_BINARY_DIR "/test-artifacts"));
    // Saving does not create folders, so the path, parents included, has to exist first.
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + "/limit-editor.png"));
}

}  // namespace
