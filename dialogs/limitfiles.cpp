// The limit editor's files in \Limits: New, Open, Save, Save As and the automotive window's entry
// InitLimitForm. A limit file is one record of exactly 876 bytes, written whole; a file that cannot
// be read whole is told ("File not found.") and changes nothing; a failed write is told.
#include "dialogs/limiteditor.h"

#include "model/modelmessages.h"
#include "platform/files/programfolder.h"

#include <QFileInfo>

namespace tarvo::setup {

namespace {

// The file dialog as Open and Save As set it up.
CommonDialog& limitDialog(Form& window, const QString& title) {
    CommonDialog& d = window.commonDialog();
    d.InitDir = files::programPath(QStringLiteral("\\Limits"));
    d.DialogTitle = title;
    d.Flags = cdlOFNOverwritePrompt | cdlOFNCreatePrompt;  // 8194
    d.DefaultExt = QStringLiteral("lts");
    d.Filter = QStringLiteral("Limit Files (*.lts)|*.lts");
    d.FilterIndex = 1;
    return d;
}

// The chosen file's name up to its first "."; a null text for a name without one.
QString nameUpToFirstPoint(const QString& fileTitle) {
    const int dot = int(fileTitle.indexOf(QLatin1Char('.')));
    return dot < 0 ? QString() : fileTitle.left(dot);
}

}  // namespace

void SetLimitsUI::InitLimitForm(qint16 mode) {
    if (mode == 0)
        newLimit();
    else if (mode == 1)
        openLimit();
}

void SetLimitsUI::newLimit() {
    gridBusy_ = true;
    for (model::LimitBand& b : rec_.Bands) b = model::LimitBand{};
    rec_.LimitName.set(QString());
    rec_.LogScale = 0;
    rec_.MaxLevel = 0;
    rec_.MinFreq = 6000;
    rec_.MaxFreq = 0;
    forms::Grid* g = grid("gridLimits");
    g->setRows(1);
    addGridRow();
    g->setRow(1);
    setQuietly(QStringLiteral("tbInsert"), QString());
    for (int c = 0; c < 4; ++c) {
        g->setCol(c);
        g->setText(QString());
    }
    textBox("tbLimitName")->setText(QString());
    check("ckLogScale")->setValue(0);
    textBox("tbInsert")->setLeft(-1000);
    gridBusy_ = false;
}

// A failed read stops Open: the name box and the record stay as they were.
void SetLimitsUI::openLimit() {
    CommonDialog& d = limitDialog(*this, QStringLiteral("Open limits as"));
    if (!d.ShowOpen()) return;
    const QString name = nameUpToFirstPoint(d.FileTitle);
    if (name.isNull()) return;
    if (!model::LoadLimitFile(d.FileName, rec_)) return;
    textBox("tbLimitName")->setText(name);
    limitNameLeft();
    setOldLimits(1);
    button("cmdApply")->setEnabled(true);
}

void SetLimitsUI::saveLimit() {
    const QString name = limitNameForPath();
    if (name.isNull()) return;
    setBandExtremes(rec_);
    askAndWrite(model::limitFilePath(name), rec_, QStringLiteral("Fendra - Limits"));
}

void SetLimitsUI::saveLimitAs() {
    QString typed = textBox("tbLimitName")->text();
    typed.remove(QChar(0));
    CommonDialog& d = limitDialog(*this, QStringLiteral("Save limits as"));
    d.FileName = model::limitFilePath(typed.trimmed());
    if (!d.ShowSave()) return;
    const QString name = nameUpToFirstPoint(d.FileTitle);
    if (name.isNull()) return;
    rec_.LimitName.set(name);
    setBandExtremes(rec_);
    writeRecord(d.FileName, rec_);
}

// Writes at once into a new file; over an existing one after the question (No: Save As).
bool SetLimitsUI::askAndWrite(const QString& path, const model::LimitRecord& rec, const QString& title) {
    if (!QFileInfo::exists(path)) return writeRecord(path, rec);
    switch (MsgBox(QStringLiteral("Limit already present, do you want overwrite it?"), vbYesNoCancel | vbExclamation,
                   title)) {
        case vbYes: return writeRecord(path, rec);
        case vbNo: saveLimitAs(); return false;
        default: return false;
    }
}

bool SetLimitsUI::writeRecord(const QString& path, const model::LimitRecord& rec) {
    files::FileError err;
    if (model::SaveLimitFile(path, rec, &err)) return true;
    model::showFileFailure(err, path);
    return false;
}

}  // namespace tarvo::setup
