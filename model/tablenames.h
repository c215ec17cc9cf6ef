#pragma once
// One rule for a level table's name, wherever it is typed, chosen, written, searched, kept or compared:
// the name the settings keep never carries the table's extension (a name given with it is taken without
// it), and a name in a folder is one file: the file a calibration writes is the file a test then opens.
//
//   const QString name = model::tableNameOf(dialog.FileName, model::RadTableExt);   // "CAL4"
//   const QString path = model::takeTableFile(model::tableFolderOf(s), name, model::RadTableExt).path;
//   if (path.isEmpty()) return refuse();   // the name matches two files: told, nothing taken
#include "model/app.h"
#include "model/testmethod.h"

#include <QString>
#include <QStringList>

namespace tarvo::model {

// The table extensions, as the program writes them.
inline const QString RadTableExt = QStringLiteral("FAC");
inline const QString CondTableExt = QStringLiteral("FCT");
inline const QString AutoBciTableExt = QStringLiteral("A4T");
inline const QString AutoStripTableExt = QStringLiteral("A5T");
inline const QString TableExts[] = {RadTableExt, CondTableExt, AutoBciTableExt, AutoStripTableExt};

// The extension of an application's level tables (an automotive one's by its method: stripline or bulk
// current injection).
QString tableExtension(App app, AutoMethodOption autoOption);

// The name the settings keep of a table given by a name or a path (typed, a file dialog's choice, a plan's
// value, a settings file of an older version): the file's name without its folder and without the
// extension `ext` at its end, in either case. Nothing else changes: every dot of the name is its own ("Cal
// 1.5 dB" stays so), another application's extension is part of the name ("TA.FCT" for a radiated table).
QString tableNameOf(const QString& nameOrPath, const QString& ext);
// The table a settings record's TableName names: its NULs and outer blanks dropped and the extension `ext`
// at its end (either case) taken off, as an older version could keep it ("CAL4.FAC" is "CAL4").
QString storedTableName(const QString& stored, const QString& ext);
// The file a new table of that name is written as: the name and the extension as the program spells it
// ("CAL4" is "CAL4.FAC").
QString tableFileName(const QString& name, const QString& ext);
// Whether two names (or paths) give the settings one table's name: equal letter for letter once their
// folders and extensions are taken off ("Cal 1.5 dB" and "Calibrations/Cal 1.5 dB.fac" do; "CAL4" and
// "cal4" do not: a folder may hold a table of each).
bool sameTableName(const QString& a, const QString& b, const QString& ext);

// The names a settings record's TableName (or a name taken from a file: a dialog's, a plan's, a multi-scan
// row's) can be a table's: the name itself, NULs and outer blanks dropped ("Run.FCT" for "Run.FCT.FCT"), and,
// when it ends with the extension `ext` (either case), the name an older version kept with its extension
// ("Run" for the file "Run.FCT"). One reading, or these two.
QStringList tableNameReadings(const QString& stored, const QString& ext);

// The file a table's name names in a folder: the files of each of its readings (tableNameReadings), for each
// the file whose name is exactly the reading with the extension in either case (the settings never hold the
// extension's case, so "Table.fac" and "Table.FAC" are both exactly "Table"), with none the one file matching
// in any case. A name that matches two or more files names none of them: "Run.FCT" beside "Run.FCT.FCT" is
// either, so it is neither (told where it is taken), while "Run.FCT" alone or "Run.FCT.FCT" alone is the one.
struct TableFile {
    QString path;          // the file; with none there, the file a new table of the name is written as
    QString name;          // its name in the folder ("CAL4.FAC")
    bool exists = false;   // the file is there
    QStringList clashing;  // the names of the files the name matches when it matches more than one (no path)
    bool clash() const { return !clashing.isEmpty(); }
    const QString& fileName() const { return name; }
};
TableFile findTableFile(const QString& folder, const QString& name, const QString& ext);
// The name the settings keep for a settings record's TableName `stored` in `folder`: the reading that names
// the one file there ("CAL4.FAC" of an older version is "CAL4" where CAL4.FAC is; "Run.FCT" stays so where
// only Run.FCT.FCT is); with none there, storedTableName; a name that matches two files stays as it is, to be
// refused where it is taken.
QString keptTableName(const QString& folder, const QString& stored, const QString& ext);
// The file a table of the name is written as: the one findTableFile finds, else (none there, or a name that
// matches two files, which its next look-up tells) the name with the extension as the program spells it.
QString tableFileToWrite(const QString& folder, const QString& name, const QString& ext);
// The file of findTableFile; a name that matches two or more files is refused with one box naming them all
// (showTableFilesClash), and its path is empty: nothing is taken, written or run on under the name.
TableFile takeTableFile(const QString& folder, const QString& name, const QString& ext);

// The extension of `app`'s tables that a name written for it ends with, in either case: an automotive name's
// own (A4T or A5T: the window's method then says which tables it takes); with none, the application's first.
QString writtenTableExtension(App app, const QString& written);

// A table's name as it is written where a table is chosen or named (typed into a name box, a file dialog's
// choice, a plan's Table), read by the one rule of every reader: the extension `ext` taken off its end once,
// in either case ("CAL4.FAC.FAC" is the table "CAL4.FAC", "CAL4.fac" is "CAL4"); that stem refused when it
// names no file of a folder (empty, a folder part, "..") or when the settings cannot keep it as it is
// (tableNameProblem: a blank at either end, over 50 characters, a letter outside Windows-1252); then, with a
// folder given, the file it names there (findTableFile), refused when it names two. `written` is a file's
// name, its folder (a dialog's, a plan's path) already taken off by the caller.
struct TableNameRead {
    enum class Refusal { None, NoFile, NotKept, TwoFiles };
    QString written;  // the name as written
    QString stem;     // without the extension, once
    QString name;     // the name the settings keep: the stem of the file it names, else the stem
    Refusal refusal = Refusal::None;
    QString why;     // NotKept: why the settings cannot keep the name
    TableFile file;  // with a folder: the file the name names there (exists: there; clashing: two)
    bool taken() const { return refusal == Refusal::None; }
};
TableNameRead readTableName(const QString& written, const QString& ext, const QString& folder = {});

}  // namespace tarvo::model
