#pragma once
// The PDF report of a run, for the lab to hand over: the report's header and settings (the text the
// program writes into "Reports/Title.txt" or the calibration's *.WHL), the chart as the run drew it
// (a picture of the chart with its legend), the results table and the events by time (model/results.h),
// and for a calibration its level table with the uniformity figures. Written whole (temporary file,
// then rename), beside the report: "Reports/Title.pdf". The program makes it off the window's thread
// (shell/pdfjob.h); everything here may run on any one thread.
//
//   shell::PdfReport r = shell::pdfReportOf(store().TestLogFile);
//   shell::savePdfReport(r, model::fileBesideReport(store().TestLogFile, "pdf"));
#include "model/calhistory.h"
#include "model/results.h"
#include "platform/files/fileio.h"
#include "shell/testreport.h"

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::shell {

struct PdfReport {
    QString title;           // the first line of the first page
    QString reportText;      // the report file's text (header, settings, events)
    QImage chart;            // the chart as drawn; a null image: no chart page
    QStringList chartLines;  // the chart in words (its axes, its traces' values), after its picture
    std::shared_ptr<const model::RunResults> results;  // none: no results table
    // An earlier run's results file, read when the PDF is made unless `results` is set
    // (readResultsFileOf).
    QString resultsFile;
    // Why the results file there is gave no table ("The results file "..." was not read: it is not a
    // regular file ..."): said in the PDF where the table would be, and to the operator.
    QString resultsProblem;
    std::optional<model::LevelTable> levelTable;  // a calibration's table
    // The EUT monitoring the run watched the EUT by, as its facts keep it (model::eutMonitoringOf): its "EUT
    // behaviour" states the channels with their criteria, when they were checked and what a NOGO did, the
    // same whether its results are the last run's or read from its file; none (facts of before): the channels
    // as the results' columns name them.
    std::optional<model::EutMonitoring> monitoring;
    // What makes it a report the lab signs (the lab, the report's number and items, the conformity,
    // the uncertainty, the signature block); none: the run's pages alone, each page numbered.
    std::optional<LabReport> lab;
    // A calibration's change against the previous one (the lines its report holds): its chart and the
    // points beyond the lab's limit, after the level table.
    std::optional<model::CalibrationChange> change;
    // A test's report of several runs (a test run again under its title, its report kept: model/reportruns.h):
    // each run's part in the order they ran ("Run 2 of 2"), with its own text, results, chart (the last run's)
    // and lab's items (its own facts under this report's number), which the PDF states run by run; empty for a
    // report of one run, which the members above state.
    std::vector<PdfReport> runs;
};

// The text of a report file (Windows-1252, CR LF), for reportText; empty when it cannot be read.
QString reportFileText(const QString& path);

// Reads `resultsFile` into `results` when no results are set (and each run's, for a report of several runs):
// a file that is not there gives no table; one that cannot be taken (not a regular file, larger than every
// reader takes, not a results file) gives no table and says why in `resultsProblem`.
void readResultsFileOf(PdfReport& report);
// The report's text as the report editor holds it: each run's part takes its own lines of it, when it holds
// as many runs.
void takeReportText(PdfReport& report, const QString& text);
// What the run of a report did otherwise than its method prescribes, from its results: its levelling
// choices other than the prescribed ones, the settle time it ended with, the range a test that did not
// run to its end left untested (model::runDeviations).
QStringList runDeviationsOf(const PdfReport& report);
// How the test or calibration of a report ended when it did not run to its end (model::TestEnding::text);
// empty when it did, or its results are not read.
QString endedShortOf(const PdfReport& report);

// The PDF document (A4, 300 dpi): the title, with a lab report its items (shell/testreport.h), and the
// report text; the chart across a landscape page of
// its own; the results table and the events; the level table with its uniformity summary. Each table on
// pages of the orientation and type its columns need (shell/pdfpages.h); with a lab report then the statement of conformity, the
// uncertainty and the signature block. Every page's foot holds the report's number and "Page x of y"
// (the document is laid out twice: the first time counts its pages). `progress` hears the percent
// done as it grows. Empty when the PDF writer could not end the document.
QByteArray pdfReportBytes(const PdfReport& report, const std::function<void(int percent)>& progress = {});

namespace pdf {
class Pages;
}
// One report made of several runs' reports as its sections: `front` draws its first pages (a test plan's
// cover and summary), then each report from a page of its own as pdfReportBytes draws it (a report without
// `lab`: its run's pages alone), then `back` its last (the statement, the signatures). Every page's foot
// holds "Report <number>" (none when `number` is empty) and "Page x of y". Empty when the PDF writer could
// not end the document.
QByteArray pdfBookBytes(const QString& title, const QString& number, const std::function<void(pdf::Pages&)>& front,
                        const std::vector<PdfReport>& reports, const std::function<void(pdf::Pages&)>& back = {});
// Draws blocks of a lab's report (leadingBlocks, closingBlocks) where `pages` stands, each kept together.
void drawReportBlocks(pdf::Pages& pages, const std::vector<ReportBlock>& blocks);

// What the last run left for its PDF report besides its results (model::theResults()): the report it
// wrote, the chart as it stood at the run's end, a calibration's level table. Kept until the next run
// ends; the PDF can be made at any time after.
struct LastRun {
    QString reportPath;
    QImage chart;
    QStringList chartLines;  // charts::chartStatement() at the run's end
    std::optional<model::LevelTable> levelTable;
    // The standard and method it followed, whose uncertainty budget its report states.
    std::optional<model::BudgetMethod> method;
    // How the test ended: empty when it ran to its end, else its report's last line ("Test stopped by a
    // fault at 123.456 MHz: ..."); and how many runs have ended since the program started (a plan waits
    // for the next).
    QString endLine;
    int runsEnded = 0;
    // The files of the run that could not be written whole, each as a plan's step names it ("its report
    // \"/lab/Reports/RAD1.txt\" lost its lines from the one that could not be written (Disk full  -  61)");
    // none when every file was written.
    QStringList lostFiles;
    bool ended() const { return !reportPath.isEmpty(); }
};
LastRun& lastRun();

// The PDF report of a report file: its text and the results file beside it, the lab's items
// (labReportOf: the report gets its number the first time); for the last run's report
// a copy of its results, its chart and level table as the run left them (a run that starts meanwhile
// changes nothing of it). With WhenMade the results file is only named, for readResultsFileOf on the
// thread that makes the PDF.
enum class ResultsFileRead { Now, WhenMade };
PdfReport pdfReportOf(const QString& reportPath, ResultsFileRead read = ResultsFileRead::Now);
// The same without the lab's items, for a section of another report (a test plan's step): it gives no
// number and writes nothing beside the report.
PdfReport sectionReportOf(const QString& reportPath, ResultsFileRead read = ResultsFileRead::Now);
// Saves pdfReportOf(reportPath) beside the report: the path written, or empty when it could not be
// written (the operator was told).
QString savePdfReportOf(const QString& reportPath);

// Writes the PDF whole, reading its results file first when it names one: a failure leaves any older
// file as it was. Never through a symbolic link (files::Links::Refuse).
bool writePdfReport(const PdfReport& report, const QString& path, files::FileError* err = nullptr,
                    const std::function<void(int percent)>& progress = {});
// The same; a failure is told to the operator by the file's path (the message of every file not saved).
bool savePdfReport(const PdfReport& report, const QString& path);

// What the operator is told of a PDF report written to `path`: "The PDF report is saved as <path>", and
// why it holds no results table when its results file could not be read.
QString pdfSavedText(const PdfReport& report, const QString& path);

}  // namespace tarvo::shell
