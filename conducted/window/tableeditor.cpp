// The conducted level-table editor: its table record, texts and rules for the shared editor, and the
// table options.
#include "conducted/panel/condpanel.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "model/levelling.h"
#include "model/numtext.h"
#include "store/store.h"
#include "windows/boxtext.h"
#include "windows/tableedit.h"

namespace tarvo::conducted {

namespace {

bool tableTabInFront(WirixMainUi& w) {
    auto* main = w.tabStrip("SSTMain");
    return main && main->tab() == 0;
}

void showStoredImpedance(WirixMainUi& w) {
    const bool is150 = store().CondSettings.EnvImpedance != 0;
    if (auto* o = w.option("optEnvImp", 0)) o->setValue(is150);
    if (auto* o = w.option("optEnvImp", 1)) o->setValue(!is150);
}

// The step type and impedance the table in use was made with, as the set-up's.
void takeStepAndImpedance(WirixMainUi& w) {
    model::TestSettings& s = store().CondSettings;
    const model::CondTable& t = store().CondTableData;
    if (t.Kind.value() == QLatin1String("CND")) {
        s.StepInPercent = t.StepType;
        s.EnvImpedance = t.EnvImpedance;
    } else {
        s.StepInPercent = 1;
        s.EnvImpedance = -1;
    }
    showStoredImpedance(w);
}

windows::TableEditorRules condTableRules(TableEditor& editor, WirixMainUi& w) {
    return {
        .filter = QStringLiteral("Table Files (*.Fct)|*.FCT"),
        .extension = model::CondTableExt,
        .saveTitle = QStringLiteral("Save FILE Table as"),
        .levelUnit = "V",
        .app = model::App::Conducted,
        .levelTakenByClick = false,
        .notLoadedShowsFolder = false,
        .cancelledBrowseAnswer = true,
        .settings = &StoreRecords::CondSettings,
        .readLoadBuffer =
            [](const windows::ChosenTable& f) {
                return model::CondReadTableFile(f.folder, f.name, store().CondTableEdit);
            },
        .showLoadBuffer = [&w](const QString& name) { return CondShowTableData(w, store().CondTableEdit, name); },
        .readTableInUse =
            [](const windows::ChosenTable& f) {
                if (model::CondReadTableFile(f.folder, f.name, store().CondTableData)) return true;
                MsgBox(QStringLiteral("Error occurred loading table, try again."), vbOKCancel | vbExclamation,
                       DefaultMsgTitle);
                return false;
            },
        .fillGrid = [&w] { w.FillMakeTableGrid(1500); },
        .tableTakenIntoUse = [&w] { takeStepAndImpedance(w); },
        .takeImpedance =
            [&w] {
                showStoredImpedance(w);
                windows::markTableDataTaken(w, 7);
            },
        .saveTableInUse =
            [](const QString& path, files::FileError* err) {
                return model::CondSaveTableFile(path, store().CondTableData, err);
            },
        .dropTableInUse = [] { store().CondTableData.StartFreq = 0; },
        .emptyPoint = [](std::size_t point) { store().CondTableData.Levels[point] = model::TableWordEmpty; },
        .fillGaps = [&w] { w.tableGrids().FillTableGaps(); },
        .showEditPage = [&editor] { editor.tableOptionClick(0); },
    };
}

}  // namespace

TableEditor::TableEditor(WirixMainUi& w) : w_(w), files_(w, condTableRules(*this, w)) {
    w.onClick("optTable", [this](int index) { tableOptionClick(index); });
}

bool TableEditor::loadTableFile(bool browse) { return files_.loadTableFile(browse); }

void TableEditor::tableOptionClick(int index) {
    GlobalStore& g = store();
    if (index == 0) {
        if (auto* f = w_.frame("frSetupTable", 0)) f->setVisible(true);
        for (int i : {1, 2})
            if (auto* f = w_.frame("frSetupTable", i)) f->setVisible(false);
        w_.panels().show(false, true, false);
        w_.SetPosGridsTable(0);
        CondShowTableName(w_);
        if (tableTabInFront(w_)) w_.FillMakeTableGrid(1500);
        return;
    }
    if (index != 1) return;
    const model::InstrumentPtr& meter = model::instruments().SelPowerMeter;
    if (!meter) {
        MsgBox(QStringLiteral("No power meter selected, please select a power meter for monitor position."),
               vbExclamation, DefaultMsgTitle);
        if (auto* edit = w_.option("optTable", 0)) edit->setValue(true);
        tableOptionClick(0);
        return;
    }
    if (auto* f = w_.frame("frSetupTable", 1)) f->setVisible(true);
    for (int i : {0, 2})
        if (auto* f = w_.frame("frSetupTable", i)) f->setVisible(false);
    w_.panels().show(true, false, false);
    const QString driver = meter->FileName.toUpper();
    if (auto* f = w_.frame("frMakeData", 1)) f->setEnabled(true);
    if (auto* f = w_.frame("frMakeData", 2))
        f->setEnabled(driver.contains(QLatin1String("DUAL")) || driver.contains(QLatin1String("TER")));
    if (auto* f = w_.frame("frMakeData", 3)) f->setEnabled(driver.contains(QLatin1String("TER")));
    g.setTestMethod(model::TestMethod::MakeTable);
    w_.SetTestType(4);
    w_.chart().SetGraphYScale();
    w_.chart().ChangeFrequency();
    w_.chart().SetLimitOnGraph();
    w_.SetPosGridsTable(1);
    if (tableTabInFront(w_)) w_.InitMakeSetupGrid();
    if (CheckInstrumentsSelected(w_, model::TestMethod::MakeTable) && CondCheckStepCount()) SetUpTable(w_);
}

}  // namespace tarvo::conducted
