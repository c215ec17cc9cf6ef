/*
 * Runs a window's table editor from its buttons: a file is chosen in the dialog, checked, and read
 * twice, first into the load buffer and then into the table in use. chooseFile() turns the
 * dialog's answer into a ChosenTable, whose `refused` and complete() the callers test before going
 * on, and takeIntoUse() does the reading for load, browse and save alike. Reading, writing and
 * filling the grid are left to the functions in the rules. The table's name and folder live in the
 * settings in the store, so they outlast the single click.
 */
#include "windows/tableeditor.h"

#include "model/calhistory.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/radtable.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "shell/infodialog.h"
#include "store/store.h"
#include "windows/tableedit.h"

#include <QFileInfo>

namespace tarvo::windows {
namespace {

const QString kLoadTitle = QStringLiteral("Table File Browsing & Opening");
const QString kEraseTitle = QStringLiteral("ERASE FILE TABLE");
// Indexes in the SSTMain tab strip, counted from 0: a browse works on the first and, once the
// table is taken, goes back to the second.
constexpr int kSetupTableTab = 0;
constexpr int kMeasureTab = 1;

}  // namespace

// Cuts the path where the name begins and keeps the separator: "/lab/Calibrations/CAL4.FCT" with
// "CAL4.FCT" gives "/lab/Calibrations/". An empty name is found at 0, so a cancelled dialog gives
// an empty folder.
QString folderOfChoice(const QString& path, const QString& name) {
    const int at = int(path.indexOf(name, 0, Qt::CaseInsensitive));
    return at < 0 ? QFileInfo(path).absolutePath() + QLatin1Char('/') : path.left(at);
}

// The click handlers capture `this`, so the editor must stay at its address, neither moved nor
// destroyed, while the form can still run clicks.
TableFileEditor::TableFileEditor(Form& w, TableEditorRules rules) : w_(w), rules_(std::move(rules)) {
    w.onClick(QStringLiteral("cmdEditClearTable"), [this] { clearTable(); });
    w.onClick(QStringLiteral("cmdEditErase"), [this] { erase(); });
    w.onClick(QStringLiteral("cmdEditFillTable"), [this] { fillTable(); });
    w.onClick(QStringLiteral("cmdEditRemove"), [this] { remove(); });
    w.onClick(QStringLiteral("cmdEditLoadBrowse"), [this] { loadAndBrowse(); });
    w.onClick(QStringLiteral("cmdEditSave"), [this] { save(); });
}

// Follows the rules' member pointer into the store at each call. The pointer is null by default,
// so a window must set it before a table is loaded, saved or cleared.
model::TestSettings& TableFileEditor::settings() const { return store().*rules_.settings; }

void TableFileEditor::showMainTab(int tab) {
    if (auto* main = w_.tabStrip(QStringLiteral("SSTMain"))) main->setTab(tab);
}

ChosenTable TableFileEditor::chooseFile(Choice choice) {
    CommonDialog& d = w_.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Calibrations"));
    d.Filter = rules_.filter;
    d.FileName.clear();
    d.DialogTitle = choice == Choice::Save ? rules_.saveTitle : choice == Choice::Erase ? kEraseTitle : kLoadTitle;
    if (choice != Choice::Erase) {
        d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
        d.DefaultExt = rules_.extension;
    }
    const bool accepted = choice == Choice::Save ? d.ShowSave() : d.ShowOpen();
    ChosenTable file;
    file.path = accepted ? d.FileName : QString();
    file.name = QFileInfo(file.path).fileName();
    file.chosenName = file.name;
    file.folder = folderOfChoice(file.path, file.name);
    // Erase takes the file as the dialog named it: the settings need not keep its folder or name,
    // so neither is checked.
    if (choice == Choice::Erase || !file.complete()) return file;
    // a table loaded or saved names its folder and itself in the settings: what they cannot keep is refused
    // here; the file is the one its name names there (whatever dots the name holds, the extension in any case)
    file.refused = !tableFolderKept(file.folder);
    if (file.refused) return file;
    // The name taken may be spelled differently from the one chosen, so name and path are rebuilt
    // from it; chosenName keeps the dialog's spelling, which save() hands on for the comparison.
    const model::TableNameRead read = model::takeTableName(file.name, rules_.extension, file.folder);
    file.refused = !read.taken();  // told
    file.name = read.file.name;
    file.path = file.folder + file.name;
    return file;
}

bool TableFileEditor::takeIntoUse(const ChosenTable& file, bool fromLoadTableFile, bool named) {
    model::TestSettings& s = settings();
    // the file into the load buffer, its header shown against the settings; a file that cannot be
    // read stops here
    if (!rules_.readLoadBuffer(file)) return false;
    // The answer is kept until the grid is filled, because the question to the operator comes
    // last.
    const bool differs = rules_.showLoadBuffer(file.name);
    if (named) {
        auto* makeFile = w_.textBox(QStringLiteral("tbMakeFile"));
        if (!makeFile || makeFile->text().isEmpty()) return true;
    }
    // the same file becomes the table in use
    if (rules_.readTableInUse(file)) {
        s.TableName.set(model::tableNameOf(file.name, rules_.extension));
        model::setTableFolder(s, file.folder);
        if (!fromLoadTableFile)
            if (auto* makeFile = w_.textBox(QStringLiteral("tbMakeFile")))
                makeFile->setText(s.TableName.value().trimmed());
    }
    rules_.fillGrid();
    // Calling an empty std::function throws, so the optional steps are tested first; takeOver()
    // does the same for the impedance.
    if (rules_.tableTakenIntoUse) rules_.tableTakenIntoUse();
    // the settings it differs in, offered to the test
    if (differs) {
        if (askToUseTableSettings(w_, fromLoadTableFile, bool(rules_.takeImpedance))) takeOver();
    }
    return true;
}

void TableFileEditor::takeOver() {
    GlobalStore& g = store();
    // The flag is raised around both steps and lowered after them; a return put in between would
    // leave it set in the store.
    g.FillingTableGrid = kTrue;
    takeTableSweepAndLevel(w_, rules_.levelUnit, rules_.levelTakenByClick);
    if (rules_.takeImpedance) rules_.takeImpedance();
    g.FillingTableGrid = kFalse;
}

bool TableFileEditor::loadTableFile(bool browse) {
    ChosenTable file;
    if (browse) {
        showMainTab(kSetupTableTab);
        if (auto* edit = w_.option(QStringLiteral("optTable"), 0)) edit->setValue(true);
        rules_.showEditPage();
        file = chooseFile(Choice::Load);
        if (file.refused) {
            showMainTab(kMeasureTab);
            return false;
        }
        if (!file.complete()) {
            if (file.name.isEmpty()) {
                tellNoTableSelected();
                showMainTab(kMeasureTab);
            }
            // The window's rules choose this answer, so a true here does not prove that a table
            // was loaded.
            return rules_.cancelledBrowseAnswer;
        }
    } else {
        // Only folder and name are filled in on this branch; path and chosenName stay empty, so
        // the window's readers cannot count on them.
        const model::TestSettings& s = settings();
        file.folder = model::tableFolderOf(s);
        const QString stem = model::keptTableName(file.folder, s.TableName.value(), rules_.extension);
        file.name = model::tableFileName(stem, rules_.extension);
        // a name that leaves the table folder names no table
        if (!model::isSafeFileStem(stem)) {
            model::showTableNotLoaded(rules_.notLoadedShowsFolder ? file.folder + file.name : file.name);
            return false;
        }
        if (!model::tableFolderThere(file.folder)) return false;
        const model::TableFile taken = model::takeTableFile(file.folder, stem, rules_.extension);
        if (taken.path.isEmpty()) return false;  // two files of the name: told
        file.name = taken.name;
    }
    if (!takeIntoUse(file, true, !browse)) return false;
    if (browse) {
        showMainTab(kMeasureTab);
        shell::InfoUi()->InitInfo(&w_, rules_.app);
        shell::InfoUi()->showForm(false);
    }
    return true;
}

void TableFileEditor::clearTable() {
    w_.setCursor(Qt::WaitCursor);
    if (confirmClearTable()) {
        // The record is dropped before the grid is rebuilt, since the grid is filled from the
        // table in use.
        rules_.dropTableInUse();
        settings().TableName.set(QStringLiteral("None"));
        rules_.fillGrid();
    }
    w_.unsetCursor();
}

void TableFileEditor::erase() {
    const ChosenTable file = chooseFile(Choice::Erase);
    if (!file.complete()) {
        tellNoTableSelected();
        return;
    }
    if (!confirmAndEraseTable(file.path, file.name)) return;
    rules_.fillGrid();
}

void TableFileEditor::fillTable() { rules_.fillGaps(); }

void TableFileEditor::remove() {
    auto* grid = w_.grid(QStringLiteral("gridMakeTable"), 1);
    if (!grid) return;
    const int row = grid->row();
    // Row 1 is point 0 and row TablePoints the last point. Without the lower bound, row 0 would
    // become a huge std::size_t.
    if (row < 1 || row > model::TablePoints) return;
    rules_.emptyPoint(std::size_t(row - 1));
    showGridRowEmptied(w_, *grid);
}

void TableFileEditor::loadAndBrowse() {
    const ChosenTable file = chooseFile(Choice::Load);
    // Tested before complete(), since a refused choice can still have both a path and a name.
    if (file.refused) return;
    if (!file.complete()) {
        tellNoTableSelected();
        return;
    }
    takeIntoUse(file, false);
}

void TableFileEditor::save() {
    const ChosenTable file = chooseFile(Choice::Save);
    if (file.refused) return;  // nothing written
    if (!file.complete()) {
        tellNoTableSelected();
        return;
    }
    const QString stem = model::tableNameOf(file.name, rules_.extension);
    if (!model::acceptFileStem(QStringLiteral("Table"), stem)) return;
    // a table there is asked about when it is another file than the one chosen, and kept in History; the
    // table in use keeps its name unless it is written
    if (model::saveEditedTable(file.path, file.chosenName, rules_.saveTableInUse) != model::EditorSave::Saved) return;
    model::TestSettings& s = settings();
    s.TableName.set(stem);
    if (auto* frame = w_.frame(QStringLiteral("frTable"), 1)) frame->setCaption(s.TableName.value());
    // The file just written is read back like a loaded one, so the table in use comes from the
    // file and its folder reaches the settings the same way.
    takeIntoUse(file, false);
}

}  // namespace tarvo::windows
