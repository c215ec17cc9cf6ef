// The level-table editor of the automotive window: the table grid and the measurement grid of a
// table-making run, choosing a point and typing its level, removing, filling and clearing points,
// loading, saving and erasing table files, taking a table's settings into use, the table name of a
// table to make, and the table and multi-scan options.
#include "automotive/panel/autopanel.h"
#include "automotive/window/autodialogs.h"
#include "automotive/window/parts.h"
#include "automotive/window/vurizormainui.h"
#include "model/calhistory.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "store/store.h"
#include "windows/boxrules.h"
#include "windows/tableedit.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTableWidget>

#include <cmath>

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;

// Each refill that starts in this code passes this one width, so the level column keeps its size
// whichever action redrew the grid.
constexpr double kLevelColumnWidth = 1500;
// The two grids are one control array: index 1 holds the table being edited and answers clicks,
// index 0 holds the measurements of a table-making run.
constexpr int kTableGrid = 1;
constexpr int kMeasureGrid = 0;
// A level typed into the table: -129.9 dBm to 14.9 dBm, in tenths.
constexpr int kLowestTenths = -1299;
// Both ends are allowed: 14.9 dBm gives 149 and is taken, 15.0 dBm gives 150 and is refused.
constexpr int kHighestTenths = 149;

// The whole question after a load or save in the editor, and the last line of the longer question
// that loadTableFile builds.
const QString kUseTableSettings = QStringLiteral("Would you like to use this setting for the test?");

// Option 0 selects the A4T files and every other value the A5T files; tableExtension splits the
// same way, so filter and default extension agree.
QString tableFilter(int standardOption) {
    return standardOption == 0 ? QStringLiteral("Table Files (*.A4t)|*.A4T")
                               : QStringLiteral("Table Files (*.A5t)|*.A5T");
}
QString tableExtension(int standardOption) {
    return standardOption == 0 ? model::AutoBciTableExt : model::AutoStripTableExt;
}
QString calibrationsFolder() { return files::programPath(QStringLiteral("\\Calibrations")); }

// The table's name as stored ("None" when there is none), without NULs and surrounding blanks.
QString tableNameOf(const model::TestSettings& s) {
    // NULs go before the trimming, because a NUL is not white space: in a name padded with blanks
    // and then NULs, the blanks would otherwise survive.
    QString name = s.TableName.value();
    name.remove(QChar(0));
    return name.trimmed();
}

// The folder part of a chosen path, ending in a separator.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

qint64 gridSelectionColour(const forms::Grid* grid) {
    return qColorToVbColor(grid->table()->palette().color(QPalette::Highlight));
}

}  // namespace

// Connects the controls to the editor by name. The edits work directly on the live table,
// AutoTableData in the store, and the grid is only its picture: an action either updates the one
// cell it changed or has FillMakeTableGrid redraw everything. Files pass first through
// AutoTableEdit, a second table, so that an unreadable file does not touch the live one.
TableEditor::TableEditor(VurizorMainUi& w) : w_(w) {
    w_.onClick(QStringLiteral("gridMakeTable"), [this](int index) {
        // The handler serves the whole control array; a click in the measurement grid chooses
        // nothing.
        if (index == kTableGrid) chooseTablePoint();
    });
    w_.onKeyPress(QStringLiteral("tbEditLevel"), [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        // Clearing the code consumes the Return key, so the text box does not handle it as well.
        a.keyAscii = 0;
        tbEditLevelEnter();
    });
    w_.onClick(QStringLiteral("cmdEditRemove"), [this] { cmdEditRemoveClick(); });
    w_.onClick(QStringLiteral("cmdEditFillTable"), [this] { FillTableGaps(); });
    w_.onClick(QStringLiteral("cmdEditClearTable"), [this] { cmdEditClearTableClick(); });
    w_.onClick(QStringLiteral("cmdEditErase"), [this] { cmdEditEraseClick(); });
    w_.onClick(QStringLiteral("cmdEditLoadBrowse"), [this] { loadOrSaveTable(false); });
    w_.onClick(QStringLiteral("cmdEditSave"), [this] { loadOrSaveTable(true); });
    w_.onClick(QStringLiteral("cmdMakeFile"), [this] { cmdMakeFileClick(); });
    w_.onClick(QStringLiteral("optTable"), [this](int index) { optTableClick(index); });
    w_.onClick(QStringLiteral("optMultiscan"), [this] { optMultiscanClick(); });
    w_.onClick(QStringLiteral("cmdSetupMultiscan"), [this] {
        // The dialog's factory may be unset and may return no form; in either case the click does
        // nothing.
        if (automotiveDialogs().multiScan)
            if (Form* dialog = automotiveDialogs().multiScan(w_)) dialog->showForm(false);
    });
}

// ---- the grids --------------------------------------------------------------------------------------

void TableEditor::FillMakeTableGrid(int gridIndex, double levelWidth) {
    // Redraws the grid, the frame caption and the FoundTables text from AutoTableData. Callers
    // change the table or its name first and call this afterwards. Grid row r shows Levels[r - 1],
    // and the other methods rely on that offset.
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    model::AutoTable& t = g.AutoTableData;
    w_.link().setWaitCursor(true);
    const QString name = tableNameOf(s);
    w_.frame(QStringLiteral("frTable"), 1)->setCaption(name);
    // A start frequency of practically zero is the mark for "no table". cmdEditClearTableClick
    // writes 0 there on purpose, so that this branch builds the blank table.
    if (t.StartFreq < 0.00001f) {
        // no table valid for the settings: a blank table over the sweep of the settings
        t.StartFreq = s.StartFreq;
        t.StopFreq = s.StopFreq;
        t.TestLevel = s.TestLevel;
        t.Step = isSet(s.CondStepInPercent) && !isSet(s.StepInPercent) ? s.StepFreq : s.StepPercent;
        t.Comment.set(QString());
        model::AutoClearTableArray(t);
    }
    AutoShowTableData(w_, t, name);

    forms::Grid* gr = w_.grid(QStringLiteral("gridMakeTable"), gridIndex);
    // Picture 1 marks a point with a plain stored level and picture 0 any other; typing and
    // removing a level set the same pictures on their single cell.
    const QImage stored = w_.image(QStringLiteral("Image1"), 1)->picture();
    const QImage other = w_.image(QStringLiteral("Image1"), 0)->picture();
    // The grid is opened for the largest possible table and cut to the rows really used after the
    // loop, when the number of points up to the stop is known.
    gr->setRows(model::TablePoints + 1);
    gr->setCols(2);
    gr->setFixedRows(1);
    gr->setFixedCols(1);
    gr->setColWidth(0, 960);
    gr->setColWidth(1, levelWidth);
    gr->setTextMatrix(0, 0, QStringLiteral("Freq.(MHZ)"));
    gr->setTextMatrix(0, 1, QStringLiteral("Level (dBm)"));
    QStringList& text = g.FoundTables;
    text = {name, QStringLiteral("Freq.(MHZ)\tLevel (dBm)")};
    int last = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        // The steps are percentages of the frequency, so the points form a geometric series: from
        // 100 MHz at 1 % they are 100, 101 and 102.01. Each is computed from the start and not
        // from its neighbour, which keeps rounding errors from adding up.
        double f = double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, i);
        // The comparison is made in single precision, so a point that misses the stop only by
        // double rounding counts as the stop. The last point is pinned to it: from 100 to 102 MHz
        // at 1 % the third point, 102.01, becomes 102 and ends the table.
        const bool atStop = float(f) >= t.StopFreq;
        if (atStop) f = t.StopFreq;
        qint16 flag = 0;
        // The stored word yields a level in tenths of a dBm and a flag; the flag decides between
        // number and dashes and picks the picture.
        const qint16 tenths = model::AutoUnpackTableWord(t.Levels[std::size_t(i)], flag, s.GenMinLevel);
        const QString freqText = fixedDecimal(vb::Format(f, QStringLiteral("####0.000")));
        const QString levelText = fixedDecimal(vb::Format(tenths / 10.0, QStringLiteral("#0.0")));
        gr->setTextMatrix(i + 1, 0, freqText);
        gr->setTextMatrix(i + 1, 1, flag == model::TableFlagEmpty ? QStringLiteral("-----") : levelText);
        // setCellPicture works on the current cell, so row and column have to be set before it.
        gr->setRow(i + 1);
        gr->setCol(1);
        gr->setCellPicture(flag == model::TableFlagPlain ? stored : other);
        // The text list receives the unpacked number even where the grid shows dashes for an empty
        // point.
        text << freqText + QLatin1Char('\t') + levelText;
        // Sixteen points are in by now; pending events are handled once, so the window can redraw
        // during a long fill.
        if (i == 15) DoEventsOnce();
        last = i;
        if (atStop) break;
    }
    // One heading row plus last + 1 points: three points leave last at 2 and give four rows. The
    // row count also limits which points can be chosen later.
    gr->setRows(last + 2);
    w_.link().setWaitCursor(false);
}

// Prepares both grids for a table-making run. The table grid has to be filled first, because the
// measurement grid takes its row count and its frequencies from it.
void TableEditor::InitMakeSetupGrid() {
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    const forms::Grid* table = w_.grid(QStringLiteral("gridMakeTable"), kTableGrid);
    forms::Grid* measures = w_.grid(QStringLiteral("gridMakeTable"), kMeasureGrid);
    // One column for the frequency and one for each position, so Positions must be at least 1 for
    // column 1, written below, to exist.
    measures->setCols(store().AutoSettings.Positions + 1);
    measures->setRows(table->rows());
    // Starting at row 0 copies the heading along with the frequencies.
    for (int r = 0; r < table->rows(); ++r) measures->setTextMatrix(r, 0, table->textMatrix(r, 0));
    measures->setTextMatrix(0, 1, QStringLiteral("Level (dBm)"));
    for (int r = 1; r < measures->rows(); ++r) measures->setTextMatrix(r, 1, QStringLiteral("-----"));
}

// ---- points ---------------------------------------------------------------------------------------------

void TableEditor::chooseTablePoint() {
    // Makes the grid's current row the point being edited: moves the highlight there, loads its
    // level into tbEditLevel and sets the Remove button. It also ends each edit, so the box shows
    // what the table now holds.
    forms::Grid* gr = w_.grid(QStringLiteral("gridMakeTable"), kTableGrid);
    // Only the heading is there, so there is no point to choose.
    if (gr->rows() < 2) return;
    // The heading has no entry in Levels; row 0 would give index -1 below.
    if (gr->row() == 0) gr->setRow(1);
    const int row = gr->row();
    const GlobalStore& g = store();
    qint16 flag = 0;
    const qint16 tenths =
        model::AutoUnpackTableWord(g.AutoTableData.Levels[std::size_t(row - 1)], flag, g.AutoSettings.GenMinLevel);
    const int current = row;
    // The colour calls act on the current cell, so taking the highlight off the old row means
    // moving there first; the chosen row is kept in current and restored afterwards. The range
    // test matters because a refill may have left the grid shorter than the remembered row.
    if (w_.state().lastTableRow >= 1 && w_.state().lastTableRow < gr->rows()) {
        gr->setRow(w_.state().lastTableRow);
        gr->setCol(1);
        gr->setCellBackColor(vbWhite);
        gr->setCellForeColor(vbBlack);
    }
    gr->setRow(current);
    gr->setCol(1);
    gr->setCellBackColor(gridSelectionColour(gr));
    gr->setCellForeColor(vbWhite);
    w_.state().lastTableRow = current;
    auto* level = w_.textBox(QStringLiteral("tbEditLevel"));
    // The dashes are more than a display: tbEditLevelEnter recognises "---" and steps over the
    // point, so pressing Return on an empty point leaves it empty.
    level->setText(flag == model::TableFlagEmpty ? QStringLiteral(" ---- ")
                                                 : fixedDecimal(vb::Str(tenths / 10.0)) + QStringLiteral(" dBm"));
    // Only a plain stored level can be removed; for an empty point there is nothing to take away.
    w_.button(QStringLiteral("cmdEditRemove"))->setEnabled(flag == model::TableFlagPlain);
    level->setFocus();
    level->setSelStart(0);
    // Ten characters cover the longest text, "-129.9 dBm", so the next key typed replaces the
    // whole level.
    level->setSelLength(10);
}

// Moves to the row if the grid has it. After the last row it returns false and the current row
// stays, so the chooseTablePoint call that follows simply selects the last point again.
bool TableEditor::SelectNextTableRow(int nextRow) {
    forms::Grid* gr = w_.grid(QStringLiteral("gridMakeTable"), kTableGrid);
    if (gr->rows() <= nextRow) return false;
    gr->setRow(nextRow);
    gr->setCol(1);
    return true;
}

// Takes the typed level on Return and goes on to the next point, so a table can be typed from top
// to bottom without the mouse. A refused text changes neither the table nor the chosen row.
void TableEditor::tbEditLevelEnter() {
    forms::Grid* gr = w_.grid(QStringLiteral("gridMakeTable"), kTableGrid);
    auto* box = w_.textBox(QStringLiteral("tbEditLevel"));
    const QString text = box->text();
    // A current row of 0 is the heading; it is raised to the first point so that row - 1 stays a
    // valid index.
    const int row = std::max(gr->row(), 1);
    if (text.contains(QLatin1String("---"))) {
        SelectNextTableRow(row + 1);
        chooseTablePoint();
        return;
    }
    // A text without a number (such as "ERROR" shown after a refused level) stores nothing.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\s*(\\d|\\.\\d)"));
    // Val reads the leading number and ignores the unit, so "-12.5 dBm" gives -12.5 and then -125
    // tenths; finer digits are rounded away, and -12.34 becomes -123.
    const int tenths = vb::CInt(vb::Val(text) * 10.0);
    // The pattern is needed besides the range, because Val turns a text without a number into 0,
    // and 0 dBm is a valid level.
    if (!number.match(text).hasMatch() || tenths < kLowestTenths || tenths > kHighestTenths) {
        // The word is selected in full, so the next typing replaces it.
        box->setText(QStringLiteral("ERROR"));
        box->setSelStart(0);
        box->setSelLength(8);
        return;
    }
    // The signed tenths themselves are the stored word: 14.9 dBm is stored as 149.
    store().AutoTableData.Levels[std::size_t(row - 1)] = qint16(tenths);
    // Only this cell is brought up to date, which spares a complete refill for each level typed.
    gr->setRow(row);
    gr->setCol(1);
    gr->setCellPicture(w_.image(QStringLiteral("Image1"), 1)->picture());
    gr->setTextMatrix(row, 1, fixedDecimal(vb::Format(tenths / 10.0, QStringLiteral("#0.0"))));
    SelectNextTableRow(row + 1);
    chooseTablePoint();
}

// Empties the chosen point in the table and in its cell. The row itself stays, since the
// frequencies follow from start and step and not from the stored levels.
void TableEditor::cmdEditRemoveClick() {
    forms::Grid* gr = w_.grid(QStringLiteral("gridMakeTable"), kTableGrid);
    const int row = gr->row();
    if (row < 1) return;
    store().AutoTableData.Levels[std::size_t(row - 1)] = model::TableWordEmpty;
    gr->setCol(1);
    gr->setCellPicture(w_.image(QStringLiteral("Image1"), 0)->picture());
    gr->setTextMatrix(row, 1, QStringLiteral(" ----"));
    // Choosing the same row again reads the emptied word back, which renews the level box and the
    // state of the Remove button.
    chooseTablePoint();
}

// Fills each gap between two plain levels on a straight line over the point number. As the points
// are a geometric series, that is a straight line over the logarithm of the frequency. Points
// before the first plain level and after the last have no second end and stay as they are.
void TableEditor::FillTableGaps() {
    GlobalStore& g = store();
    auto& levels = g.AutoTableData.Levels;
    // -1 means that no plain level has been met yet; without that test the points before the first
    // one would be filled from a level that does not exist.
    int previous = -1;
    qint16 previousLevel = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        qint16 flag = 0;
        const qint16 level = model::AutoUnpackTableWord(levels[std::size_t(i)], flag, g.AutoSettings.GenMinLevel);
        // Whatever is not plain counts as part of a gap and is overwritten if a plain level stands
        // on both sides.
        if (flag != model::TableFlagPlain) continue;
        if (previous >= 0 && i - previous > 1) {
            for (int j = previous + 1; j < i; ++j) {
                // With -100 tenths at point 2 and -70 at point 5, point 3 gets -100 + 30 * 1 / 3 =
                // -90 and point 4 gets -80. The arithmetic is done in double, so the fraction is
                // not lost to integer division.
                const double tenths =
                    previousLevel + double(level - previousLevel) * double(j - previous) / double(i - previous);
                // The level is rounded to a whole tenth first and then handed over in dBm, so -90
                // is encoded as -9.0.
                levels[std::size_t(j)] = model::encodeChangedTableWord(vb::CInt(tenths) / 10.0);
            }
        }
        previous = i;
        previousLevel = level;
    }
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
}

// Drops the table in memory after a confirmation; this method touches no file. The zero start
// frequency makes the refill build a blank table over the sweep of the present settings.
void TableEditor::cmdEditClearTableClick() {
    w_.link().setWaitCursor(true);
    if (windows::confirmClearTable(windows::kAutomotiveQuestionBreak)) {
        GlobalStore& g = store();
        g.AutoTableData.StartFreq = 0;
        // The name is set before the refill, which reads it for the frame caption.
        g.AutoSettings.TableName.set(QStringLiteral("None"));
        FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    }
    // The refill has already put the cursor back; this call covers the answer "no".
    w_.link().setWaitCursor(false);
}

// ---- files ------------------------------------------------------------------------------------------

void TableEditor::cmdEditEraseClick() {
    // The erase runs through a file dialog and a confirmation, and a refusal or failure ends
    // without a redraw. Nothing in this method changes AutoTableData, so erasing a file does not
    // by itself empty the table being edited.
    const int standard = store().AutoDisplay.MethodOption;
    CommonDialog& d = w_.commonDialog();
    d.DialogTitle = QStringLiteral("ERASE FILE TABLE");
    d.InitDir = calibrationsFolder();
    d.Filter = tableFilter(standard);
    d.DefaultExt = tableExtension(standard);
    // The dialog object is shared with the other file commands, so an earlier name is cleared
    // before it opens.
    d.FileName.clear();
    if (!d.ShowOpen() || d.FileName.isEmpty()) {
        windows::tellNoTableSelected();
        return;
    }
    const QString path = d.FileName;
    if (!windows::confirmAndEraseTable(path, QFileInfo(path).fileName(), windows::kAutomotiveQuestionBreak)) return;
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
}

// Serves both Load and Save. A save does not end after writing: it goes on into the load part and
// reads the new file back, so in both cases the grid ends up showing what the file holds.
void TableEditor::loadOrSaveTable(bool save) {
    GlobalStore& g = store();
    const int standard = g.AutoDisplay.MethodOption;
    CommonDialog& d = w_.commonDialog();
    d.DialogTitle = save ? QStringLiteral("Save FILE Table as") : QStringLiteral("Table File Browsing & Opening");
    d.InitDir = calibrationsFolder();
    d.Filter = tableFilter(standard);
    d.FilterIndex = 1;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = tableExtension(standard);
    d.FileName.clear();
    const bool chosen = save ? d.ShowSave() : d.ShowOpen();
    if (!chosen || d.FileName.isEmpty()) {
        windows::tellNoTableSelected();
        return;
    }
    const QString ext = tableExtension(standard);
    const QString folder = folderOf(d.FileName);
    if (!windows::tableFolderKept(folder)) return;  // nothing written, nothing taken
    // the file the name names there; a name refused (told): nothing written, nothing taken
    const model::TableNameRead read = model::takeTableName(QFileInfo(d.FileName).fileName(), ext, folder);
    if (!read.taken()) return;
    const QString fileName = read.file.name;
    const QString path = folder + fileName;
    const QString stem = model::tableNameOf(fileName, ext);
    if (save) {
        // a table there is asked about when it is another file than the one chosen, and kept in History; the
        // name in use stays the table's unless it is written
        const auto write = [&g](const QString& to, files::FileError* err) {
            return model::AutoSaveTableFile(to, g.AutoTableData, err);
        };
        // Every result but Saved ends here, with the table, its name and the caption as they were.
        if (model::saveEditedTable(path, QFileInfo(d.FileName).fileName(), write) != model::EditorSave::Saved) return;
        // Name and caption change as soon as the file is written, and do not wait for the reading
        // back below.
        g.AutoSettings.TableName.set(stem);
        w_.frame(QStringLiteral("frTable"), 1)->setCaption(stem);
    }
    // A trial read into AutoTableEdit; if it fails, the live table is still whole.
    if (!model::AutoReadTableFile(folder, fileName, g.AutoTableEdit)) return;
    // The answer is kept from this call, and it is what decides on the question below; the refill
    // shows the table data again but does not report back.
    const bool differs = AutoShowTableData(w_, g.AutoTableEdit, stem);
    // Name, folder and the name box change only together with a live table that was really read.
    if (model::AutoReadTableFile(folder, fileName, g.AutoTableData)) {
        g.AutoSettings.TableName.set(stem);
        model::setTableFolder(g.AutoSettings, folder);
        w_.textBox(QStringLiteral("tbMakeFile"))->setText(stem.trimmed());
    }
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    // With false the table's limit may be loaded and shown, but its name is not written into the
    // settings.
    if (differs && MsgBox(kUseTableSettings, vbYesNo | vbExclamation) == vbYes) applyTableSettings(false);
}

// Loads a table either through the file dialog (browse) or by the folder and name kept in the
// settings. The result does not simply mean "loaded": cancelling the dialog also returns true,
// while a refused name or an unreadable file returns false.
bool TableEditor::loadTableFile(bool browse) {
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const int standard = g.AutoDisplay.MethodOption;
    QString folder, fileName;
    if (browse) {
        // The tab is changed before optTableClick, which fills the grid only while the first tab
        // is showing.
        w_.tabStrip(QStringLiteral("SSTMain"))->setTab(0);
        w_.option(QStringLiteral("optTable"), 0)->setValue(true);
        optTableClick(0);
        CommonDialog& d = w_.commonDialog();
        d.DialogTitle = QStringLiteral("Table File Browsing & Opening");
        d.InitDir = calibrationsFolder();
        d.Filter = tableFilter(standard);
        d.FilterIndex = 1;
        d.DefaultExt = tableExtension(standard);
        d.FileName.clear();
        if (!d.ShowOpen() || d.FileName.isEmpty()) {
            windows::tellNoTableSelected();
            w_.tabStrip(QStringLiteral("SSTMain"))->setTab(1);
            return true;
        }
        folder = folderOf(d.FileName);
        // A refused folder and a refused name both leave fileName empty, so the one test below
        // handles both.
        if (windows::tableFolderKept(folder)) {
            const model::TableNameRead read =
                model::takeTableName(QFileInfo(d.FileName).fileName(), tableExtension(standard), folder);
            if (read.taken()) fileName = read.file.name;
        }
        if (fileName.isEmpty()) {
            w_.tabStrip(QStringLiteral("SSTMain"))->setTab(1);
            return false;
        }
    } else {
        // Each step needs the one before it: the folder must exist, the kept name must be
        // acceptable, and a file of that name must be found. The first failure ends the load
        // before the live table is touched.
        folder = model::tableFolderOf(s);
        if (!model::tableFolderThere(folder)) return false;
        const QString name = model::keptTableName(folder, s.TableName.value(), tableExtension(standard));
        if (!model::acceptTableName(name)) return false;
        fileName = model::takeTableFile(folder, name, tableExtension(standard)).name;
        if (fileName.isEmpty()) return false;
    }
    const QString stem = model::tableNameOf(fileName, tableExtension(standard));
    if (!model::AutoReadTableFile(folder, fileName, g.AutoTableEdit)) return false;
    const bool differs = AutoShowTableData(w_, g.AutoTableEdit, stem);
    // Without browsing, the live table is replaced only if the name box holds a name; otherwise
    // the file is just read into AutoTableEdit and its data shown.
    if (browse || !w_.textBox(QStringLiteral("tbMakeFile"))->text().isEmpty()) {
        if (model::AutoReadTableFile(folder, fileName, g.AutoTableData)) {
            s.TableName.set(stem);
            model::setTableFolder(s, folder);
        }
        FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    }
    if (differs) {
        // The values are quoted from the boxes, the same texts applyTableSettings would take over,
        // so the operator agrees to exactly what will be entered.
        const QString question = QStringLiteral("Table settings are:\r\n") + QStringLiteral("  Start Frequency = ") +
                                 w_.textBox(QStringLiteral("tbTableData"), 0)->text() + QStringLiteral("\r\n") +
                                 QStringLiteral("  Stop Frequency = ") +
                                 w_.textBox(QStringLiteral("tbTableData"), 1)->text() + QStringLiteral("\r\n") +
                                 QStringLiteral("  Step Frequency = ") +
                                 w_.textBox(QStringLiteral("tbTableData"), 2)->text() + QStringLiteral("\r\n") +
                                 QStringLiteral("  Limit = ") + w_.textBox(QStringLiteral("tbTableData"), 3)->text() +
                                 QStringLiteral("\r\n") + kUseTableSettings;
        // Unlike the editor's own load, this one also makes the table's limit the limit file of
        // the settings.
        if (MsgBox(question, vbYesNo | vbExclamation) == vbYes) applyTableSettings(true);
    }
    if (browse) {
        w_.tabStrip(QStringLiteral("SSTMain"))->setTab(1);
        shell::InfoDialog* info = shell::InfoUi();
        info->InitInfo(&w_, model::App::Automotive);
        info->showForm(false);
    }
    return true;
}

// Copies the table data into the test settings by way of the window: the values are read from the
// tbTableData boxes, put into the entry boxes, and entered by the same leave and click handlers an
// operator's input goes through. The table data therefore has to be on show before the call.
void TableEditor::applyTableSettings(bool limitAlso) {
    GlobalStore& g = store();
    // The flag is up while the boxes are filled and is cleared on the last line; a return added in
    // between would have to clear it too.
    g.FillingTableGrid = kTrue;
    auto boxText = [this](int index, const char* unit) {
        QString text = w_.textBox(QStringLiteral("tbTableData"), index)->text();
        text.remove(QLatin1String(unit));
        return fixedDecimal(text.trimmed());
    };
    // Start and stop are each checked against the other box: a table that starts at or above the
    // present stop takes its stop first, so neither of its ends is refused.
    const QString start = boxText(0, "MHz"), stop = boxText(1, "MHz");
    // With 100 to 200 MHz in use and a table of 300 to 400, 300 is not below 200, so the stop goes
    // first. With a table of 20 to 50, the start goes first.
    const bool stopFirst =
        float(vb::Val(start)) >= float(vb::Val(fixedDecimal(w_.textBox(QStringLiteral("tbFreqStop"))->text())));
    for (const QString& box : stopFirst ? QStringList{QStringLiteral("tbFreqStop"), QStringLiteral("tbFreqStart")}
                                        : QStringList{QStringLiteral("tbFreqStart"), QStringLiteral("tbFreqStop")}) {
        w_.textBox(box)->setText(box == QLatin1String("tbFreqStart") ? start : stop);
        // Each box is entered before the next is filled, so the second is checked against the new
        // value of the first.
        w_.leaveEntry(box);
    }
    // The unit is settled before the step is entered; a percent sign in the table's step text is
    // what tells the two units apart.
    const bool percent = w_.textBox(QStringLiteral("tbTableData"), 2)->text().contains(QLatin1Char('%'));
    w_.check(QStringLiteral("chkStep"))->setValue(percent ? 1 : 0);
    w_.settingsEntries().chkStepClick();
    w_.textBox(QStringLiteral("tbFreqStep"))->setText(boxText(2, "%"));
    w_.leaveEntry(QStringLiteral("tbFreqStep"));
    // In the BCI method the fourth box names a limit file; in the other it holds a field strength
    // in V/m.
    if (g.AutoDisplay.autoOption() == model::AutoMethodOption::Bci) {
        // The table's limit is shown and named only once it is the limit in use: a limit that cannot be
        // read (told by its reader) leaves the limit in use, its name and its box.
        const QString limit = w_.textBox(QStringLiteral("tbTableData"), 3)->text();
        // The order matters: the name is checked first, and only an accepted one is made into a
        // path and read.
        if (model::acceptFileStem(QStringLiteral("Limit"), limit) &&
            model::LoadLimitFile(model::limitFilePath(limit), g.LimitData)) {
            w_.textBox(QStringLiteral("tbLimit"))->setText(limit);
            if (limitAlso) {
                g.AutoSettings.LimitFile.set(limit);
                w_.SetLimit();
            }
        }
    } else {
        // The way through a number drops trailing zeros and the trimming drops the blank in front,
        // so "50.0 V/m" is entered as "50".
        w_.combo(QStringLiteral("cbLimit"))
            ->setText(fixedDecimal(vb::StrSingle(float(vb::Val(boxText(3, "V/m"))))).trimmed());
        w_.settingsEntries().cbLimitChoose();
    }
    // Covers the seven boxes 0 to 6 and skips an index without a box.
    for (int i = 0; i <= 6; ++i)
        if (auto* box = w_.textBox(QStringLiteral("tbTableData"), i)) box->setForeColor(vbBlack);
    g.FillingTableGrid = kFalse;
}

// ---- the name of a table to make ----------------------------------------------------------------------

void TableEditor::SetUpTable() {
    // Proposes name and comment for a new table from the settings in use; optTableClick calls it
    // when the page for making a table opens.
    GlobalStore& g = store();
    w_.textBox(QStringLiteral("tbMakeFile"))->setText(proposedTableName(g.AutoSettings, g.AutoDisplay.MethodOption));
    offerComment();
}

// The comment offered for the table to make: a BCI table's names the injection device chosen. A stripline
// has none, so its table's names none: a comment offered for a BCI table before ("Table Automatic
// DEVICE=...") is offered without its device; a comment the operator typed stays.
void TableEditor::offerComment() {
    const QString devicePrefix = QStringLiteral("Table Automatic DEVICE=");
    auto* comment = w_.textBox(QStringLiteral("tbMakeComment"));
    if (w_.option(QStringLiteral("optStripLineAuto"))->value()) {
        // The prefix shows that the comment was offered here and not typed, so only such a comment
        // is replaced.
        if (comment->text().startsWith(devicePrefix)) comment->setText(QStringLiteral("Table Automatic"));
        return;
    }
    // Without a chosen device the comment stays as it is.
    if (const model::InstrumentPtr& device = model::instruments().SelDevice)
        comment->setText(devicePrefix + device->InstrName);
}

// Only chooses the name of the table to make; this method writes no table itself. The extension
// comes from TableExt, which the choice of standard sets, and not from MethodOption as in the
// editor's commands.
void TableEditor::cmdMakeFileClick() {
    const QString ext = store().TableExt;
    CommonDialog& d = w_.commonDialog();
    d.DialogTitle = QStringLiteral("Save FILE TABLE as");
    d.InitDir = calibrationsFolder();
    d.Filter = ext == model::AutoBciTableExt ? QStringLiteral("Automotive BCI Table Files (*.A4T)|*.A4T")
                                             : QStringLiteral("Automotive Stripline Table Files (*.A5T)|*.A5T");
    d.FilterIndex = 1;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = ext;
    d.FileName = windows::proposedTableFile(w_, ext);
    const bool chosen = d.ShowSave();
    // A cancelled dialog gives an empty name, so it ends in the same message as a name with
    // nothing before its extension.
    const QString file = chosen ? QFileInfo(d.FileName).fileName() : QString();
    if (model::tableNameOf(file, ext).trimmed().isEmpty()) {
        MsgBox(QStringLiteral("No File table name selected."), vbInformation, DefaultMsgTitle);
        return;
    }
    windows::takeChosenTableName(w_, file, ext);
}

// ---- options -------------------------------------------------------------------------------------------

void TableEditor::optTableClick(int index) {
    // Switches between the page of an existing table (0) and the page for making one (1); other
    // indexes do nothing. Each page shows its own frame and canvas and hides the others.
    GlobalStore& g = store();
    const bool firstTab = w_.tabStrip(QStringLiteral("SSTMain"))->tab() == 0;
    if (index == 0) {
        w_.frame(QStringLiteral("frSetupTable"), 0)->setVisible(true);
        w_.frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
        w_.frame(QStringLiteral("frSetupTable"), 2)->setVisible(false);
        w_.canvas(QStringLiteral("pctSetupTable"))->setVisible(true);
        w_.canvas(QStringLiteral("pctComponents"))->setVisible(false);
        w_.canvas(QStringLiteral("pctGraph"))->setVisible(false);
        w_.SetPosGridsTable(0);
        AutoShowTableName(w_);
        // The grid is filled only while the first tab is showing; loadTableFile goes to that tab
        // before it calls here.
        if (firstTab) FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
        return;
    }
    if (index != 1) return;
    w_.frame(QStringLiteral("frSetupTable"), 1)->setVisible(true);
    w_.frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    w_.frame(QStringLiteral("frSetupTable"), 2)->setVisible(false);
    w_.canvas(QStringLiteral("pctComponents"))->setVisible(true);
    w_.canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
    w_.canvas(QStringLiteral("pctGraph"))->setVisible(false);
    if (w_.option(QStringLiteral("optStripLineAuto"))->value()) {
        // The method is set before the name is proposed and the grids are prepared, here and in
        // the BCI branch.
        g.setTestMethod(model::TestMethod::MakeStriplineTable);
        w_.SetTestType(6);
        w_.textBox(QStringLiteral("tbMakeMonitor"))->setText(QStringLiteral("----- V/m"));
        // the stripline's own name and comment, not those offered for a BCI table before
        SetUpTable();
    } else {
        g.setTestMethod(model::TestMethod::MakeTable);
        w_.SetTestType(4);
        w_.textBox(QStringLiteral("tbMakeMonitor"))->setText(QStringLiteral("----- mA"));
        w_.ApplyLimit();
        // Without the instruments a BCI table needs, the page is left here, with no name proposed
        // and no measurement grid prepared.
        if (!CheckInstrumentsSelected(w_, model::TestMethod::MakeTable)) return;
        // A failed step count check only withholds the proposed name and comment; the readouts and
        // grids below are still set up.
        if (AutoCheckStepCount()) SetUpTable();
    }
    w_.textBox(QStringLiteral("tbMakeForward"))->setText(QStringLiteral("----- dBm"));
    w_.textBox(QStringLiteral("tbMakeReverse"))->setText(QStringLiteral("----- dBm"));
    w_.SetPosGridsTable(1);
    if (firstTab) InitMakeSetupGrid();
}

// The check box is taken into the settings only when there are at least two multi-scan rows; with
// fewer, MultiScan keeps its value. The window is brought into line in both cases.
void TableEditor::optMultiscanClick() {
    model::TestSettings& s = store().AutoSettings;
    if (s.MsRowCount > 1) {
        const bool on = w_.check(QStringLiteral("optMultiscan"))->value() == 1;
        w_.label(QStringLiteral("lbNewMultiscan"))->setVisible(on);
        s.MultiScan = toFlag(on);
    }
    AutoApplyMultiscanMode(w_, w_.isRunOn());
}

}  // namespace tarvo::automotive
