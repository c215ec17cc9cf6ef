/*
 * Words the data layer's message boxes and joins some of them to the check that raises them. The
 * show functions only tell; the accept and take functions test a name, show one box when it is
 * refused and hand the outcome back, so their callers need no message of their own. Name checks
 * run from the file stem to what the settings can keep, and takeTableName turns each refusal from
 * readTableName into its box.
 */
#include "model/modelmessages.h"

#include "model/levelling.h"
#include "model/tablenames.h"
#include "model/testsettings.h"
#include "platform/files/programfolder.h"
#include "platform/forms/dialogs.h"

#include <QDir>
#include <QFileInfo>

namespace tarvo::model {

void showFileFailure(const files::FileError& err, const QString& path) {
    MsgBox(err.text() + QStringLiteral("\r\n") + QDir::toNativeSeparators(path), vbOKOnly | vbExclamation,
           DefaultMsgTitle);
}

// Kept apart from showFileNotSaved so the same wording can be had without opening a box.
QString fileNotSavedText(const QString& path, const files::FileError& err) {
    return QStringLiteral("The file \"") + QDir::toNativeSeparators(path) +
           QStringLiteral("\" could not be written and was not saved:\r\n") + err.text();
}

void showFileNotSaved(const QString& path, const files::FileError& err) {
    MsgBox(fileNotSavedText(path, err), vbOKOnly | vbExclamation, DefaultMsgTitle);
}

void showBadName(const QString& what, const QString& name) {
    MsgBox(what + QStringLiteral(" name not valid: \"") + name +
               QStringLiteral("\"\r\nA name may not be empty or hold \"/\", \"\\\" or \"..\"."),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

bool acceptFileStem(const QString& what, const QString& name) {
    if (isSafeFileStem(name)) return true;
    showBadName(what, name);
    return false;
}

namespace {

void showTableNameNotKept(const QString& name, const QString& why) {
    // The two-argument arg() fills both places in one pass, so a "%2" inside the name stays as
    // typed and is not replaced by the reason.
    MsgBox(QStringLiteral("The table name \"%1\" cannot be kept in the settings: %2.\r\n"
                          "No table is taken, saved or made under it: name the table so the settings keep it.")
               .arg(name, why),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

}  // namespace

bool acceptTableName(const QString& name) {
    // The stem check has already shown its box when it fails, so returning here keeps it to one
    // box per name.
    if (!acceptFileStem(QStringLiteral("Table"), name)) return false;
    const QString why = tableNameProblem(name);
    if (why.isEmpty()) return true;
    showTableNameNotKept(name, why);
    return false;
}

// The result comes back even when refused, so callers must test taken() before they use its name
// or file.
TableNameRead takeTableName(const QString& written, const QString& ext, const QString& folder) {
    using Refusal = TableNameRead::Refusal;
    const TableNameRead read = readTableName(written, ext, folder);
    // Each refusal shows the form of the name it concerns: the text as written, the settings'
    // name, or the stem that matched several files.
    switch (read.refusal) {
        case Refusal::None: break;
        case Refusal::NoFile: showBadName(QStringLiteral("Table"), written); break;
        case Refusal::NotKept: showTableNameNotKept(read.name, read.why); break;
        case Refusal::TwoFiles: showTableFilesClash(read.stem, folder, read.file.clashing); break;
    }
    return read;
}

QString acceptTypedTableName(const QString& typed, const QString& ext) {
    // No folder is passed, so readTableName gets the empty default.
    const TableNameRead read = takeTableName(typed.trimmed(), ext);
    return read.taken() ? read.name : QString();
}

void showTableFilesClash(const QString& name, const QString& folder, const QStringList& files) {
    QStringList named;
    // Each file is quoted by itself before joining, so three files read "a" and "b" and "c".
    for (const QString& f : files) named << QLatin1Char('"') + f + QLatin1Char('"');
    MsgBox(QStringLiteral("The table name \"%1\" names %2 files in \"%3\": %4.\r\n"
                          "No table is taken, saved or made under it: rename or remove all but one of them.")
               .arg(name, QString::number(files.size()), QDir::toNativeSeparators(folder),
                    named.join(QStringLiteral(" and "))),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
}

void showLimitNotFound() { MsgBox(QStringLiteral("File not found."), vbOKOnly | vbCritical, DefaultMsgTitle); }

void showTableNotLoaded(const QString& shownName) {
    MsgBox(QStringLiteral("TABLE cannot be loaded"), vbOKOnly | vbCritical, QStringLiteral("FILE ") + shownName);
}

bool tableFolderThere(const QString& folder) {
    // isDir() is also false for a plain file of that name, which is then reported as a missing
    // folder.
    if (QFileInfo(files::resolveNoCase(folder)).isDir()) return true;
    MsgBox(QStringLiteral("The table folder \"%1\" is not there: no table is taken from another folder.\r\n"
                          "Choose the table again, or give its folder back.")
               .arg(QDir::toNativeSeparators(folder)),
           vbOKOnly | vbExclamation, DefaultMsgTitle);
    return false;
}

void showProbeNotFound(const QString& path) {
    MsgBox(QStringLiteral("File ") + path.trimmed().toUpper() + QStringLiteral(" not found"), vbOKOnly | vbExclamation,
           QStringLiteral("Loading probe"));
}

// The path becomes the box's title, so the arguments change places on the way to MsgBox.
void showSettingsCorrupt(const QString& path, const QString& text) { MsgBox(text, vbOKOnly | vbCritical, path); }

void showTooManyTables() { MsgBox(QStringLiteral("Too many table files"), vbOKOnly | vbCritical, DefaultMsgTitle); }

void showTableSearchFailure(const QString& text) { MsgBox(text, vbOKOnly | vbCritical, DefaultMsgTitle); }

void showTableNotFound(const QString& shownName) {
    MsgBox(QStringLiteral("This TABLE cannot be found"), vbOKOnly | vbCritical, QStringLiteral("FILE ") + shownName);
}

void showTableMismatch(const QString& shownName, const QString& text) {
    MsgBox(text, vbOKOnly | vbCritical, QStringLiteral("TABLE ") + shownName);
}

// Any answer but OK counts as no.
bool askTableWithoutDevice() {
    return MsgBox(QStringLiteral("No device registered in this table, continue anyway ?"), vbOKCancel | vbQuestion,
                  DefaultMsgTitle) == vbOK;
}

}  // namespace tarvo::model
