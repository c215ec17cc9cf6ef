#pragma once
// The calibration report (*.WHL in Reports) of the conducted and automotive table making: its file
// name, its lines and the rows of a calibration grid, with what each application writes differently
// given as data (the title's application words, the parameter lines, the columns). The conducted
// builders below make the report of a finished or interrupted calibration, with the level table it
// makes, and the report of a table corrected in closed loop; the automotive table making renders its
// own parameter lines and columns through the same pieces.
#include "model/leveltables.h"
#include "model/runsteps.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <vector>

namespace tarvo::model {

// ---- the pieces -----------------------------------------------------------------------------------

// One column of the table of rows: its heading and its number pattern, right-aligned in `width`
// characters (a longer text keeps its first `width` characters).
struct ReportColumn {
    QString heading;
    int width = 15;
    QString pattern;
};

// The report's file name in Reports: the trimmed table name, a blank, the date text, a blank and the
// time text, with every ".", "/" and ":" made "_", and ".WHL" ("CAL_A 12_10_2026 09_05_07.WHL").
QString calReportFileName(const QString& tableName, const QString& dateText, const QString& timeText);
// The date in the system's short format, and the time as hh:mm:ss, as the conducted name uses them.
QString shortDateText(const QDate& date);
QString clockTimeText(const QTime& time);
// A calibration report of the table `tableName` (without its extension) by its name: that exact name letter
// for letter (in its own case, with the "_" the report's name gives its ".", "/", ":" and "\"), a blank, a
// date and a time as the three calibrations write them, ".WHL" (the date, time and ending in any case). The
// date in the locale's short format (a constant-field radiated report's "-" made "_") or any date of three
// numbers ("02_12_2026", "2026-12-02"); the time as hh:mm:ss, or as the locale's long time without its zone.
// "Cal 02_12_2026 10_00_00.WHL" is a report of "Cal"; "Cal A 02_12_2026 10_00_00.WHL" is not, nor is
// "CAL 02_12_2026 10_00_00.WHL" (the table "CAL"'s), nor "Cal_1 ..." of "Cal-1" (a constant-field radiated
// calibration's report of "Cal-1" is named so: the record of calibrations names it, model/calhistory.h).
bool isCalReportOf(const QString& fileName, const QString& tableName);

// Line 1: " T a r v o  Fendra - " + the application words + "Date: " mm-dd-yyyy, three blanks,
// "Time: " hh:mm:ss. The conducted words are "Conducted     ".
QString calReportTitleLine(const QString& applicationWords, const QDateTime& when);
// TAB "Start Frequency: " / "Stop Frequency: " and the frequency as "###0.000 MHz".
QString frequencyParameterLine(const QString& label, float mhz);
// TAB "Step Frequency: " and the step: "##0.000" " MHz" on a MHz grid, "##0.0#" " %" on a percent grid.
QString stepParameterLine(float step, bool percent);
// The headings, each right-aligned in its column, and one row of values under the columns' patterns.
QString columnHeaderLine(const QList<ReportColumn>& columns);
QString reportRowLine(const QList<ReportColumn>& columns, const std::vector<double>& values);

// ---- the conducted reports ---------------------------------------------------------------------------

// What a conducted table making makes: the report's lines (without line ends) and the frequencies of
// its rows; the table it fills is the caller's.
struct CondReportImage {
    QStringList lines;
    std::vector<float> rowFreqs;
};

// A calibration's report, and its level table filled from block 0 of the vector: start, stop, step,
// step type, kind and device of the vector, the test level given, points 0..last row copied unchanged
// (the points after them keep what they held). An interrupted calibration ends at `lastIndex` and its
// table stops at the frequency of that point; its report's parameters state the sweep as it was set. `meterKind` 1 adds the forward column (block 14), 2 also
// the reverse column (block 15).
CondReportImage condCalibrationReport(const CondCalVector& vector, CondTable& table, float testLevel, int meterKind,
                                      bool interrupted, int lastIndex, const QDateTime& when);
// The report of a table corrected in closed loop: "Original table name:", the table's own grid and
// header, the test level of the set-up, one level column (decoded points; an empty point shows the
// generator minimum).
CondReportImage condCorrectedTableReport(const CondTable& table, const QString& sourceName, float testLevel,
                                         float genMinLevel, const QDateTime& when);

}  // namespace tarvo::model
