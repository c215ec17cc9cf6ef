#pragma once
// A flex grid: Rows x Cols cells, the first FixedRows rows and FixedCols columns
// fixed (headers in their own colours, never the current cell by a click), a
// current cell (Row, Col) whose Text, picture, colours and font the code sets,
// TextMatrix access to any cell, and a selected range from (Row, Col) to
// (RowSel, ColSel). Rows and columns count from 0, fixed ones included; sizes
// and cell places are in twips.
//
// Events, in a flex grid's order:
// - a left click on a cell: MouseDown, LeaveCell (Row/Col still the old cell),
//   EnterCell (already the new one), RowColChange, SelChange, MouseUp, Click;
//   a click on the current cell or on a fixed cell: MouseDown, MouseUp, Click;
//   a right click moves nothing (MouseRow and MouseCol tell the cell under it);
// - the arrow keys and Home, End, Page Up, Page Down move the current cell with
//   the same LeaveCell, EnterCell, RowColChange, SelChange;
// - setting Row or Col from code runs them too (and collapses the selection to
//   the current cell), as does a row count that cuts the current cell off.
// Cell texts and colours written from code run no event.

#include "platform/forms/control.h"

#include <QImage>
#include <QPixmap>
#include <vector>

class QTableView;

namespace tarvo::forms {

class FlexModel;
class FlexView;

class Grid : public Control {
    Q_OBJECT
public:
    Grid(Form* form, Control* container, int tab);
    ~Grid() override;

    // --- size ---
    int rows() const { return int(cells_.size()); }
    int cols() const { return cols_; }
    // A row count below FixedRows, or a column count below FixedCols, is refused (false).
    // New rows and columns are empty; rows and columns cut off lose their texts and colours.
    bool setRows(int n);
    bool setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    // At least one row (column) must stay movable: FixedRows >= Rows is refused (false).
    bool setFixedRows(int n);
    bool setFixedCols(int n);
    double colWidth(int c) const;  // twips
    void setColWidth(int c, double twips);
    double rowHeight(int r) const;
    void setRowHeight(int r, double twips);

    // --- current cell and selection ---
    int row() const { return row_; }
    int col() const { return col_; }
    // Selecting a cell outside the grid fails (false) and changes nothing.
    bool setRow(int r);
    bool setCol(int c);
    int rowSel() const { return rowSel_; }
    int colSel() const { return colSel_; }
    void setRowSel(int r);
    void setColSel(int c);
    // 0 free, 1 whole rows, 2 whole columns.
    int selectionMode() const { return selectionMode_; }
    void setSelectionMode(int mode);
    // 0 never, 1 always (also without the focus), 2 with the focus.
    int highLight() const { return highLight_; }
    void setHighLight(int mode);
    bool isSelected(int r, int c) const;  // the cell shows in the selection colours
    // 0: cell properties set from code go to the current cell; 1: to every selected cell.
    void setFillStyle(int style) { fillStyle_ = style; }
    // The current cell a grid starts with: the first movable cell (FixedRows, FixedCols).
    void toFirstMovableCell();
    int topRow() const;
    void setTopRow(int r);
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }

    // --- texts ---
    QString text() const;  // the current cell
    bool setText(const QString& text);
    QString textMatrix(int r, int c) const;  // "" outside the grid
    bool setTextMatrix(int r, int c, const QString& text);
    void addItem(const QString& tabSeparated, int at = -1);  // AddItem: a new row
    void removeItem(int r);
    void clear();  // every text empty; sizes and colours stay
    bool wordWrap() const { return wordWrap_; }
    void setWordWrap(bool on);

    // --- the current cell's look (or the selection's, with FillStyle 1) ---
    void setCellPicture(const QImage& image);  // a null image removes it
    void setCellForeColor(qint64 vbColor);
    void setCellBackColor(qint64 vbColor);
    void setCellAlignment(int alignment);  // flex alignment: 0-8 (1 left, 4 centre, 7 right ...)
    void setCellFontBold(bool on);
    void setCellFontSize(double points);
    qint64 cellForeColor() const { return cellForeColor(row_, col_); }
    qint64 cellBackColor() const { return cellBackColor(row_, col_); }
    bool cellFontBold() const;
    double cellFontSize() const;  // the cell's own size, else the grid's
    bool hasCellPicture(int r, int c) const;
    // The colour the cell shows: its own, else the grid's (fixed, normal) colour; selection not counted.
    qint64 cellForeColor(int r, int c) const;
    qint64 cellBackColor(int r, int c) const;
    void setColAlignment(int c, int alignment);  // the movable cells of a column
    void setFixedAlignment(int c, int alignment);

    // --- the current cell's place, in twips from the grid's top-left corner, so that the grid's
    // Left + CellLeft is the cell's left in the grid's container (an edit box laid over it) ---
    double cellLeft() const;
    double cellTop() const;
    double cellWidth() const;
    double cellHeight() const;

    // --- grid colours (Windows colour values; system colours by default) ---
    qint64 backColorFixed() const { return backColorFixed_; }
    qint64 foreColorFixed() const { return foreColorFixed_; }
    qint64 backColorSel() const { return backColorSel_; }
    qint64 foreColorSel() const { return foreColorSel_; }
    void setBackColorFixed(qint64 vbColor);
    void setForeColorFixed(qint64 vbColor);  // the header text colour
    void setBackColorSel(qint64 vbColor);
    void setForeColorSel(qint64 vbColor);
    void setForeColor(qint64 vbColor) override;
    void setBackColor(qint64 vbColor) override;

    // --- the operator ---
    void trackMouse(const QPoint& viewportPos);  // MouseRow/MouseCol under the pointer
    void operatorClick(int r, int c, Qt::MouseButton button = Qt::LeftButton);
    void operatorDblClick(int r, int c);
    // The operator's press on a cell (the view calls it): the current cell moves to a movable cell.
    void pressedOn(int r, int c, Qt::MouseButton button);
    void keyMove(int key);  // an arrow, Home, End, Page Up or Page Down

    QTableView* table() const;
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    friend class FlexModel;
    struct Cell {
        QString text;
        qint64 fore = -1, back = -1;
        QPixmap picture;
        int alignment = -1;
        bool bold = false;
        double fontSize = 0;
    };
    const Cell* cellAt(int r, int c) const;
    Cell* cellAt(int r, int c);
    template <class Fn>
    void forEachTarget(Fn fn);  // the current cell, or the selection with FillStyle 1
    void moveTo(int r, int c);  // the current cell, with its events
    void setSelection(int rowSel, int colSel);
    void changed();  // repaint what the grid shows
    void showCurrent();
    QRect currentRectPixels() const;  // the current cell in the widget's pixels
    std::vector<std::vector<Cell>> cells_;
    std::vector<int> colAlignment_, fixedAlignment_;
    int cols_ = 2;
    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int mouseRow_ = 0, mouseCol_ = 0;
    int selectionMode_ = 0, highLight_ = 1, fillStyle_ = 0;
    bool wordWrap_ = false;
    qint64 backColorFixed_, foreColorFixed_, backColorSel_, foreColorSel_;
    qint64 pictureKey_ = 0;  // the last picture set, converted once
    QPixmap picture_;
    FlexModel* model_;
    FlexView* view_;
};

}  // namespace tarvo::forms
