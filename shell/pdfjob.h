#pragma once
// The PDF report made off the window's thread: reading an earlier run's results file, drawing the pages
// and writing the file run on a thread of their own while a small progress window says "Making the PDF
// report... n %" and every window answers. At the end one box says where it was saved (and why it holds
// no results table when its results file could not be read), or which file was not saved.
//
// One at a time: asking for another while one is being made is refused with a box that says so (it takes
// seconds; the operator asks again). The program's exit waits for the one being made, so no PDF is left
// half made and no thread outlives the program.
//
//   shell::startPdfReport(shell::pdfReportOf(report, shell::ResultsFileRead::WhenMade),
//                         model::fileBesideReport(report, "pdf"), window);
#include "shell/pdfreport.h"

#include <QString>

class QWidget;

namespace tarvo::shell {

// Starts making `report` into `path`; false, and the operator told, while another is being made.
// The progress window belongs to `parent`.
bool startPdfReport(PdfReport report, const QString& path, QWidget* parent = nullptr);
// A PDF report is being made.
bool pdfReportBeingMade();
// Waits until the PDF report being made is written, then ends it as its thread's end does (the box;
// none with `tell` false, as at the program's exit).
void waitForPdfReport(bool tell = true);

}  // namespace tarvo::shell
