#pragma once
// Choosing the instrument of a role in a main window's instrument grids (GridComps(k)): the "V" mark
// in column 0, the remembered row and name of the display record, re-choosing by name first and by
// row when the stored name is blank, and the bus data read from a chosen row. Shared by the
// radiated, conducted and automotive windows; each hands in the display-record slots of its kind.
#include "model/displaysetting.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"

#include <functional>

namespace tarvo::windows {

inline constexpr int kColSelected = 0;
inline constexpr int kColName = 1;

// Where a window remembers the choice of one grid kind.
struct RememberedChoice {
    qint16& row;            // 0 = none
    model::Text<30>& name;  // blank = none
};

// Marks the remembered instrument in a freshly filled grid: the last row whose name, as the record's
// field keeps it (cut to its 30 characters, trimmed), equals the trimmed stored name, else (stored name
// blank) the stored row when the grid has it. Answers the name of the row re-chosen (whole), empty when
// none.
QString rechoose(forms::Grid& grid, RememberedChoice choice);

// The outcome of a double click on an instrument row.
struct ChoiceChange {
    bool ignored = false;  // no instrument rows, the header, or a power meter without a position
    bool chosen = false;   // the row is now the chosen one (else it was un-chosen)
    QString name;          // the row's name when chosen, empty when un-chosen
    int row = 0;
};

// Chooses or un-chooses the grid's current row: "V" in column 0 and the remembered row and name
// (blank-padded to 30), every other mark emptied. `positionColumn` >= 0 (power meters): a row whose
// position cell holds no word is refused with its message, titled `refusalTitle`.
ChoiceChange toggleChoice(forms::Grid& grid, RememberedChoice choice, int positionColumn,
                          const QString& refusalTitle = DefaultMsgTitle);

// The bus data of a chosen row: the bus address for "GPIB", the COM port for "RS232", both for
// "RS485"; a cell without a number reads 0. Nothing for another bus.
struct BusCells {
    int busType, busAddress, comPort;  // column numbers
};
void readBusData(const forms::Grid& grid, int row, const BusCells& cells, float& busAddress, qint16& comPort);

// The words of a grid cell separated by blanks.
QStringList cellWords(const forms::Grid& grid, int row, int column);

// The instrument row the grid's current row names (column 1), or empty for the header.
QString currentRowName(const forms::Grid& grid);

// The pop-up's Remove: the instrument the grid's pop-up names (the store's GridInstrument) leaves its
// collection when `listed(kind)` says the grids list that kind; when it was the chosen one, the
// remembered choice is forgotten and `choiceRemoved` is set (the window saves its settings). False with
// "No instrument selected" when the pop-up names none.
bool removeGridInstrument(const std::function<bool(int)>& listed,
                          const std::function<RememberedChoice(int)>& remembered, bool* choiceRemoved);

}  // namespace tarvo::windows
