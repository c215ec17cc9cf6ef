#include "model/filestowrite.h"

#include "model/calhistory.h"
#include "model/reportnumber.h"
#include "model/results.h"
#include "model/testfacts.h"
#include "platform/files/filelock.h"
#include "platform/files/programfolder.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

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
    return file.absolutePath() + QStringLiteral("/.") + file.completeBaseName().toLower() + QStringLiteral(".lock");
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

void letGoRunFiles(App app) { runHolds()[std::size_t(appIndex(app))] = FilesHeld(); }

}  // namespace tarvo::model
