#pragma once
// The few message boxes the data layer shows itself (through the program's
// dialog service, so tests script them).
#include "platform/files/fileio.h"

#include <QString>

namespace tarvo::model {

// "description  -  number", OK only, title "Tarvo Fendra", exclamation icon.
void showFileFailure(const files::FileError& err);

// A refused name for a file (see isSafeFileStem): "<what> name not valid: ..."
// OK only, title "Tarvo Fendra", exclamation icon.
void showBadName(const QString& what, const QString& name);
// True when `name` can name a table, limit, calibration or sweep file;
// otherwise shows showBadName and answers false.
bool acceptFileStem(const QString& what, const QString& name);

// "File not found." critical, title "Tarvo Fendra" (a limit table that is
// missing or not exactly one record long).
void showLimitNotFound();

}  // namespace tarvo::model
