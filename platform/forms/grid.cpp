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
    m_table = new QTableWidget(2, 2, parentWidget());
    m_table->horizontalHeader()->hide();
    m_table->verticalHeader()->hide();
    m_table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_table->setSelectionMode(QAbstractItemView::SingleSelection);
    m_table->verticalHeader()->setDefaultSectionSize(twipsToPixels(240));
    m_table->horizontalHeader()->setDefaultSectionSize(twipsToPixels(960));
    connect(m_table, &QTableWidget::cellClicked, this, [this](int r, int c) {
        m_mouseRow = r;
        m_mouseCol = c;
        if (r >= m_fixedRows && c >= m_fixedCols) {
            m_row = m_rowSel = r;
            m_col = m_colSel = c;
        }
        fire(Event::Click);
    });
    connect(m_table, &QTableWidget::cellDoubleClicked, this, [this](int r, int c) {
        m_mouseRow = r;
        m_mouseCol = c;
        fire(Event::DblClick);
    });
    setWidget(m_table);
    styleFixed();
}

void Grid::trackMouse(const QPoint& viewportPos) {
    m_mouseRow = std::max(0, m_table->rowAt(viewportPos.y()));
    m_mouseCol = std::max(0, m_table->columnAt(viewportPos.x()));
}

int Grid::rows() const { return m_table->rowCount(); }
int Grid::cols() const { return m_table->columnCount(); }

void Grid::setRows(int n) {
    m_table->setRowCount(std::max(0, n));
    styleFixed();
}

void Grid::setCols(int n) {
    m_table->setColumnCount(std::max(0, n));
    styleFixed();
}

void Grid::setFixedRows(int n) {
    m_fixedRows = std::max(0, n);
    styleFixed();
}

void Grid::setFixedCols(int n) {
    m_fixedCols = std::max(0, n);
    styleFixed();
}

void Grid::styleFixed() {
    const QColor fixed = vbColorToQColor(vbButtonFace);
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c) {
            const bool isFixed = r < m_fixedRows || c < m_fixedCols;
            QTableWidgetItem* it = cell(r, c);
            if (!isFixed && !it) continue;
            it = ensureCell(r, c);
            it->setBackground(isFixed ? QBrush(fixed) : QBrush());
        }
}

QTableWidgetItem* Grid::cell(int r, int c) const {
    if (r < 0 || c < 0 || r >= rows() || c >= cols()) return nullptr;
    return m_table->item(r, c);
}

QTableWidgetItem* Grid::ensureCell(int r, int c) {
    QTableWidgetItem* it = m_table->item(r, c);
    if (!it) {
        it = new QTableWidgetItem;
        m_table->setItem(r, c, it);
    }
    return it;
}

bool Grid::setRow(int r) {
    if (r < 0 || r >= rows()) return false;
    m_row = m_rowSel = r;
    return true;
}

bool Grid::setCol(int c) {
    if (c < 0 || c >= cols()) return false;
    m_col = m_colSel = c;
    return true;
}

QString Grid::text() const { return textMatrix(m_row, m_col); }
bool Grid::setText(const QString& text) { return setTextMatrix(m_row, m_col, text); }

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
    if (m_row >= rows() || m_col >= cols()) return;
    QTableWidgetItem* it = ensureCell(m_row, m_col);
    it->setData(Qt::DecorationRole, image.isNull() ? QVariant() : QVariant(QPixmap::fromImage(image)));
    it->setData(PictureRole, !image.isNull());
}

bool Grid::hasCellPicture(int r, int c) const {
    QTableWidgetItem* it = cell(r, c);
    return it && it->data(PictureRole).toBool();
}

void Grid::setCellForeColor(qint64 vbColor) {
    if (m_row < rows() && m_col < cols()) ensureCell(m_row, m_col)->setForeground(vbColorToQColor(vbColor));
}

void Grid::setCellBackColor(qint64 vbColor) {
    if (m_row < rows() && m_col < cols()) ensureCell(m_row, m_col)->setBackground(vbColorToQColor(vbColor));
}

qint64 Grid::cellForeColor(int r, int c) const {
    QTableWidgetItem* it = cell(r, c);
    if (!it || it->foreground().style() == Qt::NoBrush) return 0;
    return qColorToVbColor(it->foreground().color());
}

void Grid::setCellAlignment(int alignment) {
    if (m_row < rows() && m_col < cols()) ensureCell(m_row, m_col)->setTextAlignment(flexAlignment(alignment));
}

void Grid::setCellFontBold(bool on) {
    if (m_row >= rows() || m_col >= cols()) return;
    QTableWidgetItem* it = ensureCell(m_row, m_col);
    QFont f = it->font();
    f.setBold(on);
    it->setFont(f);
}

double Grid::colWidth(int c) const { return pixelsToTwips(m_table->columnWidth(c)); }

void Grid::setColWidth(int c, double twips) {
    if (c >= 0 && c < cols()) m_table->setColumnWidth(c, std::max(0, twipsToPixels(twips)));
}

double Grid::rowHeight(int r) const { return pixelsToTwips(m_table->rowHeight(r)); }

void Grid::setRowHeight(int r, double twips) {
    if (r >= 0 && r < rows()) m_table->setRowHeight(r, std::max(0, twipsToPixels(twips)));
}

void Grid::setColAlignment(int c, int alignment) {
    for (int r = m_fixedRows; r < rows(); ++r) ensureCell(r, c)->setTextAlignment(flexAlignment(alignment));
}

int Grid::topRow() const { return m_table->rowAt(0); }

void Grid::setTopRow(int r) {
    if (QTableWidgetItem* it = ensureCell(std::clamp(r, 0, std::max(0, rows() - 1)), 0))
        m_table->scrollToItem(it, QAbstractItemView::PositionAtTop);
}

void Grid::addItem(const QString& tabSeparated, int at) {
    if (at < 0 || at > rows()) at = rows();
    m_table->insertRow(at);
    const QStringList cells = tabSeparated.split(QLatin1Char('\t'));
    for (int c = 0; c < cells.size() && c < cols(); ++c) ensureCell(at, c)->setText(cells.at(c));
    styleFixed();
}

void Grid::removeItem(int r) {
    if (r >= 0 && r < rows()) m_table->removeRow(r);
}

void Grid::clear() {
    for (int r = 0; r < rows(); ++r)
        for (int c = 0; c < cols(); ++c)
            if (QTableWidgetItem* it = cell(r, c)) it->setText({});
}

void Grid::operatorClick(int r, int c) {
    if (!enabled() || r < 0 || c < 0 || r >= rows() || c >= cols()) return;
    emit m_table->cellClicked(r, c);
}

void Grid::operatorDblClick(int r, int c) {
    if (!enabled() || r < 0 || c < 0 || r >= rows() || c >= cols()) return;
    emit m_table->cellClicked(r, c);
    emit m_table->cellDoubleClicked(r, c);
}

bool Grid::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"rows") setRows(v.toInt());
    else if (n == u"cols") setCols(v.toInt());
    else if (n == u"fixedrows") setFixedRows(v.toInt());
    else if (n == u"fixedcols") setFixedCols(v.toInt());
    else if (n == u"row") setRow(v.toInt());
    else if (n == u"col") setCol(v.toInt());
    else if (n == u"text") setText(v.toString());
    else return Control::setProperty(name, v);
    return true;
}

QVariant Grid::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"rows") return rows();
    if (n == u"cols") return cols();
    if (n == u"row") return m_row;
    if (n == u"col") return m_col;
    if (n == u"text") return text();
    return Control::property(name);
}

}  // namespace tarvo::forms
