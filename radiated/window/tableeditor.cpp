// The radiated level-table editor: its table record, texts and rules for the shared editor, the table
// options and the proposal of the table to make.
#include "charts/windowchart.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/numtext.h"
#include "radiated/panel/radpanel.h"
#include "radiated/run/radiatedrun.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/levelgrid.h"

namespace tarvo::radiated {

namespace {

constexpr int kSetupTableTab = 0;

// A missing tab strip counts as "not in front", so the callers skip filling the grid and carry on.
bool tableTabInFront(AerixMainUi& w) {
    auto* main = w.tabStrip("SSTMain");
    return main && main->tab() == kSetupTableTab;
}

// An option button that does not exist reads as not chosen, so a chain of these tests falls
// through to its last branch.
bool chosen(AerixMainUi& w, const char* option, int index = -1) {
    auto* o = w.option(QLatin1String(option), index);
    return o && o->value();
}

// Shows one of the three frames of the table tab.
void showTableFrame(AerixMainUi& w, int shown) {
    for (int i : {0, 1, 2})
        if (auto* f = w.frame("frSetupTable", i)) f->setVisible(i == shown);
}

void settingsMeasurePage(AerixMainUi& w) {
    if (auto* config = w.tabStrip("SSTConfig")) config->setTab(2);
    if (auto* settings = w.tabStrip("SSTSettings")) settings->setTab(0);
}

// Folder and name are joined with nothing between them, so the folder must already end with its
// separator.
QString pathOf(const windows::ChosenTable& f) { return f.folder + f.name; }

// The rules keep two tables apart: a file being loaded is read into RadTableEdit, while
// RadTableData stays the table in use. Dropping that table only sets its start frequency to 0,
// which FillTableGrid takes as "no table". The lambdas hold `editor` and `w` by reference, so both
// must outlive the rules; the editor is still under construction when this is called, so its
// reference may be stored here but not used.
windows::TableEditorRules radTableRules(TableEditor& editor, AerixMainUi& w) {
    return {
        .filter = QStringLiteral("Table Files (*.Fac)|*.FAC"),
        .extension = model::RadTableExt,
        .saveTitle = QStringLiteral("Save FILE TABLE as"),
        .levelUnit = "V/m",
        .app = model::App::Radiated,
        .levelTakenByClick = true,
        .notLoadedShowsFolder = true,
        .cancelledBrowseAnswer = false,
        .settings = &StoreRecords::RadSettings,
        .readLoadBuffer =
            [](const windows::ChosenTable& f) { return model::RadReadTableFile(pathOf(f), store().RadTableEdit); },
        .showLoadBuffer = [&w](const QString& name) { return RadShowTableData(w, store().RadTableEdit, name); },
        .readTableInUse =
            [](const windows::ChosenTable& f) { return model::readRadTableFile(pathOf(f), store().RadTableData); },
        .fillGrid = [&w] { w.FillTableGrid(1500); },
        .tableTakenIntoUse = {},
        .takeImpedance = {},
        .saveTableInUse =
            [](const QString& path, files::FileError* err) {
                return model::RadSaveTableFile(path, store().RadTableData, err);
            },
        .dropTableInUse = [] { store().RadTableData.StartFreq = 0; },
        .emptyPoint = [](std::size_t point) { store().RadTableData.Words[point] = model::TableWordEmpty; },
        .fillGaps = [&w] { w.tableGrids().FillTableGaps(); },
        .showEditPage = [&editor] { editor.tableOptionClick(); },
    };
}

}  // namespace

// The click handler ignores the index it is given, because tableOptionClick reads the option
// buttons itself; this lets the rules call it without a click.
TableEditor::TableEditor(AerixMainUi& w) : w_(w), files_(w, radTableRules(*this, w)) {
    w.onClick("optTable", [this](int) { tableOptionClick(); });
}

bool TableEditor::loadTableFile(bool browse) { return files_.loadTableFile(browse); }

// Brings the frames, the main panel and the grid layout in line with the chosen table option. It
// only reads the buttons, so it can be called again at any time, but the second option also
// changes the settings and the proposed file name.
void TableEditor::tableOptionClick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    if (chosen(w_, "optTable", 0)) {
        showTableFrame(w_, 0);
        settingsMeasurePage(w_);
        w_.ShowMainPanel(2);
        w_.SetPosGridsTable(0);
        RadShowTableName(w_);
        // The grid is filled only while its tab is in front.
        if (tableTabInFront(w_)) w_.FillTableGrid(1500);
    } else if (chosen(w_, "optTable", 1)) {
        showTableFrame(w_, 1);
        settingsMeasurePage(w_);
        w_.ShowMainPanel(1);
        w_.run().calibrationViewShown(CalView::Chart);
        w_.SetPosGridsTable(1);
        // The positions in the settings win over the buttons: with Positions 9 the grid gets 9
        // even if optRad 0 is chosen. Only a count of 0 falls back to the buttons, and when none
        // of those is chosen either, the position grid stays as it was.
        if (s.Positions != 0)
            w_.InitGridEUT(s.Positions);
        else if (chosen(w_, "optNoComplMain"))
            w_.InitGridEUT(9);
        else if (chosen(w_, "optRad", 0))
            w_.InitGridEUT(16);
        else if (chosen(w_, "optRad", 1))
            w_.InitGridEUT(4);
        // This changes the settings record itself, and going back to the first option does not
        // restore the old value.
        s.MultiScan = 0;
        // This puts dashes in every position cell of the measures grid; the stored readings are
        // untouched, and ReloadMakeSetupGrid can show them again.
        if (tableTabInFront(w_)) w_.InitMakeSetupGrid();
        SetUpTable();
    } else {
        // Reached for the third option and also when no option is chosen.
        showTableFrame(w_, 2);
    }
}

void TableEditor::SetUpTable() {
    // The proposed name replaces whatever the box held, including a name the operator typed.
    if (auto* box = w_.textBox("tbMakeFile"))
        box->setText(model::RadTableFileName(QString(), 0, store().RadSettings).trimmed());
    if (auto* comment = w_.textBox("tbMakeComment")) comment->setText(QStringLiteral("Table Automatic "));
}

}  // namespace tarvo::radiated
