#pragma once
// The pieces of the *.WHL calibration report that the conducted and automotive table making share:
// the frequencies of its rows, its file name in "\Reports", right-aligned fields and the date and
// time of its first line. Each application writes its own lines with them.
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <vector>

#include "platform/files/fileio.h"

namespace tarvo::model {

// The frequencies of the rows of a calibration that started at `start`: each row `step` MHz (or
// `step` % of the previous one) above the last, in single precision from the unclamped previous
// value; the first row at or above `stop` stands at `stop` and is the last. With `lastIndex` 0 or
// more (an interrupted calibration) the rows end at the latest after that index.
std::vector<float> calibrationRowFreqs(float start, float stop, float step, bool percent, int lastIndex = -1);

// `text` right-aligned in exactly `width` characters (a longer text keeps its first `width`).
QString rset(const QString& text, int width);

// "\Reports\<table> <date> <time>.WHL" under the program folder: the trimmed table name, the date
// in the system's short format and `timeText`, with every ".", "/" and ":" made "_".
QString calibrationReportPath(const QString& tableName, const QDate& date, const QString& timeText);

// The time as hh:mm:ss, and as the system writes it (it may carry an AM/PM mark).
QString timeHms(const QTime& time);
QString systemTimeText(const QTime& time);

// "Date: mm-dd-yyyy   Time: hh:mm:ss", the end of the report's first line.
QString reportDateTime(const QDateTime& when);

// Writes the report whole (Windows-1252, CR LF after every line); false with `err` on failure.
bool writeCalibrationReport(const QString& path, const QStringList& lines, files::FileError* err = nullptr);

}  // namespace tarvo::model
