#include "platform/forms/form.h"
#include "platform/forms/units.h"
#include "support.h"

#include <QTableWidget>
#include <QTest>

namespace tarvo {
namespace {

using test::FormsTest;

class forms_Grid : public FormsTest {
protected:
    void SetUp() override {
        FormsTest::SetUp();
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
    const Case cases[] = {{1, 1, true}, {3, 2, true}, {0, 0, true}, {4, 1, false}, {1, 3, false}, {-1, 1, false}};
    for (const Case& c : cases) {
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
    grid->setCellPicture(QImage());
    EXPECT_FALSE(grid->hasCellPicture(2, 1));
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
    grid->operatorClick(0, 1);  // the header row: the current cell stays
    EXPECT_EQ(grid->row(), 3);
    EXPECT_EQ(grid->mouseRow(), 0);
    EXPECT_EQ(clicks, 2);
}

TEST_F(forms_Grid, RightMouseDownTellsTheRowUnderThePointer) {
    EventArgs seen;
    int row = -1;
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

TEST_F(forms_Grid, MouseOnAPictureBoxReportsUserUnits) {
    ASSERT_NE(form.add(row::pictureBox("pctGrLog").at(0, 3000, 3000, 1500)), nullptr);
    forms::Canvas* canvas = form.canvas("pctGrLog");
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
