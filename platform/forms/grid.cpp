/*
 * Keeps a table of cells and shows it through a Qt table view; the grid owns the data, and
 * FlexModel works out text, colours, alignment and font when the view paints. Presses and movement
 * keys go from FlexView to pressedOn or keyMove and on to moveTo, where writes of Row and Col also
 * arrive, so the cell events fire from one place. Changes to the number of rows or columns must
 * run inside FlexModel's begin and end calls, or the view works from stale counts. Changes to text
 * or look write the cells and repaint through changed().
 */
#include "platform/forms/grid.h"

#include "platform/forms/form.h"
#include "platform/forms/units.h"

#include <QAbstractTableModel>
#include <QCoreApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTableView>

namespace tarvo::forms {

namespace {

// The values run down the vertical places first: a / 3 picks left, centre or right and a % 3 picks
// top, centre or bottom. So 7 gives 7 / 3 = 2, right, and 7 % 3 = 1, vertically centred. Anything
// outside 0 to 8, including the -1 that stands for "not set", becomes left and vertically centred.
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

// Held in 64 bits so that the high bit does not make the value negative. That leaves -1 free to
// mean "no colour of its own" in a cell.
constexpr qint64 vbHighlight = 0x8000000DLL;
constexpr qint64 vbHighlightText = 0x8000000ELL;
constexpr double DefaultRowHeight = 240;  // twips
constexpr double DefaultColWidth = 960;

}  // namespace

// The cells as the view reads them; the grid keeps the data.
class FlexModel : public QAbstractTableModel {
public:
    explicit FlexModel(Grid* grid) : QAbstractTableModel(grid), grid_(grid) {}
    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->rows(); }
    int columnCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : grid_->cols(); }
    // Cells are enabled but not selectable, because the grid keeps its own selection and data()
    // paints it through the colour roles.
    Qt::ItemFlags flags(const QModelIndex&) const override { return Qt::ItemIsEnabled; }
    // Called by the view for each role while painting. An invalid index has row and column -1, so
    // cellAt answers null and the result is empty.
    QVariant data(const QModelIndex& index, int role) const override {
        const int r = index.row(), c = index.column();
        const Grid::Cell* cell = grid_->cellAt(r, c);
        if (!cell) return {};
        switch (role) {
            case Qt::DisplayRole: return cell->text;
            case Qt::DecorationRole: return cell->picture.isNull() ? QVariant() : QVariant(cell->picture);
            case Qt::ForegroundRole:
                // The selection colour wins over the cell's own colour; cellForeColor then settles
                // between the cell's, the fixed and the normal colour.
                return vbColorToQColor(grid_->isSelected(r, c) ? grid_->foreColorSel_ : grid_->cellForeColor(r, c));
            case Qt::BackgroundRole:
                return vbColorToQColor(grid_->isSelected(r, c) ? grid_->backColorSel_ : grid_->cellBackColor(r, c));
            case Qt::TextAlignmentRole: {
                // A cell in a fixed row or a fixed column counts as fixed, and takes its column's
                // entry from fixedAlignment_ instead of colAlignment_. The cell's own alignment,
                // when 0 or more, comes before both. With -1 in the cell and -1 in the column,
                // flexAlignment falls back to left and vertically centred.
                const bool fixed = r < grid_->fixedRows_ || c < grid_->fixedCols_;
                const auto& columns = fixed ? grid_->fixedAlignment_ : grid_->colAlignment_;
                const int a = cell->alignment >= 0 ? cell->alignment : columns[std::size_t(c)];
                return int(flexAlignment(a));
            }
            case Qt::FontRole: {
                // An empty answer leaves the view's own font in use, so a font is built only for
                // cells that are bold or have their own size.
                if (!cell->bold && cell->fontSize <= 0) return {};
                QFont f = grid_->font();
                f.setBold(cell->bold);
                if (cell->fontSize > 0) f.setPointSizeF(cell->fontSize);
                return f;
            }
            default: return {};
        }
    }
    // The change has to run between the two calls: Qt wants to be told before the data changes and
    // again after it, and the view drops what it remembers about the old shape.
    void reset(const std::function<void()>& change) {
        beginResetModel();
        change();
        endResetModel();
    }
    // Qt takes the last row inclusively, so at = 2 and count = 3 announce rows 2 to 4. The count
    // must be at least 1, and the change must add exactly that many rows.
    void insertRowsAt(int at, int count, const std::function<void()>& change) {
        beginInsertRows({}, at, at + count - 1);
        change();
        endInsertRows();
    }
    // The rows must still exist when beginRemoveRows runs, so the erasing belongs in the change
    // and not before the call.
    void removeRowsAt(int at, int count, const std::function<void()>& change) {
        beginRemoveRows({}, at, at + count - 1);
        change();
        endRemoveRows();
    }

private:
    Grid* grid_;
};

// The view hands the operator's presses and keys to the grid, which moves the current cell
// as a flex grid does (never onto a fixed cell by a click, never by a right click).
class FlexView : public QTableView {
public:
    FlexView(Grid* grid, QWidget* parent) : QTableView(parent), grid_(grid) {}

protected:
    // QTableView's own handler is not called, so the table does no selecting or current cell moves
    // of its own. The focus is taken before pressedOn, so handlers run by the move find the view
    // already asked to take it. A press beside the cells reaches no cell.
    void mousePressEvent(QMouseEvent* e) override {
        const QModelIndex at = indexAt(e->position().toPoint());
        setFocus(Qt::MouseFocusReason);
        if (at.isValid()) grid_->pressedOn(at.row(), at.column(), e->button());
        e->accept();
    }
    // Swallowed so that dragging does not start the table view's own selection or scrolling.
    void mouseMoveEvent(QMouseEvent* e) override { e->accept(); }
    void mouseReleaseEvent(QMouseEvent* e) override { e->accept(); }
    void mouseDoubleClickEvent(QMouseEvent* e) override { e->accept(); }
    void keyPressEvent(QKeyEvent* e) override {
        switch (e->key()) {
            case Qt::Key_Up:
            case Qt::Key_Down:
            case Qt::Key_Left:
            case Qt::Key_Right:
            case Qt::Key_Home:
            case Qt::Key_End:
            case Qt::Key_PageUp:
            case Qt::Key_PageDown:
                // These keys must not reach QTableView, which would move its own current index
                // without updating Row and Col or running the cell events.
                grid_->keyMove(e->key());
                e->accept();
                return;
            default: QTableView::keyPressEvent(e);
        }
    }
    void focusInEvent(QFocusEvent* e) override {
        QTableView::focusInEvent(e);
        // With highLight 2 the selection colours depend on the focus, so the whole range changes
        // look, not just the current cell.
        if (grid_->highLight() == 2) viewport()->update();
    }
    void focusOutEvent(QFocusEvent* e) override {
        QTableView::focusOutEvent(e);
        if (grid_->highLight() == 2) viewport()->update();
    }

private:
    Grid* grid_;
};

// A new grid has 2 rows and 2 columns, one of each fixed, which makes (1, 1) its one movable cell
// and its current cell. The sizes of cells_, colAlignment_ and fixedAlignment_ must agree with
// cols_ before the model is attached, since the view then starts reading them.
Grid::Grid(Form* form, Control* container, int tab)
    : Control(ControlKind::Grid, form, container, tab),
      backColorFixed_(vbButtonFace),
      foreColorFixed_(vbButtonText),
      backColorSel_(vbHighlight),
      foreColorSel_(vbHighlightText) {
    // Written directly because setForeColor and setBackColor repaint through view_, which is not
    // set until further down.
    foreColor_ = vbWindowText;
    backColor_ = vbWindowBackground;
    cells_.assign(2, std::vector<Cell>(std::size_t(cols_)));
    colAlignment_.assign(std::size_t(cols_), -1);
    fixedAlignment_.assign(std::size_t(cols_), -1);
    model_ = new FlexModel(this);
    view_ = new FlexView(this, parentWidget());
    view_->setModel(model_);
    view_->horizontalHeader()->hide();
    view_->verticalHeader()->hide();
    // With a minimum of 0 a row or column can be made as small as 0 pixels.
    view_->horizontalHeader()->setMinimumSectionSize(0);
    view_->verticalHeader()->setMinimumSectionSize(0);
    view_->verticalHeader()->setDefaultSectionSize(twipsToPixels(DefaultRowHeight));
    view_->horizontalHeader()->setDefaultSectionSize(twipsToPixels(DefaultColWidth));
    view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Qt's selection stays off, as isSelected decides which cells show in the selection colours.
    view_->setSelectionMode(QAbstractItemView::NoSelection);
    view_->setWordWrap(false);
    view_->setTextElideMode(Qt::ElideNone);
    view_->setFocusPolicy(Qt::StrongFocus);
    view_->setAutoScroll(false);  // code moving the current cell does not scroll the grid
    setWidget(view_);
    showCurrent();
}

Grid::~Grid() = default;

QTableView* Grid::table() const { return view_; }

// The one bounds check for cell access. Callers rely on the null result when the grid has no rows
// or the current cell lies outside it. The pointer goes stale once rows or columns are added or
// removed.
const Grid::Cell* Grid::cellAt(int r, int c) const {
    if (r < 0 || c < 0 || r >= rows() || c >= cols_) return nullptr;
    return &cells_[std::size_t(r)][std::size_t(c)];
}

Grid::Cell* Grid::cellAt(int r, int c) {
    if (r < 0 || c < 0 || r >= rows() || c >= cols_) return nullptr;
    return &cells_[std::size_t(r)][std::size_t(c)];
}

void Grid::changed() {
    if (view_) view_->viewport()->update();
}

// Brings the view's current index in line with row_ and col_. NoUpdate leaves Qt's selection
// alone, and a cell outside the grid leaves the index as it was.
void Grid::showCurrent() {
    if (const QModelIndex i = model_->index(row_, col_); i.isValid())
        view_->selectionModel()->setCurrentIndex(i, QItemSelectionModel::NoUpdate);
    changed();
}

// ---------------------------------------------------------------- size

bool Grid::setRows(int n) {
    if (n < 0 || n < fixedRows_) return false;
    const int old = rows();
    if (n > old)
        model_->insertRowsAt(old, n - old,
                             [&] { cells_.resize(std::size_t(n), std::vector<Cell>(std::size_t(cols_))); });
    else if (n < old)
        model_->removeRowsAt(n, old - n, [&] { cells_.resize(std::size_t(n)); });
    // Runs after the rows are gone, so LeaveCell still sees the old Row but Text reads empty. With
    // no rows left there is nowhere to move, and row_ keeps its value.
    if (row_ >= n && n > 0) moveTo(n - 1, col_);
    // Covers a cut that removes just the far end of the selection: with Row 2 and RowSel 9,
    // setRows(5) leaves Row alone and brings RowSel to 4, without a SelChange.
    rowSel_ = std::min(rowSel_, std::max(0, n - 1));
    showCurrent();
    return true;
}

bool Grid::setCols(int n) {
    if (n < 0 || n < fixedCols_) return false;
    // cols_, the cells of each row and both alignment lists must change together, because data()
    // indexes the lists by column without a check of its own. The reset also clears the view's
    // current index, which showCurrent sets again below.
    model_->reset([&] {
        cols_ = n;
        for (auto& r : cells_) r.resize(std::size_t(n));
        colAlignment_.resize(std::size_t(n), -1);
        fixedAlignment_.resize(std::size_t(n), -1);
    });
    if (col_ >= n && n > 0) moveTo(row_, n - 1);
    colSel_ = std::min(colSel_, std::max(0, n - 1));
    showCurrent();
    return true;
}

bool Grid::setFixedRows(int n) {
    // Zero is accepted even for a grid without rows. The current cell is not moved, so it may end
    // up inside the fixed rows until toFirstMovableCell or another move.
    if (n < 0 || (n > 0 && n >= rows())) return false;
    fixedRows_ = n;
    changed();
    return true;
}

bool Grid::setFixedCols(int n) {
    if (n < 0 || (n > 0 && n >= cols_)) return false;
    fixedCols_ = n;
    changed();
    return true;
}

// Read back from whole pixels, so the answer can differ a little from the twips that were set.
double Grid::colWidth(int c) const { return pixelsToTwips(view_->columnWidth(c)); }

void Grid::setColWidth(int c, double twips) {
    if (c >= 0 && c < cols_) view_->setColumnWidth(c, std::max(0, twipsToPixels(twips)));
}

double Grid::rowHeight(int r) const { return pixelsToTwips(view_->rowHeight(r)); }

void Grid::setRowHeight(int r, double twips) {
    if (r >= 0 && r < rows()) view_->setRowHeight(r, std::max(0, twipsToPixels(twips)));
}

// ---------------------------------------------------------------- current cell and selection

void Grid::moveTo(int r, int c) {
    // Moving to the same cell still collapses a wider selection, but runs no LeaveCell, EnterCell
    // or RowColChange.
    if (r == row_ && c == col_) {
        setSelection(r, c);
        return;
    }
    fire(Event::LeaveCell);
    row_ = r;
    col_ = c;
    fire(Event::EnterCell);
    fire(Event::RowColChange);
    setSelection(r, c);
    showCurrent();
}

void Grid::setSelection(int rowSel, int colSel) {
    // Without this test, setting the same range again would run SelChange for nothing.
    if (rowSel == rowSel_ && colSel == colSel_) return;
    rowSel_ = rowSel;
    colSel_ = colSel;
    changed();
    fire(Event::SelChange);
}

bool Grid::setRow(int r) {
    if (r < 0 || r >= rows()) return false;
    moveTo(r, col_);
    return true;
}

bool Grid::setCol(int c) {
    if (c < 0 || c >= cols_) return false;
    moveTo(row_, c);
    return true;
}

void Grid::setRowSel(int r) {
    if (r >= 0 && r < rows()) setSelection(r, colSel_);
}

void Grid::setColSel(int c) {
    if (c >= 0 && c < cols_) setSelection(rowSel_, c);
}

void Grid::setSelectionMode(int mode) {
    selectionMode_ = std::clamp(mode, 0, 2);
    changed();
}

void Grid::setHighLight(int mode) {
    highLight_ = std::clamp(mode, 0, 2);
    changed();
}

// Either end of the range may be the larger, so Row 5 with RowSel 2 covers rows 2 to 5. Whole-row
// and whole-column modes ignore the other direction. Fixed cells do not take the selection
// colours.
bool Grid::isSelected(int r, int c) const {
    if (highLight_ == 0 || (highLight_ == 2 && !view_->hasFocus())) return false;
    if (r < fixedRows_ || c < fixedCols_) return false;
    const bool inRows = r >= std::min(row_, rowSel_) && r <= std::max(row_, rowSel_);
    const bool inCols = c >= std::min(col_, colSel_) && c <= std::max(col_, colSel_);
    switch (selectionMode_) {
        case 1: return inRows;
        case 2: return inCols;
        // In free mode a selection of just the current cell is not highlighted. Once the range is
        // wider, the current cell takes the selection colours with the rest.
        default: return inRows && inCols && !(r == row_ && c == col_ && rowSel_ == row_ && colSel_ == col_);
    }
}

void Grid::toFirstMovableCell() {
    // When all rows are fixed, or there are none, this stays at the last row or at 0.
    const int r = std::min(fixedRows_, std::max(0, rows() - 1));
    const int c = std::min(fixedCols_, std::max(0, cols_ - 1));
    moveTo(r, c);
}

// rowAt gives -1 when no row lies at the top edge; the maximum turns that into the first movable
// row.
int Grid::topRow() const { return std::max(fixedRows_, view_->rowAt(0)); }

void Grid::setTopRow(int r) {
    const QModelIndex i = model_->index(std::clamp(r, 0, std::max(0, rows() - 1)), std::max(0, fixedCols_));
    if (i.isValid()) view_->scrollTo(i, QAbstractItemView::PositionAtTop);
}

// ---------------------------------------------------------------- texts

QString Grid::text() const { return textMatrix(row_, col_); }
// Writes to the range with FillStyle 1, otherwise to the current cell. False means that no cell
// was there to write to.
bool Grid::setText(const QString& text) {
    bool any = false;
    forEachTarget([&](Cell& cell) {
        cell.text = text;
        any = true;
    });
    return any;
}

QString Grid::textMatrix(int r, int c) const {
    const Cell* cell = cellAt(r, c);
    return cell ? cell->text : QString();
}

bool Grid::setTextMatrix(int r, int c, const QString& text) {
    Cell* cell = cellAt(r, c);
    if (!cell) return false;
    cell->text = text;
    changed();
    return true;
}

// A position outside 0 to rows() appends, as does the default -1. With 2 columns, "a", "b" and "c"
// between tabs fill the row with "a" and "b" and drop "c"; with too few parts the remaining cells
// stay empty.
void Grid::addItem(const QString& tabSeparated, int at) {
    if (at < 0 || at > rows()) at = rows();
    model_->insertRowsAt(at, 1, [&] {
        std::vector<Cell> row(static_cast<std::size_t>(cols_));
        const QStringList parts = tabSeparated.split(QLatin1Char('\t'));
        for (int c = 0; c < parts.size() && c < cols_; ++c) row[std::size_t(c)].text = parts.at(c);
        cells_.insert(cells_.begin() + at, std::move(row));
    });
    if (row_ >= at && rows() > 1 && at < rows() - 1) ++row_;
    showCurrent();
}

// Refused when fewer rows than FixedRows would remain: with one fixed row, the last remaining row
// cannot be removed.
void Grid::removeItem(int r) {
    if (r < 0 || r >= rows() || rows() - 1 < fixedRows_) return;
    model_->removeRowsAt(r, 1, [&] { cells_.erase(cells_.begin() + r); });
    if (row_ >= rows()) row_ = std::max(0, rows() - 1);
    rowSel_ = std::min(rowSel_, std::max(0, rows() - 1));
    showCurrent();
}

// The texts of the fixed cells go too.
void Grid::clear() {
    for (auto& r : cells_)
        for (Cell& c : r) c.text.clear();
    changed();
}

void Grid::setWordWrap(bool on) {
    wordWrap_ = on;
    view_->setWordWrap(on);
    changed();
}

// ---------------------------------------------------------------- cell look

template <class Fn>
void Grid::forEachTarget(Fn fn) {
    // Works on the rectangle between (row_, col_) and (rowSel_, colSel_), whichever corner comes
    // first, fixed cells included. Places outside the grid are skipped. The repaint is asked for
    // once, after the whole fill.
    if (fillStyle_ == 1) {
        for (int r = std::min(row_, rowSel_); r <= std::max(row_, rowSel_); ++r)
            for (int c = std::min(col_, colSel_); c <= std::max(col_, colSel_); ++c)
                if (Cell* cell = cellAt(r, c)) fn(*cell);
    } else if (Cell* cell = cellAt(row_, col_)) {
        fn(*cell);
    }
    changed();
}

// A null image has cache key 0, the same as the starting pictureKey_, so picture_ is then already
// the null pixmap that removes a picture. The cells share one pixmap's data, as QPixmap copies are
// implicitly shared.
void Grid::setCellPicture(const QImage& image) {
    // A fill sets the same one or two pictures on every row: convert each once.
    if (image.cacheKey() != pictureKey_) {
        pictureKey_ = image.cacheKey();
        picture_ = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
    }
    forEachTarget([&](Cell& cell) { cell.picture = picture_; });
}

// Passing -1 takes the cell's own colour away, and cellForeColor falls back to the grid's; 0 is a
// real colour, not "none".
void Grid::setCellForeColor(qint64 vbColor) {
    forEachTarget([&](Cell& cell) { cell.fore = vbColor; });
}

void Grid::setCellBackColor(qint64 vbColor) {
    forEachTarget([&](Cell& cell) { cell.back = vbColor; });
}

void Grid::setCellAlignment(int alignment) {
    forEachTarget([&](Cell& cell) { cell.alignment = alignment; });
}

void Grid::setCellFontBold(bool on) {
    forEachTarget([&](Cell& cell) { cell.bold = on; });
}

// A size of 0 or less gives the cell back the grid's size.
void Grid::setCellFontSize(double points) {
    forEachTarget([&](Cell& cell) { cell.fontSize = points; });
}

bool Grid::cellFontBold() const {
    const Cell* cell = cellAt(row_, col_);
    return cell ? cell->bold || font().bold() : font().bold();
}

double Grid::cellFontSize() const {
    const Cell* cell = cellAt(row_, col_);
    return cell && cell->fontSize > 0 ? cell->fontSize : font().pointSizeF();
}

bool Grid::hasCellPicture(int r, int c) const {
    const Cell* cell = cellAt(r, c);
    return cell && !cell->picture.isNull();
}

qint64 Grid::cellForeColor(int r, int c) const {
    const Cell* cell = cellAt(r, c);
    if (cell && cell->fore != -1) return cell->fore;
    return r < fixedRows_ || c < fixedCols_ ? foreColorFixed_ : foreColor_;
}

// The order is the cell's own colour, then the fixed colour for a cell in a fixed row or column,
// then the normal one. With one fixed row, cell (0, 3) without its own colour shows
// backColorFixed_.
qint64 Grid::cellBackColor(int r, int c) const {
    const Cell* cell = cellAt(r, c);
    if (cell && cell->back != -1) return cell->back;
    return r < fixedRows_ || c < fixedCols_ ? backColorFixed_ : backColor_;
}

void Grid::setColAlignment(int c, int alignment) {
    if (c < 0 || c >= cols_) return;
    colAlignment_[std::size_t(c)] = alignment;
    changed();
}

void Grid::setFixedAlignment(int c, int alignment) {
    if (c < 0 || c >= cols_) return;
    fixedAlignment_[std::size_t(c)] = alignment;
    changed();
}

void Grid::setBackColorFixed(qint64 vbColor) {
    backColorFixed_ = vbColor;
    changed();
}
void Grid::setForeColorFixed(qint64 vbColor) {
    foreColorFixed_ = vbColor;
    changed();
}
void Grid::setBackColorSel(qint64 vbColor) {
    backColorSel_ = vbColor;
    changed();
}
void Grid::setForeColorSel(qint64 vbColor) {
    foreColorSel_ = vbColor;
    changed();
}
// Reaches the movable cells that have no colour of their own; fixed cells follow
// setForeColorFixed.
void Grid::setForeColor(qint64 vbColor) {
    foreColor_ = vbColor;
    changed();
}
void Grid::setBackColor(qint64 vbColor) {
    backColor_ = vbColor;
    changed();
}

// ---------------------------------------------------------------- cell place

QRect Grid::currentRectPixels() const {
    const QModelIndex i = model_->index(row_, col_);
    if (!i.isValid()) return {};
    // visualRect counts from the viewport, which sits inside the view's frame. Adding the
    // viewport's position makes the place count from the view's corner: a cell at 64 in a viewport
    // placed at 1 gives 65. A cell scrolled out of sight gives a place outside the viewport.
    return view_->visualRect(i).translated(view_->viewport()->pos());
}

double Grid::cellLeft() const { return pixelsToTwips(currentRectPixels().left()); }
double Grid::cellTop() const { return pixelsToTwips(currentRectPixels().top()); }
double Grid::cellWidth() const { return pixelsToTwips(currentRectPixels().width()); }
double Grid::cellHeight() const { return pixelsToTwips(currentRectPixels().height()); }

// ---------------------------------------------------------------- the operator

void Grid::trackMouse(const QPoint& viewportPos) {
    mouseRow_ = std::max(0, view_->rowAt(viewportPos.y()));
    mouseCol_ = std::max(0, view_->columnAt(viewportPos.x()));
}

void Grid::pressedOn(int r, int c, Qt::MouseButton button) {
    // Recorded before the test, so that MouseRow and MouseCol also tell of right clicks and clicks
    // on fixed cells.
    mouseRow_ = r;
    mouseCol_ = c;
    if (button != Qt::LeftButton || r < fixedRows_ || c < fixedCols_) return;
    moveTo(r, c);
}

void Grid::keyMove(int key) {
    const int firstRow = fixedRows_, firstCol = fixedCols_;
    const int lastRow = rows() - 1, lastCol = cols_ - 1;
    if (lastRow < firstRow || lastCol < firstCol) return;
    // A page is the number of rows of the current height that fit, at least one: 200 pixels at 16
    // a row give 12. The inner maximum keeps a row of height 0 from causing a division by zero.
    const int page = std::max(1, view_->viewport()->height() / std::max(1, view_->rowHeight(row_)));
    // Code may have put the current cell on a fixed cell; the keys then count from the first
    // movable row or column.
    int r = std::max(row_, firstRow), c = std::max(col_, firstCol);
    switch (key) {
        case Qt::Key_Up: r = std::max(firstRow, r - 1); break;
        case Qt::Key_Down: r = std::min(lastRow, r + 1); break;
        case Qt::Key_Left: c = std::max(firstCol, c - 1); break;
        case Qt::Key_Right: c = std::min(lastCol, c + 1); break;
        case Qt::Key_Home: c = firstCol; break;
        case Qt::Key_End: c = lastCol; break;
        case Qt::Key_PageUp: r = std::max(firstRow, r - page); break;
        case Qt::Key_PageDown: r = std::min(lastRow, r + page); break;
        default: return;
    }
    moveTo(r, c);
    // The view's automatic scrolling is off, so the new cell has to be brought into sight here.
    view_->scrollTo(model_->index(r, c));
}

// Sends real mouse events to the viewport, so the click takes the operator's path through
// mousePressEvent and pressedOn. sendEvent returns when the handlers are done, so their effects
// are in place afterwards.
void Grid::operatorClick(int r, int c, Qt::MouseButton button) {
    const QModelIndex i = model_->index(r, c);
    if (!enabled() || !i.isValid()) return;
    // Scrolled first, as the centre taken below must lie inside the viewport for indexAt to find
    // the cell.
    view_->scrollTo(i);
    QWidget* port = view_->viewport();
    const QPointF at = view_->visualRect(i).center();
    const QPointF global = port->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &press);
    // Qt's convention for a release: the button that changed is named, but it is no longer among
    // those held down.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(port, &release);
}

void Grid::operatorDblClick(int r, int c) {
    const QModelIndex i = model_->index(r, c);
    if (!enabled() || !i.isValid()) return;
    // A double click arrives as press, release, double click, release, so a full click comes first
    // and moves the current cell before the double click is sent.
    operatorClick(r, c);
    QWidget* port = view_->viewport();
    const QPointF at = view_->visualRect(i).center();
    QMouseEvent dbl(QEvent::MouseButtonDblClick, at, port->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
    QCoreApplication::sendEvent(port, &dbl);
    QMouseEvent release(QEvent::MouseButtonRelease, at, port->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(port, &release);
}

// ---------------------------------------------------------------- by name

bool Grid::setProperty(const QString& name, const QVariant& v) {
    const QString n = name.toLower();
    if (n == u"rows") return setRows(v.toInt());
    if (n == u"cols") return setCols(v.toInt());
    if (n == u"fixedrows") return setFixedRows(v.toInt());
    if (n == u"fixedcols") return setFixedCols(v.toInt());
    if (n == u"row") return setRow(v.toInt());
    if (n == u"col") return setCol(v.toInt());
    if (n == u"text")
        setText(v.toString());
    else if (n == u"wordwrap")
        setWordWrap(v.toBool());
    else if (n == u"selectionmode")
        setSelectionMode(v.toInt());
    else if (n == u"highlight")
        setHighLight(v.toInt());
    else if (n == u"fillstyle")
        setFillStyle(v.toInt());
    else if (n == u"backcolorfixed")
        setBackColorFixed(v.toLongLong());
    else if (n == u"forecolorfixed")
        setForeColorFixed(v.toLongLong());
    else if (n == u"backcolorsel")
        setBackColorSel(v.toLongLong());
    else if (n == u"forecolorsel")
        setForeColorSel(v.toLongLong());
    else if (n == u"focusrect" || n == u"scrollbars" || n == u"gridlines" || n == u"allowuserresizing" ||
             n == u"allowbigselection" || n == u"appearance" || n == u"borderstyle")
        return true;  // the look of this platform's grid
    else
        return Control::setProperty(name, v);
    return true;
}

// Text reads the current cell alone, even when FillStyle 1 makes a write go to the whole range.
QVariant Grid::property(const QString& name) const {
    const QString n = name.toLower();
    if (n == u"rows") return rows();
    if (n == u"cols") return cols();
    if (n == u"fixedrows") return fixedRows_;
    if (n == u"fixedcols") return fixedCols_;
    if (n == u"row") return row_;
    if (n == u"col") return col_;
    if (n == u"rowsel") return rowSel_;
    if (n == u"colsel") return colSel_;
    if (n == u"text") return text();
    if (n == u"mouserow") return mouseRow_;
    if (n == u"mousecol") return mouseCol_;
    if (n == u"wordwrap") return wordWrap_;
    return Control::property(name);
}

}  // namespace tarvo::forms
