#pragma once
// The report numbers of the lab's PDF reports: "<prefix>-<year>-<sequence>" ("TR-2026-0042"), the
// sequence counting from 1 in each year. The last number given is kept in a counter file,
// "Reports/ReportNumber.txt", written whole before the number is handed out: a number is never given
// twice, also when the program dies between the counter and the report (that number is then skipped,
// never reused, and the register of issued reports lists it as void: shell/issue.h).
//
//     ; Tarvo Fendra report numbers: the last given
//     Year = 2026                              1 to 9999, at most a year ahead of the clock
//     Last = 42                                0 to 99999
#include "platform/files/fileio.h"

#include <QString>

#include <optional>

namespace tarvo::model {

// "<program folder>/Reports/ReportNumber.txt"
QString reportCounterPath();
// "<program folder>/Reports/issued.csv", the register of issued reports, and "<program folder>/Reports/Issued",
// the folder of their frozen PDFs (shell/issue.h).
QString issuedRegisterPath();
QString issuedReportsFolder();

// The report numbers are given and registered by one program at a time, also by two programs on one
// shared program folder: the counter, the register of issued reports and the facts that keep a number
// given are read and written under the lock ".ReportNumber.lock" beside the counter (files::FileLock:
// held by the process, gone with it), held from giving a number until the file that keeps it is written.
// A program that cannot take it within reportNumbersWaitMs() (another program holds it: a slow or network
// disk) gives no number and writes nothing. Taken again while this program holds it, it is the same lock.
class ReportNumbersLock {
public:
    explicit ReportNumbersLock(const QString& counterPath = reportCounterPath());
    ~ReportNumbersLock();
    ReportNumbersLock(const ReportNumbersLock&) = delete;
    ReportNumbersLock& operator=(const ReportNumbersLock&) = delete;
    bool held() const { return problem_.isEmpty(); }
    // Why it is not held, naming the lock file.
    const QString& problem() const { return problem_; }

private:
    QString problem_;
};
// How long a program waits for another's hold on the report numbers: 20 s (an issue on a disk whose
// every rename takes a second holds them for a few seconds).
int reportNumbersWaitMs();
void setReportNumbersWaitMs(int ms);

// The counter's bounds: a year of four digits, a year's numbers at most 99999; the counter's year at
// most one ahead of the clock's (a clock a little wrong at the new year), never more.
constexpr int MostReportYear = 9999;
constexpr int MostReportSequence = 99999;
constexpr int MostYearsAheadOfClock = 1;
// The most characters of a report number read from a file (the prefix's 16, the year, the sequence).
constexpr int MostReportNumberChars = 40;

struct ReportCounter {
    int year = 0;
    int last = 0;
    bool operator==(const ReportCounter&) const = default;
};

struct ReportCounterRead {
    ReportCounter counter;
    bool found = false;  // false: no counter file yet (no number given)
    QString problem;     // the file and what is wrong with it; the counter is then none
};
// The counter of the file's bytes: both keys, each within its bounds, and its line end (a counter
// written whole always ends with one: anything less was cut).
ReportCounterRead parseReportCounter(const QByteArray& bytes, const QString& source);
// The counter file's. One reached through a symbolic link (at the file or a folder on its way) is not
// read: it may hold numbers another folder gave, so it gives no number and accounts for none.
ReportCounterRead readReportCounter(const QString& counterPath = reportCounterPath());
QByteArray reportCounterBytes(const ReportCounter& c);

struct ReportNumber {
    QString number;   // "TR-2026-0042"; empty when none could be given
    QString problem;  // why none was given: the counter file named, and what is wrong with it
};

// The next number for `prefix` in `year` (the clock's): under the lock, the counter is read, counted on
// and written whole (never through a symbolic link), and only then is the number given. A counter that cannot be read (damaged, out of its bounds,
// its year ahead of the clock, its year's numbers all given) or written gives no number, and the file
// stays as it was.
ReportNumber nextReportNumber(const QString& prefix, int year, const QString& counterPath = reportCounterPath());
// The number nextReportNumber would give now, or why none; nothing is written.
ReportNumber peekReportNumber(const QString& prefix, int year, const QString& counterPath = reportCounterPath());

// "TR-2026-0042" of its parts.
QString reportNumberText(const QString& prefix, int year, int sequence);

// A report number as a file may hold it: 1 to 40 letters, digits, "-" and "_" (the lab's prefix, the
// year and the sequence), never a path.
bool isPlainReportNumber(const QString& number);
// Why `number` is not one, in the operator's words ("\"../x\" is not a report number: ...").
QString notAReportNumber(const QString& number);

// The year and sequence of a number "<prefix>-<year>-<sequence>"; none for another text.
struct ReportNumberParts {
    QString prefix;
    int year = 0;
    int sequence = 0;
};
std::optional<ReportNumberParts> reportNumberParts(const QString& number);

}  // namespace tarvo::model
