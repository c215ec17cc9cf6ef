/*
 * Adds or changes one device or current probe of the instrument lists, in a single dialog with two
 * layouts. initUi prepares it for a new entry; initModUi calls initUi and then fills in an
 * existing one. They set the kind, application, edit mode and original name that Save relies on,
 * so one of them has to run before it. Save checks the input, replaces the entry in the list in
 * memory, writes the application's list file, has the caller refresh its grid and closes. A closed
 * dialog is not used again: the next request makes a new one.
 */
#include "instrdialogs/devcpprops.h"

#include <QFileInfo>

#include "instrdialogs/windowsize.h"
#include "model/instrumentlist.h"
#include "model/leveltables.h"
#include "model/modelmessages.h"
#include "model/numtext.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"
#include "platform/files/vbnum.h"
#include "platform/forms/units.h"
#include "store/processstate.h"
#include "store/store.h"

namespace tarvo::instrdialogs {

namespace {

constexpr double DialogWidth = 4800;

// The type row and the calibration file row lie at the same place, and both are visible when
// built; initUi hides one of them according to the kind.
ControlTable dialogTable() {
    return {
        row::label("lbName").at(120, 165, 1200, 255).caption("Name"),
        row::textBox("tbName").at(1380, 135, 3180, 315),
        row::label("lbBrand").at(120, 555, 1200, 255).caption("Brand"),
        row::textBox("tbBrand").at(1380, 525, 3180, 315),
        row::label("lbSerial").at(120, 945, 1200, 255).caption("Serial number "),
        row::textBox("tbSN").at(1380, 915, 3180, 315),
        row::label("lbType").at(120, 1335, 1200, 255).caption("Type"),
        row::comboBox("cbType").at(1380, 1305, 1800, 315).style(0),
        row::label("lbCPFile").at(120, 1335, 1200, 255).caption("Cal. File name"),
        row::textBox("tbCalFileName").at(1380, 1305, 2760, 315),
        row::button("cmdChooseFile").at(4200, 1305, 360, 315).caption("..."),
        row::frame("frLevel").at(120, 1650, 4440, 795).caption("Level limits"),
        row::label("lbLevFrom").in("frLevel").at(120, 375, 540, 255).caption("From"),
        row::textBox("tbLLev").in("frLevel").at(660, 345, 1320, 315),
        row::label("lbLevTo").in("frLevel").at(2100, 375, 300, 255).caption("to"),
        row::textBox("tbHLev").in("frLevel").at(2460, 345, 1320, 315),
        row::label("lbLevUnit").in("frLevel").at(3900, 375, 480, 255).caption("dBm"),
        row::button("cmdSave").at(840, 2500, 1380, 375).caption("&Save"),
        row::button("cmdClose").at(2580, 2500, 1380, 375).caption("&Close"),
    };
}

// The layout of each kind.
struct KindLayout {
    // Also the number of the list in model::InstrKind, which Save casts it to.
    int kind;
    bool device;  // level limits and type shown, else the factor file
    // Twips. Without the level frame the probe's buttons move up by 2500 - 1630 = 870, and the
    // window is 3450 - 2570 = 880 less high.
    double buttonsTop, height;
    const char* caption;
};

constexpr KindLayout KindLayouts[] = {
    {3, true, 2500, 3450, "Fendra - add Device"},
    {4, false, 1630, 2570, "Fendra - add Probe"},
};

const char* const DeviceControls[] = {"frLevel", "lbType", "cbType"};
const char* const ProbeControls[] = {"lbCPFile", "tbCalFileName", "cmdChooseFile"};

// Returned by reference so that callers can replace the dialog. The QPointer turns null by itself
// when the dialog is deleted elsewhere.
QPointer<DevCPPropsUi>& theDialog() {
    static QPointer<DevCPPropsUi> dialog;
    return dialog;
}

QString latin(const char* s) { return QString::fromLatin1(s); }

}  // namespace

DevCPPropsUi::DevCPPropsUi(QWidget* parent) : Form(QStringLiteral("DevCPPropsUi"), parent) {
    setDialogFont(*this);
    build(dialogTable());
    // It stays on top of every other window while it is open.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    // Computed from the constant, not from the present width, so setting it again in initUi does
    // not add the correction twice.
    onLoad([this] { setOuterWidthTwips(*this, DialogWidth + store().FormWidthCorrection); });
    onUnload([this](bool&) {
        editMode_ = false;
        // Tells devCPPropsUi() to make a new dialog next time.
        closed_ = true;
    });
    onClick(QStringLiteral("cmdChooseFile"), [this] { cmdChooseFileClick(); });
    onClick(QStringLiteral("cmdSave"), [this] { cmdSaveClick(); });
    onClick(QStringLiteral("cmdClose"), [this] { closeDialog(); });
}

void DevCPPropsUi::initUi(Form* caller, int kind, int app) {
    // An opening to add, also in the dialog a change left open: the save removes no entry.
    editMode_ = false;
    origName_.clear();
    callerForm_ = caller;
    forms::ComboBox* types = combo(QStringLiteral("cbType"));
    // An open dialog can be prepared again, and without this its types would pile up.
    types->clear();
    if (app == 2) {
        types->addItem(QStringLiteral("B.C.I."));
        types->setText(QStringLiteral("B.C.I."));
    } else {
        for (const char* t : {"B.C.I.", "C.D.N.", "Clamp"}) types->addItem(latin(t));
        types->setText(QStringLiteral("Clamp"));
    }
    dlgKind_ = kind;
    // Restored first, so that the sizes set below apply to the normal window.
    if (isMinimized() || isMaximized()) showNormal();
    // The design width widened by the launcher's correction, once per opening, as an outer width.
    setOuterWidthTwips(*this, DialogWidth + store().FormWidthCorrection);
    dlgApp_ = app;
    // A kind without an entry here keeps the layout as it was, and Save does nothing for it.
    for (const KindLayout& l : KindLayouts) {
        if (l.kind != kind) continue;
        // The result of find is used untested, so the names in both control lists must exist in
        // dialogTable.
        for (const char* c : DeviceControls) find(latin(c))->setVisible(l.device);
        for (const char* c : ProbeControls) find(latin(c))->setVisible(!l.device);
        button(QStringLiteral("cmdSave"))->setTop(l.buttonsTop);
        button(QStringLiteral("cmdClose"))->setTop(l.buttonsTop);
        setOuterHeightTwips(*this, l.height);
        setCaption(latin(l.caption));
    }
}

void DevCPPropsUi::initModUi(Form* caller, int kind, const model::InstrumentPtr& instr, int app) {
    // Has to come first: it clears edit mode and the original name, which are set below, and fills
    // the type list.
    initUi(caller, kind, app);
    editMode_ = true;
    if (!instr) return;
    textBox(QStringLiteral("tbName"))->setText(instr->InstrName);
    // Kept apart from the text box, which the operator may edit: Save needs the old name to find
    // the entry it replaces.
    origName_ = instr->InstrName;
    textBox(QStringLiteral("tbBrand"))->setText(instr->Brand);
    if (kind == 3) {
        combo(QStringLiteral("cbType"))->setText(instr->BusType);
        textBox(QStringLiteral("tbHLev"))->setText(model::fixedDecimal(model::CStrSystem(instr->LevHLimit)));
        textBox(QStringLiteral("tbLLev"))->setText(model::fixedDecimal(model::CStrSystem(instr->LevLLimit)));
    } else if (kind == 4) {
        textBox(QStringLiteral("tbCalFileName"))->setText(instr->FileName);
    }
    // The serial number as stored (a device's serial is no list of power-meter channels).
    textBox(QStringLiteral("tbSN"))->setText(instr->serialNumber());
}

void DevCPPropsUi::cmdChooseFileClick() {
    CommonDialog& dlg = commonDialog();
    dlg.InitDir = model::currentProbeFolder();
    dlg.Filter = QStringLiteral("Table Files (*.cpf)|*.cpf");
    dlg.FilterIndex = 1;
    dlg.DialogTitle = QStringLiteral("Current Probe Calibration File Browsing && Opening");
    dlg.Flags = cdlOFNCreatePrompt | cdlOFNOverwritePrompt;
    dlg.DefaultExt = QStringLiteral("cpf");
    // The file dialog comes by reference and may hold the names of an earlier use, so they are
    // cleared.
    dlg.FileName.clear();
    dlg.FileTitle.clear();
    if (!dlg.ShowOpen()) return;
    // The folder is dropped. A file picked elsewhere still passes if Current Probes holds one of
    // the same name, and that one is then meant.
    const QString chosen = QFileInfo(dlg.FileName).fileName();
    if (chosen.isEmpty()) return;
    // Only the name is looked up: the runs read the factor file from the probes folder.
    if (!QFileInfo(files::programPath(QStringLiteral("\\Current Probes\\") + chosen)).isFile()) {
        MsgBox(QStringLiteral("Current Probe Calibration File must be situated in Current Probe directory."),
               vbCritical, DefaultMsgTitle);
        return;
    }
    textBox(QStringLiteral("tbCalFileName"))->setText(chosen);
    // Choosing a file also replaces a name already typed: "ab.cpf" puts "ab" into the name box.
    textBox(QStringLiteral("tbName"))->setText(model::StripExtension(chosen));
}

// The file follows the application, not the kind: devices and probes of one application are saved
// through the same file name.
QString DevCPPropsUi::listFile() const {
    switch (dlgApp_) {
        case 1: return model::CondInstrumentsFile;
        case 2: return model::AutoInstrumentsFile;
        default: return model::RadInstrumentsFile;
    }
}

void DevCPPropsUi::cmdSaveClick() {
    if (dlgKind_ != 3 && dlgKind_ != 4) return;
    const QString typed = textBox(QStringLiteral("tbName"))->text();
    if (typed.isEmpty()) {
        MsgBox(QStringLiteral("Instrument name must be typed."), vbExclamation, DefaultMsgTitle);
        return;
    }
    // Names are keyed in upper case, so two names that differ only in case are the same entry.
    const QString key = files::toUpperCp1252(typed);
    model::InstrCollection& list = model::instruments().collection(model::InstrKind(dlgKind_));
    // Changing "Clamp A" to "CLAMP A" is no rename and passes, although the key exists. Changing
    // it to an existing "Clamp B", or adding a second "Clamp A", is refused.
    const bool renamedOntoOther = !editMode_ || key.compare(origName_, Qt::CaseInsensitive) != 0;
    if (list.hasKey(key) && renamedOntoOther) {
        // Taken by another entry: refused, so no entry is lost and the operator can choose another name. Told
        // as the instrument dialog tells a taken name.
        MsgBox(typed + QStringLiteral(" already present."), vbInformation, DefaultMsgTitle);
        return;
    }

    const bool device = dlgKind_ == 3;
    auto text = [this](const char* box) { return textBox(latin(box))->text(); };
    // The runs read the factor file from \Current Probes under this name: it may not reach elsewhere.
    const QString calFile = text("tbCalFileName");
    // A probe may be saved without a file name. A refused one leaves the dialog open and the list
    // unchanged.
    if (!device && !calFile.isEmpty() && !model::acceptFileStem(QStringLiteral("Cal. File"), calFile)) return;
    // The checks that can refuse must stay above this line: a return between Remove and Add would
    // lose the entry. Remove comes first because an unchanged name gives the same key again.
    if (editMode_) list.Remove(files::toUpperCp1252(origName_));
    // The upper-cased key is handed over, not the text as typed. The high level goes before the
    // low one. A probe gets an empty type and limits of 0, a device an empty file name.
    list.Add(device ? QStringLiteral("device") : QStringLiteral("cprobe"), key, device ? QString() : calFile,
             device ? combo(QStringLiteral("cbType"))->text() : QString(), 0, 0, 0, 0,
             device ? float(vb::Val(model::fixedDecimal(text("tbHLev")))) : 0.0f,
             device ? float(vb::Val(model::fixedDecimal(text("tbLLev")))) : 0.0f, nullptr, text("tbBrand"), QString(),
             text("tbSN"), QStringLiteral("99"), 0, 0, key);

    model::SaveInstrumentsFile(listFile());
    // Called by name, after the list has changed, so the caller can fill its grid from the new
    // entries. Without a caller the save is complete all the same.
    if (callerForm_) callerForm_->callMethod(QStringLiteral("initDevCPGrid"));
    closeDialog();
}

void DevCPPropsUi::closeDialog() {
    editMode_ = false;
    unload();
}

DevCPPropsUi* devCPPropsUi() {
    QPointer<DevCPPropsUi>& dialog = theDialog();
    if (dialog && dialog->closed()) {
        // Deleted later, as this may be called while a handler of the old dialog is still running.
        // The pointer is cleared at once, so a new dialog is made below.
        dialog->deleteLater();
        dialog = nullptr;
    }
    if (!dialog) {
        dialog = new DevCPPropsUi;
        // The reset asks theDialog() when it runs, so it deletes the dialog present then, which
        // need not be the one made here.
        registerStateReset(QStringLiteral("instrdialogs/DevCPPropsUi"), [] {
            if (QPointer<DevCPPropsUi>& d = theDialog(); d) {
                delete d.data();
                d = nullptr;
            }
        });
    }
    return dialog;
}

// Only shows the dialog. Which layout appears depends on the caller's initUi or initModUi; a new
// dialog without either has both sets of controls visible.
DevCPPropsUi* showDevCPPropsUi() {
    DevCPPropsUi* dialog = devCPPropsUi();
    dialog->showForm();
    return dialog;
}

}  // namespace tarvo::instrdialogs
