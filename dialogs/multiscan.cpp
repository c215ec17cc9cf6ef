// The multi-scan dialog engine: entries, lists, CW rows, the Enter key, activation and closing.
// The whole-table check and the closing-up of rows are in multiscanrows.cpp.
#include "dialogs/multiscan.h"

#include "dialogs/dialogstate.h"
#include "dialogs/mainwindow.h"
#include "dialogs/multiscanlayout.h"
#include "model/levelling.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/tablesearch.h"
#include "platform/files/programfolder.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "runcore/runcontrols.h"
#include "shell/infodialog.h"
#include "store/store.h"

#include <QPointer>

namespace tarvo::setup {

namespace {

// Every file of a folder is listed, however many there are.
constexpr int kAllFiles = 1 << 20;

QString plainNumber(float v) { return vb::StrSingle(v); }
QString shownPlain(float v) { return v <= 0 ? QString() : plainNumber(v); }
QString shownPattern(float v, const QString& pattern) { return v <= 0 ? QString() : vb::FormatSingle(v, pattern); }
const QString kFreqPattern = QStringLiteral("###0.0##");

// The names (without extension) of the files of a folder with this extension.
QStringList fileStems(const QString& folder, const QString& extension) {
    QStringList stems;
    for (const QString& file : model::listTableFiles(folder, extension, kAllFiles))
        stems << model::StripExtension(file);
    return stems;
}

QString modulationName(int index) {
    const QString& name = store().ModulationNames[size_t(index)];
    return name.isEmpty() ? modulationNameList()[size_t(index)] : name;
}

DialogSlot slotOf(model::App app) { return DialogSlot(int(DialogSlot::RadiatedMultiScan) + model::appIndex(app)); }

// Chooses the item whose text is `wanted` (blanks aside) without running the choice; false when none is.
bool selectListed(forms::ComboBox* list, const QString& wanted) {
    for (int k = 0; k < list->listCount(); ++k) {
        if (list->list(k).trimmed() == wanted) {
            list->selectWithoutClick(k);
            return true;
        }
    }
    return false;
}

// A limit name of a row that names none: empty, or "-1" as the dialog stores it.
bool namesNoLimit(const QString& name) { return name.isEmpty() || name == QLatin1String("-1"); }

// The percent step a row's step box keeps for a number read from it: below 0.13 % it takes 0.15 %, above 5 %
// it takes 5 %, without a message.
float keptPercentStep(double v) { return float(v < 0.13 ? 0.15 : v > 5 ? 5 : v); }

}  // namespace

MultiScanDialog::MultiScanDialog(const MultiScanProfile& profile, QWidget* parent)
    : Form(profile.formName, parent), profile_(profile) {
    registerDialogReset();
    setCaption(profile.caption);
    build(multiScanTable(profile));
    resize(twipsToPixels(MultiScanWidth), twipsToPixels(MultiScanHeight));
    if (profile.topMost) setWindowFlag(Qt::WindowStaysOnTopHint);
    attachHandlers();
}

model::TestSettings& MultiScanDialog::settings() const { return shell::settingsOf(profile_.app); }

bool MultiScanDialog::levelsAreLimitNames() const {
    return profile_.limitNamesUnderBci && store().AutoDisplay.autoOption() != model::AutoMethodOption::Stripline;
}

bool MultiScanDialog::percentStep() const { return settings().*profile_.stepInPercent != 0; }

QString MultiScanDialog::stepUnitText() const { return percentStep() ? QStringLiteral("%") : QStringLiteral("MHz"); }

bool MultiScanDialog::tableMode() const { return settings().StandardMode != 0; }

bool MultiScanDialog::cwRow(int row) const { return check("CheckCW", row)->value() == 1; }

void MultiScanDialog::attachHandlers() {
    const std::pair<const char*, Box> boxes[] = {
        {"TextStartFr", Box::Start}, {"TextStopFr", Box::Stop}, {"TextStepFr", Box::Step},
        {"TextDwTime", Box::Dwell},  {"TextDepth", Box::Depth}, {"TextCW", Box::CW},
    };
    for (const auto& entry : boxes) {
        const Box box = entry.second;
        onLostFocus(QString::fromLatin1(entry.first), [this, box](int r) { leaveBox(box, r); });
    }
    onLostFocus("TextCWTime", [this](int) { leaveBox(Box::CWTime, 0); });
    onClick("ComboMod", [this](int r) { modulationChosen(r); });
    onClick("ComboTable", [this](int r) { tableChosen(r); });
    // a level picked from the list is stored at once, as a level typed and left
    onClick("ComboLevel", [this](int r) { levelLeft(r); });
    onLostFocus("ComboLevel", [this](int r) { levelLeft(r); });
    onClick("CheckCW", [this](int r) { cwClicked(r); });
    onClick(profile_.closeName, [this] { closeClicked(); });
    for (const char* name : {"TextStartFr", "TextStopFr", "TextStepFr", "TextDwTime", "ComboMod", "TextDepth",
                             "ComboTable", "ComboLevel", "TextCW", "TextCWTime"}) {
        const QString control = QString::fromLatin1(name);
        onKeyPress(control, [this, control](EventArgs& a) {
            if (a.keyAscii != 13) return;
            a.keyAscii = 0;
            enterKey(control, a.index);
        });
    }
    onLoad([this] {
        if (profile_.sizeOnLoad) resize(twipsToPixels(MultiScanWidth), twipsToPixels(MultiScanHeight));
    });
    onActivate([this] { activated(); });
    onUnload([this](bool&) { unloading(); });
}

// ---------------------------------------------------------------- entries

forms::TextBox* MultiScanDialog::boxOf(Box box, int row) const {
    switch (box) {
        case Box::Start: return textBox("TextStartFr", row);
        case Box::Stop: return textBox("TextStopFr", row);
        case Box::Step: return textBox("TextStepFr", row);
        case Box::Dwell: return textBox("TextDwTime", row);
        case Box::Depth: return textBox("TextDepth", row);
        case Box::CW: return textBox("TextCW", row);
        case Box::CWTime: return textBox("TextCWTime");
    }
    return nullptr;
}

const EntryRange& MultiScanDialog::rangeOf(Box box) const {
    switch (box) {
        case Box::Start: return profile_.start;
        case Box::Stop: return profile_.stop;
        case Box::Step: return profile_.stepMHz;
        case Box::Dwell: return profile_.dwell;
        case Box::Depth: return profile_.depth;
        case Box::CW: return profile_.cw;
        case Box::CWTime: break;
    }
    return profile_.cwTime;
}

double MultiScanDialog::readEntry(QString text) const {
    if (profile_.commaIsPoint) model::FixDecimal(text);
    return vb::Val(text);
}

float MultiScanDialog::storedOf(Box box, int row) const {
    const model::TestSettings& s = settings();
    const size_t r = size_t(row);
    switch (box) {
        case Box::Start: return s.MsStartFreq[r];
        case Box::Stop: return s.MsStopFreq[r];
        case Box::Step: return (percentStep() ? s.MsStepPercent : s.MsStepFreq)[r];
        case Box::Dwell: return s.MsDwell[r];
        case Box::Depth: return s.MsDepth[r];
        case Box::CW: return s.MsCWFreq[r];
        case Box::CWTime: break;
    }
    return s.CWTime;
}

bool MultiScanDialog::storeBox(Box box, int row, float value) {
    if (rowsHeld(row, boxText(box, value) != boxText(box, storedOf(box, row)))) return false;
    model::TestSettings& s = settings();
    const size_t r = size_t(row);
    switch (box) {
        case Box::Start: s.MsStartFreq[r] = value; break;
        case Box::Stop: s.MsStopFreq[r] = value; break;
        case Box::Step: (percentStep() ? s.MsStepPercent : s.MsStepFreq)[r] = value; break;
        case Box::Dwell: s.MsDwell[r] = value; break;
        case Box::Depth: s.MsDepth[r] = value; break;
        case Box::CW: s.MsCWFreq[r] = value; break;
        case Box::CWTime: s.CWTime = qint16(value); break;
    }
    return true;
}

QString MultiScanDialog::boxText(Box box, float value) const {
    switch (box) {
        case Box::Start:
        case Box::Stop: return shownPattern(value, kFreqPattern);
        case Box::Step: return shownPattern(value, percentStep() ? kFreqPattern : profile_.stepMHzPattern);
        case Box::Dwell:
        case Box::Depth:
        case Box::CW: return shownPlain(value);
        case Box::CWTime: break;
    }
    const qint16 seconds = qint16(value);
    return seconds <= 0 ? QString() : vb::Str(seconds);
}

void MultiScanDialog::rewriteBox(Box box, int row) { boxOf(box, row)->setText(boxText(box, storedOf(box, row))); }

// A run holds the rows it took at START, from START's first question to its end: nothing here is stored
// meanwhile (true), an entry that would change what the row shows is refused with the box, and the row is
// shown again as the run has it.
bool MultiScanDialog::rowsHeld(int row, bool changes) {
    const bool held = changes ? runcore::changeRefusedWhileRunning(
                                    profile_.app, QStringLiteral("The multi-scan rows are not changed"))
                              : runcore::runHoldsSettings(profile_.app);
    if (held) showRowAgain(row);
    return held;
}

void MultiScanDialog::showRowAgain(int row) {
    const qint16 modulation = settings().MsModIndex[size_t(row)];
    selectModulation(row, modulation);
    applyModulation(row, modulation, false);
    showRowFromRecord(row);
    forms::ComboBox* table = combo("ComboTable", row);
    if (!selectListed(table, settings().MsTableName[size_t(row)].trimmed())) table->selectWithoutClick(-1);
    showRowLevel(row);
    rewriteBox(Box::CWTime, 0);
}

// The row's level as stored: its test level, or under ISO 11452-4 its limit's name.
void MultiScanDialog::showRowLevel(int row) {
    forms::ComboBox* list = combo("ComboLevel", row);
    if (!levelsAreLimitNames()) {
        list->setText(shownPlain(settings().MsTestLevel[size_t(row)]));
        return;
    }
    const QString name = store().AutoDisplay.MsLimitFile[size_t(row)].trimmed();
    if (!selectListed(list, name)) list->setText(namesNoLimit(name) ? QString() : name);
}

// Leaving a text box: empty stores unset; a number outside the box's range is refused with its
// message and the focus goes back; an accepted one is stored and shown in the box's form. A valid
// start completes a new row.
void MultiScanDialog::leaveBox(Box box, int row) {
    forms::TextBox* b = boxOf(box, row);
    const QString text = b->text();
    const bool exactlyEmpty = box == Box::Depth || box == Box::CW;
    if (exactlyEmpty ? text.isEmpty() : text.trimmed().isEmpty()) {
        if (storeBox(box, row, -1)) b->setText({});
        return;
    }
    double v = readEntry(text);
    if (box == Box::Step && percentStep()) {
        if (storeBox(box, row, keptPercentStep(v))) rewriteBox(box, row);
        return;
    }
    if (box == Box::CWTime) v = vb::CInt(v);
    const EntryRange& range = rangeOf(box);
    if (!range.accepts(v)) {
        MsgBox(range.message, vbOKOnly | vbExclamation, MultiScanTitle);
        b->setFocus();
        if (box != Box::Start) rewriteBox(box, row);
        return;
    }
    if (!storeBox(box, row, float(v))) return;
    rewriteBox(box, row);
    if (box == Box::Start) completeNewRow(row);
}

// What a valid start fills into the row where it is still empty. A modulation or limit the row holds
// counts even when its list cannot show it (an index no automotive item carries, a limit no longer in
// \Limits): it is kept, not replaced by a default.
void MultiScanDialog::completeNewRow(int row) {
    model::TestSettings& s = settings();
    const size_t r = size_t(row);
    if (combo("ComboMod", row)->listIndex() < 0 && s.MsModIndex[r] < 0) {
        combo("ComboMod", row)->setListIndex(0);  // "OFF": chosen as the operator would
    }
    forms::ComboBox* level = combo("ComboLevel", row);
    const QString limit = store().AutoDisplay.MsLimitFile[r].trimmed();
    const bool limitHeld = levelsAreLimitNames() && !limit.isEmpty() && limit != QLatin1String("-1");
    if (level->text().isEmpty() && !limitHeld && level->listCount() >= 3) {
        level->selectWithoutClick(2);
        levelLeft(row);
    }
    if (textBox("TextDwTime", row)->text().trimmed().isEmpty()) {
        textBox("TextDwTime", row)->setText(QStringLiteral(" 1000"));
        leaveBox(Box::Dwell, row);
    }
    if (textBox("TextStepFr", row)->text().trimmed().isEmpty()) {
        textBox("TextStepFr", row)->setText(QStringLiteral("1"));
        s.MsStepFreq[size_t(row)] = 1;
        s.MsStepPercent[size_t(row)] = 1;
    }
    if (textBox("TextDepth", row)->text().isEmpty()) {
        textBox("TextDepth", row)->setText(QStringLiteral(" 80"));
        leaveBox(Box::Depth, row);
    }
    if (textBox("TextCW", row)->text().isEmpty()) textBox("TextCW", row)->setText(QStringLiteral(" 900"));
    if (profile_.focusStopAfterNewRow) textBox("TextStopFr", row)->setFocus();
}

// Leaving the level list: a test level (clamped without a message), or under ISO 11452-4 the name of
// the row's current-limit table, which the run opens in \Limits: a name that cannot name a file there
// is refused.
void MultiScanDialog::levelLeft(int row) {
    forms::ComboBox* list = combo("ComboLevel", row);
    const QString text = list->text();
    const size_t r = size_t(row);
    if (levelsAreLimitNames()) {
        model::Text<50>& name = store().AutoDisplay.MsLimitFile[r];
        if (text.trimmed().isEmpty()) {
            if (rowsHeld(row, !namesNoLimit(name.trimmed()))) return;
            name.set(QStringLiteral("-1"));
            return;
        }
        if (!model::acceptFileStem(QStringLiteral("Limit"), text.trimmed())) {
            list->setFocus();
            const QString stored = name.trimmed();
            list->setText(stored == QLatin1String("-1") ? QString() : stored);
            return;
        }
        if (rowsHeld(row, name.trimmed() != text.trimmed())) return;
        name.set(text);
        list->setText(name.trimmed());
        return;
    }
    model::TestSettings& s = settings();
    if (text.trimmed().isEmpty()) {
        if (rowsHeld(row, shownPlain(s.MsTestLevel[r]) != QString())) return;
        s.MsTestLevel[r] = -1;
        return;
    }
    float v = float(readEntry(text));
    const LevelList& l = profile_.levels;
    if (v < 1)
        v = 1;
    else if (l.ceilingIncluded ? v >= l.ceiling : v > l.ceiling)
        v = l.ceilingValue;
    if (rowsHeld(row, shownPlain(v) != shownPlain(s.MsTestLevel[r]))) return;
    s.MsTestLevel[r] = v;
    list->setText(plainNumber(v));
}

// ---------------------------------------------------------------- modulation, table, CW

qint16 MultiScanDialog::modulationIndexShown(int row) const {
    const forms::ComboBox* list = combo("ComboMod", row);
    const int i = list->listIndex();
    if (i < 0) return -1;
    return profile_.modulations == ModulationList::AllNames ? qint16(i) : qint16(list->itemData(i));
}

// Selects the item of a modulation index without running the choice; an index no item carries shows
// no choice.
void MultiScanDialog::selectModulation(int row, qint16 index) {
    forms::ComboBox* list = combo("ComboMod", row);
    int item = -1;
    if (profile_.modulations == ModulationList::AllNames) {
        item = index >= 0 && index < list->listCount() ? index : -1;
    } else {
        for (int k = 0; k < list->listCount(); ++k) {
            if (list->itemData(k) == index) item = k;
        }
    }
    list->selectWithoutClick(item);
}

void MultiScanDialog::modulationChosen(int row) {
    const qint16 index = modulationIndexShown(row);
    if (rowsHeld(row, index != settings().MsModIndex[size_t(row)])) return;
    settings().MsModIndex[size_t(row)] = index;
    applyModulation(row, index, true);
}

// The depth box is used only with a modulation: then it shows the row's depth (and takes the focus
// when the operator chose the modulation).
void MultiScanDialog::applyModulation(int row, qint16 index, bool takeFocus) {
    forms::TextBox* depth = textBox("TextDepth", row);
    depth->setEnabled(index >= 1);
    if (index < 1) return;
    if (takeFocus) depth->setFocus();
    depth->setText(shownPlain(settings().MsDepth[size_t(row)]));
}

void MultiScanDialog::tableChosen(int row) {
    QString name = combo("ComboTable", row)->text();
    if (!name.trimmed().isEmpty()) {
        // the row's table is the one file its name names in the folder listed: the list's name of a file
        // ("Run.FCT" for Run.FCT.FCT), a name typed with its extension ("Run.FCT" for Run.FCT alone); a name two
        // files answer is refused (told)
        const QString ext = profile_.tableExtension();
        const QString folder = model::multiScanTableFolder();
        if (model::acceptTypedTableName(name, ext).isEmpty() || model::takeTableFile(folder, name, ext).path.isEmpty())
            return FillTableLists();
        name = model::keptTableName(folder, name, ext);
    }
    if (rowsHeld(row, name.trimmed() != settings().MsTableName[size_t(row)].trimmed())) return;
    settings().MsTableName[size_t(row)].set(name);
    if (profile_.tableChoice != TableChoice::NameOnly) ShowRowTableStep(name, row);
}

// A row runs its table at the table's step: the step of the chosen table becomes the row's step, stored
// as a step typed and left (refused while a run holds the rows) and shown in the step box. A table that
// steps in the other unit than the rows, or at a step the row's step box would not keep, leaves the row's
// step as it is and is told (not for a CW row, which does not step). A table that cannot be read (the
// reader told it) changes nothing.
void MultiScanDialog::ShowRowTableStep(const QString& tableName, int row) {
    const bool radiated = profile_.tableChoice == TableChoice::ReadRadiatedStep;
    const model::TableFile file = model::findTableFile(model::multiScanTableFolder(), tableName,
                                                       radiated ? model::RadTableExt : model::CondTableExt);
    if (file.clash()) return;  // told where it was chosen
    float step = 0;
    bool mhz = false;
    if (radiated) {
        model::RadTable table;
        if (!model::RadReadTableFile(file.path, table)) return;
        step = table.Step;
        mhz = table.StepInPercent == 0 && table.Kind.trimmed() == QLatin1String("RAD");
    } else {
        model::CondTable table;
        if (!model::CondReadTableFile(model::multiScanTableFolder(), file.fileName(), table)) return;
        step = table.Step;
        mhz = table.StepType == 0 && table.Kind.trimmed() == QLatin1String("CND");
    }
    const bool otherUnit = mhz == percentStep();
    if (otherUnit || !stepBoxKeeps(step)) {
        if (!cwRow(row)) tellTableStepNotTaken(tableName, row, step, !mhz, otherUnit);
        return;
    }
    if (storeBox(Box::Step, row, step)) rewriteBox(Box::Step, row);
}

// Whether the step box keeps this step as it is: the text it shows for it, left, stores the same step.
bool MultiScanDialog::stepBoxKeeps(float step) const {
    const double v = readEntry(boxText(Box::Step, step));
    return percentStep() ? keptPercentStep(v) == step : profile_.stepMHz.accepts(v) && float(v) == step;
}

void MultiScanDialog::tellTableStepNotTaken(const QString& tableName, int row, float step, bool percent,
                                            bool otherUnit) {
    const QString stepText =
        QString::number(double(step), 'g', 6) + (percent ? QStringLiteral(" %") : QStringLiteral(" MHz"));
    const QString why = otherUnit ? QStringLiteral("the multi-scan rows step in ") + stepUnitText() + '.'
                                  : QStringLiteral("a row's step box does not hold it.");
    MsgBox(QStringLiteral("The step of table \"") + tableName.trimmed() + QStringLiteral("\" is ") + stepText + ": " +
               why + QStringLiteral("\r\n") + QStringLiteral("The step of row ") + QString::number(row + 1) +
               QStringLiteral(" is not changed."),
           vbOKOnly | vbExclamation, MultiScanTitle);
}

void MultiScanDialog::cwClicked(int row) {
    const bool on = cwRow(row);
    if (rowsHeld(row, on != (settings().MsCWOn[size_t(row)] != 0))) return;
    settings().MsCWOn[size_t(row)] = toFlag(on);
    SetRowMode(on, row);
    forms::TextBox* cw = textBox("TextCW", row);
    if (on) {
        cw->setText(QStringLiteral("900"));
        cw->selectAll();
    } else {
        cw->setText({});
    }
}

void MultiScanDialog::SetRowMode(bool cw, int row) {
    for (const char* name : {"TextStartFr", "TextStopFr", "TextStepFr", "TextDwTime", "PanStepUnit"}) {
        if (forms::Control* c = find(QString::fromLatin1(name), row)) c->setVisible(!cw);
    }
    textBox("TextCW", row)->setEnabled(cw);
}

// ---------------------------------------------------------------- Enter

void MultiScanDialog::focusRowEntry(int row) {
    if (cwRow(row))
        textBox("TextCW", row)->setFocus();
    else
        textBox("TextStartFr", row)->setFocus();
}

void MultiScanDialog::enterKey(const QString& control, int row) {
    const QString c = control.toLower();
    if (c == u"textstartfr") {
        textBox("TextStopFr", row)->selectAll();
    } else if (c == u"textstopfr") {
        textBox("TextStepFr", row)->selectAll();
    } else if (c == u"textstepfr") {
        textBox("TextDwTime", row)->selectAll();
    } else if (c == u"textdwtime") {
        combo("ComboMod", row)->setFocus();
    } else if (c == u"combomod" || c == u"textdepth") {
        if (c == u"combomod" && textBox("TextDepth", row)->enabled())
            textBox("TextDepth", row)->setFocus();
        else if (combo("ComboTable", row)->enabled())
            combo("ComboTable", row)->setFocus();
        else
            combo("ComboLevel", row)->setFocus();
    } else if (c == u"combotable") {
        combo("ComboLevel", row)->setFocus();
    } else if (c == u"combolevel" && cwRow(row)) {
        textBox("TextCW", row)->setFocus();
    } else if (c == u"combolevel" || c == u"textcw") {
        if (row < 4) focusRowEntry(row + 1);  // rows 5 to 8: Enter stays
    } else if (c == u"textcwtime") {
        button(profile_.closeName)->setFocus();
    }
}

// ---------------------------------------------------------------- lists

void MultiScanDialog::FillLevelLists() {
    label("PanLevel")->setEnabled(true);
    for (int r = 0; r < MultiScanRows; ++r) {
        forms::ComboBox* list = combo("ComboLevel", r);
        list->setEnabled(true);
        list->clear();
        for (const QString& item : profile_.levels.items) list->addItem(item);
        list->setText(shownPlain(settings().MsTestLevel[size_t(r)]));
    }
}

void MultiScanDialog::FillLimitLists() {
    const bool on = tableMode();
    label("PanLevel")->setEnabled(on);
    for (int r = 0; r < MultiScanRows; ++r) combo("ComboLevel", r)->setEnabled(on);
    if (!on) return;
    const QStringList names = fileStems(files::programPath(QStringLiteral("\\Limits")), QStringLiteral("lts"));
    for (int r = 0; r < MultiScanRows; ++r) {
        forms::ComboBox* list = combo("ComboLevel", r);
        list->clear();
        for (const QString& n : names) list->addItem(n);
        selectListed(list, store().AutoDisplay.MsLimitFile[size_t(r)].trimmed());
    }
}

void MultiScanDialog::FillModulationLists() {
    for (int r = 0; r < MultiScanRows; ++r) {
        forms::ComboBox* list = combo("ComboMod", r);
        list->clear();
        if (profile_.modulations == ModulationList::AllNames) {
            for (int i = 0; i < 13; ++i) list->addItem(modulationName(i));
        } else {
            for (const ModulationItem& item : AutomotiveModulations) {
                list->addItem(QString::fromLatin1(item.text));
                list->setItemData(list->listCount() - 1, item.index);
            }
        }
        const qint16 index = settings().MsModIndex[size_t(r)];
        selectModulation(r, index);
        applyModulation(r, index, false);
    }
}

void MultiScanDialog::FillTableLists() {
    const bool on = tableMode();
    label("PanTabName")->setEnabled(on);
    for (int r = 0; r < MultiScanRows; ++r) combo("ComboTable", r)->setEnabled(on);
    if (!on) return;
    const QStringList names = fileStems(model::multiScanTableFolder(), profile_.tableExtension());
    for (int r = 0; r < MultiScanRows; ++r) {
        forms::ComboBox* list = combo("ComboTable", r);
        list->clear();
        for (const QString& n : names) list->addItem(n);
        model::Text<50>& stored = settings().MsTableName[size_t(r)];
        stored.set(stored.trimmed());
        selectListed(list, stored.trimmed());
    }
}

// ---------------------------------------------------------------- activation and closing

// Every caption of the step unit, the column's and the rows', shows the unit the rows step in.
void MultiScanDialog::showStepUnits() {
    const QString unit = stepUnitText();
    if (profile_.stepUnit != StepUnitShown::PerRow) label("PanUnit", 2)->setCaption(unit);
    for (int r = 0; r < MultiScanRows; ++r) {
        if (forms::Label* rowUnit = label("PanStepUnit", r)) rowUnit->setCaption(unit);
    }
}

void MultiScanDialog::showRowFromRecord(int row) {
    const model::TestSettings& s = settings();
    const size_t r = size_t(row);
    forms::TextBox* depth = textBox("TextDepth", row);
    depth->setEnabled(modulationIndexShown(row) >= 1);
    const float d = s.MsDepth[r];
    depth->setText(d < 0                           ? QString()
                   : profile_.depthWholeOnActivate ? vb::FormatSingle(d, QStringLiteral("#0"))
                                                   : plainNumber(d));
    rewriteBox(Box::Start, row);
    rewriteBox(Box::Stop, row);
    rewriteBox(Box::Dwell, row);
    rewriteBox(Box::Step, row);
    check("CheckCW", row)->setValue(s.MsCWOn[r] != 0 ? 1 : 0);
    rewriteBox(Box::CW, row);
    SetRowMode(s.MsCWOn[r] != 0, row);
}

void MultiScanDialog::activated() {
    model::TestSettings& s = settings();
    if (s.CWTime < 1 && !runcore::runHoldsSettings(profile_.app)) s.CWTime = 30;
    textBox("TextCWTime")->setText(vb::Str(s.CWTime));
    for (int r = 0; r < MultiScanRows; ++r) showRowFromRecord(r);
    showStepUnits();
    if (profile_.limitNamesUnderBci) {
        const bool limits = levelsAreLimitNames();
        label("PanUnit", 5)->setCaption(limits ? QStringLiteral("Limit name") : profile_.levels.unit);
        if (limits)
            FillLimitLists();
        else
            FillLevelLists();
    } else {
        FillLevelLists();
    }
    FillModulationLists();
    FillTableLists();
    unsetCursor();
    focusRowEntry(0);
    // the window is kept on top from its creation (top-most dialogs only)
    if (!widthCorrected_) {
        widthCorrected_ = true;
        resize(width() + twipsToPixels(store().FormWidthCorrection), height());
    }
}

void MultiScanDialog::closeClicked() {
    // the rows a run holds stay as it took them: no check, no count, nothing saved until it has ended
    if (runcore::runHoldsSettings(profile_.app)) {
        unload();
        return;
    }
    const qint16 result = ValidateRows();
    if (result != RowsPassed) settings().MsRowCount = 0;
    // the unload checks the rows again, with its messages: rows abandoned by Cancel are told once more
    if (result != RowsFailed) unload();
    callMainWindow(profile_.app, profile_.saveMethod);
    callMainWindow(profile_.app, profile_.refreshMethod);
}

void MultiScanDialog::unloading() {
    if (runcore::runHoldsSettings(profile_.app)) {
        unsetCursor();
        return;
    }
    if (ValidateRows() != RowsPassed) settings().MsRowCount = 0;
    unsetCursor();
    callMainWindow(profile_.app, profile_.refreshMethod);
}

// ---------------------------------------------------------------- the dialogs

MultiScanDialog* showMultiScanDialog(model::App app) {
    return showDialogOf<MultiScanDialog>(slotOf(app), [app] { return new MultiScanDialog(multiScanProfile(app)); });
}

MultiScanDialog* multiScanDialog(model::App app) { return openDialogOf<MultiScanDialog>(slotOf(app)); }

}  // namespace tarvo::setup
