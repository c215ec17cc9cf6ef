#include "model/filestowrite.h"

#include "model/calhistory.h"
#include "model/reportnumber.h"
#include "model/reportruns.h"
#include "model/results.h"
#include "model/runjournal.h"
#include "model/testfacts.h"
#include "platform/files/filelock.h"
#include "platform/files/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>

#include <algorithm>

#include <array>
#include <map>
#include <memory>
#include <utility>

namespace tarvo::model {

namespace {

QString native(const QString& path) { return QDir::toNativeSeparators(path); }

// What the operator does about it: the other program's run waited for, a link put away, a folder given room
// or made writable.
QString remedyText(const Unwritable& u) {
    if (!u.heldBy.isEmpty())
        return QStringLiteral(
            "What it measures would replace what that program's run writes: give this run another name, or "
            "start it once that run has ended.");
    if (!u.error.link.isEmpty())
        return QStringLiteral(
            "What it measures would be written elsewhere: put a real folder or file in the place of the link, "
            "then start again.");
    return QStringLiteral(
        "What it measures could not be kept: make room in the folder, or make it writable, then start again.");
}

// The folder a probe of `file` writes in: the file's own, or for a folder its writer makes when it is not
// there (nothing at its name, not even a link), the folder it would be made in.
QString probedFolder(const FileToWrite& file) {
    const QString resolved = files::resolveNoCase(file.path);
    const QFileInfo there(resolved);
    if (file.madeIfMissing && !there.exists() && !there.isSymLink()) return there.absolutePath();
    return file.path;
}

// How long a hold waits for a lock another program only looks at (heldNow takes it for a moment); a run
// holding it is not waited for.
constexpr int kHoldWaitMs = 1000;

// The locks this program holds, by their lock file, with the holds that took each.
struct HeldLock {
    int holds = 0;
    std::unique_ptr<files::FileLock> lock;
};
std::map<QString, HeldLock>& heldLocks() {
    static auto& held = *new std::map<QString, HeldLock>;  // the holds let go at the exit stay valid
    return held;
}

// The lock another program holds `file` by; empty when none does (this program's own hold is none).
QString heldByAnother(const FileToWrite& file) {
    if (file.inFolder) return {};
    const QString lock = holdingLockOf(file.path);
    if (heldLocks().count(lock) > 0 || !files::FileLock::heldNow(lock, file.links)) return {};
    return lock;
}

// The box that refuses a run's start.
void refuseStart(bool calibration, const Unwritable& u, const QString& messageTitle) {
    MsgBox(QStringLiteral("The %1 does not start: %2.\r\n%3")
               .arg(calibration ? QStringLiteral("calibration") : QStringLiteral("test"), cannotBeWrittenText(u),
                    remedyText(u)),
           vbOKOnly | vbExclamation, messageTitle);
}

// The files each window's test holds while it runs.
std::array<FilesHeld, std::size(kApps)>& runHolds() {
    static auto& holds = *new std::array<FilesHeld, std::size(kApps)>;  // let go with the process
    return holds;
}

}  // namespace

std::vector<FileToWrite> reportFilesOf(const QString& reportPath) {
    // the results and the facts are written beside the report, under its name
    return {{QStringLiteral("its report"), reportPath},
            {QStringLiteral("its results"), fileBesideReport(reportPath, QStringLiteral("csv"))},
            {QStringLiteral("its facts"), testFactsPath(reportPath)}};
}

std::vector<FileToWrite> issueFilesOf(const QString& reportPath, bool givesNumber) {
    // each written whole, never through a link
    const files::Links refused = files::Links::Refuse;
    std::vector<FileToWrite> files{
        {QStringLiteral("its facts"), testFactsPath(reportPath), false, refused},
        {QStringLiteral("the register of issued reports"), issuedRegisterPath(), false, refused},
        {QStringLiteral("the issued PDF"), issuedReportsFolder(), true, refused, true},
    };
    if (givesNumber)
        files.push_back({QStringLiteral("the report-number counter"), reportCounterPath(), false, refused});
    return files;
}

std::vector<FileToWrite> calibrationTableFilesOf(const QString& tablePath) {
    std::vector<FileToWrite> files{{QStringLiteral("its level table"), tablePath}};
    const QFileInfo table(files::resolveNoCase(tablePath));
    const QFileInfo history(historyFolderOf(table.absolutePath()));
    if (!history.exists() && !history.isSymLink()) return files;
    // named as the copy of a table of this moment would be: its name as long as the one kept at the end
    if (table.exists() || table.isSymLink())
        files.push_back({QStringLiteral("the copy of the table it replaces"),
                         history.filePath() + QLatin1Char('/') + table.completeBaseName() +
                             QDateTime::currentDateTime().toString(QStringLiteral(" yyyy-MM-dd HHmmss.")) +
                             table.suffix()});
    files.push_back({QStringLiteral("its record of calibrations"), calibrationRecordPath(table.absolutePath())});
    return files;
}

std::optional<Unwritable> firstUnwritable(const std::vector<FileToWrite>& files) {
    for (const FileToWrite& file : files) {
        files::FileError err;
        const QString probe = file.inFolder ? probedFolder(file) + QStringLiteral("/probe") : file.path;
        if (!files::canWriteWhole(probe, &err, file.links)) return Unwritable{file, err, {}};
        if (const QString lock = heldByAnother(file); !lock.isEmpty()) return Unwritable{file, {}, lock};
    }
    return std::nullopt;
}

QString cannotBeWrittenText(const Unwritable& u) {
    const FileToWrite& file = u.file;
    const QString folder = file.inFolder ? file.path : QFileInfo(file.path).absolutePath();
    const QString written = file.inFolder ? file.what : QStringLiteral("%1 \"%2\"").arg(file.what, native(file.path));
    if (!u.heldBy.isEmpty())
        return QStringLiteral("%1 is held by another program running on this folder (its lock \"%2\")")
            .arg(written, native(u.heldBy));
    return QStringLiteral("%1 cannot be written in the folder \"%2\": %3").arg(written, native(folder), u.error.text());
}

bool filesWritable(bool calibration, const std::vector<FileToWrite>& files, const QString& messageTitle) {
    const std::optional<Unwritable> first = firstUnwritable(files);
    if (!first) return true;
    refuseStart(calibration, *first, messageTitle);
    return false;
}

// ---- the files a run holds ------------------------------------------------------------------------------

QString holdingLockOf(const QString& path) {
    const QFileInfo file(files::resolveNoCase(path));
    return file.absolutePath() + QStringLiteral("/.") + file.completeBaseName().toLower() + QStringLiteral(".run.lock");
}

FilesHeld::FilesHeld(const std::vector<FileToWrite>& files) {
    for (const FileToWrite& file : files) {
        if (file.inFolder) continue;
        const QString lockPath = holdingLockOf(file.path);
        HeldLock& held = heldLocks()[lockPath];
        if (held.holds == 0) {
            auto lock = std::make_unique<files::FileLock>(lockPath, kHoldWaitMs, file.links);
            if (!lock->held()) {
                heldLocks().erase(lockPath);
                // a folder that takes no lock file (read-only) takes no write of the file either: that
                // write's own look tells it
                if (!lock->busy()) continue;
                refused_ = Unwritable{file, {}, lockPath};
                letGo();
                return;
            }
            held.lock = std::move(lock);
        }
        ++held.holds;
        locks_.push_back(lockPath);
    }
}

FilesHeld::~FilesHeld() { letGo(); }

FilesHeld::FilesHeld(FilesHeld&& other) noexcept
    : locks_(std::exchange(other.locks_, {})), refused_(std::exchange(other.refused_, std::nullopt)) {}

FilesHeld& FilesHeld::operator=(FilesHeld&& other) noexcept {
    if (this != &other) {
        letGo();
        locks_ = std::exchange(other.locks_, {});
        refused_ = std::exchange(other.refused_, std::nullopt);
    }
    return *this;
}

void FilesHeld::take(FilesHeld&& more) {
    locks_.insert(locks_.end(), more.locks_.begin(), more.locks_.end());
    more.locks_.clear();
}

void FilesHeld::letGo() {
    std::map<QString, HeldLock>& held = heldLocks();
    for (const QString& lockPath : locks_) {
        const auto it = held.find(lockPath);
        if (it != held.end() && --it->second.holds == 0) held.erase(it);
    }
    locks_.clear();
}

bool holdRunFiles(App app, const std::vector<FileToWrite>& files, const QString& messageTitle) {
    letGoRunFiles(app);
    if (!filesWritable(false, files, messageTitle)) return false;
    FilesHeld held(files);
    if (!held.held()) {
        refuseStart(false, *held.refused(), messageTitle);
        return false;
    }
    runHolds()[std::size_t(appIndex(app))] = std::move(held);
    return true;
}

bool holdMoreRunFiles(App app, const std::vector<FileToWrite>& files, const QString& messageTitle) {
    if (!filesWritable(false, files, messageTitle)) return false;
    FilesHeld more(files);
    if (!more.held()) {
        refuseStart(false, *more.refused(), messageTitle);
        return false;
    }
    runHolds()[std::size_t(appIndex(app))].take(std::move(more));
    return true;
}

void letGoRunFiles(App app) { runHolds()[std::size_t(appIndex(app))] = FilesHeld(); }
// ---- what a start keeps of a run stopped short ------------------------------------------------------------

namespace {

const QString kStampFormat = QStringLiteral("yyyy-MM-dd HH-mm-ss");
const QString kTemporaryEnd = QStringLiteral(".tmp-XXXXXX");

// "<base> <what> <stamp>[ (n)].<extension>", <base> shortened until the name, and the temporary a whole write
// of it goes through, is one its folder takes.
QString asideName(QString base, const QString& what, const QString& stamp, int n, const QString& extension) {
    QString tail = QLatin1Char(' ') + what + QLatin1Char(' ') + stamp;
    if (n > 1) tail += QStringLiteral(" (%1)").arg(n);
    if (!extension.isEmpty()) tail += QLatin1Char('.') + extension;
    while (!base.isEmpty() && !files::nameFitsWholeWrite(base + tail)) base.chop(1);
    return base + tail;
}

bool anyThere(const QStringList& paths) {
    return std::any_of(paths.begin(), paths.end(), [](const QString& p) {
        const QFileInfo f(p);
        return f.exists() || f.isSymLink();
    });
}

// The names `paths` take aside, one number for all of them, none of them taken.
QStringList asidePaths(const QStringList& paths, const QString& what, const QDateTime& when) {
    const QString stamp = when.toString(kStampFormat);
    for (int n = 1;; ++n) {
        QStringList names;
        for (const QString& p : paths) {
            const QFileInfo f(p);
            names << f.absolutePath() + QLatin1Char('/') + asideName(f.completeBaseName(), what, stamp, n, f.suffix());
        }
        if (!anyThere(names)) return names;
    }
}

// The file at `from` renamed `to` (never over a file there).
bool moveTo(const QString& from, const QString& to, files::FileError* err) {
    return files::addSecondName(from, to, err) && files::removeFile(from, err);
}

// The results a write left whole as the temporary `temp` (its lock free, its rows a results file's, ending
// as a whole write ends), put in place or kept aside; its line, empty when it is no such file.
QString keepWholeResultsTemporary(const QString& temp, QHash<QString, RunResults>& keptWhole) {
    const QFileInfo info(temp);
    RunResults results;
    const std::optional<QByteArray> bytes = files::readFileWhole(temp);
    if (files::heldByAppend(temp) || !bytes || !bytes->endsWith("\r\n") || !parseResultsCsv(*bytes, results) ||
        results.empty())
        return {};
    const QString name = info.fileName();
    const QString target = info.absolutePath() + QLatin1Char('/') + name.mid(1, name.size() - 1 - kTemporaryEnd.size());
    const bool inPlace = !anyThere({target});
    const QString kept =
        inPlace ? target : asidePaths({target}, QStringLiteral("results"), info.lastModified()).first();
    files::FileError err;
    if (!moveTo(temp, kept, &err))
        return QStringLiteral("the whole results %1 a write left could not be kept as %2: %3")
            .arg(native(temp), native(kept), err.text());
    keptWhole.insert(target, results);
    return inPlace ? QStringLiteral("%1: the whole results a write left as its temporary are put in place")
                         .arg(native(kept))
                   : QStringLiteral("the whole results a write of %1 left as its temporary are kept as %2")
                         .arg(native(target), native(kept));
}

// The results file at `path` holds every entry of `part` (a journal's): its points are kept there already.
bool keptIn(const QString& path, const RunResults& part) {
    RunResults whole;
    return QFileInfo(path).isFile() && readResultsFile(path, whole) && holdsEveryEntry(whole, part);
}

// Where a start keeps the points of the journal at `journalPath` as its run's partial results: a file of
// that name an earlier start kept that holds every entry already (`already`: a start killed before it
// removed the journal), else the first name free.
struct PartialResults {
    QString path;
    bool already = false;
};
PartialResults partialResultsOf(const QFileInfo& journal, const RunResults& measured) {
    const QString stamp = journal.lastModified().toString(kStampFormat);
    for (int n = 1;; ++n) {
        const QString path =
            journal.absolutePath() + QLatin1Char('/') +
            asideName(journal.completeBaseName(), QStringLiteral("partial results"), stamp, n, QStringLiteral("csv"));
        if (!anyThere({path})) return {path, false};
        if (keptIn(path, measured)) return {path, true};
    }
}

// Where a start keeps the points of an appended run's journal: the results file its report's header names
// (`resultsPath`), where they are kept already (a start killed before it closed the report) or where there is
// none yet, so that every file the report names is there; else as partialResultsOf.
PartialResults partialResultsOfAppendedRun(const QFileInfo& journal, const QString& resultsPath,
                                           const RunResults& measured) {
    if (keptIn(resultsPath, measured)) return {resultsPath, true};
    if (!anyThere({resultsPath})) return {resultsPath, false};
    return partialResultsOf(journal, measured);
}

// The report at `path` ends with its end block (model::reportEndOf); a report that cannot be read is taken as
// closed (it is never written to).
bool reportClosed(const QString& path) {
    const std::optional<QByteArray> bytes = files::readFileWhole(path);
    return !bytes || reportEndOf(QString::fromLatin1(*bytes)).ended;
}

// The report of the test whose journal is at `journalPath` (a report beside it of its name, or the report a run
// appended to it is in); empty when there is none (a calibration's journal: its report is named at its end).
QString reportOfJournal(const QFileInfo& journal) {
    const QString base = journal.absolutePath() + QLatin1Char('/') + journal.completeBaseName();
    for (const QString& path : {base + QStringLiteral(".txt"), base})
        if (QFileInfo(path).isFile() && fileBesideReport(path, QStringLiteral("journal")) == journal.filePath())
            return path;
    return reportOfAppendedRun(journal.filePath());  // a run appended to a report kept
}

// The report of a test its program left mid-run closed as an abort closes it: its end block at `at` (the last
// entry recorded), saying how and where the test ended and what it did not test, and after it the lines the test's
// end adds (`endLines`: the EUT's NOGO lines its journal states). What the start says of it: that it is closed,
// or why it is not (empty, cut: it is left as it is); empty when there is no report to close or it is closed
// already (a start killed after closing it).
QString closeReportOfProgramEnded(const QString& reportPath, const TestEnding& ending, const ResultTime& at,
                                  const QStringList& endLines = {}) {
    if (reportPath.isEmpty() || ending.calibration) return {};
    const QString shown = native(reportPath);
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(reportPath, &err);
    if (!bytes)
        return QStringLiteral("its report %1 could not be read and is left as it is: %2").arg(shown, err.text());
    if (const QString cut = reportCutWhy(*bytes); !cut.isEmpty())
        return QStringLiteral("its report %1 %2; it is left as it is, its end not written").arg(shown, cut);
    // closed already (a start killed before the journal went): said as closed when it says the same
    if (const ReportEnd end = reportEndOf(QString::fromLatin1(*bytes)); end.ended)
        return end.how == ending.how ? QStringLiteral("its report %1 ends saying so").arg(shown) : QString();
    const QString block =
        reportEndBlock(at.time, float(std::max(at.elapsedS, 0.0)),
                       {ending.how, ending.untested.isEmpty() ? QString() : ending.untestedLine()}, false);
    const QString lines =
        endLines.isEmpty() ? block : block + QStringLiteral("\r\n") + endLines.join(QStringLiteral("\r\n"));
    if (!files::appendTextLine(reportPath, lines, &err))
        return QStringLiteral("its report %1 could not be closed: %2").arg(shown, err.text());
    return QStringLiteral("its report %1 ends saying so").arg(shown);
}

// The time of the last entry of results that hold one.
ResultTime lastEntryTime(const RunResults& results) {
    const std::vector<RunResults::Entry> entries = results.byTime();
    return entries.back().point ? entries.back().point->at : entries.back().event->at;
}

// The journal of a test its program left after its report's header, before its results began (in its start
// delay, while its generator was linked): its report closed as a run's that ended before its first point, its
// range as set not tested, at the time the journal was written; then the journal goes.
// A test the unattended plan gave up (`givenUpWhy`: why its run did not start) is closed as said of it, now.
QString closeTestStoppedBeforeItsResults(const QFileInfo& journal, const QString& reportPath,
                                         const std::vector<TestSpan>& range, const QString& givenUpWhy = {}) {
    RunResults nothing;
    TestEnding ending = closeResultsOfProgramEnded(nothing, range, QString());
    ResultTime at{journal.lastModified(), 0};
    if (!givenUpWhy.isEmpty()) {
        ending.how = givenUpBeforeFirstPointLine(givenUpWhy);
        at.time = QDateTime::currentDateTime();
    }
    const QString report = closeReportOfProgramEnded(reportPath, ending, at);
    files::removeFile(journal.filePath());
    const QString line = QStringLiteral(
                             "removed %1, the results journal of the run \"%2\" that stopped before its first point, "
                             "before it recorded anything")
                             .arg(native(journal.filePath()), journal.completeBaseName());
    return report.isEmpty() ? line : line + QStringLiteral("; ") + report;
}

// keepStoppedRunJournal; a journal whose every entry a results file holds already (whole results a temporary
// put in place or aside this start, `keptWhole`; the results in place, a run killed before it removed its
// journal; partial results an earlier start kept, a start killed before it removed it) goes, told once. The
// partial results are written whole, and the report closed, before the journal goes: a start that cannot
// write them (a full disk) leaves the journal as it is.
QString keepJournal(const QString& journalPath, const QHash<QString, RunResults>& keptWhole, bool closeReport) {
    const QFileInfo info(journalPath);
    if (!info.isFile() || info.isSymLink() || files::heldByAppend(journalPath)) return {};
    const QString shown = native(journalPath);
    const QString title = info.completeBaseName();
    const QString resultsPath = info.absolutePath() + QLatin1Char('/') + title + QStringLiteral(".csv");
    files::FileError err;
    const std::optional<QByteArray> bytes = files::readFileWhole(journalPath, &err);
    if (!bytes)
        return QStringLiteral(
                   "the results journal %1 of a run stopped short could not be read and is left as it is: %2")
            .arg(shown, err.text());
    RunResults results;
    JournalStatements said;
    const bool recorded = parseResultsJournal(*bytes, results, &said);
    // a test's journal begins with its report's header: whatever it holds, the test began and its report is closed
    const QString testReport = closeReport ? reportOfJournal(info) : QString();
    if (!recorded && !testReport.isEmpty()) return closeTestStoppedBeforeItsResults(info, testReport, said.range);
    // the statements a run begins with alone: a run that measured nothing
    if (!recorded || (testReport.isEmpty() && !recordedBeyondItsStatements(results))) {
        files::removeFile(journalPath);
        return QStringLiteral("removed %1, the results journal of a run that measured nothing").arg(shown);
    }
    // by what they hold, not by how many: whole results of another run of the title keep none of this one's
    if (const auto whole = keptWhole.constFind(resultsPath);
        whole != keptWhole.constEnd() && holdsEveryEntry(*whole, results)) {
        files::removeFile(journalPath);
        return QStringLiteral("removed %1: the whole results kept hold every entry of it").arg(shown);
    }
    // a run appended to a report keeps its points in the results its header names, whole or partial
    const bool appended = !testReport.isEmpty() && QFileInfo(testReport).completeBaseName() != title;
    if (keptIn(resultsPath, results) && (!appended || reportClosed(testReport))) {
        files::removeFile(journalPath);
        return QStringLiteral("removed %1: the results %2 hold every entry of it").arg(shown, native(resultsPath));
    }
    const PartialResults partial =
        appended ? partialResultsOfAppendedRun(info, resultsPath, results) : partialResultsOf(info, results);
    const qsizetype measured = qsizetype(results.points().size());
    // a run that ended (its results file not written) has its end in it; one the program's end stopped gets it
    std::optional<TestEnding> ending;
    if (!said.runEnded) ending = closeResultsOfProgramEnded(results, said.range, QFileInfo(partial.path).fileName());
    if (!partial.already && !writeResultsCsv(results, partial.path, &err))
        return QStringLiteral(
                   "the results journal %1 of a run stopped short is left as it is: its partial results %2 "
                   "could not be written: %3")
            .arg(shown, native(partial.path), err.text());
    const QString report =
        ending && closeReport ? closeReportOfProgramEnded(testReport, *ending, lastEntryTime(results), said.reportLines)
                              : QString();
    files::removeFile(journalPath);
    // told once: a start killed before the journal went told nothing of the partial results it kept
    const QString line = measured > 0
                             ? QStringLiteral(
                                   "the run \"%1\" stopped before its end: the %2 points it measured are kept as "
                                   "its partial results %3")
                                   .arg(title)
                                   .arg(measured)
                                   .arg(native(partial.path))
                             : QStringLiteral(
                                   "the run \"%1\" stopped before its first point: what it recorded is kept as its "
                                   "partial results %2")
                                   .arg(title, native(partial.path));
    return report.isEmpty() ? line : line + QStringLiteral("; ") + report;
}

// What a test's report at `path` lost ("is empty: ...", reportCutWhy), when it is one ("<title>.txt"); empty
// otherwise.
QString reportCutOf(const QString& path) {
    if (!path.endsWith(QStringLiteral(".txt"), Qt::CaseInsensitive) || !QFileInfo(path).isFile()) return {};
    const std::optional<QByteArray> bytes = files::readFileWhole(path);
    return bytes ? reportCutWhy(*bytes) : QString();
}

}  // namespace

KeptAside keepAside(const QStringList& paths, const QString& what) {
    KeptAside out;
    QStringList there;
    QDateTime latest;
    for (const QString& p : paths) {
        const QFileInfo f(files::resolveNoCase(p));
        if (!f.exists() && !f.isSymLink()) continue;
        there << f.absoluteFilePath();
        if (!latest.isValid() || f.lastModified() > latest) latest = f.lastModified();
    }
    if (there.isEmpty()) return out;
    if (!latest.isValid()) latest = QDateTime::currentDateTime();
    const QStringList names = asidePaths(there, what, latest);
    for (qsizetype i = 0; i < there.size(); ++i) {
        files::FileError err;
        const QString cut = reportCutOf(there[i]);
        if (moveTo(there[i], names[i], &err)) {
            out.paths << names[i];
            if (!cut.isEmpty()) out.cut << QStringLiteral("its report %1, kept aside, %2").arg(native(names[i]), cut);
        } else if (out.problem.isEmpty())
            out.problem = QStringLiteral("%1 could not be kept aside as %2: %3")
                              .arg(native(there[i]), native(names[i]), err.text());
    }
    return out;
}

// a run about to begin a journal of its name has begun its report anew: that report is its own
QString keepStoppedRunJournal(const QString& journalPath) { return keepJournal(journalPath, {}, false); }

QString closeRunGivenUp(const QString& reportPath, const QString& why) {
    const QString journalPath = resultsJournalPath(reportPath);
    runJournal().letGo(journalPath);
    const QFileInfo info(journalPath);
    if (!info.isFile() || info.isSymLink() || files::heldByAppend(journalPath)) return {};
    const std::optional<QByteArray> bytes = files::readFileWhole(journalPath);
    RunResults results;
    JournalStatements said;
    // a run that recorded anything began: its journal is kept as any run's stopped short
    if (!bytes || parseResultsJournal(*bytes, results, &said) || reportOfJournal(info).isEmpty()) return {};
    return closeTestStoppedBeforeItsResults(info, reportOfJournal(info), said.range, why);
}

QStringList keepRunsStoppedShort(const QString& folder) {
    QStringList lines;
    QHash<QString, RunResults> keptWhole;
    const QDir dir(folder);
    for (const QString& name :
         dir.entryList({QStringLiteral(".*.csv") + kTemporaryEnd.left(5) + QStringLiteral("??????")},
                       QDir::Files | QDir::Hidden, QDir::Name))
        if (const QString line = keepWholeResultsTemporary(dir.filePath(name), keptWhole); !line.isEmpty())
            lines << line;
    for (const QString& name : dir.entryList({QStringLiteral("*.journal")}, QDir::Files, QDir::Name))
        if (const QString line = keepJournal(dir.filePath(name), keptWhole, true); !line.isEmpty()) lines << line;
    return lines;
}

}  // namespace tarvo::model
