#pragma once
// Whole-file reads and writes with the error numbers the windows show.
//
// Every file the program writes is written whole: a temporary file in the same
// folder, flushed to disk, then renamed over the target. A failed write leaves
// the old file as it was and no temporary file behind. Appending a log line is
// the one write that is not whole; it reaches the disk before the append returns, too.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::files {

struct FileError {
    int number = 0;
    QString description;
    QString link = {};  // the symbolic link a write refused (linkRefused); empty for another failure
    // "Disk full  -  61"
    QString text() const;
};

// The error numbers of file failures.
enum FileErrorNumber : int {
    ErrFileTooLarge = 7,  // larger than a reader takes (it is not read at all)
    ErrFileNotFound = 53,
    ErrDeviceIO = 57,
    ErrDiskFull = 61,
    ErrPermissionDenied = 70,
    ErrPathFileAccess = 75,
    ErrPathNotFound = 76,
};

// Text of one of the numbers above ("Disk full"); empty for another number.
QString fileErrorDescription(int number);
FileError makeFileError(int number);
// Maps an errno value to the numbers above (ENOSPC -> 61, EACCES/EPERM/EROFS
// -> 70, ENOENT/ENOTDIR -> 76, EIO -> 57, anything else -> 75).
FileError fileErrorFromErrno(int errnoValue);

// Whether a write may go through a symbolic link. A write under the program folder never does, whatever
// it asks: the folders from the program folder down to the file's are opened one at a time without
// following a link, and the file is written relative to its folder's descriptor (platform/files/folderway.h),
// so a folder swapped for a link between a look and the write sends no byte elsewhere; a link on the way
// or at the file is refused (ErrPathFileAccess, the description naming the link) and nothing is written
// anywhere. Outside the program folder, Follow: a link names the file written (a lab's own file kept
// elsewhere on purpose); Refuse: neither the file nor its own folder may be a link.
enum class Links { Follow, Refuse };

// The first symbolic link a write refusing links finds on the way to `path` now, from the top down; empty
// when none. A look for a message: the writes themselves never rely on it.
QString linkOnTheWay(const QString& path);
// The refusal of a write through `link`: "Path/File access error: <link> is a symbolic link".
FileError linkRefused(const QString& link);

// Writes `bytes` as the whole content of `path`. The target is resolved without
// case first, so a file whose name matches without case is overwritten. The temporary file,
// ".<name>.tmp-XXXXXX" beside the target, is locked (flock) until it is renamed or removed.
bool writeFileWhole(const QString& path, const QByteArray& bytes, FileError* err = nullptr,
                    Links links = Links::Follow);

// The temporaries writeFileWhole left in `folder` when its write never ended (the program killed or the
// power lost before the rename): names of its own pattern only, regular files whose lock nobody holds
// (a write still going on, also another program's on a shared folder, holds it). Each is removed; those
// that cannot be removed (a read-only folder) are named in `left`. A folder reached through a symbolic
// link is left as it is.
struct LeftTemporaries {
    QStringList removed;
    QStringList left;
};
LeftTemporaries removeLeftTemporaries(const QString& folder);

// The temporary file a whole write of `fileName` goes through in the same folder: ".<name>.tmp-XXXXXX"
// (mkstemp fills the X's).
QString temporaryNameOf(const QString& fileName);
// The most bytes a name in a folder has on the file systems the program writes to (NAME_MAX).
constexpr int MostNameBytes = 255;
// Whether a name leaves its temporary the whole name above, at most MostNameBytes in the bytes the file
// system sees. The names the program makes itself (a title's files, a report kept aside) keep to it, as
// every earlier version's did; a longer name a lab already has is written whole all the same, through a
// temporary whose name is cut short.
bool nameFitsWholeWrite(const QString& fileName);

// What a probe of a folder writes: a page.
constexpr qsizetype ProbeBytes = 4096;
// Whether `path` can be written whole now, without touching it: its folder is there, a file there is a
// regular file that may be written, and a temporary file of its name takes ProbeBytes in the folder
// (made, flushed to disk, removed). False with the error its write with `links` would meet (a full disk
// 61, a read-only folder 70, a name too long 75, a link refused 75).
bool canWriteWhole(const QString& path, FileError* err = nullptr, Links links = Links::Follow);

// The most a whole-file reader takes: the program's files are far smaller, and a larger file (a wrong
// file chosen, a damaged disk) is refused instead of filling the memory.
constexpr qint64 MaxWholeFileBytes = qint64(64) << 20;

// Reads the whole file; never creates one. A missing file is 53 "File not found"; a file larger than
// `maxBytes` is not read (ErrFileTooLarge, "File too large").
std::optional<QByteArray> readFileWhole(const QString& path, FileError* err = nullptr,
                                        qint64 maxBytes = MaxWholeFileBytes);

// Reads the first `count` bytes of the file, or all of a shorter file; never creates one. A record
// reader asks for its record and one byte more, so it tells a longer file without reading it.
std::optional<QByteArray> readFileStart(const QString& path, qint64 count, FileError* err = nullptr);

// Windows-1252 lines; CR LF, a bare LF and a bare CR end a line. A last line
// without a line end is kept; the empty text after a final line end is not a line.
// A file larger than MaxWholeFileBytes is not read (*ok false, ErrFileTooLarge).
QStringList readTextLines(const QString& path, bool* ok = nullptr, FileError* err = nullptr);

// The lines of a Windows-1252 text, by the same rules as readTextLines.
QStringList splitTextLines(const QByteArray& content);

// Windows-1252 with CR LF after every line, written whole.
bool writeTextLines(const QString& path, const QStringList& lines, FileError* err = nullptr);

// Appends one Windows-1252 line with CR LF; creates the file when absent. Under the program folder never
// through a link (the file opened relative to its folder's descriptor, O_NOFOLLOW), as a whole write. The line
// is on the disk before it returns (fdatasync; a file it made, with its name in its folder): a report's lines
// outlast a power cut as a whole write does. For what a lab files: reports, results, records.
bool appendTextLine(const QString& path, const QString& line, FileError* err = nullptr);
// The same line appended the same way (whole or not at all, created when absent, never through a link under
// the program folder), without waiting for the disk: for a diagnostic log, written several times a point,
// whose last lines a power cut may take.
bool appendLogLine(const QString& path, const QString& line, FileError* err = nullptr);

// The syncs the writes above have asked of the disk in this process so far: a file's bytes (fsync,
// fdatasync) and a folder's names (the folder synced after a file was made or renamed in it). Each costs
// milliseconds on a disk; a test or a benchmark counts them to see which writes pay.
struct SyncCounts {
    qint64 files = 0;
    qint64 folders = 0;
};
SyncCounts syncsSoFar();

// A file appended to record by record, each record on the disk before append() returns (written, then
// fdatasync: a kill or a power cut after it keeps it), e.g. a run's results journal. Opened as a write
// opens its file (never through a link under the program folder), created when absent (its name made
// durable in its folder), and held open and locked (flock) until close(): a start tidying the folder
// (heldByAppend) leaves a file this program or another on a shared folder still appends to alone.
class DurableAppend {
public:
    DurableAppend() = default;
    ~DurableAppend() { close(); }
    DurableAppend(const DurableAppend&) = delete;
    DurableAppend& operator=(const DurableAppend&) = delete;

    bool open(const QString& path, FileError* err = nullptr);
    // The record written whole and on the disk, or taken back (a full disk leaves no half record).
    bool append(const QByteArray& bytes, FileError* err = nullptr);
    void close();
    // Closes it and removes the file it appended to from the folder it was opened in (never through a link
    // laid since; a file put at its name since is left).
    void closeAndRemove();
    bool isOpen() const { return fd_ >= 0; }

private:
    int fd_ = -1;
    int folder_ = -1;
    QByteArray name_;
};
// Whether a DurableAppend (of this program or another) holds the file at `path` now.
bool heldByAppend(const QString& path);

// Makes `folder` and the folders missing on its way (as mkdir -p): under the program folder one at a time
// from the program folder down, never through a link (refused as a write refuses it); outside, the path as
// given. True when the folder is there.
bool makeFolder(const QString& folder, FileError* err = nullptr);

// Removes the file at `path` (found without case): a link there is taken away itself, never what it
// names; under the program folder never through a link on the way. True when no file is there now; a
// folder at `path` is not removed (ErrPathFileAccess).
bool removeFile(const QString& path, FileError* err = nullptr);

// Gives the file at `file` a second name `secondName` (a hard link: the same bytes), both reached as a
// write reaches them; a name already there is never written over.
bool addSecondName(const QString& file, const QString& secondName, FileError* err = nullptr);

}  // namespace tarvo::files
