#pragma once
// Operations on windows and their controls on behalf of the three main windows and their runs: the
// run lock, the mouse pointer, the instrument popup-menu items, number cells of grids, the
// table-making grid, the red marking of values that differ from the settings, text selection, the VB
// array tests and the help-text viewer. Controls are addressed by name on the window passed in.

#include <QIODevice>
#include <QString>
#include <QStringList>
#include <functional>

#include "driverlink/windowadapter.h"
#include "model/radtable.h"
#include "platform/forms/form.h"

namespace tarvo::instrdialogs {

// Locks a main window while a run owns it (enable false) or unlocks it (true): every control whose name
// is not in `keepNames` (exact, case-sensitive; all members of an array share their name) is enabled or
// disabled, timers are never touched, lines and shapes are passed over; ControlsEnabled records the
// state. One home for the three windows and the driver link: the link's own unlock uses it too.
using driverlink::LockFormControls;

// The program's mouse pointer: 0 arrow, 1 hand, 2 hourglass; any other kind changes nothing.
void SetMousePointer(int kind);
// The pointer last set by SetMousePointer (0 when none is set).
int MousePointer();

// Enables or disables the window's instrument popup-menu items: mnuModify and mnuRemove for the grid
// kinds 0, 1, 2 (generators, power meters, field meters), mnuModifyDev and mnuRemoveDev for 3 and 4
// (devices, current probes); other kinds change nothing.
void EnableInstrMenus(Form& window, int gridKind, bool enable);

// Selects the cell (column, row) and writes the value there as "##0.0" with "." as decimal point. A
// cell outside the grid writes nothing and raises nothing (also a null grid).
void SetGridCell(forms::Grid* grid, float value, int column, int row);
// The same, only when the column lies below Cols and the row below Rows.
void SetGridCellChecked(forms::Grid* grid, float value, int column, int row);

// Enables the window's gridMakeTable(1) and writes the table's level words 0.. points-1 into column 1,
// rows 1 .. points, only while the row lies inside the grid. A word from -1299 to 149 (a level from
// -129.9 to 14.9 dB) gets the picture of the window's Image1(1).
void FillMakeTableGrid(Form& window, const model::RadTable& table, int points);

// Paints the control's text black and answers false when the values are equal, else red and true.
bool MarkIfDifferent(forms::Control* control, float a, float b);

// Selects the whole text of the box and gives it the focus.
void SelectAllText(forms::TextBox* box);

// VB's Split: an empty text gives no words (not one empty word); otherwise every `separator` splits,
// so two separators in a row give an empty word.
QStringList SplitWords(const QString& text, QChar separator = QLatin1Char(' '));
// True when the array holds no element 0 (an empty Split).
inline bool IsEmptyArray(const QStringList& words) { return words.isEmpty(); }

// Shows the help text `fileName`.HLP of the program folder in the help window HlpForm, titled
// "Tarvo Aerix <title> Help ". A missing file is told ("Help file  '<name>.HLP'  not found") and the
// window hidden. While the file is read, the book picture changes every 0.5 s on the clock.
void ShowHelp(const QString& fileName, const QString& title);

// The help text of a help file: its Windows-1252 lines, each ended by CR LF, until the text passes
// HelpTextLimit characters (the line that passes it is the last, cut at the limit). `afterLine` runs
// after each line (the book's animation).
constexpr int HelpTextLimit = 32000;
QString readHelpText(QIODevice& in, const std::function<void()>& afterLine = {});

}  // namespace tarvo::instrdialogs
