// The radiated level-table editor, loadTableFile and the proposal of the table to make.
#include "charts/windowchart.h"
#include "windows/boxtext.h"
#include "windows/levelgrid.h"
#include "windows/tableedit.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "radiated/run/radrun.h"
#include "radiated/window/aerixmainui.h"
#include "radiated/window/parts.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::radiated {

namespace {

const QString kLoadTitle = QStringLiteral("Table File Browsing & Opening");
const QString kEraseTitle = QStringLiteral("ERASE FILE TABLE");
const QString kNoFile = QStringLiteral("No file table selected");
constexpr int kSetupTableTab = 0;
constexpr int kMeasureTab = 1;

void noFileSelected() { MsgBox(kNoFile, vbExclamation, DefaultMsgTitle); }

// The folder of a chosen path: the path up to the first occurrence of the file name in it.
QString folderOfChoice(const QString& path, const QString& name) {
    const int at = int(path.indexOf(name, 0, Qt::CaseInsensitive));
    return at < 0 ? QFileInfo(path).absolutePath() + QLatin1Char('/') : path.left(at);
}

void showMainTab(AerixMainUi& w, int tab) {
    if (auto* main = w.tabStrip("SSTMain")) main->setTab(tab);
}

bool tableTabInFront(AerixMainUi& w) {
    auto* main = w.tabStrip("SSTMain");
    return main && main->tab() == kSetupTableTab;
}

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

}  // namespace

TableEditor::TableEditor(AerixMainUi& w) : w_(w) {
    w.onClick("optTable", [this](int) { tableOptionClick(); });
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
    d.Filter = QStringLiteral("Table Files (*.Fac)|*.FAC");
    d.FileName.clear();
    d.DialogTitle = title;
    if (title != kEraseTitle) {
        d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
        d.DefaultExt = QStringLiteral("FAC");
    }
    const bool accepted = saving ? d.ShowSave() : d.ShowOpen();
    *path = accepted ? d.FileName : QString();
    *name = accepted ? d.FileTitle : QString();
    *folder = folderOfChoice(*path, *name);
    return !path->isEmpty() && !name->isEmpty();
}

bool TableEditor::takeIntoUse(const QString& folder, const QString& name, bool fromLoadTableFile, bool named) {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    const QString path = folder + name;
    // the file into the load buffer, its header shown against the settings; a file that cannot be
    // read stops here
    if (!model::RadReadTableFile(path, g.RadTableEdit)) return false;
    const bool differs = RadShowTableData(w_, g.RadTableEdit, name);
    if (named) {
        auto* makeFile = w_.textBox("tbMakeFile");
        if (!makeFile || makeFile->text().isEmpty()) return true;
    }
    // the same file becomes the table in use
    if (model::readRadTableFile(path, g.RadTableData)) {
        s.TableName.set(model::StripExtension(name));
        s.TablePath.set(folder);
        if (!fromLoadTableFile)
            if (auto* makeFile = w_.textBox("tbMakeFile")) makeFile->setText(s.TableName.value().trimmed());
    }
    w_.FillTableGrid(1500);
    if (differs) {
        if (windows::askToUseTableSettings(w_, fromLoadTableFile, false)) takeOver();
    }
    return true;
}

void TableEditor::takeOver() {
    GlobalStore& g = store();
    g.FillingTableGrid = kTrue;
    windows::takeTableSweepAndLevel(w_, "V/m", true);
    g.FillingTableGrid = kFalse;
}

bool TableEditor::loadTableFile(bool browse) {
    GlobalStore& g = store();
    QString folder, name, path;
    if (browse) {
        showMainTab(w_, kSetupTableTab);
        if (auto* edit = w_.option("optTable", 0)) edit->setValue(true);
        tableOptionClick();
        if (!chooseFile(false, kLoadTitle, &folder, &name, &path)) {
            if (name.isEmpty()) {
                noFileSelected();
                showMainTab(w_, kMeasureTab);
            }
            return false;
        }
    } else {
        const QString stem = g.RadSettings.TableName.value().remove(QChar(0)).trimmed();
        name = stem + QLatin1Char('.') + model::RadTableExt;
        folder = model::tableFolderOf(g.RadSettings);
        // a name that leaves the table folder names no table
        if (!model::isSafeFileStem(stem)) {
            model::showTableNotLoaded(folder + name);
            return false;
        }
    }
    if (!takeIntoUse(folder, name, true, !browse)) return false;
    if (browse) {
        showMainTab(w_, kMeasureTab);
        shell::InfoUi()->InitInfo(&w_, model::App::Radiated);
        shell::InfoUi()->showForm(false);
    }
    return true;
}

void TableEditor::tableOptionClick() {
    GlobalStore& g = store();
    model::TestSettings& s = g.RadSettings;
    if (chosen(w_, "optTable", 0)) {
        showTableFrame(w_, 0);
        settingsMeasurePage(w_);
        w_.ShowMainPanel(2);
        w_.SetPosGridsTable(0);
        RadShowTableName(w_);
        if (tableTabInFront(w_)) w_.FillTableGrid(1500);
    } else if (chosen(w_, "optTable", 1)) {
        showTableFrame(w_, 1);
        settingsMeasurePage(w_);
        w_.ShowMainPanel(1);
        if (auto* view = w_.button("cmdMakeChart")) view->setCaption(QStringLiteral("View Data"));
        w_.SetPosGridsTable(1);
        if (s.Positions != 0)
            w_.InitGridEUT(s.Positions);
        else if (chosen(w_, "optNoComplMain"))
            w_.InitGridEUT(9);
        else if (chosen(w_, "optRad", 0))
            w_.InitGridEUT(16);
        else if (chosen(w_, "optRad", 1))
            w_.InitGridEUT(4);
        s.MultiScan = 0;
        if (tableTabInFront(w_)) w_.InitMakeSetupGrid();
        SetUpTable();
    } else {
        showTableFrame(w_, 2);
    }
}

void TableEditor::SetUpTable() {
    if (auto* box = w_.textBox("tbMakeFile"))
        box->setText(model::RadTableFileName(QString(), 0, store().RadSettings).trimmed());
    if (auto* comment = w_.textBox("tbMakeComment")) comment->setText(QStringLiteral("Table Automatic "));
}

void TableEditor::clearTable() {
    w_.setCursor(Qt::WaitCursor);
    if (windows::confirmClearTable()) {
        store().RadTableData.StartFreq = 0;
        store().RadSettings.TableName.set(QStringLiteral("None"));
        w_.FillTableGrid(1500);
    }
    w_.unsetCursor();
}

void TableEditor::erase() {
    QString folder, name, path;
    if (!chooseFile(false, kEraseTitle, &folder, &name, &path)) {
        noFileSelected();
        return;
    }
    if (!windows::confirmAndEraseTable(path, name)) return;
    w_.FillTableGrid(1500);
}

void TableEditor::fillTable() { w_.tableGrids().FillTableGaps(); }

void TableEditor::remove() {
    auto* grid = w_.grid("gridMakeTable", 1);
    if (!grid) return;
    const int row = grid->row();
    if (row < 1 || row > model::TablePoints) return;
    store().RadTableData.Words[std::size_t(row - 1)] = model::TableWordEmpty;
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
    if (!chooseFile(true, QStringLiteral("Save FILE TABLE as"), &folder, &name, &path)) {
        noFileSelected();
        return;
    }
    if (!model::acceptFileStem(QStringLiteral("Table"), model::StripExtension(name))) return;
    files::FileError err;
    if (!model::RadSaveTableFile(path, store().RadTableData, &err)) {
        // the table in use keeps its name
        model::showFileFailure(err);
        return;
    }
    model::TestSettings& s = store().RadSettings;
    s.TableName.set(model::StripExtension(name));
    if (auto* frame = w_.frame("frTable", 1)) frame->setCaption(s.TableName.value());
    takeIntoUse(folder, name, false);
}

}  // namespace tarvo::radiated
