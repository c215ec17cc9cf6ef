#pragma once
// The level-table editor's pieces the conducted and radiated windows share. A loaded table's settings
// are offered to the settings boxes: the table's data boxes (`tbTableData` 0 start, 1 stop, 2 step, 3 level, and in the conducted
// window 7 the impedance) show what the table was made with; the operator is asked whether the test
// takes them, and the settings boxes are then filled and validated as if typed.
#include <QString>

namespace tarvo {
class Form;
namespace forms {
class Grid;
}
}  // namespace tarvo

namespace tarvo::windows {

// The text of one of the table's data boxes.
QString tableDataText(const Form& w, int box);
// Shows one of the table's data boxes as taken (black again after the difference marked it).
void markTableDataTaken(const Form& w, int box);

// Asks whether the test takes the table's settings. When the table was loaded by its name, the question
// lists them first (with the impedance when `withImpedance`). True for Yes.
bool askToUseTableSettings(const Form& w, bool listSettings, bool withImpedance);

// Fills the start, stop and step boxes (the step unit first) and the level list with the table's
// settings, each validated by its own handler, and shows them taken. The level is read without its unit;
// `levelTakenByClick` runs the level list's Click in place of its LostFocus.
void takeTableSweepAndLevel(const Form& w, const char* levelUnit, bool levelTakenByClick);

// The line break inside the two questions below: a carriage return in the conducted and radiated
// windows, a carriage return and line feed in the automotive window.
inline const QString kQuestionBreak = QStringLiteral("\r");
inline const QString kAutomotiveQuestionBreak = QStringLiteral("\r\n");

// Tells that no table file was chosen in the file dialog.
void tellNoTableSelected();
// True when the settings can keep `folder` as their table folder (model::tableFolderProblem); else one box
// naming the folder and why, and false: no table is taken from it, nor saved in it.
bool tableFolderKept(const QString& folder);
// Asks whether the table in use is to be cleared. True for OK.
bool confirmClearTable(const QString& lineBreak = kQuestionBreak);
// Asks whether a table file is to be erased from the disk and erases it; a file still there afterwards is
// told. True when the file is gone.
bool confirmAndEraseTable(const QString& path, const QString& name, const QString& lineBreak = kQuestionBreak);
// Shows the current row of the level grid emptied (its point picture and " ----") and runs the grid's
// Click, as the operator's Remove does.
void showGridRowEmptied(const Form& w, forms::Grid& grid);

}  // namespace tarvo::windows
