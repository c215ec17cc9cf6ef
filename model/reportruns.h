#pragma once
// The runs a test's report holds. A test run again under its title whose report is kept (its test
// information's question "Would you like to cancel the old file?" answered No) appends its lines to the
// report's and keeps its own results and facts, so no run's points or facts are ever written over by
// another's: the report's first run keeps them beside the report under its name ("Reports/COND1.csv",
// "Reports/COND1.facts"), a run appended to it under "<name> run <n>" ("Reports/COND1 run 2.csv",
// "Reports/COND1 run 2.facts", its results journal "Reports/COND1 run 2.journal"), <n> the first number from
// 2 none of whose files is there. The report names each run's files where that run's lines are: an appended
// run's header in the line after its date and time, "Appended run 2: its results "COND1 run 2.csv", its
// facts "COND1 run 2.facts"", and the run before it, when it names none of its own (the report's first), in
// a line after its end, "The run above: its results "COND1.csv", its facts "COND1.facts"". A report of one
// run keeps exactly the files and lines it always had.
//
//   model::RunFileNames run = model::nextAppendedRun(report);           // a run appended to the report
//   for (const model::ReportRun& r : model::runsOfReport(report, text))  // each run's lines and files
#include "model/filestowrite.h"

#include <QString>

#include <vector>

namespace tarvo::model {

// The files of one run of a test's report.
struct RunFileNames {
    QString report;    // the report the run's lines are in; empty: none
    int appended = 0;  // the number its files are named by; 0: the report's own run, its files beside it
    QString results, facts, journal;
};

// The files of the report's own run (`appended` 0), or of its run appended as `appended`.
RunFileNames runFilesOf(const QString& reportPath, int appended = 0);
// The files of the run next appended to the report: the first number from 2 none of whose files (its
// results, facts, journal, partial results, and a report of their name) is there.
RunFileNames nextAppendedRun(const QString& reportPath);
// `current` when it is a run of the report at `reportPath`, else the report's own run's files.
RunFileNames runFilesFor(const QString& reportPath, const RunFileNames& current);
// An appended run's files as a run's start looks at them and holds them (filesWritable, holdRunFiles): its
// results and its facts.
std::vector<FileToWrite> appendedRunFilesToWrite(const RunFileNames& run);

// The files of the runs appended to the report at `reportPath` that are there (each number's results, facts
// and journal; a number with a report of its own name, a test under that title, passed over), as the report
// leaves them when it is started anew: kept aside then (keepRunFilesAside, kOfAReportStartedAnew), the runs
// appended to the new report are numbered from 2 again.
QStringList appendedRunFilesThere(const QString& reportPath);
// The files a test under the report's title would write over while the report at `reportPath` is not there (the
// lab removed it, or a program killed before its first line): its own results and facts, and its appended runs'
// files; kept aside (kWithoutItsReport) before its test writes any. None when the report is there.
QStringList runFilesWithoutReport(const QString& reportPath);
inline const QString kOfAReportStartedAnew = QStringLiteral("of a report started anew");
inline const QString kWithoutItsReport = QStringLiteral("without its report");
// Each file kept aside in its folder as "<name> <what> <when>.<extension>" (keepAside), never over another
// file: where each went, in the order given; `problem` names the first that could not be (those after it are
// left where they are).
struct MovedFiles {
    std::vector<std::pair<QString, QString>> moved;  // from, to
    QString problem;
};
MovedFiles keepRunFilesAside(const QStringList& paths, const QString& what);
// The files moved aside put back where they were (where that name is free again): a report started anew given
// back as it was.
void putBack(const MovedFiles& files);

// A test report's title that names the files of a run appended to another report: the report at `reportPath`
// is not there, and its results, facts or journal ("Reports/COND1 run 2.csv") are those of the run 2 appended
// to "Reports/COND1.txt". That report; empty when none.
QString reportOwningRunFilesOf(const QString& reportPath);

// The line an appended run's header holds after its date and time, naming its files; empty for a report's own
// run.
QString appendedRunLine(const RunFileNames& run);
// The line written after the last run of the report before a run is appended to it, naming that run's files
// as they are there ("The run above: its results "COND1.csv", its facts "COND1.facts"", "no results file"
// where there is none); empty when that run names its files already.
QString runAboveLine(const QString& reportPath, const QString& reportText);

// One run of a test's report.
struct ReportRun {
    QString text;      // its lines, from its header to the next run's header
    int appended = 0;  // the number of its files, 0: the report's own
    QString results;   // its results file (the partial results its end names, when it names them); empty: none
    QString facts;     // its facts file; empty: none
};
// The runs of a test's report text (LF or CR LF between its lines), in order: a run begins at each header (a
// text with none is one run). An appended run's files are those its line names; the report's own files belong
// to the last run that names none, and a run before that has none (an earlier program appended it and wrote
// the next run's results and facts over its own).
std::vector<ReportRun> runsOfReport(const QString& reportPath, const QString& reportText);
// The report an appended run's file (its journal "Reports/COND1 run 2.journal") belongs to: the report beside
// it ("Reports/COND1.txt") when that report holds the appended run of its number; empty when none does.
QString reportOfAppendedRun(const QString& path);
// The facts of the last run of the report at `reportPath` (those beside it when the report holds one run or
// cannot be read).
QString lastRunFactsPath(const QString& reportPath);

}  // namespace tarvo::model
