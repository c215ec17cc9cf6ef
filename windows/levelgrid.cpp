/*
 * Lists a level table's points in a grid, lets the operator edit them there and interpolates the
 * gaps between plain points. ResultGrid ties this to a window: fill rebuilds the rows, a click
 * highlights a point and loads it into tbEditLevel, and Enter there stores the level and moves to
 * the next row. Grid row r stands for point r - 1, and decoded levels are in tenths of a dB. The
 * highlighted row is a variable of the caller, kept between clicks so that the old highlight can
 * be undone.
 */
#include "windows/levelgrid.h"

#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/units.h"
#include "windows/boxtext.h"

#include <QPainter>
#include <cmath>

namespace tarvo::windows {

namespace {

constexpr qint64 kHighlight = 0x8000000DLL;  // the system's selection colour
constexpr int kFlexCentre = 4;

QImage blankPicture() {
    QImage image(12, 16, QImage::Format_RGB32);
    image.fill(Qt::white);
    return image;
}

// Takes the window's own Image1 picture when it has one; the fallback is drawn only when the
// control is missing or its picture is null.
QImage pictureOf(Form& w, int index, QImage (*fallback)()) {
    if (auto* image = w.image(QStringLiteral("Image1"), index); image && !image->picture().isNull())
        return image->picture();
    return fallback();
}

}  // namespace

QImage plainPointPicture() {
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 160, 0), 2));
    p.drawLine(QPointF(2, 8.5), QPointF(5, 11.5));
    p.drawLine(QPointF(5, 11.5), QPointF(10, 4));
    return image;
}

QImage changedPointPicture() {
    QImage image = blankPicture();
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(220, 0, 0));
    p.drawEllipse(QRectF(2.5, 4.5, 7, 7));
    return image;
}

// With start 30 and step 0.5, linear point 4 lies at 32. With start 150 and step 1 in percent,
// point 2 lies at 150 x 1.01^2 = 153.015.
double pointFrequency(const LevelTableView& t, int i) {
    if (t.linear) return double(t.start + float(i) * t.step);
    return double(t.start) * std::pow(1.0 + double(t.step) / 100.0, double(i));
}

int fillLevelGrid(Form& w, forms::Grid& grid, const LevelTableView& t, double levelColumnWidth,
                  const LevelGridTexts& texts) {
    w.setCursor(Qt::WaitCursor);
    // The fixed row is given up before the grid shrinks to one row, and set again only once there
    // are two, so the header is never the sole row.
    grid.setFixedRows(0);
    grid.setRows(1);
    grid.setRows(2);
    grid.setFixedRows(1);
    grid.setColWidth(0, 960);
    grid.setColWidth(1, levelColumnWidth);
    grid.setColAlignment(1, kFlexCentre);
    grid.setTextMatrix(0, 0, texts.frequencyHeader);
    grid.setTextMatrix(0, 1, texts.levelHeader);
    DoEventsOnce();
    grid.setRows(model::TablePoints + 1);
    const QImage plain = pictureOf(w, 1, plainPointPicture);
    const QImage changed = pictureOf(w, 0, changedPointPicture);
    int written = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        double f = pointFrequency(t, i);
        // The first point at or past the stop is shown as the stop itself and ends the list: a
        // linear 30 to 100 in steps of 30 gives 30, 60, 90, 100. Written as a negation, the test
        // also ends the loop on a frequency that is not a number. With a zero step below the stop,
        // the table's size ends it.
        const bool reachedStop = !(f < double(t.stop));
        if (reachedStop) f = t.stop;
        qint16 flag = 0;
        const qint16 level = model::RadUnpackTableWord((*t.levels)[std::size_t(i)], flag, t.genMinLevel);
        const int row = i + 1;
        grid.setTextMatrix(row, 0, masked(float(f), "####0.000"));
        grid.setTextMatrix(row, 1,
                           flag == model::TableFlagEmpty ? QStringLiteral("-----") : masked(level / 10.0f, "#0.0"));
        grid.setRow(row);
        grid.setCol(1);
        grid.setCellPicture(flag == model::TableFlagPlain ? plain : changed);
        written = row;
        if (i == 15) DoEventsOnce();
        if (reachedStop) break;
    }
    // The rows were made for a full table; this cuts the unused ones and keeps the header.
    grid.setRows(written + 1);
    w.unsetCursor();
    return written;
}

// Only plain points serve as ends of a gap, so points changed by an earlier run are computed
// afresh. With plain levels 100 at point 2 and 130 at point 5 the slope is 10, and points 3 and 4
// become 110 and 120 tenths. With fewer than two plain points nothing is written.
void fillTableGaps(std::array<qint16, model::TablePoints>& levels) {
    int last = -1;
    qint16 lastLevel = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        qint16 flag = 0;
        const qint16 level = model::RadUnpackTableWord(levels[std::size_t(i)], flag, 0);
        if (flag != model::TableFlagPlain) continue;
        if (last >= 0 && i > last + 1) {
            const double slope = double(level - lastLevel) / double(i - last);
            for (int j = last + 1; j < i; ++j) {
                const qint16 tenths = vb::CInt(double(lastLevel) + slope * double(j - last));
                levels[std::size_t(j)] = model::encodeChangedTableWord(tenths / 10.0);
            }
        }
        last = i;
        lastLevel = level;
    }
}

void levelGridClick(Form& w, forms::Grid& grid, const LevelTableView& t, qint16& highlightedRow) {
    if (grid.row() < 1 && grid.rows() > 1) grid.setRow(1);
    const int row = grid.row();
    if (row < 1 || row > model::TablePoints) return;
    qint16 flag = 0;
    const qint16 level = model::RadUnpackTableWord((*t.levels)[std::size_t(row - 1)], flag, t.genMinLevel);
    // Cell colours apply to the current cell, so the grid visits the old row and then returns to
    // the clicked one. Clearing comes before painting, which keeps the highlight when both are the
    // same row.
    if (highlightedRow >= 1 && highlightedRow < grid.rows()) {
        grid.setRow(highlightedRow);
        grid.setCol(1);
        grid.setCellBackColor(vbWhite);
        grid.setCellForeColor(vbBlack);
        grid.setRow(row);
    }
    grid.setCol(1);
    grid.setCellBackColor(kHighlight);
    grid.setCellForeColor(vbWhite);
    highlightedRow = qint16(row);
    auto* edit = w.textBox(QStringLiteral("tbEditLevel"));
    if (edit)
        edit->setText(flag == model::TableFlagEmpty ? QStringLiteral(" ---- ")
                                                    : plain(level / 10.0f) + QStringLiteral(" dBm"));
    if (auto* remove = w.find(QStringLiteral("cmdEditRemove"))) remove->setEnabled(flag == model::TableFlagPlain);
    if (edit && edit->visible()) {
        edit->setFocus();
        edit->setSelStart(0);
        // Ten characters cover a text as long as "-129.9 dBm", so typing replaces the whole level.
        edit->setSelLength(10);
    }
}

void editLevelEnter(Form& w, forms::Grid& grid, const LevelTableView& t, qint16& highlightedRow) {
    auto* edit = w.textBox(QStringLiteral("tbEditLevel"));
    if (!edit) return;
    const int row = grid.row();
    // A text with dashes is an empty point left as it is: nothing is stored and the edit only
    // moves on.
    if (!edit->text().contains(QLatin1String("---"))) {
        bool isNumber = false;
        const double value = readNumber(edit->text(), &isNumber);
        bool overflow = false;
        const qint16 tenths = vb::CInt(value * 10.0, &overflow);
        // The limits apply after rounding to tenths: 14.94 becomes 149 and passes, 14.96 becomes
        // 150 and is refused. The row is checked here because it indexes the table below.
        if (!isNumber || overflow || tenths < -1299 || tenths > 149 || row < 1 || row > model::TablePoints) {
            edit->setText(QStringLiteral("ERROR"));
            edit->setSelStart(0);
            edit->setSelLength(int(edit->text().size()));
            return;
        }
        (*t.levels)[std::size_t(row - 1)] = model::encodeTableWord(tenths / 10.0);
        grid.setCol(1);
        grid.setCellPicture(pictureOf(w, 1, plainPointPicture));
        grid.setText(masked(tenths / 10.0f, "#0.0"));
    }
    // the next row, when the grid has one
    const int next = row + 1;
    if (grid.rows() > next) {
        grid.setRowSel(next);
        grid.setColSel(1);
        grid.setRow(next);
    }
    // On the last row this reloads the same point, so the box and the remove button show what was
    // just stored.
    levelGridClick(w, grid, t, highlightedRow);
}

// Changes nothing unless both frames, both grids and the picture exist. Each grid is kept 480
// twips lower than its frame. In a picture 7000 wide, mode 2 puts the result frame at 7000 - 3225
// - 100 = 3675.
void layoutSetupGrids(Form& w, qint32 mode, const GridLayoutRules& rules) {
    forms::Control* picture = w.find(QStringLiteral("pctSetupTable"));
    forms::Control* measures = w.find(QStringLiteral("frTable"), 0);
    forms::Control* result = w.find(QStringLiteral("frTable"), 1);
    forms::Control* measuresGrid = w.find(QStringLiteral("gridMakeTable"), 0);
    forms::Control* resultGrid = w.find(QStringLiteral("gridMakeTable"), 1);
    if (!picture || !measures || !result || !measuresGrid || !resultGrid) return;
    const double width = picture->width();
    const double height = picture->height();
    constexpr double frameWidth = 3225;
    auto showResult = [&](double left) {
        result->setVisible(true);
        result->move(left, 0, frameWidth, height - 120);
        resultGrid->setHeight(height - 600);
    };
    switch (mode) {
        case 0:
            measures->setVisible(false);
            showResult(width / 2 - frameWidth / 2);
            break;
        case 1:
            measures->setVisible(true);
            if (rules.stretchMeasures) {
                measures->move(measures->left(), 0, width - 150, height - 120);
                measuresGrid->setWidth(width - 500);
            } else {
                measures->move(width / 2 - frameWidth / 2, 0, frameWidth, height - 120);
            }
            measuresGrid->setHeight(height - 600);
            result->setVisible(false);
            break;
        case 2:
            measures->setVisible(true);
            if (rules.stretchMeasures) {
                measures->move(measures->left(), 0, width - 250 - frameWidth, height - 120);
                measuresGrid->setWidth(width - 600 - frameWidth);
            } else {
                measures->move(60, 0, frameWidth, height - 120);
            }
            measuresGrid->setHeight(height - 600);
            showResult(width - frameWidth - 100);
            break;
        default: break;
    }
}

// The handlers keep a pointer to this object, and highlightedRow stays a reference, so both must
// outlive the window's events and the object must not move. The table is asked for anew at each
// event, so a change of the table in use is followed.
ResultGrid::ResultGrid(Form& w, std::function<LevelTableView()> tableInUse, qint16& highlightedRow,
                       LevelGridTexts texts)
    : w_(w), tableInUse_(std::move(tableInUse)), highlightedRow_(highlightedRow), texts_(std::move(texts)) {
    if (auto* dot = w.image(QStringLiteral("Image1"), 0)) dot->setPicture(changedPointPicture());
    if (auto* check = w.image(QStringLiteral("Image1"), 1)) check->setPicture(plainPointPicture());
    w.onClick(QStringLiteral("gridMakeTable"), [this](int index) {
        // Both grids share the name gridMakeTable; index 0, the measures grid, is ignored.
        if (index == 1) click();
    });
    w.onKeyPress(QStringLiteral("tbEditLevel"), [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        // Clearing the key marks Enter as used up.
        a.keyAscii = 0;
        editLevelEnter();
    });
}

forms::Grid* ResultGrid::grid() const { return w_.grid(QStringLiteral("gridMakeTable"), 1); }

void ResultGrid::fill(double levelColumnWidth) {
    if (auto* g = grid()) fillLevelGrid(w_, *g, tableInUse_(), levelColumnWidth, texts_);
}

void ResultGrid::click() {
    if (auto* g = grid()) levelGridClick(w_, *g, tableInUse_(), highlightedRow_);
}

void ResultGrid::editLevelEnter() {
    // The qualifier is needed: inside the class the plain name finds this method, not the free
    // function.
    if (auto* g = grid()) windows::editLevelEnter(w_, *g, tableInUse_(), highlightedRow_);
}

// Copies the rows as they stand, header included, so the result grid must be filled first.
forms::Grid* ResultGrid::measuresWithFrequencies(int columns) {
    forms::Grid* result = grid();
    forms::Grid* measures = w_.grid(QStringLiteral("gridMakeTable"), 0);
    if (!result || !measures) return nullptr;
    measures->setCols(columns);
    measures->setRows(result->rows());
    for (int r = 0; r < result->rows(); ++r) measures->setTextMatrix(r, 0, result->textMatrix(r, 0));
    return measures;
}

}  // namespace tarvo::windows
