#include "platform/forms/grid.h"

#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QHeaderView>
#include <QTableWidget>

namespace tarvo::forms {

namespace {

Qt::Alignment flexAlignment(int a) {
    switch (a) {
        case 0: return Qt::AlignLeft | Qt::AlignTop;
        case 1: return Qt::AlignLeft | Qt::AlignVCenter;
        case 2: return Qt::AlignLeft | Qt::AlignBottom;
        case 3: return Qt::AlignHCenter | Qt::AlignTop;
        case 4: return Qt::AlignHCenter | Qt::AlignVCenter;
        case 5: return Qt::AlignHCenter | Qt::AlignBottom;
        case 6: return Qt::AlignRight | Qt::AlignTop;
        case 7: return Qt::AlignRight | Qt::AlignVCenter;
        case 8: return Qt::AlignRight | Qt::AlignBottom;
        default: return Qt::AlignLeft | Qt::AlignVCenter;
    }
}

constexpr int PictureRole = Qt::UserRole + 1;

}  // namespace

Grid::Grid(Form* form, Control* container, int tab) : Control(ControlKind::Grid, form, container, tab) {
    table_ = new QTableWidget(2, 2, parentWidget());
    table_->horizontalHeader()->hide();
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::SingleSelection);
    table_->verticalHeader()->setDefaultSectionSize(twipsToPixels(240));
    table_->horizontalHeader()->setDefaultSectionSize(twipsToPixels(960));
    connect(table_, &QTableWidget::cellClicked, this, [this](int r, int c) {
        mouseRow_ = r;
        mouseCol_ = c;
        if (r >= fixedRows_ && c >= fixedCols_) {
            row_ = rowSel_ = r;
            col_ = colSel_ = c;
        }
        fire(Event::Click);
    });
    connect(table_, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        mouseRow_ = r;
        mouseCol_ = c;
        fire(Event::DblClick);
    });
    setWidget(table_);
    styleFixed();
}

void Grid::trackMouse(const QPoint& viewportPos) {
    mouseRow_ = std::max(0, table_->rowAt(viewportPos.y()));
    mouseCol_ = std::max(0, table_->columnAt(viewportPos.x()));
}

int Grid::rows() const { return table_->rowCount(); }
int Grid::cols() const { return table_->columnCount(); }

void Grid::setRows(int n) {
    table_->setRowCount(std::max(0, n));
    styleFixed();
}

void Grid::setCols(int n) {
    table_->setColumnCount(std::max(0, n));
    styleFixed();
}

void Grid::setFixedRows(int n) {
    fixedRows_ = std::max(0, n);
    styleFixed();
}

void Grid::setFixedCols(int n) {
    fixedCols_ = std::max(0, n);
    styleFixed();
}

void Grid::styleFixed() {
    const QColor fixed = vbColorToQColor(vbButtonFace);
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c) {
            const bool isFixed = r < fixedRows_ || c < fixedCols_;
            QTableWidgetItem* it = cell(r, c);
            if (!isFixed && !it) continue;
            it = ensureCell(r, c);
            it->setBackground(isFixed ? QBrush(fixed) : QBrush());
        }
}

QTableWidgetItem* Grid::cell(int r, int c) const {
    if (r < 0 || c < 0 || r >= rows() || c >= cols()) return nullptr;
    return table_->item(r, c);
}

QTableWidgetItem* Grid::ensureCell(int r, int c) {
    QTableWidgetItem* it = table_->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        table_->setItem(r, c, it);
    }
    return it;
}

bool Grid::setRow(int r) {
    if (r < 0 || r >= rows()) return false;
    row_ = rowSel_ = r;
    return true;
}

bool Grid::setCol(int c) {
    if (c < 0 || c >= cols()) return false;
    col_ = colSel_ = c;
    return true;
}

QString Grid::text() const { return textMatrix(row_, col_); }
bool Grid::setText(const QString& text) { return setTextMatrix(row_, col_, text); }

QString Grid::textMatrix(int r, int c) const {
    QTableWidgetItem* it = cell(r, c);
    return it ? it->text() : QString();
}

bool Grid::setTextMatrix(int r, int c, const QString& text) {
    if (r < 0 || c < 0 || r >= rows() || c >= cols()) return false;
    ensureCell(r, c)->setText(text);
    return true;
}

void Grid::setCellPicture(const QImage& image) {
    if (row_ >= rows() || col_ >= cols()) return;
    QTableWidgetItem* it = ensureCell(row_, col_);
    it->setData(Qt::DecorationRole, image.isNull() ? QVariant() : QVariant(QPixmap::fromImage(image)));
    it->setData(PictureRole, !image.isNull());
}

bool Grid::hasCellPicture(int r, int c) const {
    QTableWidgetItem* it = cell(r, c);
    return it && it->data(PictureRole).toBool();
}

void Grid::setCellForeColor(qint64 vbColor) {
    if (row_ < rows() && col_ < cols()) ensureCell(row_, col_)->setForeground(vbColorToQColor(vbColor));
}

void Grid::setCellBackColor(qint64 vbColor) {
    if (row_ < rows() && col_ < cols()) ensureCell(row_, col_)->setBackground(vbColorToQColor(vbColor));
}

qint64 Grid::cellForeColor(int r, int c) const {
    QTableWidgetItem* it = cell(r, c);
    if (!it || it->foreground().style() == Qt::NoBrush) return 0;
    return qColorToVbColor(it->foreground().color());
}

void Grid::setCellAlignment(int alignment) {
    if (row_ < rows() && col_ < cols()) ensureCell(row_, col_)->setTextAlignment(flexAlignment(alignment));
}

void Grid::setCellFontBold(bool on) {
    if (row_ >= rows() || col_ >= cols()) return;
    QTableWidgetItem* it = ensureCell(row_, col_);
    QFont f = it->font();
    f.setBold(on);
    it->setFont(f);
}

double Grid::colWidth(int c) const { return pixelsToTwips(table_->columnWidth(c)); }

void Grid::setColWidth(int c, double twips) {
    if (c >= 0 && c < cols()) table_->setColumnWidth(c, std::max(0, twipsToPixels(twips)));
}

double Grid::rowHeight(int r) const { return pixelsToTwips(table_->rowHeight(r)); }

void Grid::setRowHeight(int r, double twips) {
    if (r >= 0 && r < rows()) table_->setRowHeight(r, std::max(0, twipsToPixels(twips)));
}

void Grid::setColAlignment(int c, int alignment) {
    for (int r = fixedRows_; r < rows(); ++r) ensureCell(r, c)->setTextAlignment(flexAlignment(alignment));
}

int Grid::topRow() const { return table_->rowAt(0); }

void Grid::setTopRow(int r) {
    if (QTableWidgetItem* it = ensureCell(std::clamp(r, 0, std::max(0, rows() - 1)), 0))
        table_->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

void Grid::addItem(const QString& tabSeparated, int at) {
    if (at < 0 || at > rows()) at = rows();
    table_->insertRow(at);
    const QStringList cells = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < cols(); ++c) ensureCell(at, c)->setText(cells.at(c));
    styleFixed();
}

void Grid::removeItem(int r) {
    if (r >= 0 && r < rows()) table_->removeRow(r);
}

void Grid::clear() {
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (QTableWidgetItem* it = cell(r, c)) it->setText({});
}

void Grid::operatorClick(int r, int c) {
    if (!enabled() || r < 0 || c < 0 || r >= rows() || c >= cols()) return;
    emit table_->cellClicked(r, c);
}

void Grid::operatorDblClick(int r, int c) {
    if (!enabled() || r < 0 || c < 0 || r >= rows() || c >= cols()) return;
    emit table_->cellClicked(r, c);
    emit table_->cellDoubleClicked(r, c);
}

bool Grid::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"rows")
        setRows(v.toInt());
    else if (n == u"cols")
        setCols(v.toInt());
    else if (n == u"fixedrows")
        setFixedRows(v.toInt());
    else if (n == u"fixedcols")
        setFixedCols(v.toInt());
    else if (n == u"row")
        setRow(v.toInt());
    else if (n == u"col")
        setCol(v.toInt());
    else if (n == u"text")
        setText(v.toString());
    else
        return Control::setProperty(name, v);
    return true;
}

QVariant Grid::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"rows") return rows();
    if (n == u"cols") return cols();
    if (n == u"row") return row_;
    if (n == u"col") return col_;
    if (n == u"text") return text();
    return Control::property(name);
}

}  // namespace tarvo::forms
