#pragma once
// The report numbers of the lab's PDF reports: "<prefix>-<year>-<sequence>" ("TR-2026-0042"), the
// sequence counting from 1 in each year. The last number given is kept in a counter file,
// "Reports/ReportNumber.txt", written whole before the number is handed out: a number is never given
// twice, also when the program dies between the counter and the report (that number is then skipped,
// never reused).
//
//     ; Tarvo Fendra report numbers: the last given
//     Year = 2026
//     Last = 42
#include "platform/files/fileio.h"

#include <QString>

namespace tarvo::model {

// "<program folder>/Reports/ReportNumber.txt"
QString reportCounterPath();

struct ReportNumber {
    QString number;   // "TR-2026-0042"; empty when none could be given
    QString problem;  // why none was given: the counter file named, and what is wrong with it
};

// The next number for `prefix` in `year`: the counter is read, counted on and written whole, and only
// then is the number given. A counter that cannot be read (damaged) or written gives no number, and
// the file stays as it was.
ReportNumber nextReportNumber(const QString& prefix, int year, const QString& counterPath = reportCounterPath());

// "TR-2026-0042" of its parts.
QString reportNumberText(const QString& prefix, int year, int sequence);

}  // namespace tarvo::model
