#pragma once
// The PDF report of a run, for the lab to hand over: the report's header and settings (the text the
// program writes into "Reports/Title.txt" or the calibration's *.WHL), the chart as the run drew it
// (a picture of the chart with its legend), the results table and the events by time (model/results.h),
// and for a calibration its level table with the uniformity figures. Written whole (temporary file,
// then rename), beside the report: "Reports/Title.pdf".
//
//   shell::PdfReport r;
//   r.title = "RAD1";
//   r.reportText = shell::reportFileText(store().TestLogFile);
//   r.chart = charts::chartPicture(window);
//   r.results = &model::theResults();
//   shell::savePdfReport(r, model::fileBesideReport(store().TestLogFile, "pdf"));
#include "model/results.h"
#include "platform/files/fileio.h"

#include <QByteArray>
#include <QImage>
#include <QString>

#include <optional>

namespace tarvo::shell {

struct PdfReport {
    QString title;                                // the first line of the first page
    QString reportText;                           // the report file's text (header, settings, events)
    QImage chart;                                 // the chart as drawn; a null image: no chart page
    const model::RunResults* results = nullptr;   // none: no results table
    std::optional<model::LevelTable> levelTable;  // a calibration's table
};

// The text of a report file (Windows-1252, CR LF), for reportText; empty when it cannot be read.
QString reportFileText(const QString& path);

// The PDF document (A4, 300 dpi): the title and the report text; the chart on a page of its own;
// the results table; the events; the level table with its uniformity summary.
QByteArray pdfReportBytes(const PdfReport& report);

// What the last run left for its PDF report besides its results (model::theResults()): the report it
// wrote, the chart as it stood at the run's end, a calibration's level table. Kept until the next run
// ends; the PDF can be made at any time after.
struct LastRun {
    QString reportPath;
    QImage chart;
    std::optional<model::LevelTable> levelTable;
    bool ended() const { return !reportPath.isEmpty(); }
};
LastRun& lastRun();

// The PDF report of a report file: its text and the results file beside it; for the last run's report
// its results, chart and level table as the run left them.
PdfReport pdfReportOf(const QString& reportPath);
// Saves pdfReportOf(reportPath) beside the report: the path written, or empty when it could not be
// written (the operator was told).
QString savePdfReportOf(const QString& reportPath);

// Writes the PDF whole: a failure leaves any older file as it was.
bool writePdfReport(const PdfReport& report, const QString& path, files::FileError* err = nullptr);
// The same; a failure is told to the operator by the file's path (the message of every file not saved).
bool savePdfReport(const PdfReport& report, const QString& path);

}  // namespace tarvo::shell
