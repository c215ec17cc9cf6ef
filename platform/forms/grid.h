#pragma once
// A flex grid: Rows x Cols cells with fixed (grey) header rows and columns,
// a current cell (Row, Col) whose Text, CellPicture and colours the code sets,
// and TextMatrix access to any cell. Rows and columns are counted from 0,
// fixed ones included.

#include "platform/forms/control.h"

#include <QImage>

class QTableWidget;
class QTableWidgetItem;

namespace tarvo::forms {

class Grid : public Control {
    Q_OBJECT
public:
    Grid(Form* form, Control* container, int tab);
    int rows() const;
    int cols() const;
    void setRows(int n);
    void setCols(int n);
    int fixedRows() const { return fixedRows_; }
    int fixedCols() const { return fixedCols_; }
    void setFixedRows(int n);
    void setFixedCols(int n);
    int row() const { return row_; }
    int col() const { return col_; }
    // Selecting a cell outside the grid fails (false) and changes nothing.
    bool setRow(int r);
    bool setCol(int c);
    int rowSel() const { return rowSel_; }
    int colSel() const { return colSel_; }
    void setRowSel(int r) { rowSel_ = r; }
    void setColSel(int c) { colSel_ = c; }
    QString text() const;  // the current cell
    bool setText(const QString& text);
    QString textMatrix(int r, int c) const;  // "" outside the grid
    bool setTextMatrix(int r, int c, const QString& text);
    void setCellPicture(const QImage& image);  // current cell; a null image removes it
    bool hasCellPicture(int r, int c) const;
    void setCellForeColor(qint64 vbColor);  // current cell
    void setCellBackColor(qint64 vbColor);
    qint64 cellForeColor(int r, int c) const;
    void setCellAlignment(int alignment);  // VB flex alignment: 1 left, 4 centre, 7 right
    void setCellFontBold(bool on);
    double colWidth(int c) const;  // twips
    void setColWidth(int c, double twips);
    double rowHeight(int r) const;
    void setRowHeight(int r, double twips);
    void setColAlignment(int c, int alignment);
    int topRow() const;
    void setTopRow(int r);
    int mouseRow() const { return mouseRow_; }
    int mouseCol() const { return mouseCol_; }
    void trackMouse(const QPoint& viewportPos);              // MouseRow/MouseCol under the pointer
    void addItem(const QString& tabSeparated, int at = -1);  // AddItem
    void removeItem(int r);
    void clear();                      // all texts empty
    void operatorClick(int r, int c);  // the operator clicks a cell
    void operatorDblClick(int r, int c);
    QTableWidget* table() const { return table_; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;

private:
    QTableWidgetItem* cell(int r, int c) const;
    QTableWidgetItem* ensureCell(int r, int c);
    void styleFixed();
    QTableWidget* table_;
    int fixedRows_ = 1, fixedCols_ = 1;
    int row_ = 1, col_ = 1, rowSel_ = 1, colSel_ = 1;
    int mouseRow_ = 0, mouseCol_ = 0;
};

}  // namespace tarvo::forms
