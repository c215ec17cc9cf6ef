// The form and grid operations on real windows: the run lock, grid number cells, the table-making
// grid, the red marking, VB arrays, the popup-menu items, the mouse pointer and the help viewer.
#include <QGuiApplication>
#include <QTextStream>

#include "instrdialogs/formops.h"
#include "instrdialogs/tests/dialogtest.h"
#include "platform/files/tests/bigfile.h"
#include "platform/forms/clock.h"
#include "shell/helpwindow.h"

using namespace tarvo;
using namespace tarvo::instrdialogs;
using namespace tarvo::instrdialogs::testing;

namespace {

// A window as a run locks it: a run frame with its buttons, an option array, settings boxes, a timer,
// a line and a shape, a menu.
ControlTable runWindowTable() {
    // optRad(2), tbFreqStop and TimerProbe start disabled. They let the cases tell a control that
    // kept its own state from one that was switched.
    return {
        row::menu("mnuFile").caption("&File"),
        row::menu("mnuFileChilds", 0).in("mnuFile").caption("Open"),
        row::frame("frRun").at(60, 60, 4000, 1200).caption("Run"),
        row::button("cmdExec").in("frRun").at(120, 300, 1200, 375).caption("START"),
        row::button("cmdPause").in("frRun").at(1440, 300, 1200, 375).caption("Pause"),
        row::option("optRad", 0).at(60, 1400, 1500, 255).caption("16 points"),
        row::option("optRad", 1).at(60, 1700, 1500, 255).caption("4 points"),
        row::option("optRad", 2).at(60, 2000, 1500, 255).caption("9 points").disabled(),
        row::textBox("tbFreqStart").at(2000, 1400, 1200, 285).text("80"),
        row::textBox("tbFreqStop").at(2000, 1800, 1200, 285).text("1000").disabled(),
        row::timer("TimerDwell").interval(1000),
        row::timer("TimerProbe").interval(100).disabled(),
        row::line("lnReference", 0).ends(0, 2500, 4000, 2500),
        row::shape("shDotCol", 1).at(3500, 1400, 150, 150),
    };
}

struct LockCase {
    const char* name;
    bool enable;
    // Names to leave alone, matched with their letter case. The bare name of an array, such as
    // optRad, covers all its members.
    QStringList keep;
    QStringList enabledAfter;   // controls (display names) enabled afterwards
    QStringList disabledAfter;  // controls disabled afterwards
};

void PrintTo(const LockCase& c, std::ostream* os) { *os << c.name; }

class LockFormControlsTest : public DialogTest, public ::testing::WithParamInterface<LockCase> {};

// The line, the shape and the stored flag all start opposite to the state asked for. Afterwards
// the line and shape must still be opposite, while the flag must have followed.
TEST_P(LockFormControlsTest, SetsEveryOtherControlAndLeavesTimersLinesShapes) {
    const LockCase& c = GetParam();
    Form window("frmRun");
    window.build(runWindowTable());
    ASSERT_TRUE(window.buildProblems().isEmpty()) << window.buildProblems().join('\n').toStdString();
    window.line("lnReference", 0)->setEnabled(!c.enable);  // lines and shapes are passed over
    window.shape("shDotCol", 1)->setEnabled(!c.enable);
    // Starts at the opposite value, so the last check can pass only if LockFormControls() wrote
    // the flag.
    store().ControlsEnabled = toFlag(!c.enable);

    LockFormControls(window, c.enable, c.keep);

    for (const QString& n : c.enabledAfter) {
        // The lists hold display names; parseControlName() splits one such as optRad(1) into the
        // name and index that find() takes.
        QString name;
        int index = -1;
        ASSERT_TRUE(forms::parseControlName(n, &name, &index));
        EXPECT_TRUE(window.find(name, index)->enabled()) << n.toStdString();
    }
    for (const QString& n : c.disabledAfter) {
        QString name;
        int index = -1;
        ASSERT_TRUE(forms::parseControlName(n, &name, &index));
        EXPECT_FALSE(window.find(name, index)->enabled()) << n.toStdString();
    }
    EXPECT_EQ(window.line("lnReference", 0)->enabled(), !c.enable);
    EXPECT_EQ(window.shape("shDotCol", 1)->enabled(), !c.enable);
    EXPECT_EQ(store().ControlsEnabled, toFlag(c.enable));
}

INSTANTIATE_TEST_SUITE_P(
    formops, LockFormControlsTest,
    ::testing::Values(
        // The kept array keeps each member's own state (optRad(2) stays disabled); timers keep theirs.
        LockCase{"LockKeepingRunControlsAndAnArray",
                 false,
                 {"frRun", "cmdExec", "cmdPause", "optRad"},
                 {"frRun", "cmdExec", "cmdPause", "optRad(0)", "optRad(1)", "TimerDwell"},
                 {"optRad(2)", "tbFreqStart", "tbFreqStop", "mnuFile", "mnuFileChilds(0)", "TimerProbe"}},
        // A keep name in another letter case protects nothing, though the registry finds it.
        LockCase{"KeepNameInOtherCaseProtectsNothing",
                 false,
                 {"cmdexec", "OPTRAD"},
                 {"TimerDwell"},
                 {"cmdExec", "optRad(0)", "optRad(1)", "tbFreqStart", "frRun"}},
        // Unlocking enables what was disabled before the lock too; kept and timer states stay.
        LockCase{"UnlockEnablesEverythingElse",
                 true,
                 {"optRad"},
                 {"tbFreqStop", "tbFreqStart", "cmdExec", "mnuFile", "TimerDwell"},
                 {"optRad(2)", "TimerProbe"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- number cells --------------------------------------------------------------------------------

struct CellCase {
    const char* name;
    // Chooses the function under test: SetGridCellChecked() when true, SetGridCell() when false.
    bool checked;
    float value;
    // Column before row, the order SetGridCell() takes them in; textMatrix() takes the row first.
    int col, row;
    QString expected;  // the text at (row, col) afterwards; "" nothing written
};

void PrintTo(const CellCase& c, std::ostream* os) { *os << c.name; }

class GridCellTest : public DialogTest, public ::testing::WithParamInterface<CellCase> {};

// The grid has 4 rows and 3 columns, so rows 0 to 3 and columns 0 to 2 exist, and an index equal
// to the count is already outside. The value -0.25 is exact in binary and so a true tie: it must
// give -0.3, where rounding to even would give -0.2.
TEST_P(GridCellTest, WritesOneDecimalWithAPointOrNothing) {
    const CellCase& c = GetParam();
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));  // a decimal comma
    Form window("frmTable");
    window.build({row::grid("gridMakeTable", 1).at(0, 0, 4000, 3000).cells(4, 3)});
    forms::Grid* grid = window.grid("gridMakeTable", 1);
    // The current cell is put at (1, 1), which none of the writing cases names, so a write to the
    // current cell instead of the given one would be noticed.
    grid->setRow(1);
    grid->setCol(1);
    if (c.checked)
        SetGridCellChecked(grid, c.value, c.col, c.row);
    else
        SetGridCell(grid, c.value, c.col, c.row);
    EXPECT_EQ(grid->textMatrix(c.row, c.col), c.expected);
    // The cell named by these cases lies outside the grid, so an empty text there says little. The
    // whole grid is searched for a value that landed in some other cell.
    if (c.expected.isEmpty()) {
        for (int r = 0; r < grid->rows(); ++r)
            for (int k = 0; k < grid->cols(); ++k) EXPECT_EQ(grid->textMatrix(r, k), "") << r << "," << k;
    }
}

INSTANTIATE_TEST_SUITE_P(formops, GridCellTest,
                         ::testing::Values(CellCase{"RoundsHalfUpWithAPoint", false, 12.35f, 1, 2, "12.4"},
                                           CellCase{"NegativeHalfAwayFromZero", false, -0.25f, 2, 3, "-0.3"},
                                           CellCase{"ZeroShowsOneDecimal", false, 0.0f, 0, 0, "0.0"},
                                           CellCase{"RowBeyondTheGridWritesNothing", false, 5.0f, 1, 9, ""},
                                           CellCase{"NegativeColumnWritesNothing", false, 5.0f, -1, 1, ""},
                                           CellCase{"CheckedInsideWrites", true, 7.04f, 2, 3, "7.0"},
                                           CellCase{"CheckedRowEqualToRowsNothing", true, 7.0f, 1, 4, ""},
                                           CellCase{"CheckedColEqualToColsNothing", true, 7.0f, 3, 1, ""}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DialogTest, formops_SetGridCellOnNoGridRaisesNothing) {
    // There is nothing to compare: the test passes if both calls return without touching the null
    // grid.
    SetGridCell(nullptr, 1.0f, 1, 1);
    SetGridCellChecked(nullptr, 1.0f, 1, 1);
}

// ---- the table-making grid -----------------------------------------------------------------------

struct MakeTableCase {
    const char* name;
    int gridRows;
    int points;
    // Levels in tenths: 149 is shown as 14.9 and -1299 as -129.9. The first word belongs to row 1,
    // since row 0 is not filled with points.
    std::vector<qint16> words;
    QStringList texts;     // column 1 from row 1 on ("" where nothing is written)
    QList<bool> pictures;  // a picture in column 1 from row 1 on
};

void PrintTo(const MakeTableCase& c, std::ostream* os) { *os << c.name; }

class MakeTableGridTest : public DialogTest, public ::testing::WithParamInterface<MakeTableCase> {};

// The two cases fix the range that gets a picture: 14.9 and -129.9 have one, 15.0 and -130.0 have
// none, so both bounds are exclusive. A row without a point gets neither text nor picture.
TEST_P(MakeTableGridTest, FillsRowsInsideTheGridAndMarksLevelsInRange) {
    const MakeTableCase& c = GetParam();
    Form window("frmRad");
    QImage mark(8, 8, QImage::Format_RGB32);
    mark.fill(Qt::green);
    // The grid starts disabled, so the enabled check below shows that filling it also unlocks it.
    window.build({row::grid("gridMakeTable", 1).at(0, 0, 4000, 3000).cells(c.gridRows, 2).disabled(),
                  row::image("Image1", 1).at(0, 3100, 200, 200).picture(mark)});
    model::RadTable table;
    for (std::size_t i = 0; i < c.words.size(); ++i) table.Words[i] = c.words[i];

    FillMakeTableGrid(window, table, c.points);

    forms::Grid* grid = window.grid("gridMakeTable", 1);
    EXPECT_TRUE(grid->enabled());
    // The row count must not change: five points would need six rows with the top one, and in a
    // grid of four the last two points are dropped rather than rows added.
    ASSERT_EQ(grid->rows(), c.gridRows);
    for (int r = 1; r < c.gridRows; ++r) {
        // Row r shows point r - 1. value() returns an empty text past the end of the list, so a
        // short list of expectations means empty cells.
        EXPECT_EQ(grid->textMatrix(r, 1), c.texts.value(r - 1)) << "row " << r;
        EXPECT_EQ(grid->hasCellPicture(r, 1), c.pictures.value(r - 1, false)) << "row " << r;
    }
}

INSTANTIATE_TEST_SUITE_P(formops, MakeTableGridTest,
                         ::testing::Values(
                             // Five points into four rows: rows 1 to 3 only.
                             MakeTableCase{"FivePointsIntoFourRows",
                                           4,
                                           5,
                                           {149, -1299, 150, -1300, 5},
                                           {"14.9", "-129.9", "15.0"},
                                           {true, true, false}},
                             MakeTableCase{"BoundsOfThePictureRange",
                                           7,
                                           5,
                                           {149, -1299, 150, -1300, 5},
                                           {"14.9", "-129.9", "15.0", "-130.0", "0.5", ""},
                                           {true, true, false, false, true, false}}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- marking, arrays, menus, pointer -------------------------------------------------------------

TEST_F(DialogTest, formops_MarkIfDifferentPaintsRedOrBlack) {
    Form window("frmData");
    // Starts green, so equal values must actively paint the text black; leaving the colour alone
    // would not pass.
    window.build({row::textBox("tbTableStart").at(0, 0, 1000, 285).foreColor(0x00FF00)});
    forms::Control* box = window.find("tbTableStart");
    EXPECT_FALSE(MarkIfDifferent(box, 1.0f, 1.0f));
    EXPECT_EQ(box->foreColor(), 0);
    EXPECT_TRUE(MarkIfDifferent(box, 1.0f, 1.05f));
    // VB colours keep red in the lowest byte, so 255 is pure red. A difference of 0.05 is enough
    // to count as different.
    EXPECT_EQ(box->foreColor(), 255);
}

TEST_F(DialogTest, formops_SplitWordsAndIsEmptyArrayFollowVbSplit) {
    EXPECT_TRUE(IsEmptyArray(SplitWords("")));  // an empty text is no word, not one empty word
    EXPECT_EQ(SplitWords("NULL 1234 NULL"), (QStringList{"NULL", "1234", "NULL"}));
    // Separators are not merged: two spaces in a row enclose an empty word, and a lone space, as
    // in the next check, separates two empty ones.
    EXPECT_EQ(SplitWords("a  b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(SplitWords(" "), (QStringList{"", ""}));
    EXPECT_FALSE(IsEmptyArray(SplitWords(" ")));
    EXPECT_EQ(SplitWords("1,2", ','), (QStringList{"1", "2"}));
}

TEST_F(DialogTest, formops_EnableInstrMenusByGridKind) {
    struct Case {
        int kind;
        // Kinds 0 to 2 act on Modify and Remove, kinds 3 and 4 on the Dev pair, and the other
        // kinds tried, 5 and -1, on neither. Disabling for kind 3 therefore leaves the first pair
        // enabled.
        bool instrItems, devItems;  // enabled afterwards, starting from all enabled, disabling
    };
    const Case cases[] = {{0, false, true}, {1, false, true}, {2, false, true}, {3, true, false},
                          {4, true, false}, {5, true, true},  {-1, true, true}};
    for (const Case& c : cases) {
        // A new window for each kind, so that items disabled in one turn do not count in the next.
        Form window("frmCond");
        window.build({row::menu("mnuInstr").caption("Instr").hidden(),
                      row::menu("mnuModify").in("mnuInstr").caption("Modify"),
                      row::menu("mnuRemove").in("mnuInstr").caption("Remove"),
                      row::menu("mnuModifyDev").in("mnuInstr").caption("Modify"),
                      row::menu("mnuRemoveDev").in("mnuInstr").caption("Remove")});
        EnableInstrMenus(window, c.kind, false);
        EXPECT_EQ(window.menu("mnuModify")->enabled(), c.instrItems) << c.kind;
        EXPECT_EQ(window.menu("mnuRemove")->enabled(), c.instrItems) << c.kind;
        EXPECT_EQ(window.menu("mnuModifyDev")->enabled(), c.devItems) << c.kind;
        EXPECT_EQ(window.menu("mnuRemoveDev")->enabled(), c.devItems) << c.kind;
    }
}

// The order of calls matters, as each step starts from the pointer the last one left: 2 is the
// wait cursor, 1 the pointing hand and 0 none of ours.
TEST_F(DialogTest, formops_SetMousePointerKinds) {
    SetMousePointer(2);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetMousePointer(3);  // no such kind: nothing changes
    EXPECT_EQ(MousePointer(), 2);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    SetMousePointer(1);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    // Qt keeps override cursors on a stack. After kinds 2 and 1 a single 0 must leave it empty, so
    // changing the kind may not leave the earlier cursor underneath.
    SetMousePointer(0);
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(MousePointer(), 0);
    SetMousePointer(0);  // twice: still nothing of ours to take away
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(DialogTest, formops_SelectAllTextSelectsTheWholeText) {
    Form window("frmMulti");
    window.build({row::textBox("tbStart", 0).at(0, 0, 1000, 285).text("150.5")});
    window.show();
    forms::TextBox* box = window.textBox("tbStart", 0);
    // Moves the caret off the start, so that a selection running only from the caret to the end
    // would show up as start 2 and length 3.
    box->setSelStart(2);
    SelectAllText(box);
    EXPECT_EQ(box->selStart(), 0);
    EXPECT_EQ(box->selLength(), 5);
    // A null box must be accepted; reaching the end of the test is the check.
    SelectAllText(nullptr);
}

// ---- help viewer ---------------------------------------------------------------------------------

// A clock that moves 0.5 s each time it is read, as a slow read of a long help file would.
class SlowReadingClock : public Clock {
public:
    // The step is added before the value is returned, so the first reading gives 500 and two
    // successive readings are always 500 ms apart.
    qint64 nowMs() const override { return now_ += 500; }
    // Goes through nowMs(), so a reading in nanoseconds moves the clock on by the same 0.5 s.
    qint64 nowNs() const override { return nowMs() * 1000000; }
    // Only moves the time forward and does not wait, so pauses cost the test nothing.
    void sleepMs(qint64 ms) override { now_ += ms; }
    bool isFake() const override { return true; }

private:
    // Mutable because the reading functions are const and yet advance the time.
    mutable qint64 now_ = 0;
};

TEST_F(DialogTest, formops_ShowHelpMissingFileIsToldAndTheWindowHidden) {
    // The spaces after the name are dropped before the extension is added: the message must name
    // Generator.HLP.
    ShowHelp("Generator  ", "Generator");
    ASSERT_EQ(boxes.count("MsgBox"), 1);
    EXPECT_EQ(boxes.last().text, "Help file  'Generator.HLP'  not found");
    EXPECT_EQ(boxes.last().icon, vbExclamation);
    EXPECT_EQ(boxes.last().title, "Tarvo Fendra");
    EXPECT_FALSE(shell::HlpForm()->isVisible());
}

TEST_F(DialogTest, formops_ShowHelpShowsTheTextInAnEnlargedWindow) {
    // The bytes cover three things: \xe4 is a Latin-1 letter that must be shown as U+00E4, the
    // second line ends in a bare line feed, and the last has no line end. In the window all three
    // lines must end in CR LF.
    putFile("Set Limits.HLP", "First line\r\nZweite \xe4nderung\nlast");
    shell::HelpWindow* help = shell::HlpForm();
    // The window must start at its design height, or the later check that it has left that height
    // would prove nothing.
    ASSERT_TRUE(help->atDesignHeight());
    ShowHelp("Set Limits", "Set Limits");
    EXPECT_EQ(boxes.count(), 0);
    EXPECT_TRUE(help->isVisible());
    EXPECT_EQ(help->caption(), "Tarvo Aerix Set Limits Help ");
    EXPECT_EQ(help->helpText(), QString::fromUtf8("First line\r\nZweite \u00e4nderung\r\nlast\r\n"));
    EXPECT_FALSE(help->bookVisible());
    EXPECT_TRUE(help->textBox("textHlp")->visible());
    EXPECT_FALSE(help->atDesignHeight());
    // 15 twips are one pixel at 96 dpi, the allowance for rounding the height to whole pixels.
    EXPECT_NEAR(help->scaleHeight(), shell::HelpWindow::TextHeight, 15);
}

TEST_F(DialogTest, formops_ShowHelpStopsAfter32000CharactersAndTurnsTheBook) {
    QByteArray text;
    // 1000 lines make 100000 characters, well past the limit. 320 lines give exactly 32000, which
    // is not yet beyond it, so one more line is read and the text ends at 32100.
    for (int i = 0; i < 1000; ++i) text += QByteArray(98, 'x') + "\r\n";  // 100 characters a line
    putFile("Serial Port Setting.HLP", text);
    SlowReadingClock clock;
    setClock(&clock);
    shell::HelpWindow* help = shell::HlpForm();
    // Sets a known starting picture, so the frame found at the end does not depend on what an
    // earlier test left.
    help->showBookFrame(1);
    ShowHelp("Serial Port Setting", "Serial Port Setting");
    // The clock is a local object, so it is taken out of use again before it goes out of scope.
    setClock(nullptr);
    // The text grew beyond 32000 characters with its 321st line and reading stopped there.
    EXPECT_EQ(help->helpText().size(), 321 * 100);
    // The book starts at its first picture and, every line taking 0.5 s by this clock, turns 321 times.
    EXPECT_EQ(help->bookFrame(), 1);
}

// A help file of 40 GB in one line (no line end) is read no further than the text's limit: the window
// shows the start of it and no memory fills up.
TEST_F(DialogTest, formops_ShowHelpReadsAHugeFileOnlyUpToTheLimit) {
    QByteArray start = "Huge help ";
    // The file is sparse: it has the full length, but the part after these first bytes takes up
    // next to no disk space.
    ASSERT_TRUE(tarvo::testing::makeSparseFile(path("Huge.HLP"), tarvo::testing::FortyGigabytes, start));
    // The text is checked inside the callable, and its result comes back through
    // runsWithinMemory(), so this one expectation covers both the memory used and what the window
    // shows.
    EXPECT_TRUE(tarvo::testing::runsWithinMemory([] {
        ShowHelp("Huge", "Huge");
        const QString text = shell::HlpForm()->helpText();
        // The size must lie just above the limit: more than HelpTextLimit shows that reading went
        // on until the limit was passed, and the margin of 5 leaves room for the CR LF added to
        // the cut line.
        return text.startsWith(QLatin1String("Huge help ")) && text.size() <= HelpTextLimit + 5 &&
               text.size() > HelpTextLimit && text.endsWith(QLatin1String("\r\n"));
    }));
}

}  // namespace
