/*
 * Carries a table's settings into the test as text: each value is read from a data box, freed of
 * its unit, put into a settings box and passed on by running that box's own handler. Nothing is
 * written to the settings directly here, so what is accepted depends on those handlers and on
 * their order. The remaining functions turn the operator's answer to a message box into a bool,
 * and a table file is erased only after OK.
 */
#include "windows/tableedit.h"

#include "model/modelmessages.h"
#include "model/numtext.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"
#include "platform/forms/form.h"
#include "windows/boxtext.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace tarvo::windows {
namespace {

// A data box's number without its unit, with "." as the decimal point.
QString withoutUnit(QString text, const char* unit) {
    // Removes the unit wherever it occurs, in exactly this letter case, then the blanks around the
    // number: "80 MHz" leaves "80".
    text.remove(QLatin1String(unit));
    return model::fixedDecimal(text.trimmed());
}

// Types a text into a settings box and leaves it, as the operator would.
void typeAndLeave(const Form& w, const char* box, const QString& text) {
    if (auto* b = w.textBox(QLatin1String(box))) b->setText(text);
    // The handler is run even when the window lacks the box.
    w.runLostFocus(QLatin1String(box));
}

}  // namespace

QString tableDataText(const Form& w, int box) {
    // A missing box reads as an empty text, so callers need no test of their own.
    auto* b = w.textBox(QStringLiteral("tbTableData"), box);
    return b ? b->text() : QString();
}

void markTableDataTaken(const Form& w, int box) {
    if (auto* b = w.textBox(QStringLiteral("tbTableData"), box)) b->setForeColor(0);
}

bool askToUseTableSettings(const Form& w, bool listSettings, bool withImpedance) {
    QString question = QStringLiteral("Would you like to use this setting for the test?");
    if (listSettings) {
        // Boxes 0 to 3 are listed in the order the settings are taken, with the question itself as
        // the last line.
        QStringList lines{QStringLiteral("Table settings are:"),
                          QStringLiteral("  Start Frequency = ") + tableDataText(w, 0),
                          QStringLiteral("  Stop Frequency = ") + tableDataText(w, 1),
                          QStringLiteral("  Step Frequency = ") + tableDataText(w, 2),
                          QStringLiteral("  Limit = ") + tableDataText(w, 3)};
        if (withImpedance) lines.append(QStringLiteral("  Env. Imp. = ") + tableDataText(w, 7));
        lines.append(question);
        question = lines.join(QStringLiteral("\r\n"));
    }
    return MsgBox(question, vbYesNo | vbExclamation, DefaultMsgTitle) == vbYes;
}

void takeTableSweepAndLevel(const Form& w, const char* levelUnit, bool levelTakenByClick) {
    typeAndLeave(w, "tbFreqStart", withoutUnit(tableDataText(w, 0), "MHz"));
    markTableDataTaken(w, 0);
    typeAndLeave(w, "tbFreqStop", withoutUnit(tableDataText(w, 1), "MHz"));
    markTableDataTaken(w, 1);
    // the step unit first (its handler shows the stored step), then the table's step in that unit
    const QString stepText = tableDataText(w, 2);
    // The percent sign in the step text decides the unit: "1 %" wants chkStep at 1 and leaves "1"
    // for the step box, while "10 MHz" wants 0 and leaves "10".
    const bool percent = stepText.contains(QLatin1Char('%'));
    // Click is run only when the unit really changes; running it after the step was typed would
    // put the stored step back over the table's.
    if (auto* chk = w.check(QStringLiteral("chkStep")); chk && chk->value() != (percent ? 1 : 0)) {
        chk->setValue(percent ? 1 : 0);
        w.runClick(QStringLiteral("chkStep"));
    }
    typeAndLeave(w, "tbFreqStep", withoutUnit(stepText, percent ? "%" : "MHz"));
    markTableDataTaken(w, 2);
    // The level passes through a float and back to text, so the list receives a plain number and
    // not the table's own wording.
    const float level = readNumber(withoutUnit(tableDataText(w, 3), levelUnit));
    if (auto* list = w.combo(QStringLiteral("cbLimit"))) list->setText(plain(level).trimmed());
    // Exactly one of the two handlers runs, so the level is not processed twice.
    if (levelTakenByClick)
        w.runClick(QStringLiteral("cbLimit"));
    else
        w.runLostFocus(QStringLiteral("cbLimit"));
    markTableDataTaken(w, 3);
}

void tellNoTableSelected() { MsgBox(QStringLiteral("No file table selected"), vbExclamation, DefaultMsgTitle); }

bool tableFolderKept(const QString& folder) {
    // An empty reason means the folder can be kept; otherwise the reason becomes part of the
    // message.
    const QString why = model::tableFolderProblem(folder);
    if (why.isEmpty()) return true;
    MsgBox(QStringLiteral("The table folder \"%1\" cannot be kept in the settings: %2.\r\n"
                          "No table is taken from it: choose a table in another folder.")
               .arg(QDir::toNativeSeparators(folder), why),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
    return false;
}

bool confirmClearTable(const QString& lineBreak) {
    return MsgBox(QStringLiteral("Are You Sure you ") + lineBreak + QStringLiteral("  want to Clear TABLE  ?"),
                  vbOKCancel | vbQuestion, DefaultMsgTitle) == vbOK;
}

bool confirmAndEraseTable(const QString& path, const QString& name, const QString& lineBreak) {
    const QString question = QStringLiteral("Are You Sure you ") + lineBreak + QStringLiteral("  want to ERASE IT") +
                             lineBreak + QStringLiteral("    FROM Disk  ?");
    // The table's name is the title of this box, which shows the operator which file is meant. Any
    // answer but OK leaves the disk untouched.
    if (MsgBox(question, vbOKCancel | vbQuestion, name) != vbOK) return false;
    files::FileError err;
    if (!files::removeFile(path, &err)) {
        // The path is resolved without regard to letter case for the message, so it can name the
        // file as the disk spells it.
        model::showFileFailure(err, files::resolveNoCase(path));
        return false;
    }
    return true;
}

void showGridRowEmptied(const Form& w, forms::Grid& grid) {
    // Column 1 is chosen first because the picture and the text go to the current cell. The row is
    // the caller's to set beforehand.
    grid.setCol(1);
    if (auto* dot = w.image(QStringLiteral("Image1"), 0)) grid.setCellPicture(dot->picture());
    grid.setText(QStringLiteral(" ----"));
    // Runs after the cell is filled, so the handler finds the row already emptied.
    w.runClick(QStringLiteral("gridMakeTable"), 1);
}

}  // namespace tarvo::windows
