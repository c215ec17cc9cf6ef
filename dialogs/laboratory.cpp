/*
 * Edits the lab profile in plain text boxes and writes it back whole. On load the profile is read
 * and show() fills the boxes; on OK, shown() builds a new profile from the boxes and the model
 * checks it before ok() writes it. The form keeps no profile of its own, so what stands in the
 * boxes is the only state between load and OK. Texts of several lines have \n in the profile and
 * \r\n in the boxes, and boxText() and linesOf() convert between the two.
 */
#include "dialogs/laboratory.h"

#include "dialogs/dialogstate.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/table.h"

#include <QDir>
#include <QLocale>
#include <QRegularExpression>

namespace tarvo::setup {

namespace {

// In twips. The widest controls end at 2280 + 4800 = 7080, which leaves the same margin of 120 on
// the right as on the left.
constexpr double Width = 7200;
constexpr double Height = 8160;

ControlTable laboratoryTable() {
    return {
        row::label("lbLab", 0).at(120, 150, 2100, 255).caption("Name"),
        row::textBox("tbName").at(2280, 120, 4800, 315),
        row::label("lbLab", 1).at(120, 570, 2100, 255).caption("Address"),
        row::textBox("tbAddress").at(2280, 540, 4800, 915).multiLine(),
        row::label("lbLab", 2).at(120, 1590, 2100, 255).caption("Accreditation body"),
        row::textBox("tbBody").at(2280, 1560, 4800, 315),
        row::label("lbLab", 3).at(120, 2010, 2100, 255).caption("Accreditation number"),
        row::textBox("tbNumber").at(2280, 1980, 4800, 315),
        row::label("lbLab", 4).at(120, 2430, 2100, 255).caption("Logo"),
        row::textBox("tbLogo").at(2280, 2400, 4260, 315),
        row::button("cmdLogo").at(6600, 2400, 480, 315).caption("..."),
        row::label("lbLab", 5).at(120, 2850, 2100, 255).caption("Report prefix"),
        row::textBox("tbPrefix").at(2280, 2820, 1500, 315),
        row::label("lbLab", 6).at(3900, 2850, 3200, 255).caption("numbers: prefix-year-0001"),
        row::label("lbLab", 10).at(120, 7080, 2100, 255).caption("Calibration change limit"),
        row::textBox("tbChangeLimit").at(2280, 7050, 900, 315),
        row::label("lbLab", 11).at(3240, 7080, 600, 255).caption("dB"),
        row::label("lbLab", 7).at(120, 3270, 2100, 255).caption("Decision rule"),
        row::textBox("tbDecisionRule").at(2280, 3240, 4800, 1215).multiLine(),
        row::label("lbLab", 8).at(120, 4590, 2100, 255).caption("Authorised signatories"),
        row::label("lbLab", 9).at(120, 4860, 2100, 500).caption("one a line: name | function"),
        row::textBox("tbSignatories").at(2280, 4560, 4800, 2215).multiLine(),
        row::button("cmdOK").at(4440, 7560, 1260, 375).caption("OK"),
        row::button("cmdCancel").at(5820, 7560, 1260, 375).caption("Cancel"),
    };
}

// The lines of a box, trimmed and without the blank ones, whichever line break was typed or
// pasted: "A\r\n\r\n B " gives "A" and "B". A box of blanks alone gives an empty list.
QStringList linesOf(const QString& text) {
    QStringList lines = text.split(QRegularExpression(QStringLiteral("\\r\\n|\\r|\\n")));
    for (QString& l : lines) l = l.trimmed();
    lines.removeAll(QString());
    return lines;
}

// The way back from linesOf(): works on a copy, since replace() changes the string it is called
// on.
QString boxText(const QString& lines) { return QString(lines).replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

}  // namespace

LaboratoryDialog::LaboratoryDialog(QWidget* parent) : Form(QStringLiteral("SetLaboratory"), parent) {
    registerDialogReset();
    setCaption(QStringLiteral("Laboratory"));
    build(laboratoryTable());
    setClientSizeTwips(Width, Height);
    // The boxes are filled before the message comes up, so the operator sees what the dialog fell
    // back to while reading why.
    onLoad([this] {
        const model::LabProfileRead read = model::readLabProfile();
        show(read.profile);
        if (!read.problem.isEmpty()) MsgBox(read.problem, vbOKOnly | vbExclamation);
    });
    onClick("cmdOK", [this] { ok(); });
    onClick("cmdCancel", [this] { unload(); });
    onClick("cmdLogo", [this] { chooseLogo(); });
}

void LaboratoryDialog::show(const model::LabProfile& p) {
    textBox("tbName")->setText(p.name);
    textBox("tbAddress")->setText(boxText(p.address));
    textBox("tbBody")->setText(p.accreditationBody);
    textBox("tbNumber")->setText(p.accreditationNumber);
    textBox("tbLogo")->setText(p.logo);
    textBox("tbPrefix")->setText(p.reportPrefix);
    textBox("tbDecisionRule")->setText(boxText(p.decisionRule));
    QStringList signatories;
    for (const model::Signatory& s : p.signatories) signatories << model::signatoryLine(s);
    textBox("tbSignatories")->setText(signatories.join(QStringLiteral("\r\n")));
    // The shortest digits that read back as the same number: 0.1 shows as "0.1", and an OK without
    // edits stores the same value again.
    textBox("tbChangeLimit")->setText(QString::number(p.changeLimitDb, 'g', QLocale::FloatingPointShortest));
}

// Builds the profile afresh from every box and puts the check last, so the model judges the texts
// as they would be written, already trimmed and with blank lines gone.
std::optional<model::LabProfile> LaboratoryDialog::shown() {
    model::LabProfile p;
    p.name = textBox("tbName")->text().trimmed();
    p.address = linesOf(textBox("tbAddress")->text()).join(QLatin1Char('\n'));
    p.accreditationBody = textBox("tbBody")->text().trimmed();
    p.accreditationNumber = textBox("tbNumber")->text().trimmed();
    p.logo = textBox("tbLogo")->text().trimmed();
    p.reportPrefix = textBox("tbPrefix")->text().trimmed();
    p.decisionRule = linesOf(textBox("tbDecisionRule")->text()).join(QLatin1Char('\n'));
    for (const QString& line : linesOf(textBox("tbSignatories")->text()))
        p.signatories.push_back(model::signatoryOf(line));
    bool number = false;
    p.changeLimitDb = textBox("tbChangeLimit")->text().trimmed().toDouble(&number);
    if (!number) p.changeLimitDb = -1;  // refused below, with the rule
    const QString problem = model::labProfileProblem(p);
    if (!problem.isEmpty()) {
        MsgBox(QStringLiteral("The laboratory is not saved: %1.").arg(problem), vbOKOnly | vbExclamation);
        return std::nullopt;
    }
    return p;
}

// Unloads only after a successful write. After a refused value or a failed write the dialog stays
// open with the typed texts, so they can be corrected or tried again.
void LaboratoryDialog::ok() {
    const std::optional<model::LabProfile> p = shown();
    if (!p) return;
    files::FileError err;
    const QString path = model::labProfilePath();
    if (!model::writeLabProfile(*p, path, &err)) {
        MsgBox(QStringLiteral("The laboratory cannot be written to %1: %2").arg(path, err.text()),
               vbOKOnly | vbCritical);
        return;
    }
    unload();
}

// Puts the chosen file's name in the logo box and nothing more; the profile gets it with OK. When
// the file dialog is cancelled the box keeps its text.
void LaboratoryDialog::chooseLogo() {
    CommonDialog& d = commonDialog();
    d.InitDir = files::programFolder();
    d.Filter = QStringLiteral("Images (*.png;*.jpg;*.bmp)|*.png;*.jpg;*.bmp");
    d.FilterIndex = 1;
    d.DialogTitle = QStringLiteral("Logo");
    if (!d.ShowOpen()) return;
    // a logo in the program folder is named relative to it, so the folder can move
    const QString relative = QDir(files::programFolder()).relativeFilePath(d.FileName);
    // With the program in C:/Lab, C:/Lab/img/a.png becomes "img/a.png". For D:/a.png or C:/a.png
    // the relative form would lead out of the folder, so the full path is kept.
    textBox("tbLogo")->setText(relative.startsWith(QStringLiteral("..")) ? d.FileName : relative);
}

LaboratoryDialog* showLaboratoryDialog() {
    return showDialogOf<LaboratoryDialog>(DialogSlot::Laboratory, [] { return new LaboratoryDialog(); });
}

LaboratoryDialog* laboratoryDialog() { return openDialogOf<LaboratoryDialog>(DialogSlot::Laboratory); }

}  // namespace tarvo::setup
