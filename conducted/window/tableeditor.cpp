// The conducted level-table editor and loadTableFile.
#include "conducted/run/condrun.h"
#include "conducted/window/condchart.h"
#include "conducted/window/parts.h"
#include "conducted/window/wirixmainui.h"
#include "windows/boxtext.h"
#include "windows/tableedit.h"
#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::conducted {

namespace {

const QString kLoadTitle = QStringLiteral("Table File Browsing & Opening");
const QString kNoFile = QStringLiteral("No file table selected");

void noFileSelected() { MsgBox(kNoFile, vbExclamation, DefaultMsgTitle); }

// The folder of a chosen path: the path up to the first occurrence of the file name in it.
QString folderOfChoice(const QString& path, const QString& name) {
    const int at = int(path.indexOf(name, 0, Qt::CaseInsensitive));
    return at < 0 ? QFileInfo(path).absolutePath() + QLatin1Char('/') : path.left(at);
}

bool tableTabInFront(WirixMainUi& w) {
    auto* main = w.tabStrip("SSTMain");
    return main && main->tab() == 0;
}

void showStoredImpedance(WirixMainUi& w) {
    const bool is150 = store().CondSettings.EnvImpedance != 0;
    if (auto* o = w.option("optEnvImp", 0)) o->setValue(is150);
    if (auto* o = w.option("optEnvImp", 1)) o->setValue(!is150);
}

}  // namespace

TableEditor::TableEditor(WirixMainUi& w) : w_(w) {
    w.onClick("optTable", [this](int index) { tableOptionClick(index); });
    w.onClick("cmdEditClearTable", [this] { clearTable(); });
    w.onClick("cmdEditErase", [this] { erase(); });
    w.onClick("cmdEditFillTable", [this] { fillTable(); });
    w.onClick("cmdEditRemove", [this] { remove(); });
    w.onClick("cmdEditLoadBrowse", [this] { loadAndBrowse(); });
    w.onClick("cmdEditSave", [this] { save(); });
}

bool TableEditor::chooseFile(bool saving, const QString& title, QString* folder, QString* name, QString* path) {
    CommonDialog& d = w_.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Calibrations"));
    d.Filter = QStringLiteral("Table Files (*.Fct)|*.FCT");
    d.FileName.clear();
    d.DialogTitle = title;
    if (title != QLatin1String("ERASE FILE TABLE")) {
        d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
        d.DefaultExt = QStringLiteral("FCT");
    }
    const bool accepted = saving ? d.ShowSave() : d.ShowOpen();
    *path = accepted ? d.FileName : QString();
    *name = accepted ? d.FileTitle : QString();
    *folder = folderOfChoice(*path, *name);
    return !path->isEmpty() && !name->isEmpty();
}

bool TableEditor::takeIntoUse(const QString& folder, const QString& name, bool fromLoadTableFile, bool onlyWithName) {
    GlobalStore& g = store();
    model::TestSettings& s = g.CondSettings;
    // the file into the load buffer, its header shown against the settings
    if (!model::CondReadTableFile(folder, name, g.CondTableEdit)) return false;
    const bool differs = CondShowTableData(w_, g.CondTableEdit, name);
    if (onlyWithName) {
        auto* makeFile = w_.textBox("tbMakeFile");
        if (!makeFile || makeFile->text().isEmpty()) return true;
    }
    // the same file becomes the table in use
    if (model::CondReadTableFile(folder, name, g.CondTableData)) {
        s.TableName.set(model::StripExtension(name));
        s.TablePath.set(folder);
        if (!fromLoadTableFile)
            if (auto* makeFile = w_.textBox("tbMakeFile")) makeFile->setText(s.TableName.value().trimmed());
    } else {
        MsgBox(QStringLiteral("Error occurred loading table, try again."), vbOKCancel | vbExclamation, DefaultMsgTitle);
    }
    // its grid, and the step type and impedance it was made with
    w_.FillMakeTableGrid(1500);
    const model::CondTable& t = g.CondTableData;
    if (t.Kind.value() == QLatin1String("CND")) {
        s.StepInPercent = t.StepType;
        s.EnvImpedance = t.EnvImpedance;
    } else {
        s.StepInPercent = 1;
        s.EnvImpedance = -1;
    }
    showStoredImpedance(w_);
    // the settings it differs in, offered to the test
    if (differs) {
        if (windows::askToUseTableSettings(w_, fromLoadTableFile, true)) takeOver();
    }
    return true;
}

void TableEditor::takeOver() {
    GlobalStore& g = store();
    g.FillingTableGrid = kTrue;
    windows::takeTableSweepAndLevel(w_, "V", false);
    // the set-up's impedance
    showStoredImpedance(w_);
    windows::markTableDataTaken(w_, 7);
    g.FillingTableGrid = kFalse;
}

bool TableEditor::loadTableFile(bool browse) {
    GlobalStore& g = store();
    QString folder, name, path;
    if (browse) {
        if (auto* main = w_.tabStrip("SSTMain")) main->setTab(0);
        if (auto* edit = w_.option("optTable", 0)) edit->setValue(true);
        tableOptionClick(0);
        if (!chooseFile(false, kLoadTitle, &folder, &name, &path)) {
            if (name.isEmpty()) {
                noFileSelected();
                if (auto* main = w_.tabStrip("SSTMain")) main->setTab(1);
            }
            return true;
        }
    } else {
        const QString stem = g.CondSettings.TableName.value().remove(QChar(0)).trimmed();
        name = stem + QStringLiteral(".FCT");
        folder = model::tableFolderOf(g.CondSettings);
        // a name that leaves the table folder names no table
        if (!model::isSafeFileStem(stem)) {
            model::showTableNotLoaded(name);
            return false;
        }
    }
    if (!takeIntoUse(folder, name, true, !browse)) return false;
    if (browse) {
        if (auto* main = w_.tabStrip("SSTMain")) main->setTab(1);
        shell::InfoUi()->InitInfo(&w_, model::App::Conducted);
        shell::InfoUi()->showForm(false);
    }
    return true;
}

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
    g.TestMethod = 4;
    w_.SetTestType(4);
    w_.chart().SetGraphYScale();
    w_.chart().ChangeFrequency();
    w_.chart().SetLimitOnGraph();
    w_.SetPosGridsTable(1);
    if (tableTabInFront(w_)) w_.InitMakeSetupGrid();
    if (CheckInstrumentsSelected(w_, 4) && CondCheckStepCount()) SetUpTable(w_);
}

void TableEditor::clearTable() {
    w_.setCursor(Qt::WaitCursor);
    if (windows::confirmClearTable()) {
        store().CondTableData.StartFreq = 0;
        store().CondSettings.TableName.set(QStringLiteral("None"));
        w_.FillMakeTableGrid(1500);
    }
    w_.unsetCursor();
}

void TableEditor::erase() {
    QString folder, name, path;
    if (!chooseFile(false, QStringLiteral("ERASE FILE TABLE"), &folder, &name, &path)) {
        noFileSelected();
        return;
    }
    if (!windows::confirmAndEraseTable(path, name)) return;
    w_.FillMakeTableGrid(1500);
}

void TableEditor::fillTable() { w_.tableGrids().FillTableGaps(); }

void TableEditor::remove() {
    auto* grid = w_.grid("gridMakeTable", 1);
    if (!grid) return;
    const int row = grid->row();
    if (row < 1 || row > model::TablePoints) return;
    store().CondTableData.Levels[std::size_t(row - 1)] = model::TableWordEmpty;
    windows::showGridRowEmptied(w_, *grid);
}

void TableEditor::loadAndBrowse() {
    QString folder, name, path;
    if (!chooseFile(false, kLoadTitle, &folder, &name, &path)) {
        noFileSelected();
        return;
    }
    takeIntoUse(folder, name, false);
}

void TableEditor::save() {
    QString folder, name, path;
    if (!chooseFile(true, QStringLiteral("Save FILE Table as"), &folder, &name, &path)) {
        noFileSelected();
        return;
    }
    if (!model::acceptFileStem(QStringLiteral("Table"), model::StripExtension(name))) return;
    files::FileError err;
    if (!model::CondSaveTableFile(path, store().CondTableData, &err)) {
        model::showFileFailure(err);
        return;
    }
    model::TestSettings& s = store().CondSettings;
    s.TableName.set(model::StripExtension(name));
    if (auto* frame = w_.frame("frTable", 1)) frame->setCaption(s.TableName.value());
    takeIntoUse(folder, name, false);
}

}  // namespace tarvo::conducted
