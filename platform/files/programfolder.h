#pragma once
// The program folder and case-insensitive path look-up.
//
// Files the program uses live under the folder of the running executable.
// Paths are written in the backslash form ("\Var\RadDefault.tst") and joined
// from the program folder; every component that exists on disk is matched
// without regard to case (exact spelling first, else the first match in byte
// order); components that don't exist keep the spelling given.
#include <QString>

namespace tarvo::files {

// Folder of the running executable, unless setProgramFolder() overrode it.
QString programFolder();

// Points the program folder somewhere else (tests use a fresh temporary folder).
// An empty folder goes back to the executable's folder.
void setProgramFolder(const QString& folder);

// "\Var\RadDefault.tst" or "Var/RadDefault.tst" -> absolute native path under
// the program folder, resolved component by component without case.
QString programPath(const QString& backslashPath);

// The same component-wise rule for any absolute path ("\" counts as a separator).
QString resolveNoCase(const QString& absolutePath);

// The path `path` names from `folder`: an absolute one ("/..." or "\...") as it stands, any other from the
// folder, "\" a separator, cleaned of "." and "..". Empty for an empty path, and for anything that begins
// with ":" (Qt's name of its resources, which no file of the lab is): such a text names no file, nor does a
// folder so named hold one. The one rule of every path a lab's file holds.
QString pathFrom(const QString& path, const QString& folder);
// A path a lab's file holds (the lab profile's logo, a monitoring file's program, a plan's settings file):
// pathFrom the program folder.
QString labPath(const QString& path);
// Why a path a lab's file gives names no file by pathFrom's rule ("\":/logo.png\" names no file: ..."); empty
// when it names one (or is empty: the file gives none).
QString labPathProblem(const QString& path);

// The path `path` names inside `folder` (or the folder itself), by pathFrom's rule; empty when it lies
// outside the folder (a link on the way that points out of it counts) or names nothing.
QString pathInFolder(const QString& path, const QString& folder);
// pathInFolder names a path.
bool isInsideFolder(const QString& path, const QString& folder);

// Whether `folder` holds the program's layout: a "Var" folder beside the "TarvoFendra" program or
// beside a "Calibrations" folder (names matched without case).
bool holdsProgramLayout(const QString& folder);

// The program folder other than the running one that `path` lies in: the nearest folder from `path`
// up that holds the program's layout. Empty when `path` lies in the running program's folder or in no
// program folder. A program folder copied from another keeps naming the other's folders in its records.
QString otherProgramFolderOf(const QString& path);

}  // namespace tarvo::files
