// The current-limit editor: loading and showing the record, the in-cell editor of the band grid,
// the Row menu, the table check, Apply, the tolerance entries and the power limit. The limit files
// (New, Open, Save, Save As, InitLimitForm) are in limitfiles.cpp.
#include "dialogs/limiteditor.h"

#include "dialogs/dialogstate.h"
#include "dialogs/limitlayout.h"
#include "dialogs/mainwindow.h"
#include "model/levelling.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/runcontrols.h"
#include "store/store.h"

#include <QFileInfo>

namespace tarvo::setup {

namespace {

// In the order of the columns that bandValue() and setOldLimits() use: start frequency, start
// level, stop frequency, stop level.
const char* const kHeaders[] = {"Start Freq. (MHz)", "Start Level (mA)", "Stop Freq. (MHz)", "Stop Level (mA)"};
constexpr double kHeaderHeight = 500;
constexpr double kRowHeight = 295;
constexpr double kColumnWidth = 1300;
constexpr int kCentreCentre = 4;
// Commits by Enter and the arrow keys work above this grid row only.
constexpr int kCommitRows = 20;

const QString kTitle = QStringLiteral("Tarvo Fendra");
const QString kNotTyped = QStringLiteral("No valid Frequency or Level are typed!");

// A typed number: the first comma is a point, then the leading number part.
double readTyped(QString text) {
    // "12,5 mA" becomes "12.5 mA" and reads as 12.5. A text that doesn't begin with a number gives
    // 0, so the test for 0 in commitCell() catches that too.
    model::FixDecimal(text);
    return vb::Val(text);
}

// A negative value stands for one not yet entered, such as the -1 insertRow() puts in, and shows
// as an empty cell. A level of 0 is a real value and shows as 0.
QString cellText(float v) { return v < 0 ? QString() : vb::CStrSingle(v); }

void tellTooManyBands() { MsgBox(QStringLiteral("A limit holds at most 51 bands."), vbOKOnly | vbExclamation, kTitle); }

}  // namespace

// Works out the record's lowest and highest frequency and highest level from its bands. Bands of 1
// to 30 MHz at 60 mA and 30 to 400 MHz at 100 mA give 1, 400 and 100. Without bands the starting
// values stay: 6000, 0 and 0.
void setBandExtremes(model::LimitRecord& rec) {
    float minFreq = 6000, maxFreq = 0, maxLevel = 0;
    for (const model::LimitBand& b : rec.Bands) {
        // A start frequency of 0 marks the end of the table; what lies behind it isn't looked at.
        // The same rule holds in setOldLimits() and tableValid().
        if (b.StartFreq == 0) break;
        // A band with its start still unset at -1 is in the table but must not become the minimum.
        if (b.StartFreq > 0) minFreq = std::min(minFreq, b.StartFreq);
        maxFreq = std::max(maxFreq, b.StopFreq);
        maxLevel = std::max({maxLevel, b.StartLevel, b.StopLevel});
    }
    rec.MinFreq = minFreq;
    rec.MaxFreq = maxFreq;
    rec.MaxLevel = maxLevel;
}

SetLimitsUI::SetLimitsUI(QWidget* parent) : Form(QStringLiteral("SetLimitsUI"), parent) {
    registerDialogReset();
    setCaption(QStringLiteral("Fendra - Limits Setup"));
    build(limitEditorTable());
    setClientSizeTwips(LimitEditorWidth, LimitEditorHeight);
    attachHandlers();
}

// Ties the controls, the menus and the methods callable by name to the members. The handlers work
// on rec_, the editor's own record; the store's limit changes only in apply() or through the file
// commands.
void SetLimitsUI::attachHandlers() {
    onLoad([this] { loaded(); });
    onActivate([this] { FormActivated = true; });

    onChange("tbInsert", [this] { insertTyped(); });
    // Selects the whole text, so that the first key typed replaces the cell's value.
    onGotFocus("tbInsert", [this](int) {
        forms::TextBox* box = textBox("tbInsert");
        box->setSelStart(0);
        box->setSelLength(int(box->text().size()));
    });
    onKeyDown("tbInsert", [this](EventArgs& e) {
        const int key = e.keyCode;
        if (key == vbKeyReturn || key == vbKeyLeft || key == vbKeyRight || key == vbKeyUp || key == vbKeyDown) {
            // Clearing the key code keeps the box from acting on the key as well. The left and
            // right arrows therefore change cells and don't move the caret within the text.
            e.keyCode = 0;
            commitCell(key);
        }
    });
    onLeaveCell("gridLimits", [this](int) { leaveCell(); });
    // The right button opens the Row menu and leaves the cell editor where it is; another button
    // puts the editor on the cell just clicked.
    onMouseUp("gridLimits", [this](EventArgs& e) {
        if (e.button == vbRightButton)
            popupMenu(QStringLiteral("mnuRow"));
        else
            ChangeCellText();
    });
    onKeyUp("gridLimits", [this](EventArgs& e) {
        // The four arrow keys have adjacent codes, left, up, right, down, so one range covers
        // them. By key-up the grid has already moved to the new cell, which is where the editor
        // must go.
        if (e.keyCode >= vbKeyLeft && e.keyCode <= vbKeyDown) ChangeCellText();
    });

    onLostFocus("tbLimitName", [this](int) { limitNameLeft(); });
    onKeyPress("tbLimitName", [this](EventArgs& e) {
        // Enter (13) takes the name as leaving the box does, and is then dropped.
        if (e.keyAscii != 13) return;
        e.keyAscii = 0;
        limitNameLeft();
    });
    onChange("tbToler", [this] { tolerTyped(); });
    onClick("optToler", [this](int i) {
        // By option index: 0 stores 1, 1 stores -1 and 2 stores 0. The switch in setOldLimits() is
        // the reverse and must change together with this.
        static const qint16 positions[] = {1, -1, 0};
        if (i >= 0 && i < 3) rec_.TolerancePosition = positions[i];
    });
    onClick("ckLogScale", [this] { rec_.LogScale = toFlag(check("ckLogScale")->value() == 1); });
    onClick("optPLimit", [this](int i) { powerLimitChosen(i); });
    onClick("cmdPLimit", [this] { savePowerLimit(); });
    onClick("cmdApply", [this] { apply(); });
    onClick("cmdClose", [this] { closeEditor(); });

    onClick("mnuNew", [this] { newLimit(); });
    onClick("mnuOpen", [this] { openLimit(); });
    onClick("mnuSave", [this] { saveLimit(); });
    onClick("mnuSaveAs", [this] { saveLimitAs(); });
    onClick("mnuClose", [this] { closeEditor(); });
    onClick("mnuAddRow", [this] { addRow(); });
    onClick("mnuInsertRow", [this] { insertRow(); });
    onClick("mnuDeleteRow", [this] { deleteRow(); });

    // Called without an argument, InitLimitForm gets -1, while setOldLimits below gets 0, which
    // reloads the store's limit over the edits.
    registerMethod(QStringLiteral("InitLimitForm"), [this](const QVariantList& a) {
        InitLimitForm(a.isEmpty() ? qint16(-1) : qint16(a.first().toInt()));
        return QVariant();
    });
    registerMethod(QStringLiteral("setOldLimits"), [this](const QVariantList& a) {
        setOldLimits(a.isEmpty() ? qint16(0) : qint16(a.first().toInt()));
        return QVariant();
    });
    registerMethod(QStringLiteral("ChangeCellText"), [this](const QVariantList&) {
        ChangeCellText();
        return QVariant();
    });
    registerMethod(QStringLiteral("FormActivated"), [this](const QVariantList&) { return QVariant(FormActivated); });
}

// Sets a box without it counting as typing: insertTyped() and tolerTyped() do nothing while quiet_
// is above 0. It is a counter and not a flag, so a call within another doesn't end the quiet too
// soon.
void SetLimitsUI::setQuietly(const QString& box, const QString& text) {
    ++quiet_;
    textBox(box)->setText(text);
    --quiet_;
}

// rows() includes the header, so after the increase the new row's index is rows() - 1.
void SetLimitsUI::addGridRow() {
    forms::Grid* g = grid("gridLimits");
    g->setRows(g->rows() + 1);
    g->setRowHeight(g->rows() - 1, kRowHeight);
}

// ---------------------------------------------------------------- loading and showing

void SetLimitsUI::loaded() {
    FormActivated = false;
    // Building the grid can make it leave cells; while this is set, leaveCell() doesn't write the
    // editor's text into one.
    gridBusy_ = true;
    forms::Grid* g = grid("gridLimits");
    // Taken before the grid is set up, so that the difference later tells how much it has grown
    // and the form can grow by as much.
    const double gridHeight = g->height();
    g->setRowHeight(0, kHeaderHeight);
    g->setWordWrap(true);  // the titles take two lines of the header row
    g->setCols(4);
    for (int c = 0; c < 4; ++c) {
        g->setTextMatrix(0, c, QString::fromLatin1(kHeaders[c]));
        g->setColWidth(c, kColumnWidth);
        g->setColAlignment(c, kCentreCentre);
        g->setFixedAlignment(c, kCentreCentre);
    }
    setOldLimits(0);
    gridBusy_ = false;
    // A limit without bands leaves only the header. One blank row gives the operator a first cell
    // to type in, and insertTyped() stores what is typed there in band 0.
    if (g->rows() == 1) {
        addGridRow();
        g->setRow(1);
        g->setCol(0);
    }
    const double grow = 80 + g->height() - gridHeight;
    resize(width() + twipsToPixels(store().FormWidthCorrection), height() + twipsToPixels(grow));

    const model::TestSettings& s = store().AutoSettings;
    // Index 0 is the limit in watts and index 1 the factor, for the options, boxes, frames and
    // labels alike.
    const int chosen = s.PowerLimitInWatt != 0 ? 0 : 1;
    option("optPLimit", chosen)->setValue(true);
    textBox("tbPLimit", 0)->setText(QString::number(s.PowerLimit));
    textBox("tbPLimit", 1)->setText(QString::number(s.PowerLimitFactor));
    powerLimitChosen(chosen);  // the groups follow the option from the start
}

// Rebuilds all controls from rec_. With flag 0 the store's limit is copied into rec_ first,
// dropping the edits; with another value rec_ is shown as it stands, which is how insertRow() and
// deleteRow() redraw after moving bands.
void SetLimitsUI::setOldLimits(qint16 flag) {
    if (flag == 0) rec_ = store().LimitData;
    QString name = rec_.LimitName.value();
    name.remove(QChar(0));
    rec_.LimitName.set(name);
    textBox("tbLimitName")->setText(name.trimmed());
    const float t = rec_.Tolerance;
    // The box shows a whole number. Set quietly, because otherwise tolerTyped() would take the
    // rounded text back and change the record just by showing it.
    setQuietly(QStringLiteral("tbToler"), t >= 0 && t <= 100 ? vb::FormatSingle(t, QStringLiteral("##0")) : "5");
    // All three are cleared first, so a position other than 1, -1 or 0 leaves none chosen and not
    // the one from the record shown before.
    for (int i = 0; i < 3; ++i) option("optToler", i)->setValue(false);
    switch (rec_.TolerancePosition) {
        case 1: option("optToler", 0)->setValue(true); break;
        case -1: option("optToler", 1)->setValue(true); break;
        case 0: option("optToler", 2)->setValue(true); break;
        default: break;
    }
    forms::Grid* g = grid("gridLimits");
    // Only the header stays; the bands then add their rows again one by one.
    g->setRows(1);
    check("ckLogScale")->setValue(rec_.LogScale != 0 ? 1 : 0);
    int shown = 0;
    for (const model::LimitBand& b : rec_.Bands) {
        if (b.StartFreq == 0) break;
        addGridRow();
        const int r = g->rows() - 1;
        g->setTextMatrix(r, 0, cellText(b.StartFreq));
        g->setTextMatrix(r, 1, cellText(b.StartLevel));
        g->setTextMatrix(r, 2, cellText(b.StopFreq));
        g->setTextMatrix(r, 3, cellText(b.StopLevel));
        ++shown;
    }
    limitRowCount_ = shown;
}

// ---------------------------------------------------------------- in-cell editing

float* SetLimitsUI::bandValue(int gridRow, int col) {
    // The header is grid row 0, so grid row 1 is band 0. The header, a row past the last band and
    // an unknown column give nullptr, which callers must test before they store.
    const int band = gridRow - 1;
    if (band < 0 || band >= model::LimitBandCount) return nullptr;  // no band beyond the 51st
    model::LimitBand& b = rec_.Bands[size_t(band)];
    switch (col) {
        case 0: return &b.StartFreq;
        case 1: return &b.StartLevel;
        case 2: return &b.StopFreq;
        case 3: return &b.StopLevel;
        default: return nullptr;
    }
}

// Lays the text box over the current cell, with the cell's text and font, and notes the cell's old
// text and value so that commitCell() can bring them back. It has to run after each move to
// another cell, or the box would still cover the old one.
void SetLimitsUI::ChangeCellText() {
    forms::Grid* g = grid("gridLimits");
    if (g->row() < g->fixedRows()) return;  // the header row holds the titles: nothing to edit there
    forms::TextBox* box = textBox("tbInsert");
    box->setVisible(true);
    box->move(g->left() + g->cellLeft(), g->top() + g->cellTop(), g->cellWidth(), g->cellHeight());
    cellOldText_ = g->text();
    const float* value = bandValue(g->row(), g->col());
    // From the record, not from the text: an unset -1 shows as an empty cell and could not be got
    // back from there.
    cellOldValue_ = value ? *value : 0;
    setQuietly(QStringLiteral("tbInsert"), g->text());
    box->setFontName(g->fontName());
    box->setFontBold(g->cellFontBold());
    box->setFontSize(g->cellFontSize());
    box->setFocus();
    box->setSelStart(0);
    box->setSelLength(int(box->text().size()));
    // The box lies on the grid and would be hidden behind it if it weren't brought to the front.
    if (box->widget()) box->widget()->raise();
}

// Every change the operator types shows in the cell and is stored in its band at once.
void SetLimitsUI::insertTyped() {
    if (quiet_) return;
    const QString text = textBox("tbInsert")->text();
    // Emptying the box changes neither cell nor band, so the old value holds until something else
    // is typed.
    if (text.isEmpty()) return;
    forms::Grid* g = grid("gridLimits");
    g->setText(text);
    float* value = bandValue(g->row(), g->col());
    // A row without a band still shows the text, but there is nowhere to store it.
    if (!value) return;
    const float v = float(readTyped(text));
    *value = v;
    // Runs at each key and only ever raises the maximum: 100 typed and then corrected to 50 leaves
    // 100 here. apply() works it out anew from the bands.
    if ((g->col() == 1 || g->col() == 3) && v > rec_.MaxLevel) rec_.MaxLevel = v;
}

// Enter and the arrow keys: the value is committed (a start or stop frequency of 0 is refused, the
// cell's old value coming back) and the editor moves to the next cell.
void SetLimitsUI::commitCell(int keyCode) {
    forms::Grid* g = grid("gridLimits");
    forms::TextBox* box = textBox("tbInsert");
    g->setText(box->text());
    const float v = float(readTyped(box->text()));
    const int row = g->row(), col = g->col();
    // For these rows the text is already in the cell and insertTyped() has stored the value as it
    // was typed; only the test for 0 and the move to the next cell are left out.
    if (row > limitRowCount_ || row >= kCommitRows) return;
    float* value = bandValue(row, col);
    // A start of 0 would end the table at this band and hide those after it. An empty or
    // unreadable text also reads as 0 and is refused here. Levels may be 0.
    if ((col == 0 || col == 2) && v == 0) {
        MsgBox(kNotTyped, vbOKOnly | vbCritical, kTitle);
        // insertTyped() has already put the refused 0 in the band, so the old value must be
        // written back, not merely kept.
        if (value) *value = cellOldValue_;
        g->setText(cellOldText_);
        // Emptied, so that leaveCell() doesn't write the refused text over the restored one when
        // the operator moves on.
        setQuietly(QStringLiteral("tbInsert"), QString());
        box->setFocus();
        return;
    }
    if (value) {
        *value = v;
        if ((col == 1 || col == 3) && v > rec_.MaxLevel) rec_.MaxLevel = v;
    }
    // The moves stop at the edges of the table: Enter in the last column stays in its row, and Up
    // from row 1 doesn't enter the header.
    switch (keyCode) {
        case vbKeyReturn:
        case vbKeyRight:
            if (col < 3) g->setCol(col + 1);
            break;
        case vbKeyLeft:
            if (col > 0) g->setCol(col - 1);
            break;
        case vbKeyUp:
            if (row > 1) g->setRow(row - 1);
            break;
        case vbKeyDown:
            if (row < g->rows() - 1) g->setRow(row + 1);
            break;
        default: break;
    }
    // Also when the cell stayed the same: the value just committed then becomes the one a later
    // refusal goes back to.
    ChangeCellText();
}

// Puts the editor's text in the cell that is being left and empties the box, so that a further
// leave can't carry the text into another cell. The band isn't touched; insertTyped() has already
// stored it.
void SetLimitsUI::leaveCell() {
    if (gridBusy_) return;
    const QString text = textBox("tbInsert")->text();
    if (text.isEmpty()) return;
    grid("gridLimits")->setText(text);  // still the cell being left
    setQuietly(QStringLiteral("tbInsert"), QString());
}

// ---------------------------------------------------------------- rows

void SetLimitsUI::addRow() {
    forms::Grid* g = grid("gridLimits");
    // One is taken off for the header, so a grid of 52 rows is full.
    if (g->rows() - 1 >= model::LimitBandCount) return tellTooManyBands();
    // Only the grid grows. The band counts as part of the table once a start frequency other than
    // 0 is stored in it.
    addGridRow();
    g->setRow(g->rows() - 1);
    g->setCol(0);
    ++limitRowCount_;
    ChangeCellText();
}

void SetLimitsUI::insertRow() {
    forms::Grid* g = grid("gridLimits");
    if (g->row() < 1) {
        addGridRow();
        MsgBox(QStringLiteral("No row selected."), vbOKOnly | vbExclamation, kTitle);
        return;
    }
    // the last band would fall off the table (the grid is rebuilt from the bands)
    if (rec_.Bands.back().StartFreq != 0) return tellTooManyBands();
    const int k = g->row() - 1;
    // From the end down, so each band is copied before it is overwritten: with 51 bands and k = 2,
    // band 49 goes to 50 first and band 2 to 3 last.
    for (int b = model::LimitBandCount - 2; b >= k; --b) rec_.Bands[size_t(b + 1)] = rec_.Bands[size_t(b)];
    // Unset is -1 and not 0, because a start of 0 would end the table here and hide the bands just
    // moved. tableValid() refuses the band until its values are typed.
    rec_.Bands[size_t(k)] = model::LimitBand{-1, -1, -1, -1};
    setOldLimits(1);
    // The rebuild has replaced the rows, so the new one must be selected again before the editor
    // is put on it.
    g->setRow(k + 1);
    g->setCol(0);
    ++limitRowCount_;
    ChangeCellText();
}

void SetLimitsUI::deleteRow() {
    forms::Grid* g = grid("gridLimits");
    if (g->row() < 1) {
        MsgBox(QStringLiteral("No row selected."), vbOKOnly | vbExclamation, kTitle);
        return;
    }
    const int k = g->row() - 1;
    // A blank grid row beyond the last band has nothing to take out of the record.
    if (k >= model::LimitBandCount) return;
    // From k upwards, the other way round than in insertRow(), so that here too each band is read
    // before it is overwritten.
    for (int b = k; b < model::LimitBandCount - 1; ++b) rec_.Bands[size_t(b)] = rec_.Bands[size_t(b + 1)];
    // Without this a full table would hold its last band twice after the shift.
    rec_.Bands.back() = model::LimitBand{};
    setOldLimits(1);
    // The cell under the editor was rebuilt and may now show another band, or be gone; a click on
    // a cell brings the editor back.
    textBox("tbInsert")->setVisible(false);
}

// ---------------------------------------------------------------- check and Apply

// Walks the bands in use; every faulty band is told. A band with an unset value is told once: -1, or
// any other value below 0, which shows as an empty cell too (no frequency or current is negative).
bool SetLimitsUI::tableValid() {
    // Doesn't stop at the first fault: it goes on to the end of the table so that the operator
    // hears of gaps and reversed bands in one go.
    bool valid = true;
    bool unsetTold = false;
    for (int b = 0; b < model::LimitBandCount; ++b) {
        const model::LimitBand& band = rec_.Bands[size_t(b)];
        if (band.StartFreq == 0) break;
        if (band.StartFreq < 0 || band.StopFreq < 0 || band.StartLevel < 0 || band.StopLevel < 0) {
            valid = false;
            if (!unsetTold) MsgBox(kNotTyped, vbOKOnly | vbCritical, kTitle);
            unsetTold = true;
        }
        if (b + 1 < model::LimitBandCount) {
            const model::LimitBand& next = rec_.Bands[size_t(b + 1)];
            // A band must start exactly where the one before it stops: 30 followed by 30 passes,
            // 30 followed by 31 is told, and so is an overlap. The end of the table and a band
            // whose stop is still unset are passed over.
            if (next.StopFreq > 0 && band.StopFreq != next.StartFreq) {
                MsgBox(QStringLiteral("The limit must be defined on the whole frequency band without gaps."),
                       vbOKOnly | vbExclamation, kTitle);
                valid = false;
            }
        }
        // An unset stop has been told above and isn't told again as a reversed band. Start and
        // stop may be equal.
        if (band.StopFreq > 0 && band.StopFreq < band.StartFreq) {
            MsgBox(QStringLiteral("At row ") + QString::number(b + 1) +
                       QStringLiteral(": Start Frequency must be lower or equald than Stop Frequency."),
                   vbOKOnly | vbExclamation, kTitle);
            valid = false;
        }
    }
    return valid;
}

// The limit name as files take it: without NULs and surrounding blanks; an empty name, or one that
// cannot name a file in \Limits, is told and gives a null text.
QString SetLimitsUI::limitNameForPath() {
    QString name = textBox("tbLimitName")->text();
    name.remove(QChar(0));
    name = name.trimmed();
    if (name.isEmpty()) {
        // The null text returned after the message is what apply() tests with isNull() to stop.
        MsgBox(QStringLiteral("Limit name not typed."));
        return {};
    }
    if (!model::acceptFileStem(QStringLiteral("Limit"), name)) return {};
    return name;
}

// Takes the editor's record over into the store, tells the main window and then offers to save it.
// The checks all come before the first change to the store, so a refused Apply leaves the limit in
// use as it was.
void SetLimitsUI::apply() {
    // the editor keeps its record: the operator applies it once the run has ended
    if (runcore::changeRefusedWhileRunning(model::App::Automotive, QStringLiteral("The limit is not applied"))) return;
    if (!tableValid()) return;
    const QString name = limitNameForPath();
    if (name.isNull()) return;
    GlobalStore& s = store();
    s.AutoSettings.LimitFile.set(name);
    // Before the copy below, since the bands may have changed since the extremes were last worked
    // out and typing only ever raises MaxLevel.
    setBandExtremes(rec_);
    model::LimitRecord& limit = s.LimitData;
    limit.LimitName = rec_.LimitName;
    limit.MinFreq = rec_.MinFreq;
    limit.MaxFreq = rec_.MaxFreq;
    limit.Tolerance = rec_.Tolerance;
    limit.TolerancePosition = rec_.TolerancePosition;
    limit.MaxLevel = rec_.MaxLevel;
    limit.Bands = rec_.Bands;
    limit.LogScale = rec_.LogScale;
    // After the store is filled, so that the main window finds the new limit there.
    callMainWindow(model::App::Automotive, QStringLiteral("SetLimit"));
    // Any answer but Yes leaves the limit applied in the store and only skips the file.
    if (MsgBox(QStringLiteral("Do you want to save limit?"), vbYesNo | vbQuestion, kTitle) != vbYes) return;
    askAndWrite(model::limitFilePath(name), s.LimitData, kTitle);
}

// ---------------------------------------------------------------- the record's other entries

void SetLimitsUI::limitNameLeft() {
    // A blank name is told and the record keeps the one it had; the box is left as typed.
    const QString text = textBox("tbLimitName")->text();
    if (text.trimmed().isEmpty()) {
        MsgBox(QStringLiteral("Limit name not typed."));
        return;
    }
    rec_.LimitName.set(text);
}

void SetLimitsUI::tolerTyped() {
    if (quiet_) return;
    // A whole number from here on, so the range below lets 1 to 99 through. Anything else is
    // ignored without a message, since the operator may still be typing, and the record keeps its
    // last tolerance.
    const qint32 t = vb::CLng(readTyped(textBox("tbToler")->text()));
    if (t < 0.2 || t > 99) return;
    rec_.Tolerance = float(t);
    // Quietly, or writing the number back would call this method again.
    setQuietly(QStringLiteral("tbToler"), vb::Format(t, QStringLiteral("##0")));
}

// Enables the frame, box and label of the chosen kind of power limit and disables the other's. It
// stores nothing; savePowerLimit() reads the option when the button is pressed.
void SetLimitsUI::powerLimitChosen(int index) {
    for (int i = 0; i < 2; ++i) {
        const bool on = i == index;
        frame("frPLimit", i)->setEnabled(on);
        textBox("tbPLimit", i)->setEnabled(on);
        label("lbPLimit", i)->setEnabled(on);
    }
}

// The power limit in watts and the factor are whole numbers from 1 to 32767; a value outside is told
// and the stored one shown again, and nothing is stored.
void SetLimitsUI::savePowerLimit() {
    if (runcore::changeRefusedWhileRunning(model::App::Automotive, QStringLiteral("The power limit is not saved")))
        return;
    model::TestSettings& s = store().AutoSettings;
    // Read as 32 bits and checked before the narrowing to 16 below: 40000 cast straight to qint16
    // would turn into -25536.
    const qint32 watts = vb::CLng(vb::Val(textBox("tbPLimit", 0)->text()));
    const qint32 factor = vb::CLng(vb::Val(textBox("tbPLimit", 1)->text()));
    const bool wattsOk = watts >= 1 && watts <= 32767;
    const bool factorOk = factor >= 1 && factor <= 32767;
    if (!wattsOk) {
        MsgBox(QStringLiteral("The power limit must be from 1 to 32767 W."), vbOKOnly | vbExclamation, kTitle);
        textBox("tbPLimit", 0)->setText(QString::number(s.PowerLimit));
    }
    if (!factorOk) {
        MsgBox(QStringLiteral("The power limit factor must be from 1 to 32767."), vbOKOnly | vbExclamation, kTitle);
        textBox("tbPLimit", 1)->setText(QString::number(s.PowerLimitFactor));
    }
    // Both or neither: a good value beside a bad one isn't stored, but it stays in its box for the
    // next try.
    if (!wattsOk || !factorOk) return;
    s.PowerLimitInWatt = toFlag(option("optPLimit", 0)->value());
    s.PowerLimit = qint16(watts);
    s.PowerLimitFactor = qint16(factor);
    callMainWindow(model::App::Automotive, QStringLiteral("setPowerLimit"), {s.PowerLimitInWatt});
}

// Edits not applied are gone with the form, because loaded() begins again from the store's limit.
void SetLimitsUI::closeEditor() {
    callMainWindow(model::App::Automotive, QStringLiteral("SetUpTable"));
    unload();
}

// ---------------------------------------------------------------- the editor

SetLimitsUI* showLimitEditor() {
    // A reference to the slot, so the assignment below records the new form for limitEditor(). The
    // slot is a QPointer and turns null by itself when its form is deleted.
    QPointer<Form>& open = dialogSlot(DialogSlot::Limits);
    auto* e = qobject_cast<SetLimitsUI*>(open.data());
    // A form that exists but isn't visible counts as closed, and a fresh one is made that loads
    // the store's limit.
    if (!e || !e->isVisible()) {
        e = new SetLimitsUI();
        e->setAttribute(Qt::WA_DeleteOnClose);
        open = e;
    }
    e->showForm(false);
    e->activateWindow();
    e->activate();
    return e;
}

// Never makes a form: gives nullptr when there is none or when it is hidden, by the same test
// showLimitEditor() uses.
SetLimitsUI* limitEditor() {
    auto* e = qobject_cast<SetLimitsUI*>(dialogSlot(DialogSlot::Limits).data());
    return e && e->isVisible() ? e : nullptr;
}

}  // namespace tarvo::setup
