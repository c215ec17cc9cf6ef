#pragma once
// Whole-file reads and writes with the error numbers the windows show.
//
// Every file the program writes is written whole: a temporary file in the same
// folder, flushed to disk, then renamed over the target. A failed write leaves
// the old file as it was and no temporary file behind. Appending a log line is
// the one write that is not whole.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

namespace tarvo::files {

struct FileError {
    int number = 0;
    QString description;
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

// Writes `bytes` as the whole content of `path`. The target is resolved without
// case first, so a file whose name matches without case is overwritten.
bool writeFileWhole(const QString& path, const QByteArray& bytes, FileError* err = nullptr);

// The temporary file a whole write of `fileName` goes through in the same folder: ".<name>.tmp-XXXXXX"
// (mkstemp fills the X's).
QString temporaryNameOf(const QString& fileName);
// The most bytes a name in a folder has on the file systems the program writes to (NAME_MAX).
constexpr int MostNameBytes = 255;
// Whether a file of this name can be written whole: its temporary's name, in the bytes the file system
// sees, is at most MostNameBytes.
bool nameFitsWholeWrite(const QString& fileName);

// What a probe of a folder writes: a page.
constexpr qsizetype ProbeBytes = 4096;
// Whether `path` can be written whole now, without touching it: its folder is there, a file there is a
// regular file that may be written, and a temporary file of its name takes ProbeBytes in the folder
// (made, flushed to disk, removed). False with the error its write would meet (a full disk 61, a
// read-only folder 70, a name too long 75).
bool canWriteWhole(const QString& path, FileError* err = nullptr);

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

// Appends one Windows-1252 line with CR LF; creates the file when absent.
bool appendTextLine(const QString& path, const QString& line, FileError* err = nullptr);

}  // namespace tarvo::files
