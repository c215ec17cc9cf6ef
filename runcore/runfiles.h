#pragma once
// The files a run writes, looked at before it starts (model/filestowrite.h): a test or a calibration whose
// files cannot be written (a full disk, a read-only folder, a name its folder does not take, a symbolic link
// on the way under the program folder) does not start, so the field never goes on for a run whose
// measurements could not be kept. One box names the first file that cannot be written, its folder and why;
// each run's start calls it in one line, before its own boxes and before it writes anything. The title
// typed in the test information is looked at again when it is done (shell/infodialog.cpp).
//
//   if (!runcore::runFilesWritable(ctx_, runcore::testFiles(ctx_))) return refuse();
//   if (!runcore::runFilesWritable(ctx_, runcore::calibrationFiles(ctx_, tablePath))) return refuse();
#include "model/filestowrite.h"
#include "runcore/runcontext.h"

#include <QString>

#include <vector>

namespace tarvo::runcore {

using RunFile = model::FileToWrite;

struct RunFiles {
    bool calibration = false;
    std::vector<RunFile> files;
};

// A test's files from its START: the window's default settings and display files (the START saves them)
// and its report with the results and facts beside it, by the title typed last (none typed yet: the
// reports' folder).
RunFiles testFiles(const RunContext& ctx);
// A calibration's: the default files, its level table with the copy of the table it replaces and the
// record of calibrations in History beside it (model::calibrationTableFilesOf), its report's folder, and
// its own (`more`: the radiated resume vector, calibration vector and table log).
RunFiles calibrationFiles(const RunContext& ctx, const QString& tablePath, std::vector<RunFile> more = {});

// True when each file can be written whole now (files::canWriteWhole); else one box naming the first that
// cannot, its folder and why, and false: the run does not start.
bool runFilesWritable(const RunContext& ctx, const RunFiles& files);

}  // namespace tarvo::runcore
