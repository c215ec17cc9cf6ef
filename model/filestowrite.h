#pragma once
// The files a run will write, looked at before anything of it happens: a test or a calibration whose files
// cannot be written now (a full disk, a read-only folder, a name its folder does not take, a symbolic link
// on the way under the program folder) does not start, so the field never goes on for a run whose
// measurements could not be kept. Each file is probed as its write would make it (files::canWriteWhole:
// a page written under its temporary name in its folder, then removed). The runs' starts
// (runcore/runfiles.h), the test information's Done (the title typed there), a plan's start (every step's
// title) and an issue, before it promises a number (shell/issue.h), call it in one line.
//
//   if (!model::filesWritable(false, model::reportFilesOf(reportPath))) return refuse();
//
// A run holds the files it writes against every other program on the program folder while it runs
// (FilesHeld): a file another program's run holds is one that cannot be written now, named as such.
#include "model/app.h"
#include "platform/files/fileio.h"
#include "platform/forms/dialogs.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarvo::model {

struct FileToWrite {
    QString what;  // as a refusal names it: "its level table"
    QString path;  // the file; a folder when its name is not known yet (`inFolder`)
    bool inFolder = false;
    files::Links links = files::Links::Follow;  // as the file's writer takes a link on its way
    // `inFolder`: the writer makes the folder when it is not there, so a folder not there (no link either) is
    // looked at in the folder it would be made in
    bool madeIfMissing = false;
};

// A test's files by its report's path: the report, its results and its facts beside it.
std::vector<FileToWrite> reportFilesOf(const QString& reportPath);

// The files an issue of the report at `reportPath` writes: the facts that keep its number, the register of
// issued reports, the folder of the issued PDFs (made when not there) and, when the issue gives the report a
// new number, the counter of the report numbers.
std::vector<FileToWrite> issueFilesOf(const QString& reportPath, bool givesNumber);

// A calibration's files by its level table's path: the table, and in History beside it the copy of the
// table it replaces (when one is there) and the record of calibrations it is entered in. A History that is
// not there yet is made in the table's folder at the end, so that folder's look stands for it.
std::vector<FileToWrite> calibrationTableFilesOf(const QString& tablePath);

// The first of `files` that cannot be written whole now and why; none when each can. A file another
// program holds (FilesHeld) is one: `heldBy` names the lock it holds.
struct Unwritable {
    FileToWrite file;
    files::FileError error;
    QString heldBy;  // the lock file another program holds; empty for a file that cannot be written
};
std::optional<Unwritable> firstUnwritable(const std::vector<FileToWrite>& files);

// "its results "<path>" cannot be written in the folder "<folder>": <error>", or for a file held
// "its results "<path>" is held by another program running on this folder (its lock "<lock>")"
QString cannotBeWrittenText(const Unwritable& u);

// True when each file can be written whole now; else one box naming the first that cannot, its folder and
// why ("The test does not start: ..."), and false: the run does not start.
bool filesWritable(bool calibration, const std::vector<FileToWrite>& files,
                   const QString& messageTitle = DefaultMsgTitle);

// ---- the files a run holds ------------------------------------------------------------------------------

// The files a run writes are held while it runs, so that two programs on one program folder never write
// each other's: the same plan started twice, a window test and a plan step of the same title. Each file is
// held by the lock file ".<name>.run.lock" beside it, named by the file's name without its suffix in small
// letters (a report, its results and its facts share one; files::FileLock: held by the process, gone with
// it, a kill too). A file this program holds already is taken again as the same lock. Taken on the GUI
// thread only.
//
//   model::FilesHeld held(model::reportFilesOf(report));
//   if (!held.held()) ... model::cannotBeWrittenText(*held.refused())
class FilesHeld {
public:
    FilesHeld() = default;
    // Takes every file's lock, or none: the first another program holds is refused(). A file whose lock
    // cannot be made (a read-only folder) is not held: its own write cannot be made there either.
    explicit FilesHeld(const std::vector<FileToWrite>& files);
    ~FilesHeld();
    FilesHeld(FilesHeld&& other) noexcept;
    FilesHeld& operator=(FilesHeld&& other) noexcept;
    FilesHeld(const FilesHeld&) = delete;
    FilesHeld& operator=(const FilesHeld&) = delete;

    bool held() const { return !refused_; }
    const std::optional<Unwritable>& refused() const { return refused_; }
    // Holds the files `more` holds as well, from now on until these are let go.
    void take(FilesHeld&& more);

private:
    void letGo();
    std::vector<QString> locks_;
    std::optional<Unwritable> refused_;
};

// The lock file that holds `path`: ".<name without its suffix, in small letters>.run.lock" beside it (a
// name apart from the counter's own ".ReportNumber.lock").
QString holdingLockOf(const QString& path);

// A window's test holds its report, results and facts from its test information's Done until the run is
// back at rest (runcore::RunContext::setPhase): filesWritable, then the files held for the window's
// application; false (one box naming the file, nothing held) when one cannot be written or is held by
// another program. A test of the window before is let go first.
bool holdRunFiles(App app, const std::vector<FileToWrite>& files, const QString& messageTitle = DefaultMsgTitle);
// The same for files the test writes besides those it holds already (a run appended to a report kept: its own
// results and facts), held with them; false (one box, nothing more held) when one cannot be written or is held.
bool holdMoreRunFiles(App app, const std::vector<FileToWrite>& files, const QString& messageTitle = DefaultMsgTitle);
void letGoRunFiles(App app);
// ---- what a start keeps of a run stopped short ------------------------------------------------------------

// Keeps the files at `paths` (one attempt's: a report, its results, its facts) aside in their folder, never
// over another file: each renamed "<name> <what> <when>.<extension>" ("Unattended - step 1 earlier attempt
// 2026-12-16 10-42-05.csv"), <when> the time the latest of them was last written, " (2)", " (3)" ... after it
// while one of the names is taken, <name> shortened to what the folder takes. The new paths of those that
// were there (one not there is passed over), or why one could not be kept aside (the others are), and what
// a report among them lost.
struct KeptAside {
    QStringList paths;
    QString problem;
    // A test's report kept aside that is empty or cut (model::reportCutWhy: what a power cut leaves of lines
    // that never reached the disk), a line each: "its report <path>, kept aside, is empty: ...".
    QStringList cut;
};
KeptAside keepAside(const QStringList& paths, const QString& what);
// "earlier attempt": a plan's step run again keeps the files of its attempt before under this.
inline const QString kEarlierAttempt = QStringLiteral("earlier attempt");

// What a run stopped short left in `folder` (Reports), kept as files that say what they are, each told in one
// line: a results journal no run appends to any more (the run killed, crashed, its power cut, or its results
// file not written) becomes the run's partial results, "<title> partial results <when>.csv" (whole; <when> the
// journal's last write; a run appended to a report: the results file its header names, where that is free),
// closed as an abort closes a run's results ("Not tested" above its last point, and
// "End": the program ended there, where its points are kept: model::closeResultsOfProgramEnded); the test's
// report beside it gets the end block saying the same (a report empty or cut is left as it is, and the line
// says so); then the journal goes. A results file a write left whole as its temporary (killed before its
// rename) is put in place where no file has its name, else kept aside as "<title> results <when>.csv". A
// journal whose every entry a results file holds already (those results, the results in place, partial
// results an earlier start kept) goes, told once: nothing is kept twice. Called at every start before the
// temporaries left there are removed, and by a run about to begin a journal of its name.
QStringList keepRunsStoppedShort(const QString& folder);
// The same for the one journal at `journalPath`; empty when there is none (or a run appends to it now).
QString keepStoppedRunJournal(const QString& journalPath);
// A test whose START opened its report (its header written, its journal begun) but whose run did not start, given
// up by the unattended plan: its report closed at once as a run stopped before its first point, saying that the
// plan gave it up before its first point and why (model::givenUpBeforeFirstPointLine; its range as set not
// tested), then its journal goes (the run's journal let go first), so that no start finds it left open. What
// was done, in one line (as keepRunsStoppedShort tells it); empty when nothing of it was left open (no journal,
// or the run recorded something: that is kept as any run's stopped short).
QString closeRunGivenUp(const QString& reportPath, const QString& why);

}  // namespace tarvo::model
