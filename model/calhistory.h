#pragma once
// Each calibration held against the last one of its table: a calibration never writes its table over
// the previous one without keeping it ("Calibrations/History/<name> <yyyy-MM-dd HHmmss>.<ext>", the time
// the previous table was written), and once its table is written it compares it point by point with the
// kept one. The change of every point is added to the calibration's report after its own lines (only when
// there was a previous table), and the points that changed by more than the lab's limit (its profile's
// ChangeLimit, 1 dB unless the lab sets another) are told in one box: "3 points differ from the
// calibration of 2026-12-01 10:05 by more than 1 dB: check cables, amplifier and antenna". A damaged
// cable, a failing amplifier or a moved antenna is found the day it happens, not at the next audit.
//
// Each table a calibration writes is also entered in the record of calibrations beside the kept tables
// ("History/Calibrations.txt"): when the calibration was made, the table's file, its report and the
// SHA-256 of the table's bytes. A test's report states the calibration it used by that date, found by the
// table's content, so a table copied or renamed later (a file's time is the time of the copy) still
// names the calibration that made it.
//
//   QString kept;
//   if (!model::saveCalibrationTable(tablePath, t, {when, reportName}, &kept, &err)) ... // not RadSaveTableFile
//   model::tellChangeAgainstPrevious(kept, tablePath, reportPath);
#include "platform/files/fileio.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace tarvo::model {

// A table point's level: the generator level the table holds at a frequency, dB(m).
struct TableLevel {
    float freq = 0;  // MHz
    double levelDb = 0;
};

struct LevelChange {
    float freq = 0;
    double beforeDb = 0, nowDb = 0;
    double changeDb() const { return nowDb - beforeDb; }
};

struct CalibrationChange {
    QDateTime previousWritten;  // when the previous table was written
    QString previousFile;       // where it is kept
    double limitDb = 1;
    std::vector<LevelChange> points;  // the points both tables hold, by frequency
    // The points that changed by more than the limit.
    std::vector<LevelChange> beyond() const;
    // The lines added to the report: a heading naming the previous calibration, a row per point (the
    // ones beyond the limit marked "*"), and the count beyond the limit.
    QStringList reportLines() const;
    // "3 points differ from the calibration of <date> by more than 1 dB: check cables, amplifier and
    // antenna", with their frequencies; empty when none does.
    QString boxText() const;

    // The bounds of what a table or a report read back holds: frequencies above 0 up to 1 THz, levels
    // within +/- 10000 dB(m).
    static constexpr double MostMhz = 1e6;
    static constexpr double MostLevelDb = 1e4;
};

// The previous calibration's change lines of a report read back (the PDF's chart of the difference);
// none when the report holds none. A row whose figures are not numbers within the bounds (a figure of
// 400 digits, "nan") is skipped and the good rows kept; a limit outside the lab's bounds leaves 1 dB.
std::optional<CalibrationChange> changeInReport(const QStringList& reportLines);

// The point-by-point change between two tables' levels (points matched by frequency).
CalibrationChange compareLevels(const std::vector<TableLevel>& before, const std::vector<TableLevel>& now,
                                double limitDb);

// The levels of a table file (*.FAC, *.FCT, *.A4T, *.A5T, by its ending); none when it is not one. A
// table whose start, stop or step is not a frequency within the bounds (not a number, 0 or below, above
// MostMhz) has no levels.
std::optional<std::vector<TableLevel>> tableLevelsOf(const QString& tablePath);

// Keeps the table at `tablePath` in "History" beside it before a calibration writes over it: a hard
// link (no room taken), else a copy, named by the time of the calibration that made it (the file's time
// when no calibration of it is recorded). True when there is no table there or it is kept (`kept` names
// the copy; empty when there was none); false with the error when it could not be kept.
bool keepPreviousTable(const QString& tablePath, QString* kept, files::FileError* err = nullptr);

// The table editor's Save to `tablePath`, the file the name chosen in its Save dialog (`chosenName`, "cal4.FCT")
// names in its folder (findTableFile: "CAL4.FCT" where that is there): a table there is written over only once
// it is kept in History (keepPreviousTable), and, when it is another file than the one chosen, once the
// operator has answered yes to a question naming both (the file dialog asks about the one chosen). `write`
// writes the table. Declined: nothing written; Failed: told (the table or its copy that could not be
// written), the table there as it was and no copy left.
enum class EditorSave { Saved, Declined, Failed };
EditorSave saveEditedTable(const QString& tablePath, const QString& chosenName,
                           const std::function<bool(const QString& path, files::FileError* err)>& write);

// How a calibration that wrote a table ended: it measured its whole sweep (every position), or it was
// aborted (by the operator, a fault or an exit) and its table holds the points measured so far.
enum class CalibrationEnd { Completed, Aborted };

// A calibration as the record of calibrations holds it.
struct CalibrationMade {
    QDateTime when;                                  // when the calibration was made (its report's time)
    QString report;                                  // its report's file name in Reports ("" none)
    CalibrationEnd end = CalibrationEnd::Completed;  // an aborted calibration's table is never recorded
};

// The name of the table a calibration aborted makes of the points it measured: "<name>_Aborted".
QString abortedTableName(const QString& name);
// Whether a table's name ("CAL4_Aborted", "CAL4_Aborted.FCT") is an aborted calibration's, whatever its case.
bool isAbortedTableName(const QString& name);
// The folder that keeps the previous tables of `tableFolder` and their record: "<tableFolder>/History".
QString historyFolderOf(const QString& tableFolder);
// The record of calibrations of the tables in `tableFolder`: "<tableFolder>/History/Calibrations.txt".
QString calibrationRecordPath(const QString& tableFolder);
// The calibration that made the table at `tablePath`, by its bytes: the last entry of the record beside
// it (or of the program's Calibrations folder) holding the same content under the table's own file name
// (two calibrations of one sweep on a stable bench write byte-identical tables: each table is its own
// calibration's), else the last holding the same content under another name (the table copied or renamed);
// none when no calibration of these bytes is recorded (a table made before the record was kept, edited by
// hand, copied from a folder that keeps no record, an aborted calibration's table, also one a record of
// before entered).
std::optional<CalibrationMade> calibrationOfTable(const QString& tablePath);
// The table's file name the record of a table in `tableFolder` (or the program's Calibrations folder's)
// enters with the calibration report `report` (its file name in Reports, exactly); none when no calibration
// entered names it.
std::optional<QString> tableOfCalibrationReport(const QString& tableFolder, const QString& report);

// A field of a line of the record as it is written: the record is Windows-1252 with a tab between the
// fields, so a backslash, a tab, a line end, any other control character and a character the code page
// does not hold are written as escapes ("\\", "\t", "\r", "\n", "\u{141}"); every name is found again
// as it was. A line written before these escapes holds no backslash and reads as it was written.
QString recordField(const QString& text);
// ... and the text of a field read back; an escape it does not know stays as it stands.
QString textOfRecordField(const QString& field);

// A calibration's table written whole over the previous one, which is kept first (keepPreviousTable;
// `kept` names the copy), then entered in the record of calibrations with `made` (a record that cannot
// be written is told by its path; the table stays written). A table that could not be kept is not
// written over; a write that fails leaves the previous table where it was and no copy of it behind. An
// aborted calibration's table (`made.end`) is kept and written as any, but it is not entered in the
// record and `kept` stays empty: it is compared with no calibration.
struct RadTable;
struct CondTable;
struct AutoTable;
bool saveCalibrationTable(const QString& tablePath, const RadTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err);
bool saveCalibrationTable(const QString& tablePath, const CondTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err);
bool saveCalibrationTable(const QString& tablePath, const AutoTable& table, const CalibrationMade& made, QString* kept,
                          files::FileError* err);

// After a calibration wrote its table at `tablePath`: when a previous one was kept, the change lines go
// into the report (written whole; a report that cannot be read or written is told by its path) and the
// box tells the points beyond the lab's limit. The comparison, or none when there was no previous table.
std::optional<CalibrationChange> tellChangeAgainstPrevious(const QString& keptPath, const QString& tablePath,
                                                           const QString& reportPath);

// ---- a table that was not made ------------------------------------------------------------------------------

// "The level table "<path>" was not made.": the line a calibration's report ends with, and the box says,
// when its table could not be made.
QString tableNotMadeText(const QString& tablePath);

// A calibration's report (`reportPath`, written already; empty or not there: none) whose table was not made
// says so in a last line (written whole); a report that cannot take the line is removed, so that no report
// gives the levels of a table that does not exist. True when the report says so or is not there.
bool reportTableNotMade(const QString& reportPath, const QString& tablePath);

// A calibration's table that could not be made, told: its report says so (reportTableNotMade) and one box
// names the file that could not be written (the table, or a file it is made with: its report, its log,
// its vector), why, and that the table was not made.
void tellTableNotMade(const QString& tablePath, const QString& failedPath, const files::FileError& err,
                      const QString& reportPath);

}  // namespace tarvo::model
