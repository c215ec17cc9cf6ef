#pragma once
// The tagged-text instrument list of an application:
// "\Var\RadInstrumentsData.asc", "\Var\CondInstrumentsData.asc",
// "\Var\AutoInstrumentsData.asc".
//
// One section "<INSTR>" ... "</INSTR>" per instrument, one tag per line
// ("<NAME>" directly followed by the value), "<MOD>" ... "</MOD>" blocks for the
// modulations, "#" comment lines. Values missing from a section keep the value
// the previous section gave them (files made by hand rely on it).
#include "model/instruments.h"
#include "platform/files/fileio.h"

#include <QString>
#include <QStringList>

namespace tarvo::model {

inline const QString RadInstrumentsFile = QStringLiteral("\\Var\\RadInstrumentsData.asc");
inline const QString CondInstrumentsFile = QStringLiteral("\\Var\\CondInstrumentsData.asc");
inline const QString AutoInstrumentsFile = QStringLiteral("\\Var\\AutoInstrumentsData.asc");

// Reads the list at `fullPath` into the five lists of `set`, which are replaced
// by fresh ones first (all empty when the file is missing or unreadable). The
// chosen instruments are not touched. Entries of an unknown kind, duplicate
// names and duplicate modulation names are dropped; a section the end of the
// file cuts off is dropped. A file that exists but cannot be read is told in a
// message (false is returned) and is then protected: SaveInstrumentsFile will
// not write over it until a later load of it succeeds, so the empty lists
// never replace the operator's instruments.
bool LoadInstrumentsFile(const QString& fullPath, InstrumentSet& set = instruments());

// Parses list lines (the reader's work, without the file).
void parseInstrumentLines(const QStringList& lines, InstrumentSet& set);

// The lines the writer puts in the file.
QStringList instrumentLines(const InstrumentSet& set);

// Writes the five lists to `relativePath` under the program folder, whole (the
// old file stays intact on failure). On failure the message naming the file by
// its path (showFileNotSaved) is shown and false returned (also for a list file
// whose last load failed).
bool SaveInstrumentsFile(const QString& relativePath, const InstrumentSet& set = instruments(),
                         files::FileError* err = nullptr);

// A Single in its general decimal form with "." ("12.5", "0.009", "-107", "1E+10").
QString singleText(float value);

}  // namespace tarvo::model
