/*
 * Drives the grid control from code and with simulated mouse and keys, and checks its current
 * cell, cell contents, colours, selection and the order of its events. Two fixtures are used: a
 * small grid with a fixed row and a fixed column, and a larger one that logs its events together
 * with the current cell. Rows and columns count from 0 with the fixed ones included, so row 0 is
 * the header. Cell formats and setText() act on the current cell, so tests set row and column
 * first; textMatrix() takes its cell as arguments.
 */
#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "support.h"

#include <QApplication>
#include <QTableView>
#include <QTest>

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Grid : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        // Four rows by three columns, one of each fixed, so valid rows are 0 to 3 and valid
        // columns 0 to 2. The grid is a member of an array, and its index 1 is what handlers
        // receive.
        ASSERT_TRUE(form.build({row::grid("gridMakeTable", 1).at(0, 0, 4000, 3000).cells(4, 3, 1, 1)}));
        grid = form.grid("gridMakeTable", 1);
        ASSERT_NE(grid, nullptr);
    }
    Form form{"AerixMainUi"};
    forms::Grid* grid = nullptr;
};

TEST_F(forms_Grid, CurrentCellSelectionFailsOutsideTheGrid) {
    struct Case {
        int row, col;
        bool ok;
    };
    // Code may make a fixed cell such as (0, 0) current; only positions beyond the edges fail, row
    // 4 and column 3 being the first ones outside.
    const Case cases[] = {{1, 1, true}, {3, 2, true}, {0, 0, true}, {4, 1, false}, {1, 3, false}, {-1, 1, false}};
    for (const Case& c : cases) {
        // Row and column are set one after the other, so a case like (1, 3) can fail halfway with
        // the row already set. Starting again from (1, 1) keeps one case from leaning on the last.
        ASSERT_TRUE(grid->setRow(1) && grid->setCol(1));
        const bool ok = grid->setRow(c.row) && grid->setCol(c.col);
        EXPECT_EQ(ok, c.ok) << c.row << "," << c.col;
        if (ok) {
            EXPECT_TRUE(grid->setText("12.4"));
            EXPECT_EQ(grid->textMatrix(c.row, c.col), "12.4");
        }
    }
    EXPECT_FALSE(grid->setTextMatrix(4, 0, "x"));
    EXPECT_EQ(grid->textMatrix(4, 0), "");
}

TEST_F(forms_Grid, PicturesColoursAndRows) {
    grid->setRow(2);
    grid->setCol(1);
    grid->setCellPicture(QImage(8, 8, QImage::Format_RGB32));
    grid->setCellForeColor(vbRed);
    EXPECT_TRUE(grid->hasCellPicture(2, 1));
    EXPECT_FALSE(grid->hasCellPicture(1, 1));
    EXPECT_EQ(grid->cellForeColor(2, 1), vbRed);
    // A null image takes the picture away again.
    grid->setCellPicture(QImage());
    EXPECT_FALSE(grid->hasCellPicture(2, 1));
    // Tabs split the text into cells from column 0 on, and without a position the row goes to the
    // end: it becomes row 4 of now five, with "AM" in column 2.
    grid->addItem("3\t27.0\tAM");
    EXPECT_EQ(grid->rows(), 5);
    EXPECT_EQ(grid->textMatrix(4, 2), "AM");
    grid->setColWidth(1, 1500);
    EXPECT_EQ(grid->colWidth(1), 1500);
}

TEST_F(forms_Grid, OperatorClickMovesTheCurrentCellOutsideTheHeader) {
    int clicks = 0;
    form.onClick("gridMakeTable", [&](int index) {
        EXPECT_EQ(index, 1);
        ++clicks;
    });
    grid->operatorClick(3, 2);
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->col(), 2);
    // The click on the header still raises Click and sets mouseRow() to 0. A handler that needs
    // the clicked row therefore has to read mouseRow(), as row() still says 3.
    grid->operatorClick(0, 1);  // the header row: the current cell stays
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->mouseRow(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(forms_Grid, RightMouseDownTellsTheRowUnderThePointer) {
    EventArgs seen;
    int row = -1;
    // mouseRow() is read inside the handler because it must already be right when the event is
    // raised; a context menu would need the row at that moment.
    form.onMouseDown("gridMakeTable", [&](EventArgs& a) {
        seen = a;
        row = grid->mouseRow();
    });
    QWidget* viewport = grid->table()->viewport();
    const QRect cell = grid->table()->visualRect(grid->table()->model()->index(2, 1));
    QTest::mousePress(viewport, Qt::RightButton, Qt::NoModifier, cell.center());
    EXPECT_EQ(seen.button, vbRightButton);
    EXPECT_EQ(seen.index, 1);
    EXPECT_EQ(row, 2);
    EXPECT_GT(seen.x, 0);
}

// Every event of the grid into one log, with the current cell as the handler sees it.
class forms_GridEvents : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
        ASSERT_TRUE(form.build({row::grid("gridLimits").at(120, 120, 6000, 3000).cells(8, 4, 1, 0)}));
        grid = form.grid("gridLimits");
        // DblClick is hooked up too, although no case below expects it, so a stray one would show
        // up as an extra entry.
        const std::pair<Event, const char*> events[] = {
            {Event::MouseDown, "MouseDown"}, {Event::LeaveCell, "LeaveCell"},
            {Event::EnterCell, "EnterCell"}, {Event::RowColChange, "RowColChange"},
            {Event::SelChange, "SelChange"}, {Event::MouseUp, "MouseUp"},
            {Event::Click, "Click"},         {Event::DblClick, "DblClick"}};
        for (auto [event, name] : events) {
            // C++17 does not let a lambda capture a structured binding, so the name is copied into
            // a variable of its own first.
            const QString n = name;
            form.on("gridLimits", event, [this, n](EventArgs&) {
                log << QStringLiteral("%1 %2,%3").arg(n).arg(grid->row()).arg(grid->col());
            });
        }
        form.showForm();
        // Qt gives the keyboard focus only to a widget in the active window, and the in-cell
        // editor test relies on setFocus().
        QApplication::setActiveWindow(&form);
    }
    // The point is in viewport coordinates, as the simulated clicks need it. Fixed rows are
    // ordinary rows of the model, so r = 0 gives a point in the header.
    QPoint cellCentre(int r, int c) const {
        return grid->table()->visualRect(grid->table()->model()->index(r, c)).center();
    }
    Form form{"LimitUi"};
    forms::Grid* grid = nullptr;
    QStringList log;
};

TEST_F(forms_GridEvents, ClicksAndMovesComeInAFlexGridsOrder) {
    struct Case {
        const char* what;
        std::function<void(forms::Grid*)> act;
        QStringList expected;
    };
    // The cases run in turn on one grid, each starting where the last one stopped: (1,0), (3,2),
    // (4,2), (3,3), (6,3), (4,3). Moving or dropping a case changes what the later ones log.
    // LeaveCell still sees the old cell, while EnterCell and the events after it see the new one.
    const Case cases[] = {
        {"left click on another cell",
         [this](forms::Grid*) { QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, cellCentre(3, 2)); },
         {"MouseDown 1,0", "LeaveCell 1,0", "EnterCell 3,2", "RowColChange 3,2", "SelChange 3,2", "MouseUp 3,2",
          "Click 3,2"}},
        {"left click on the current cell",
         [this](forms::Grid*) { QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, cellCentre(3, 2)); },
         {"MouseDown 3,2", "MouseUp 3,2", "Click 3,2"}},
        {"click on the header row",
         [this](forms::Grid*) { QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, cellCentre(0, 1)); },
         {"MouseDown 3,2", "MouseUp 3,2", "Click 3,2"}},
        {"right click",
         [this](forms::Grid*) { QTest::mouseClick(grid->table()->viewport(), Qt::RightButton, {}, cellCentre(5, 1)); },
         {"MouseDown 3,2", "MouseUp 3,2"}},
        {"arrow key",
         [](forms::Grid* g) { QTest::keyClick(g->table(), Qt::Key_Down); },
         {"LeaveCell 3,2", "EnterCell 4,2", "RowColChange 4,2", "SelChange 4,2"}},
        {"arrow key at the edge",
         [](forms::Grid* g) {
             QTest::keyClick(g->table(), Qt::Key_Up, {});
             g->setCol(3);
             // Column 3 is the last of four, so this key moves nothing and adds nothing to the
             // log; the eight entries come from the two steps before it.
             QTest::keyClick(g->table(), Qt::Key_Right);
         },
         {"LeaveCell 4,2", "EnterCell 3,2", "RowColChange 3,2", "SelChange 3,2", "LeaveCell 3,2", "EnterCell 3,3",
          "RowColChange 3,3", "SelChange 3,3"}},
        {"Row from code",
         [](forms::Grid* g) { g->setRow(6); },
         {"LeaveCell 3,3", "EnterCell 6,3", "RowColChange 6,3", "SelChange 6,3"}},
        {"the same Row again", [](forms::Grid* g) { g->setRow(6); }, {}},
        {"a row count that cuts the current cell off",
         [](forms::Grid* g) { g->setRows(5); },
         {"LeaveCell 6,3", "EnterCell 4,3", "RowColChange 4,3", "SelChange 4,3"}},
        {"texts and colours from code",
         [](forms::Grid* g) {
             g->setTextMatrix(2, 2, "150");
             g->setCellBackColor(vbRed);
         },
         {}},
    };
    ASSERT_EQ(grid->row(), 1);
    ASSERT_EQ(grid->col(), 0);
    for (const Case& c : cases) {
        log.clear();
        c.act(grid);
        EXPECT_EQ(log, c.expected) << c.what;
    }
    // The right click on (5, 1) was the last use of the mouse. The keys and the calls from code
    // after it move the current cell but leave the mouse cell alone.
    EXPECT_EQ(grid->mouseRow(), 5) << "the right click still tells the cell under the pointer";
    EXPECT_EQ(grid->mouseCol(), 1);
}

// The in-cell editor of a grid: a text box laid over the current cell after a click, committed
// by Enter, which then moves on to the next cell.
TEST_F(forms_GridEvents, TheEditBoxLandsOnTheClickedCellAndEnterReachesItAs13) {
    ASSERT_NE(form.add(row::textBox("tbInsert").at(0, 0, 100, 100).hidden()), nullptr);
    grid->setRowHeight(0, 500);
    // 295 twips is not a whole number of pixels (19.67), so rounding that differed between the
    // cell and the box would show in the exact comparison below.
    for (int r = 1; r < grid->rows(); ++r) grid->setRowHeight(r, 295);
    grid->setColWidth(0, 1500);
    grid->setColWidth(1, 1200);
    forms::TextBox* box = form.textBox("tbInsert");
    auto changeCellText = [&] {
        box->setVisible(true);
        // The box is a sibling of the grid on the form, while cellLeft() and cellTop() count from
        // the grid's own corner, so the grid's position is added.
        box->move(grid->left() + grid->cellLeft(), grid->top() + grid->cellTop(), grid->cellWidth(),
                  grid->cellHeight());
        box->setText(grid->text());
        box->setFocus();
        box->widget()->raise();
    };
    // Click comes after the current cell has moved, so the editor can take its place and text from
    // the current cell.
    form.onClick("gridLimits", [&] { changeCellText(); });
    QList<int> keyCodes, keyAsciis;
    form.on("tbInsert", Event::KeyDown, [&](EventArgs& a) {
        keyCodes << a.keyCode;
        if (a.keyCode != vbKeyReturn) return;
        // The text is stored before the column moves on, otherwise it would land in the next cell.
        // In the last column the cell stays where it is, and the editor is loaded again from it.
        grid->setText(box->text());
        if (grid->col() < 3) grid->setCol(grid->col() + 1);
        changeCellText();
    });
    form.onKeyPress("tbInsert", [&](EventArgs& a) { keyAsciis << a.keyAscii; });
    auto boxOnCell = [&](int r, int c) {
        const QRect cell = grid->table()->visualRect(grid->table()->model()->index(r, c));
        // The box and the viewport have different parents, so both rectangles are turned into
        // screen coordinates before they are compared, size included.
        const QRect cellGlobal(grid->table()->viewport()->mapToGlobal(cell.topLeft()), cell.size());
        const QRect boxGlobal(box->widget()->mapToGlobal(QPoint(0, 0)), box->widget()->size());
        return boxGlobal == cellGlobal;
    };

    QTest::mouseClick(grid->table()->viewport(), Qt::LeftButton, {}, cellCentre(2, 1));
    EXPECT_TRUE(boxOnCell(2, 1));
    QTest::keyClicks(box->widget(), "12.5");
    QTest::keyClick(box->widget(), Qt::Key_Return);
    EXPECT_EQ(keyCodes.last(), 13);
    EXPECT_EQ(keyAsciis.last(), 13);
    EXPECT_EQ(grid->textMatrix(2, 1), "12.5");
    EXPECT_EQ(grid->col(), 2);
    EXPECT_TRUE(boxOnCell(2, 2)) << "the editor moved on with the current cell";

    grid->setRows(60);
    // Scrolling changes where a row is drawn but not its number, so the cell position has to
    // follow the top row.
    grid->setTopRow(30);
    grid->operatorClick(40, 3);
    EXPECT_TRUE(boxOnCell(40, 3)) << "also in a scrolled grid";
}

TEST_F(forms_GridEvents, FixedRowsColoursAndSelection) {
    grid->setForeColorFixed(RGB(0, 0, 128));  // dark blue header texts
    grid->setWordWrap(true);
    grid->setSelectionMode(1);
    grid->setTextMatrix(0, 0, "Start Freq. (MHz)");
    EXPECT_EQ(grid->cellForeColor(0, 0), RGB(0, 0, 128));
    // This grid has no fixed column, so (1, 0) is a normal cell and keeps the default text colour.
    EXPECT_EQ(grid->cellForeColor(1, 0), vbWindowText);
    EXPECT_EQ(grid->cellBackColor(0, 2), vbButtonFace);
    EXPECT_TRUE(grid->table()->wordWrap());
    const QModelIndex header = grid->table()->model()->index(0, 0);
    EXPECT_EQ(header.data(Qt::ForegroundRole).value<QColor>(), vbColorToQColor(RGB(0, 0, 128)))
        << "the view draws the header in its colour";

    grid->setRow(3);
    for (int c = 0; c < 4; ++c) EXPECT_TRUE(grid->isSelected(3, c)) << "row selection takes the whole row";
    EXPECT_FALSE(grid->isSelected(2, 1));
    grid->setCol(1);
    grid->setCellBackColor(vbWhite);
    grid->setCellForeColor(vbBlack);
    // The stored colour and the drawn one differ here: cellBackColor() gives the white just set,
    // while the model hands the view the selection colour. With highlighting off, the model shows
    // the cell's own white again.
    EXPECT_EQ(grid->cellBackColor(3, 1), vbWhite);
    EXPECT_EQ(grid->table()->model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>(),
              vbColorToQColor(grid->backColorSel()))
        << "a selected cell shows the selection colours";
    grid->setHighLight(0);
    EXPECT_EQ(grid->table()->model()->index(3, 1).data(Qt::BackgroundRole).value<QColor>(), QColor(Qt::white));

    // The selection now runs from row 3 to row 5, and fill style 1 spreads a cell format over all
    // of it. Both are set before the bold font, which then reaches column 1 of rows 3 to 5 but not
    // row 6.
    grid->setRowSel(5);
    grid->setFillStyle(1);
    grid->setCellFontBold(true);
    for (int r = 3; r <= 5; ++r)
        EXPECT_TRUE(grid->table()->model()->index(r, 1).data(Qt::FontRole).value<QFont>().bold());
    EXPECT_FALSE(grid->table()->model()->index(6, 1).data(Qt::FontRole).value<QFont>().bold());
}

TEST_F(forms_GridEvents, RowCountsResetAsAFlexGridDoes) {
    grid->setTextMatrix(3, 1, "5");
    grid->setCellBackColor(vbRed);
    // The reset a fill starts with: no fixed row, one row, two rows, one fixed row.
    EXPECT_FALSE(grid->setFixedRows(8)) << "at least one movable row stays";
    EXPECT_FALSE(grid->setRows(0)) << "fewer rows than fixed ones";
    EXPECT_TRUE(grid->setFixedRows(0));
    EXPECT_TRUE(grid->setRows(1));
    // The second row has to exist before a fixed row is set again, because setFixedRows() insists
    // on a movable row being left.
    EXPECT_TRUE(grid->setRows(2));
    EXPECT_TRUE(grid->setFixedRows(1));
    EXPECT_TRUE(grid->setRows(4));
    EXPECT_EQ(grid->textMatrix(3, 1), "") << "rows cut off lose their texts ...";
    EXPECT_EQ(grid->cellBackColor(3, 1), vbWindowBackground) << "... and colours";
    // With a position the new row is put in at row 2 and the rows from there move down, so four
    // rows become five. Removing it brings the empty row back to that place.
    grid->addItem("80\t1\t100\t2", 2);
    EXPECT_EQ(grid->rows(), 5);
    EXPECT_EQ(grid->textMatrix(2, 2), "100");
    grid->removeItem(2);
    EXPECT_EQ(grid->textMatrix(2, 2), "");
    // setRows() may go down to the number of fixed rows, here 1, but not below it.
    EXPECT_TRUE(grid->setRows(1)) << "cut back to the header row";
    EXPECT_EQ(grid->rows(), 1);
}

TEST_F(forms_Grid, MouseOnAPictureBoxReportsUserUnits) {
    ASSERT_NE(form.add(row::pictureBox("pctGrLog").at(0, 3000, 3000, 1500)), nullptr);
    forms::Canvas* canvas = form.canvas("pctGrLog");
    // The box is 3000 by 1500 twips, that is 200 by 100 pixels. A press at pixel (100, 25) is
    // halfway across, 1 + 0.5 * 2 = 2.0, and a quarter of the way down, 25.0.
    canvas->Scale(1, 0, 3, 100);  // log10 of 10 MHz .. 1 GHz across
    EventArgs seen;
    form.onMouseDown("pctGrLog", [&](EventArgs& a) { seen = a; });
    QTest::mousePress(canvas->widget(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 25));
    EXPECT_EQ(seen.button, vbLeftButton);
    EXPECT_EQ(seen.shift, 1);
    EXPECT_DOUBLE_EQ(seen.x, 2.0);
    EXPECT_DOUBLE_EQ(seen.y, 25.0);
}

}  // namespace
}  // namespace tarvo
