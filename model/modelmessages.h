#pragma once
// The few message boxes the data layer shows itself (through the program's
// dialog service, so tests script them).
#include "model/tablenames.h"
#include "platform/files/fileio.h"

#include <QString>
#include <QStringList>

namespace tarvo::model {

// "description  -  number" and, on a line of its own, the file's path; OK only, title "Tarvo Fendra",
// exclamation icon.
void showFileFailure(const files::FileError& err, const QString& path);
// A file the program was writing and could not: names it with its path and says it was not saved,
// then "description  -  number"; OK only, title "Tarvo Fendra", exclamation icon.
void showFileNotSaved(const QString& path, const files::FileError& err);
// Its text: "The file "<path>" could not be written and was not saved:" CR LF "description  -  number".
QString fileNotSavedText(const QString& path, const files::FileError& err);

// A refused name for a file (see isSafeFileStem): "<what> name not valid: ..."
// OK only, title "Tarvo Fendra", exclamation icon.
void showBadName(const QString& what, const QString& name);
// True when `name` can name a table, limit, calibration or sweep file;
// otherwise shows showBadName and answers false.
bool acceptFileStem(const QString& what, const QString& name);
// True when `name` (without its extension) can name a level table and the settings keep it as it is
// (acceptFileStem, tableNameProblem); otherwise one box saying why, and false: no table is taken, saved or
// made under the name, so a test never runs on a table named by the settings' cut of it.
bool acceptTableName(const QString& name);
// The one reader of a table's name as written (readTableName: the extension once, the stem's checks, the file
// in `folder` when one is given), its refusal told in one box: a name that names no file ("Table name not
// valid"), one the settings cannot keep (why), one that names two files of the folder (showTableFilesClash).
//   const model::TableNameRead read = model::takeTableName(QFileInfo(d.FileName).fileName(), ext, folder);
//   if (!read.taken()) return;   // told; nothing taken
TableNameRead takeTableName(const QString& written, const QString& ext, const QString& folder = {});
// The settings' name of a table's name typed (the table-name box, a multi-scan row's list): trimmed and read
// by takeTableName, so "CAL4.FAC" is "CAL4". A text that names no file of the folder (a folder part, "..") or
// a name the settings cannot keep is refused in one box, and the answer is empty.
QString acceptTypedTableName(const QString& typed, const QString& ext);
// A table's name that matches two or more files of its folder (findTableFile): one box naming the name, the
// folder and every file, saying no table is taken, saved or made under it. OK only, exclamation icon.
void showTableFilesClash(const QString& name, const QString& folder, const QStringList& files);

// "File not found." critical, title "Tarvo Fendra" (a limit table that is
// missing or not exactly one record long).
void showLimitNotFound();

// "TABLE cannot be loaded" critical, title "FILE " + the name given (a level
// table that is missing or shorter than its record).
void showTableNotLoaded(const QString& shownName);
// True when the table folder the settings name (model::tableFolderOf) is there; else one box naming it,
// saying no table is taken from another folder, and false: nothing is read in its place.
bool tableFolderThere(const QString& folder);
// "File " + the path trimmed and in capitals + " not found", exclamation,
// title "Loading probe".
void showProbeNotFound(const QString& path);
// A settings file that cannot be taken: `text` critical, titled with its path.
void showSettingsCorrupt(const QString& path, const QString& text);

// The level-table search: "Too many table files", the no-match and
// several-matches texts (critical, "Tarvo Fendra"); "This TABLE cannot be
// found" (critical, "FILE " + name); a table that does not fit (critical,
// "TABLE " + name).
void showTooManyTables();
void showTableSearchFailure(const QString& text);
void showTableNotFound(const QString& shownName);
void showTableMismatch(const QString& shownName, const QString& text);
// "No device registered in this table, continue anyway ?" OK/Cancel,
// question icon: true for OK.
bool askTableWithoutDevice();

}  // namespace tarvo::model
