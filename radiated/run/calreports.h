#pragma once
// The texts of a radiated table making: the calibration report (*.WHL in Reports), the report of the
// points that failed the uniformity check (Temp/TABLE.LOG), and the rows of the table-making logs
// (Temp/CFTableLog.txt, Temp/CPTableLog.txt, written only with the "/LOG" switch). Pure texts; the run
// writes them whole.
#include "model/calvector.h"
#include "model/testsettings.h"
#include "radiated/run/tablemaking.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace tarvo::radiated {

// The calibration parameters block (from the present settings), one text with its line breaks.
QString WriteCalParams(const model::TestSettings& s);

// The header block of the calibration report (kind 2) or of TABLE.LOG (kind 3), one line per element.
QStringList reportHeader(const TableCheck& check, const model::TestSettings& s, const QDateTime& when, int kind);

// The positions row of a point: with the reference "*" and the positions set aside "#" (`marked`,
// a passed point), or without marks (a failed point).
QString positionsRow(const TableCheck& check, const model::RadCalVector& v, int point, bool marked);

// The fields report of the constant-field-strength method: its heads (kind 2, the calibration report;
// kind 3, TABLE.LOG) and one row of measured fields per point, each ending in a line break.
QString fieldsReportHeads(const TableCheck& check, int kind, const QString& unit = QStringLiteral("V/m"));
QString fieldsReportRow(const TableCheck& check, const model::RadCalLevels& levels, int point, bool marked);

// The result table: its two head lines and a row per point with the test level (tenths of dBm).
QStringList resultTableHead(bool constantField);
QString resultTableRow(float freq, qint16 levelTenths);

// The whole calibration report and TABLE.LOG. `tableLevels` are the final levels (for the test level); the
// rows stop at the first point with none, where a calibration that did not run to its end stopped (its
// report's end says what it did not calibrate).
struct ReportTexts {
    QStringList report;    // *.WHL
    QStringList tableLog;  // Temp/TABLE.LOG
};
ReportTexts calibrationReports(const TableCheck& check, const model::RadCalVector& v, const model::RadCalLevels& levels,
                               const model::TestSettings& s, const std::vector<qint16>& tableLevels,
                               const QDateTime& when);

// The name of the calibration report in Reports: the table name, the system's short date and the time,
// with ".", "/", "\", ":" (and in the constant-field-strength method "-") turned into "_", then ".WHL".
QString calibrationReportName(const QString& tableName, bool constantField, const QDateTime& when);

// The table-making log of the method (CFTableLog.txt or CPTableLog.txt) through LogCFTable and
// LogCPTable: its opening lines (asking whether to start the file anew) and the rows of each point.
void logTableStart(bool constantField);
void logTablePoint(const TableCheck& check, const model::RadCalVector& v, int point);

}  // namespace tarvo::radiated
