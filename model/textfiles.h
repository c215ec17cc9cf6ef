#pragma once
// The start-delay countdown, text appends with their "start anew?" question,
// and the diagnostic logs in "\Temp". The fixed delay itself is tarvo::Wait
// (platform/forms/clock.h): monotonic, non-yielding, never early.
#include <QString>
#include <array>
#include <functional>

namespace tarvo::model {

// Set by the launcher when its command line holds "/LOG": the table-making
// logs and DebugAppendToFile write only while it is set.
extern bool DebugLogOn;

// The start delay: `seconds` times Wait(1000) followed by one step of the
// progress (the progress window adds 1 to its bar).
void CountdownWait(const std::function<void()>& addOneToProgress, qint32 seconds);

// Deletes the file when there is one (found without case).
void DeleteFileIfAny(const QString& path);

constexpr qint16 AppendOk = 0;
constexpr qint16 AppendFailed = -300;

// Appends `text` as one CR LF line (the file is created when absent). With
// `ask` and an existing file, asks "Would you like to cancel the old file?";
// Yes starts the file anew with this line. A failure shows "description  -
// number" and answers -300. The file whose beginning is kept (keepBeginning)
// that no longer begins so (removed or replaced since) has lost lines: the
// append is a failure, told in one box naming the file, and nothing more goes
// into it.
qint16 AppendToFile(const QString& path, const QString& text, bool ask);
// What becomes of a file already there that a report is begun in (AppendToFile's question): none there, started
// anew (Yes), or kept with the new lines after its own (No).
enum class OldFile { None, StartAnew, Keep };
// Asks "Would you like to cancel the old file?" when there is a file at `path`.
OldFile askAboutOldFile(const QString& path);
// AppendToFile with its question, answered `old` already.
qint16 beginFile(const QString& path, const QString& text, OldFile old);
// AppendToFile for a diagnostic log (the table-making logs, the measurement dump): the same question, box
// and giving up, its lines not waited for on the disk (files::appendLogLine).
qint16 AppendToLog(const QString& path, const QString& text, bool ask);
// The file `path` as it is now (a test's report with its header) is the beginning its appends keep, until
// an append that asks starts it anew or another file's beginning is kept.
void keepBeginning(const QString& path);
// An append to `path` failed and was told: nothing more goes into it until it is started anew.
bool AppendGivenUp(const QString& path);
// Why the appends to `path` were given up, as its box told it ("Disk full  -  61"), or why it lost its
// beginning (removed or replaced since keepBeginning); empty when neither.
QString appendGivenUpWhy(const QString& path);
// AppendToLog while DebugLogOn; always 0.
qint16 DebugAppendToFile(const QString& path, const QString& text, bool ask);

// "\Temp\Log4Debug.txt" of the conducted application.
QString debugLogPath();
// One line appended to the debug log (files::appendLogLine: a few a point, never waited for on the disk).
void WriteDebugLog(const QString& text);
void ClearDebugLog();

// The table-making logs: columns of 18 characters separated by tabs, one
// line per call that ends a line. Element 0 "\Temp\CPTableLog.txt", element 1
// "\Temp\CFTableLog.txt".
std::array<QString, 2>& TableLogLines();
constexpr int LogFieldWidth = 18;
void LogCPTable(const QString& text, bool asField, bool endOfLine, bool leftAligned, bool ask);
void LogCFTable(const QString& text, bool asField, bool endOfLine, bool leftAligned, bool ask);

}  // namespace tarvo::model
