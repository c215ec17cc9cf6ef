// The level-table editor of the automotive window: the table grid and the measurement grid of a
// table-making run, choosing a point and typing its level, removing, filling and clearing points,
// loading, saving and erasing table files, taking a table's settings into use, the table name of a
// table to make, and the table and multi-scan options.
#include "automotive/autodialogs.h"
#include "automotive/panel.h"
#include "automotive/vurizormainui.h"
#include "model/levelling.h"
#include "model/limitrecord.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/clock.h"
#include "platform/forms/units.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPalette>
#include <QTableWidget>

#include <cmath>

namespace tarvo::automotive {

namespace {

using model::fixedDecimal;

constexpr double kLevelColumnWidth = 1500;
// Indices into the gridMakeTable control array. In both grids row 0 is the heading, so grid row r
// belongs to Levels[r - 1] of the table.
constexpr int kTableGrid = 1;
constexpr int kMeasureGrid = 0;
// A level typed into the table: -129.9 dBm to 14.9 dBm, in tenths.
constexpr int kLowestTenths = -1299;
constexpr int kHighestTenths = 149;

const QString kNoTableSelected = QStringLiteral("No file table selected");
const QString kUseTableSettings = QStringLiteral("Would you like to use this setting for the test?");

// Option 0 takes the A4T files and any other option the A5T files. tableExtension below splits the
// same way, so the two must change together.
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
    QString name = s.TableName.value();
    // NULs go before the trim, because trimmed() takes off white space only and would stop at a
    // NUL, keeping the blanks in front of it.
    name.remove(QChar(0));
    return name.trimmed();
}

// The folder part of a chosen path, ending in a separator.
QString folderOf(const QString& path) { return QFileInfo(path).absolutePath() + QLatin1Char('/'); }

// The highlight is read from the palette of the grid's own widget, so a chosen cell has the colour
// the platform style gives a selection.
qint64 gridSelectionColour(const forms::Grid* grid) {
    return qColorToVbColor(grid->table()->palette().color(QPalette::Highlight));
}

}  // namespace

void VurizorMainUi::attachTableEditor() {
    // The measurement grid shares the control name, so the index is checked: a click there must
    // not open a point for editing.
    onClick(QStringLiteral("gridMakeTable"), [this](int index) {
        if (index == kTableGrid) chooseTablePoint();
    });
    onKeyPress(QStringLiteral("tbEditLevel"), [this](EventArgs& a) {
        if (a.keyAscii != 13) return;
        // The key is swallowed once it has been handled here, so the box itself does not act on
        // Enter as well.
        a.keyAscii = 0;
        tbEditLevelEnter();
    });
    onClick(QStringLiteral("cmdEditRemove"), [this] { cmdEditRemoveClick(); });
    onClick(QStringLiteral("cmdEditFillTable"), [this] { FillTableGaps(); });
    onClick(QStringLiteral("cmdEditClearTable"), [this] { cmdEditClearTableClick(); });
    onClick(QStringLiteral("cmdEditErase"), [this] { cmdEditEraseClick(); });
    onClick(QStringLiteral("cmdEditLoadBrowse"), [this] { loadOrSaveTable(false); });
    onClick(QStringLiteral("cmdEditSave"), [this] { loadOrSaveTable(true); });
    onClick(QStringLiteral("cmdMakeFile"), [this] { cmdMakeFileClick(); });
    onClick(QStringLiteral("optTable"), [this](int index) { optTableClick(index); });
    onClick(QStringLiteral("optMultiscan"), [this] { optMultiscanClick(); });
    onClick(QStringLiteral("cmdSetupMultiscan"), [this] {
        if (automotiveDialogs().multiScan)
            if (Form* dialog = automotiveDialogs().multiScan(*this)) dialog->showForm(false);
    });
    // A missing argument becomes an invalid QVariant, whose toBool() is false, so a call by name
    // without arguments loads the table named in the settings instead of opening the file dialog.
    registerMethod(QStringLiteral("loadTableFile"),
                   [this](const QVariantList& args) { return QVariant(loadTableFile(args.value(0).toBool())); });
    registerMethod(QStringLiteral("SetUpTable"), [this](const QVariantList&) {
        SetUpTable();
        return QVariant();
    });
    registerMethod(QStringLiteral("InitMakeSetupGrid"), [this](const QVariantList&) {
        InitMakeSetupGrid();
        return QVariant();
    });
    registerMethod(QStringLiteral("FillMakeTableGrid"), [this](const QVariantList& args) {
        FillMakeTableGrid(args.value(0, kTableGrid).toInt(), args.value(1, kLevelColumnWidth).toDouble());
        return QVariant();
    });
}

// ---- the grids --------------------------------------------------------------------------------------

void VurizorMainUi::FillMakeTableGrid(int gridIndex, double levelWidth) {
    // Redraws a grid from AutoTableData alone. The methods that change many words or the whole
    // table do so first and then call this; a single edited point updates its own cell instead.
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    model::AutoTable& t = g.AutoTableData;
    link_.setWaitCursor(true);
    const QString name = tableNameOf(s);
    frame(QStringLiteral("frTable"), 1)->setCaption(name);
    // A start frequency of practically zero marks a table that no longer fits the settings.
    // Clearing the table, or leaving a start or stop box, sets it to 0 so that this branch lays
    // out a blank one.
    if (t.StartFreq < 0.00001f) {
        // no table valid for the settings: a blank table over the sweep of the settings
        t.StartFreq = s.StartFreq;
        t.StopFreq = s.StopFreq;
        t.TestLevel = s.TestLevel;
        t.Step = isSet(s.CondStepInPercent) && !isSet(s.StepInPercent) ? s.StepFreq : s.StepPercent;
        t.Comment.set(QString());
        model::AutoClearTableArray(t);
    }
    AutoShowTableData(*this, t, name);

    forms::Grid* gr = grid(QStringLiteral("gridMakeTable"), gridIndex);
    const QImage stored = image(QStringLiteral("Image1"), 1)->picture();
    const QImage other = image(QStringLiteral("Image1"), 0)->picture();
    // The grid is first made large enough for the fullest table, since the number of points is
    // known only when the loop meets the stop frequency; the spare rows are cut off after it.
    gr->setRows(model::TablePoints + 1);
    gr->setCols(2);
    gr->setFixedRows(1);
    gr->setFixedCols(1);
    gr->setColWidth(0, 960);
    gr->setColWidth(1, levelWidth);
    gr->setTextMatrix(0, 0, QStringLiteral("Freq.(MHZ)"));
    gr->setTextMatrix(0, 1, QStringLiteral("Level (dBm)"));
    // FoundTables receives a text copy of the table: the name, the heading, then one tab-separated
    // line for each point drawn.
    QStringList& text = g.FoundTables;
    text = {name, QStringLiteral("Freq.(MHZ)\tLevel (dBm)")};
    int last = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        // Each frequency is computed from the start and not from the one before, so rounding does
        // not add up. With start 100, step 5 % and stop 110 the points are 100, 105 and 110.25,
        // the last of which is drawn as 110 and ends the loop.
        double f = double(t.StartFreq) * std::pow(1.0 + double(t.Step) / 100.0, i);
        // The value is rounded to float before the comparison, so a point that misses the stop
        // only by double rounding still counts as the stop and no extra row follows it.
        const bool atStop = float(f) >= t.StopFreq;
        if (atStop) f = t.StopFreq;
        qint16 flag = 0;
        // The word gives a level in tenths of a dBm, so -253 is shown as -25.3, and a flag through
        // the reference. Only the flag tells an empty point; the level alone cannot.
        const qint16 tenths = model::AutoUnpackTableWord(t.Levels[std::size_t(i)], flag, s.GenMinLevel);
        const QString freqText = fixedDecimal(vb::Format(f, QStringLiteral("####0.000")));
        const QString levelText = fixedDecimal(vb::Format(tenths / 10.0, QStringLiteral("#0.0")));
        gr->setTextMatrix(i + 1, 0, freqText);
        gr->setTextMatrix(i + 1, 1, flag == model::TableFlagEmpty ? QStringLiteral("-----") : levelText);
        // The cell picture goes to the current cell, so row and column have to be set first. This
        // moves the grid's selection along with the loop.
        gr->setRow(i + 1);
        gr->setCol(1);
        gr->setCellPicture(flag == model::TableFlagPlain ? stored : other);
        text << freqText + QLatin1Char('\t') + levelText;
        // Waiting events run once after sixteen rows, so the top of the grid can appear while the
        // rest is being filled. Other handlers may run at this point too.
        if (i == 15) DoEventsOnce();
        last = i;
        if (atStop) break;
    }
    // One heading row plus last + 1 points remain: three points give last = 2 and four rows.
    gr->setRows(last + 2);
    link_.setWaitCursor(false);
}

void VurizorMainUi::InitMakeSetupGrid() {
    // The table grid is filled first because the measurement grid copies its row count and its
    // frequency texts; both grids then show the same frequency in the same row.
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    const forms::Grid* table = grid(QStringLiteral("gridMakeTable"), kTableGrid);
    forms::Grid* measures = grid(QStringLiteral("gridMakeTable"), kMeasureGrid);
    // One column for the frequency and one for each position of the calibration.
    measures->setCols(store().AutoSettings.Positions + 1);
    measures->setRows(table->rows());
    for (int r = 0; r < table->rows(); ++r) measures->setTextMatrix(r, 0, table->textMatrix(r, 0));
    measures->setTextMatrix(0, 1, QStringLiteral("Level (dBm)"));
    for (int r = 1; r < measures->rows(); ++r) measures->setTextMatrix(r, 1, QStringLiteral("-----"));
}

// ---- points ---------------------------------------------------------------------------------------------

void VurizorMainUi::chooseTablePoint() {
    // Moves the highlight to the grid's current row and loads that point into the edit box. The
    // methods that edit a point end here, so box, highlight and Remove button are refreshed from
    // the stored word.
    forms::Grid* gr = grid(QStringLiteral("gridMakeTable"), kTableGrid);
    if (gr->rows() < 2) return;
    // A click on the heading counts as the first point; row 0 would otherwise index Levels[-1]
    // below.
    if (gr->row() == 0) gr->setRow(1);
    const int row = gr->row();
    const GlobalStore& g = store();
    qint16 flag = 0;
    const qint16 tenths =
        model::AutoUnpackTableWord(g.AutoTableData.Levels[std::size_t(row - 1)], flag, g.AutoSettings.GenMinLevel);
    // The row is kept aside because taking the highlight off the old cell moves the grid's current
    // row.
    const int current = row;
    // The row highlighted last may lie beyond the end of a table that has since been redrawn with
    // fewer points, so it is checked against the present row count.
    if (lastTableRow_ >= 1 && lastTableRow_ < gr->rows()) {
        gr->setRow(lastTableRow_);
        gr->setCol(1);
        gr->setCellBackColor(vbWhite);
        gr->setCellForeColor(vbBlack);
    }
    gr->setRow(current);
    gr->setCol(1);
    gr->setCellBackColor(gridSelectionColour(gr));
    gr->setCellForeColor(vbWhite);
    lastTableRow_ = current;
    auto* level = textBox(QStringLiteral("tbEditLevel"));
    // The dashes are more than display: tbEditLevelEnter recognises them and passes over the point
    // without storing anything.
    level->setText(flag == model::TableFlagEmpty ? QStringLiteral(" ---- ")
                                                 : fixedDecimal(vb::Str(tenths / 10.0)) + QStringLiteral(" dBm"));
    button(QStringLiteral("cmdEditRemove"))->setEnabled(flag == model::TableFlagPlain);
    level->setFocus();
    level->setSelStart(0);
    // Ten characters cover the longest level that can be typed, "-129.9 dBm", so the next key
    // typed replaces the whole text.
    level->setSelLength(10);
}

// Moves only the current cell; the callers follow with chooseTablePoint for the highlight and the
// edit box. Past the last row it returns false and leaves the selection alone, so Enter on the
// last point chooses that point again.
bool VurizorMainUi::SelectNextTableRow(int nextRow) {
    forms::Grid* gr = grid(QStringLiteral("gridMakeTable"), kTableGrid);
    if (gr->rows() <= nextRow) return false;
    gr->setRow(nextRow);
    gr->setCol(1);
    return true;
}

void VurizorMainUi::tbEditLevelEnter() {
    forms::Grid* gr = grid(QStringLiteral("gridMakeTable"), kTableGrid);
    auto* box = textBox(QStringLiteral("tbEditLevel"));
    const QString text = box->text();
    const int row = std::max(gr->row(), 1);
    // Enter on a text with dashes leaves the point as it is and moves down, so empty points can be
    // skipped with the keyboard.
    if (text.contains(QLatin1String("---"))) {
        SelectNextTableRow(row + 1);
        chooseTablePoint();
        return;
    }
    // A text without a number (such as "ERROR" shown after a refused level) stores nothing.
    static const QRegularExpression number(QStringLiteral("^\\s*[+-]?\\s*(\\d|\\.\\d)"));
    // Val reads the leading number and ignores the unit: "-12.5 dBm" gives -125 tenths, which is
    // stored, while "15" gives 150 and is refused. A text without a number gives 0, a valid level,
    // which is why the pattern is tested as well.
    const int tenths = vb::CInt(vb::Val(text) * 10.0);
    if (!number.match(text).hasMatch() || tenths < kLowestTenths || tenths > kHighestTenths) {
        box->setText(QStringLiteral("ERROR"));
        box->setSelStart(0);
        // The refused text stays selected, so typing a new level replaces "ERROR" straight away.
        box->setSelLength(8);
        return;
    }
    // The typed level is stored as its bare tenths. Picture and text of the one cell are then set
    // by hand, which saves redrawing the whole grid.
    store().AutoTableData.Levels[std::size_t(row - 1)] = qint16(tenths);
    gr->setRow(row);
    gr->setCol(1);
    gr->setCellPicture(image(QStringLiteral("Image1"), 1)->picture());
    gr->setTextMatrix(row, 1, fixedDecimal(vb::Format(tenths / 10.0, QStringLiteral("#0.0"))));
    // Moving down after each accepted level lets a column of levels be typed with Enter alone.
    SelectNextTableRow(row + 1);
    chooseTablePoint();
}

void VurizorMainUi::cmdEditRemoveClick() {
    forms::Grid* gr = grid(QStringLiteral("gridMakeTable"), kTableGrid);
    const int row = gr->row();
    // Row 0 is the heading and has no word in the table.
    if (row < 1) return;
    store().AutoTableData.Levels[std::size_t(row - 1)] = model::TableWordEmpty;
    gr->setCol(1);
    gr->setCellPicture(image(QStringLiteral("Image1"), 0)->picture());
    gr->setTextMatrix(row, 1, QStringLiteral(" ----"));
    // The same row is chosen again, so the edit box and the Remove button follow the word just
    // written.
    chooseTablePoint();
}

void VurizorMainUi::FillTableGaps() {
    // Fills the points between two plain levels on a straight line. Points before the first plain
    // level and after the last one have no second end to draw to and stay as they are.
    GlobalStore& g = store();
    auto& levels = g.AutoTableData.Levels;
    int previous = -1;
    qint16 previousLevel = 0;
    for (int i = 0; i < model::TablePoints; ++i) {
        qint16 flag = 0;
        const qint16 level = model::AutoUnpackTableWord(levels[std::size_t(i)], flag, g.AutoSettings.GenMinLevel);
        // Only plain levels serve as ends of a line. A point with another flag counts as part of
        // the gap, so a further fill computes it anew from the plain levels around it.
        if (flag != model::TableFlagPlain) continue;
        if (previous >= 0 && i - previous > 1) {
            for (int j = previous + 1; j < i; ++j) {
                // The line runs over the point index, which for percent steps means over the
                // logarithm of the frequency. With -200 tenths at point 3 and -170 at point 6,
                // points 4 and 5 become -190 and -180.
                const double tenths =
                    previousLevel + double(level - previousLevel) * double(j - previous) / double(i - previous);
                // The result is rounded to a whole tenth and handed over in dBm: -196.67 becomes
                // -197 and goes in as -19.7.
                levels[std::size_t(j)] = model::encodeChangedTableWord(vb::CInt(tenths) / 10.0);
            }
        }
        previous = i;
        previousLevel = level;
    }
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
}

void VurizorMainUi::cmdEditClearTableClick() {
    link_.setWaitCursor(true);
    if (MsgBox(QStringLiteral("Are You Sure you \r\n  want to Clear TABLE  ?"), vbOKCancel | vbQuestion,
               DefaultMsgTitle) == vbOK) {
        GlobalStore& g = store();
        // The zero start frequency makes FillMakeTableGrid build the blank table. Both it and the
        // name are set before the call, which reads the name for the frame's caption.
        g.AutoTableData.StartFreq = 0;
        g.AutoSettings.TableName.set(QStringLiteral("None"));
        FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    }
    link_.setWaitCursor(false);
}

// ---- files ------------------------------------------------------------------------------------------

void VurizorMainUi::cmdEditEraseClick() {
    const int standard = store().AutoDisplay.MethodOption;
    CommonDialog& d = commonDialog();
    d.DialogTitle = QStringLiteral("ERASE FILE TABLE");
    d.InitDir = calibrationsFolder();
    d.Filter = tableFilter(standard);
    d.DefaultExt = tableExtension(standard);
    d.FileName.clear();
    // A cancelled dialog and an empty name are treated alike: the user is told and nothing is
    // erased.
    if (!d.ShowOpen() || d.FileName.isEmpty()) {
        MsgBox(kNoTableSelected, vbExclamation, DefaultMsgTitle);
        return;
    }
    const QString path = d.FileName;
    if (MsgBox(QStringLiteral("Are You Sure you \r\n  want to ERASE IT\r\n    FROM Disk  ?"), vbOKCancel | vbQuestion,
               QFileInfo(path).fileName()) != vbOK)
        return;
    const QString existing = files::resolveNoCase(path);
    // A file that is already gone is no failure; only a file that exists and cannot be removed is
    // reported.
    if (QFileInfo::exists(existing) && !QFile::remove(existing)) {
        model::showFileFailure(files::makeFileError(75));
        return;
    }
    // Only the file on disk goes. AutoTableData and the table name are left alone, and the grid is
    // drawn again from them.
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
}

void VurizorMainUi::loadOrSaveTable(bool save) {
    // Both directions end the same way: after a save the file is read back, so the grid shows what
    // the file holds and not merely what was in memory.
    GlobalStore& g = store();
    const int standard = g.AutoDisplay.MethodOption;
    CommonDialog& d = commonDialog();
    d.DialogTitle = save ? QStringLiteral("Save FILE Table as") : QStringLiteral("Table File Browsing & Opening");
    d.InitDir = calibrationsFolder();
    d.Filter = tableFilter(standard);
    d.FilterIndex = 1;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = tableExtension(standard);
    // The name is emptied because the dialog object is shared by the handlers and could still
    // carry the choice of an earlier one.
    d.FileName.clear();
    const bool chosen = save ? d.ShowSave() : d.ShowOpen();
    if (!chosen || d.FileName.isEmpty()) {
        MsgBox(kNoTableSelected, vbExclamation, DefaultMsgTitle);
        return;
    }
    const QString path = d.FileName;
    const QString fileName = QFileInfo(path).fileName();
    const QString stem = model::StripExtension(fileName);
    // The name is checked before anything is written or read, so a refused name changes neither
    // the file nor the table in use.
    if (!model::acceptFileStem(QStringLiteral("Table"), stem)) return;
    if (save) {
        files::FileError err;
        if (!model::AutoSaveTableFile(path, g.AutoTableData, &err)) {
            model::showFileFailure(err);  // the name in use stays the table's
            return;
        }
        g.AutoSettings.TableName.set(stem);
        frame(QStringLiteral("frTable"), 1)->setCaption(stem);
    }
    const QString folder = folderOf(path);
    // The first read goes into AutoTableEdit, a separate copy: a file that cannot be read ends
    // here with AutoTableData, the table in use, unchanged.
    if (!model::AutoReadTableFile(folder, fileName, g.AutoTableEdit)) return;
    const bool differs = AutoShowTableData(*this, g.AutoTableEdit, stem);
    // Name and path are taken over only together with the table itself, so the settings do not
    // name a table that failed to load.
    if (model::AutoReadTableFile(folder, fileName, g.AutoTableData)) {
        g.AutoSettings.TableName.set(stem);
        g.AutoSettings.TablePath.set(folder);
        textBox(QStringLiteral("tbMakeFile"))->setText(stem.trimmed());
    }
    FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    if (differs && MsgBox(kUseTableSettings, vbYesNo | vbExclamation) == vbYes) applyTableSettings(false);
}

bool VurizorMainUi::loadTableFile(bool browse) {
    // Returns false when the name is refused or the file cannot be read, and true otherwise,
    // including when the user cancels the dialog.
    GlobalStore& g = store();
    model::TestSettings& s = g.AutoSettings;
    const int standard = g.AutoDisplay.MethodOption;
    QString folder, fileName;
    if (browse) {
        // The first tab has to be in front before optTableClick runs, because that method fills
        // the table grid only while this tab is shown.
        tabStrip(QStringLiteral("SSTMain"))->setTab(0);
        option(QStringLiteral("optTable"), 0)->setValue(true);
        optTableClick(0);
        CommonDialog& d = commonDialog();
        d.DialogTitle = QStringLiteral("Table File Browsing & Opening");
        d.InitDir = calibrationsFolder();
        d.Filter = tableFilter(standard);
        d.FilterIndex = 1;
        d.DefaultExt = tableExtension(standard);
        d.FileName.clear();
        if (!d.ShowOpen() || d.FileName.isEmpty()) {
            MsgBox(kNoTableSelected, vbExclamation, DefaultMsgTitle);
            tabStrip(QStringLiteral("SSTMain"))->setTab(1);
            return true;
        }
        folder = folderOf(d.FileName);
        fileName = QFileInfo(d.FileName).fileName();
    } else {
        folder = model::tableFolderOf(s);
        fileName = tableNameOf(s) + QLatin1Char('.') + tableExtension(standard);
    }
    const QString stem = model::StripExtension(fileName);
    if (!model::acceptFileStem(QStringLiteral("Table"), stem)) return false;
    if (!model::AutoReadTableFile(folder, fileName, g.AutoTableEdit)) return false;
    const bool differs = AutoShowTableData(*this, g.AutoTableEdit, stem);
    // Without browsing, the table comes into use only when the name box has a text; with an empty
    // box it is read and its data shown, but AutoTableData stays as it was.
    if (browse || !textBox(QStringLiteral("tbMakeFile"))->text().isEmpty()) {
        if (model::AutoReadTableFile(folder, fileName, g.AutoTableData)) {
            s.TableName.set(stem);
            s.TablePath.set(folder);
        }
        FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
    }
    if (differs) {
        // The question quotes the tbTableData boxes: 0 start, 1 stop, 2 step, 3 limit.
        // applyTableSettings reads the same boxes, so they must still hold this table's data when
        // it runs.
        const QString question =
            QStringLiteral("Table settings are:\r\n") + QStringLiteral("  Start Frequency = ") +
            textBox(QStringLiteral("tbTableData"), 0)->text() + QStringLiteral("\r\n") +
            QStringLiteral("  Stop Frequency = ") + textBox(QStringLiteral("tbTableData"), 1)->text() +
            QStringLiteral("\r\n") + QStringLiteral("  Step Frequency = ") +
            textBox(QStringLiteral("tbTableData"), 2)->text() + QStringLiteral("\r\n") + QStringLiteral("  Limit = ") +
            textBox(QStringLiteral("tbTableData"), 3)->text() + QStringLiteral("\r\n") + kUseTableSettings;
        if (MsgBox(question, vbYesNo | vbExclamation) == vbYes) applyTableSettings(true);
    }
    if (browse) {
        tabStrip(QStringLiteral("SSTMain"))->setTab(1);
        shell::InfoDialog* info = shell::InfoUi();
        info->InitInfo(this, model::App::Automotive);
        info->showForm(false);
    }
    return true;
}

void VurizorMainUi::applyTableSettings(bool limitAlso) {
    GlobalStore& g = store();
    // While this flag is set, leaveEntry does not zero the table's start frequency, which would
    // replace the table just loaded by a blank one. It is cleared on the last line, so a return
    // added in between would have to clear it too.
    g.FillingTableGrid = kTrue;
    auto boxText = [this](int index, const char* unit) {
        QString text = textBox(QStringLiteral("tbTableData"), index)->text();
        text.remove(QLatin1String(unit));
        return fixedDecimal(text.trimmed());
    };
    // Start and stop are each checked against the other box: a table that starts at or above the
    // present stop takes its stop first, so neither of its ends is refused.
    const QString start = boxText(0, "MHz"), stop = boxText(1, "MHz");
    // With 20 to 200 MHz in the boxes and a table of 400 to 1000 MHz, 400 is not below 200, so the
    // stop goes first: 20 < 1000 passes, then 400 < 1000.
    const bool stopFirst =
        float(vb::Val(start)) >= float(vb::Val(fixedDecimal(textBox(QStringLiteral("tbFreqStop"))->text())));
    for (const QString& box : stopFirst ? QStringList{QStringLiteral("tbFreqStop"), QStringLiteral("tbFreqStart")}
                                        : QStringList{QStringLiteral("tbFreqStart"), QStringLiteral("tbFreqStop")}) {
        textBox(box)->setText(box == QLatin1String("tbFreqStart") ? start : stop);
        leaveEntry(box);
    }
    const bool percent = textBox(QStringLiteral("tbTableData"), 2)->text().contains(QLatin1Char('%'));
    // The unit is switched before the step is entered, because leaveEntry stores the step as
    // percent or as frequency by that flag. chkStepClick also writes the old step into the box, so
    // the table's step has to follow it.
    check(QStringLiteral("chkStep"))->setValue(percent ? 1 : 0);
    chkStepClick();
    textBox(QStringLiteral("tbFreqStep"))->setText(boxText(2, "%"));
    leaveEntry(QStringLiteral("tbFreqStep"));
    // Option 0 takes its limit from a limit file; any other option takes a test level in V/m
    // through the level list.
    if (g.AutoDisplay.MethodOption == 0) {
        // The table's limit is shown and named only once it is the limit in use: a limit that cannot be
        // read (told by its reader) leaves the limit in use, its name and its box.
        const QString limit = textBox(QStringLiteral("tbTableData"), 3)->text();
        if (model::acceptFileStem(QStringLiteral("Limit"), limit) &&
            model::LoadLimitFile(model::limitFilePath(limit), g.LimitData)) {
            textBox(QStringLiteral("tbLimit"))->setText(limit);
            // Without limitAlso the limit data are loaded and shown, but the limit name in the
            // settings stays as it was and SetLimit is not called.
            if (limitAlso) {
                g.AutoSettings.LimitFile.set(limit);
                SetLimit();
            }
        }
    } else {
        combo(QStringLiteral("cbLimit"))
            ->setText(fixedDecimal(vb::StrSingle(float(vb::Val(boxText(3, "V/m"))))).trimmed());
        // This does more than store the level: in standard mode it also sets the tolerance to a
        // tenth of it (100 V/m gives 10), and it proposes a new table name. A level outside 0 to
        // 500 is refused there.
        cbLimitChoose();
    }
    // The boxes go back to black now that the table's settings have been gone through; an index
    // without a box is passed over.
    for (int i = 0; i <= 6; ++i)
        if (auto* box = textBox(QStringLiteral("tbTableData"), i)) box->setForeColor(vbBlack);
    g.FillingTableGrid = kFalse;
}

// ---- the name of a table to make ----------------------------------------------------------------------

void VurizorMainUi::SetUpTable() {
    GlobalStore& g = store();
    // The proposed name replaces whatever the box holds, a typed name included. The comment box
    // changes only when a device is selected.
    textBox(QStringLiteral("tbMakeFile"))->setText(proposedTableName(g.AutoSettings, g.AutoDisplay.MethodOption));
    if (const model::InstrumentPtr& device = model::instruments().SelDevice)
        textBox(QStringLiteral("tbMakeComment"))
            ->setText(QStringLiteral("Table Automatic DEVICE=") + device->InstrName);
}

void VurizorMainUi::cmdMakeFileClick() {
    // Chooses only the name of the table to make: no file is written here, the stem just goes back
    // into the name box. The file type follows the store's TableExt, not the method option the
    // other dialogs use.
    const QString ext = store().TableExt;
    auto* name = textBox(QStringLiteral("tbMakeFile"));
    CommonDialog& d = commonDialog();
    d.DialogTitle = QStringLiteral("Save FILE TABLE as");
    d.InitDir = calibrationsFolder();
    d.Filter = ext == model::AutoBciTableExt ? QStringLiteral("Automotive BCI Table Files (*.A4T)|*.A4T")
                                             : QStringLiteral("Automotive Stripline Table Files (*.A5T)|*.A5T");
    d.FilterIndex = 1;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;
    d.DefaultExt = ext;
    d.FileName = name->text() + QLatin1Char('.') + ext;
    const bool chosen = d.ShowSave();
    // A cancelled dialog leaves the stem empty, so it gets the same message as an empty name.
    const QString stem = chosen ? model::StripExtension(QFileInfo(d.FileName).fileName()).trimmed() : QString();
    if (stem.isEmpty()) {
        MsgBox(QStringLiteral("No File table name selected."), vbInformation, DefaultMsgTitle);
        return;
    }
    // At most eight characters of the box are compared, without trailing blanks. The chop matters
    // because an accepted name is put back with two blanks after it: "TAB1  " compares as "TAB1".
    QString shownName = name->text().left(8);
    while (shownName.endsWith(QLatin1Char(' '))) shownName.chop(1);
    if (shownName == stem) {
        MsgBox(QStringLiteral("Files cannot have the same name"), vbInformation, DefaultMsgTitle);
        return;
    }
    if (!model::acceptFileStem(QStringLiteral("Table"), stem)) return;
    name->setText(stem + QStringLiteral("  "));
}

// ---- options -------------------------------------------------------------------------------------------

void VurizorMainUi::optTableClick(int index) {
    GlobalStore& g = store();
    // The grids are filled only while the first tab is in front; on another tab the click changes
    // just the panels and the method.
    const bool firstTab = tabStrip(QStringLiteral("SSTMain"))->tab() == 0;
    if (index == 0) {
        frame(QStringLiteral("frSetupTable"), 0)->setVisible(true);
        frame(QStringLiteral("frSetupTable"), 1)->setVisible(false);
        frame(QStringLiteral("frSetupTable"), 2)->setVisible(false);
        canvas(QStringLiteral("pctSetupTable"))->setVisible(true);
        canvas(QStringLiteral("pctComponents"))->setVisible(false);
        canvas(QStringLiteral("pctGraph"))->setVisible(false);
        SetPosGridsTable(0);
        AutoShowTableName(*this);
        if (firstTab) FillMakeTableGrid(kTableGrid, kLevelColumnWidth);
        return;
    }
    if (index != 1) return;
    frame(QStringLiteral("frSetupTable"), 1)->setVisible(true);
    frame(QStringLiteral("frSetupTable"), 0)->setVisible(false);
    frame(QStringLiteral("frSetupTable"), 2)->setVisible(false);
    canvas(QStringLiteral("pctComponents"))->setVisible(true);
    canvas(QStringLiteral("pctSetupTable"))->setVisible(false);
    canvas(QStringLiteral("pctGraph"))->setVisible(false);
    if (option(QStringLiteral("optStripLineAuto"))->value()) {
        g.TestMethod = 6;
        SetTestType(6);
        textBox(QStringLiteral("tbMakeMonitor"))->setText(QStringLiteral("----- V/m"));
    } else {
        g.TestMethod = 4;
        SetTestType(4);
        textBox(QStringLiteral("tbMakeMonitor"))->setText(QStringLiteral("----- mA"));
        ApplyLimit();
        // Stopping here leaves the panels switched and method 4 set, while the forward and reverse
        // boxes and the grids keep their earlier content.
        if (!CheckInstrumentsSelected(*this, 4)) return;
        // A failed step count only withholds the proposed name; the boxes and grids below are
        // still set up.
        if (AutoCheckStepCount()) SetUpTable();
    }
    textBox(QStringLiteral("tbMakeForward"))->setText(QStringLiteral("----- dBm"));
    textBox(QStringLiteral("tbMakeReverse"))->setText(QStringLiteral("----- dBm"));
    SetPosGridsTable(1);
    if (firstTab) InitMakeSetupGrid();
}

void VurizorMainUi::optMultiscanClick() {
    model::TestSettings& s = store().AutoSettings;
    // Several rows are needed for a multi-scan. With one row or none the stored flag is left as it
    // is, and the mode is still applied below.
    if (s.MsRowCount > 1) {
        const bool on = check(QStringLiteral("optMultiscan"))->value() == 1;
        label(QStringLiteral("lbNewMultiscan"))->setVisible(on);
        s.MultiScan = toFlag(on);
    }
    AutoApplyMultiscanMode(*this);
}

}  // namespace tarvo::automotive
