#pragma once
// The set-up table grids the radiated and conducted windows share: the result grid that lists a level
// table's points (frequency, level and a picture telling a plain, changed or empty point), its in-place
// editing, the filling of gaps and the layout of the two grids in the set-up table picture. The
// windows hand in their table through LevelTableView and their differences as data.
#include "model/radtable.h"
#include "platform/forms/form.h"

#include <QImage>

#include <functional>

namespace tarvo::windows {

// A level table as the grids see it.
struct LevelTableView {
    float start = 0, stop = 0, step = 0;
    bool linear = false;  // points at start + i x step, else start x (1 + step/100)^i
    std::array<qint16, model::TablePoints>* levels = nullptr;
    float genMinLevel = 0;  // dBm: what an empty point decodes to
};

// The two cell pictures (12 x 16 pixels on white): a green check mark for a plain point, a red dot
// for a changed or empty one.
QImage plainPointPicture();
QImage changedPointPicture();

struct LevelGridTexts {
    QString frequencyHeader;  // "Freq.(MHZ)" conducted, "Frequency" radiated
    QString levelHeader;      // "Level (dBm)", "Level"
};

// Rebuilds the result grid from the table: a header row and one row per point up to the point that
// reaches the stop frequency (at most 1701), pictures from Image1(1) (plain) and Image1(0) (changed
// or empty). Lets the window process pending events after the headers and after the sixteenth point.
// Answers the number of points written.
int fillLevelGrid(Form& w, forms::Grid& grid, const LevelTableView& table, double levelColumnWidth,
                  const LevelGridTexts& texts);

// The frequency of point i of a table.
double pointFrequency(const LevelTableView& table, int i);

// Interpolates the points between two plain points linearly in tenths of a dB (halves to even),
// storing them as changed points. Points before the first and after the last plain point stay.
void fillTableGaps(std::array<qint16, model::TablePoints>& levels);

// The click on the result grid: the row made current (row 1 for the header), its level cell
// highlighted (the one highlighted before made white again), tbEditLevel showing the point, the
// remove button enabled for a plain point, the edit box given the focus.
void levelGridClick(Form& w, forms::Grid& grid, const LevelTableView& table, qint16& highlightedRow);

// Enter in tbEditLevel. `commaIsPoint`: the first "," of the text reads as the decimal point.
// A level within -129.9..14.9 dBm is stored as a plain point of the current row and the edit moves
// on to the next row; a text without a number or a level outside shows "ERROR" and stores nothing.
void editLevelEnter(Form& w, forms::Grid& grid, const LevelTableView& table, qint16& highlightedRow);

// The result grid gridMakeTable(1) of a window's table in use with its events: the point pictures
// Image1(0) and Image1(1), the click on a point and Enter in tbEditLevel.
class ResultGrid {
public:
    // Sets the point pictures and hooks the grid's click and the edit box's Enter to the window.
    ResultGrid(Form& w, std::function<LevelTableView()> tableInUse, qint16& highlightedRow, LevelGridTexts texts);

    // Rebuilds the grid from the table in use (fillLevelGrid).
    void fill(double levelColumnWidth);
    void click();
    void editLevelEnter();
    // The measures grid gridMakeTable(0) made `columns` wide with the result grid's rows and its
    // frequency column; null when either grid is missing.
    forms::Grid* measuresWithFrequencies(int columns);

private:
    forms::Grid* grid() const;

    Form& w_;
    std::function<LevelTableView()> tableInUse_;
    qint16& highlightedRow_;
    LevelGridTexts texts_;
};

// The layout of the measures frame frTable(0) and the result frame frTable(1) in pctSetupTable:
// 0 result alone, 1 measures alone, 2 both; other modes change nothing.
struct GridLayoutRules {
    bool stretchMeasures = false;  // radiated: the measures frame takes the width the picture leaves
};
void layoutSetupGrids(Form& w, qint32 mode, const GridLayoutRules& rules);

}  // namespace tarvo::windows
