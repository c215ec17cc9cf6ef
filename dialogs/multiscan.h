#pragma once
// The multi-scan set-up dialogs of the three applications (MultiSForm, CondMultiSForm,
// AutoMultiSForm): one dialog engine, MultiScanDialog, and the applications' differences as data,
// MultiScanProfile. A dialog edits the multi-scan rows of its application's settings record in the
// store in place (rows 1 to 8 are slots 0 to 7; slot 8 is never shown, tested, moved or written); its
// close button runs the whole-table check, counts the rows into MsRowCount, and calls the main window
// back by name (the save question, then the scan-parameter panel).

#include "model/app.h"
#include "model/testsettings.h"
#include "platform/forms/form.h"

#include <QStringList>

namespace tarvo::setup {

// Results of the whole-table check (ValidateRows).
inline constexpr qint16 RowsPassed = -1;     // every row passed; MsRowCount holds the rows in use
inline constexpr qint16 RowsFailed = 0;      // a row failed: its message was shown, its field has the focus
inline constexpr qint16 RowsAbandoned = -2;  // Cancel to the missing-table question (radiated only)

// Rows the dialogs show.
inline constexpr int MultiScanRows = 8;

// The title of every message of the dialogs.
inline const QString MultiScanTitle = QStringLiteral("MultiScan Setup");

// An entry's accepted range (bounds included unless said) and the message refusing a value outside it.
struct EntryRange {
    double low = 0;
    double high = 0;
    QString message;
    bool lowIncluded = true;
    bool accepts(double v) const { return (lowIncluded ? v >= low : v > low) && v <= high; }
};

// Where the step unit ("MHz" or "%") is shown: a caption per row, one caption over the step column and
// one per row, or only the column caption. Every one of them shows the unit the rows step in (the
// settings' step-unit flag, one for all rows).
enum class StepUnitShown { PerRow, ColumnAndRows, Column };

// What choosing a level table in a row does.
enum class TableChoice { ReadRadiatedStep, ReadConductedStep, NameOnly };

// The modulation list: the 13 modulation names by index, or the automotive six items.
enum class ModulationList { AllNames, AutomotiveSix };

// The level list of a row: its items and how a typed level is clamped (below 1 becomes 1; above the
// ceiling, or at it when `ceilingIncluded`, becomes `ceilingValue`).
struct LevelList {
    QStringList items;
    QString unit;
    float ceiling = 0;
    bool ceilingIncluded = false;
    float ceilingValue = 0;
};

struct MultiScanProfile {
    model::App app = model::App::Radiated;
    QString formName;
    QString caption;
    QString closeName;  // "cmdClose" or "CommandExit"
    QString closeCaption;
    bool commaIsPoint = true;  // "2,5" reads 2.5; else it reads 2
    EntryRange start, stop, stepMHz, dwell, depth, cw, cwTime;
    QString stepMHzPattern;                                // the MHz step as shown: "###0.0##" or "###0.000"
    bool depthWholeOnActivate = false;                     // "#0" at activation, else the plain number
    qint16 model::TestSettings::*stepInPercent = nullptr;  // the record's step-unit flag the dialog follows
    StepUnitShown stepUnit = StepUnitShown::PerRow;
    bool stepMessageNamesScan = false;  // a missing MHz step says "in SCAN #"
    LevelList levels;                   // automotive: under ISO 11452-5
    bool limitNamesUnderBci = false;    // automotive: under ISO 11452-4 the level column names limits
    ModulationList modulations = ModulationList::AllNames;
    QString (*tableExtension)() = nullptr;  // the extension of the level tables listed
    TableChoice tableChoice = TableChoice::NameOnly;
    bool tableQuestionCancels = false;  // the missing-table message has Cancel (RowsAbandoned)
    bool focusStopAfterNewRow = false;
    bool topMost = false;
    bool sizeOnLoad = false;  // 11925 x 6375 twips at load
    QString dwellUnit;
    QString saveMethod;     // the main window's method asking to save the settings
    QString refreshMethod;  // the main window's scan-parameter panel refresh
};

const MultiScanProfile& multiScanProfile(model::App app);

// The automotive modulation items and the modulation index each stands for.
struct ModulationItem {
    const char* text;
    qint16 index;
};
inline constexpr ModulationItem AutomotiveModulations[] = {
    {"Off", 0}, {"Int (1 KHz)", 1}, {"Int (400Hz)", 4}, {"PULSE", 5}, {"External", 12}, {"1HZ PULSE", 6},
};

class MultiScanDialog : public Form {
    Q_OBJECT
public:
    explicit MultiScanDialog(const MultiScanProfile& profile, QWidget* parent = nullptr);

    const MultiScanProfile& profile() const { return profile_; }
    model::TestSettings& settings() const;
    // Automotive under ISO 11452-4: the level column holds the rows' current-limit names.
    bool levelsAreLimitNames() const;

    // The whole-table check: closes up the rows, checks them in order, counts them into MsRowCount.
    qint16 ValidateRows();

private:
    enum class Box { Start, Stop, Step, Dwell, Depth, CW, CWTime };
    struct Row;

    void attachHandlers();
    void activated();
    void closeClicked();
    void unloading();

    // entries
    forms::TextBox* boxOf(Box box, int row) const;
    const EntryRange& rangeOf(Box box) const;
    double readEntry(QString text) const;
    void leaveBox(Box box, int row);
    float storedOf(Box box, int row) const;
    // Stores an entry; false when the run holds the rows (rowsHeld).
    bool storeBox(Box box, int row, float value);
    QString boxText(Box box, float value) const;  // the box's text for a value
    void rewriteBox(Box box, int row);
    bool rowsHeld(int row, bool changes);
    void showRowAgain(int row);
    void showRowLevel(int row);
    void completeNewRow(int row);
    void levelLeft(int row);
    void modulationChosen(int row);
    void applyModulation(int row, qint16 index, bool takeFocus);
    void tableChosen(int row);
    void ShowRowTableStep(const QString& tableName, int row);
    bool stepBoxKeeps(float step) const;
    void tellTableStepNotTaken(const QString& tableName, int row, float step, bool percent, bool otherUnit);
    void cwClicked(int row);
    void SetRowMode(bool cw, int row);
    void enterKey(const QString& control, int row);
    void focusRowEntry(int row);

    // filling
    void FillLevelLists();
    void FillLimitLists();
    void FillModulationLists();
    void FillTableLists();
    void showRowFromRecord(int row);
    void showStepUnits();

    // rows
    bool percentStep() const;
    QString stepUnitText() const;
    bool tableMode() const;
    bool cwRow(int row) const;
    bool rowEmpty(int row) const;
    qint16 modulationIndexShown(int row) const;
    void selectModulation(int row, qint16 index);
    Row takeRow(int row) const;
    void putRow(int row, const Row& r);
    Row emptyRow(int row) const;
    void closeUpRows();
    qint16 failRow(const QString& text, int row, forms::Control* focus, bool select = false);

    const MultiScanProfile& profile_;
    bool widthCorrected_ = false;
};

// The application's dialog, loaded first when needed, shown modeless and made the active window.
MultiScanDialog* showMultiScanDialog(model::App app);
// The application's dialog while it is open, else nullptr.
MultiScanDialog* multiScanDialog(model::App app);

}  // namespace tarvo::setup
