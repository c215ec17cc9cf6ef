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
    int fixedRows() const { return m_fixedRows; }
    int fixedCols() const { return m_fixedCols; }
    void setFixedRows(int n);
    void setFixedCols(int n);
    int row() const { return m_row; }
    int col() const { return m_col; }
    // Selecting a cell outside the grid fails (false) and changes nothing.
    bool setRow(int r);
    bool setCol(int c);
    int rowSel() const { return m_rowSel; }
    int colSel() const { return m_colSel; }
    void setRowSel(int r) { m_rowSel = r; }
    void setColSel(int c) { m_colSel = c; }
    QString text() const;                    // the current cell
    bool setText(const QString& text);
    QString textMatrix(int r, int c) const;  // "" outside the grid
    bool setTextMatrix(int r, int c, const QString& text);
    void setCellPicture(const QImage& image);   // current cell; a null image removes it
    bool hasCellPicture(int r, int c) const;
    void setCellForeColor(qint64 vbColor);      // current cell
    void setCellBackColor(qint64 vbColor);
    qint64 cellForeColor(int r, int c) const;
    void setCellAlignment(int alignment);       // VB flex alignment: 1 left, 4 centre, 7 right
    void setCellFontBold(bool on);
    double colWidth(int c) const;               // twips
    void setColWidth(int c, double twips);
    double rowHeight(int r) const;
    void setRowHeight(int r, double twips);
    void setColAlignment(int c, int alignment);
    int topRow() const;
    void setTopRow(int r);
    int mouseRow() const { return m_mouseRow; }
    int mouseCol() const { return m_mouseCol; }
    void trackMouse(const QPoint& viewportPos);   // MouseRow/MouseCol under the pointer
    void addItem(const QString& tabSeparated, int at = -1);   // AddItem
    void removeItem(int r);
    void clear();                               // all texts empty
    void operatorClick(int r, int c);           // the operator clicks a cell
    void operatorDblClick(int r, int c);
    QTableWidget* table() const { return m_table; }
    bool setProperty(const QString& name, const QVariant& value) override;
    QVariant property(const QString& name) const override;
private:
    QTableWidgetItem* cell(int r, int c) const;
    QTableWidgetItem* ensureCell(int r, int c);
    void styleFixed();
    QTableWidget* m_table;
    int m_fixedRows = 1, m_fixedCols = 1;
    int m_row = 1, m_col = 1, m_rowSel = 1, m_colSel = 1;
    int m_mouseRow = 0, m_mouseCol = 0;
};

}  // namespace tarvo::forms
