#include "platform/files/fileio.h"

#include "platform/files/folderway.h"
#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace tarvo::files {

namespace {

struct ErrorText {
    int number;
    const char* description;
};

constexpr ErrorText kErrorTexts[] = {
    {ErrFileTooLarge, "File too large"},        {ErrFileNotFound, "File not found"},
    {ErrDeviceIO, "Device I/O error"},          {ErrDiskFull, "Disk full"},
    {ErrPermissionDenied, "Permission denied"}, {ErrPathFileAccess, "Path/File access error"},
    {ErrPathNotFound, "Path not found"},
};

void report(FileError* err, const FileError& error) {
    if (err) *err = error;
}

void clear(FileError* err) {
    if (err) *err = FileError{};
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

bool isFolder(const QString& path) {
    struct stat st;
    return ::stat(nativePath(path).constData(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Mode for a new file: what the process's mask lets through of rw-rw-rw-.
mode_t newFileMode() {
    mode_t mask = 022;
    if (FILE* status = std::fopen("/proc/self/status", "r")) {
        char line[256];
        while (std::fgets(line, sizeof line, status)) {
            unsigned value = 0;
            if (std::sscanf(line, "Umask: %o", &value) == 1) {
                mask = mode_t(value);
                break;
            }
        }
        std::fclose(status);
    }
    return 0666 & ~mask;
}

std::atomic<qint64> fileSyncs{0};
std::atomic<qint64> folderSyncs{0};

// A file's bytes on the disk (with its size and times for fsync, without them for fdatasync).
int syncFile(int fd, bool dataOnly = false) {
    ++fileSyncs;
    return dataOnly ? ::fdatasync(fd) : ::fsync(fd);
}

// The names in a folder on the disk: a file made or renamed there outlasts a power cut.
void syncFolder(int folder) {
    ++folderSyncs;
    ::fsync(folder);
}

bool writeAll(int fd, const char* data, qsizetype len) {
    while (len > 0) {
        const ssize_t n = ::write(fd, data, size_t(len));
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        len -= n;
    }
    return true;
}

bool isLink(const QString& path) {
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool isTemporaryName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^\\..+\\.tmp-[A-Za-z0-9]{6}$"));
    return pattern.match(name).hasMatch();
}

// Holds a temporary's lock (a second descriptor of it) until the write is done, renamed or removed.
class TemporaryLock {
public:
    explicit TemporaryLock(int fd) : fd_(::flock(fd, LOCK_EX | LOCK_NB) == 0 ? ::dup(fd) : -1) {}
    ~TemporaryLock() {
        if (fd_ >= 0) ::close(fd_);
    }
    TemporaryLock(const TemporaryLock&) = delete;
    TemporaryLock& operator=(const TemporaryLock&) = delete;

private:
    int fd_;
};

// The temporary's name with its six X's for mkstemp, in the bytes the file system sees: ".<name>.tmp-XXXXXX",
// the name cut short (at a whole letter) where the whole would be longer than a folder takes. A file whose
// name leaves no room for the 12 bytes (a title an earlier version took) is still written whole.
QByteArray temporaryPatternFor(const QString& fileName) {
    const QByteArray whole = nativePath(temporaryNameOf(fileName));
    if (whole.size() <= MostNameBytes) return whole;
    const QByteArray end = nativePath(temporaryNameOf(QString()));  // ".<>.tmp-XXXXXX" less the name
    QString shortened = fileName;
    while (!shortened.isEmpty() && nativePath(shortened).size() + end.size() > MostNameBytes)
        shortened.chop(shortened.size() > 1 && shortened.back().isLowSurrogate() ? 2 : 1);
    return nativePath(temporaryNameOf(shortened));
}

// A new temporary of the writer's own pattern in the folder, as mkstemp makes one but relative to the
// folder's descriptor: never a name that was there (O_EXCL), never through a link.
Descriptor makeTemporaryIn(int folder, const QString& fileName, QByteArray* name) {
    static const char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    const QByteArray pattern = temporaryPatternFor(fileName);
    for (int attempt = 0; attempt < 100; ++attempt) {
        QByteArray tried = pattern;
        for (qsizetype i = tried.size() - 6; i < tried.size(); ++i)
            tried[i] = kLetters[QRandomGenerator::global()->bounded(int(sizeof kLetters) - 1)];
        const int fd = ::openat(folder, tried.constData(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            *name = tried;
            return Descriptor(fd);
        }
        if (errno != EEXIST) return {};
    }
    return {};
}

// The temporary file a whole write of a file goes through, made in the file's folder as folderway.h opens
// it: every step of the write is made relative to that folder's descriptor.
struct Temporary {
    FileFolder place;
    Descriptor file;  // not open: none (the error says why)
    QByteArray name;  // its name in the folder
    bool exists = false;
    struct stat existing {};
};

// The temporary file for a whole write of `path`, when the write may replace what is there: its folder is
// there, no link on its way or at the file that the write refuses, and a file there is a regular file that
// may be written (a read-only file stays as it is, as an open for writing would refuse it).
Temporary temporaryBeside(const QString& path, Links links, FileError* err) {
    Temporary t;
    t.place = fileFolderOf(path, links, err);
    if (!t.place.open()) return t;
    if (t.place.name.size() > MostNameBytes) {  // its temporary would be made, the rename would fail
        report(err, fileErrorFromErrno(ENAMETOOLONG));
        return t;
    }
    const int folder = t.place.fd();
    const char* name = t.place.name.constData();
    t.exists = ::fstatat(folder, name, &t.existing, t.place.refusesLinks ? AT_SYMLINK_NOFOLLOW : 0) == 0;
    if (t.exists && S_ISLNK(t.existing.st_mode)) {
        report(err, linkRefused(t.place.filePath()));
        return t;
    }
    if (t.exists && !S_ISREG(t.existing.st_mode)) {
        report(err, makeFileError(ErrPathFileAccess));
        return t;
    }
    if (t.exists && ::faccessat(folder, name, W_OK, 0) != 0) {
        report(err, fileErrorFromErrno(errno));
        return t;
    }
    t.file = makeTemporaryIn(folder, t.place.fileName, &t.name);
    if (!t.file.open()) report(err, fileErrorFromErrno(errno));
    return t;
}

}  // namespace

QString linkOnTheWay(const QString& path) {
    const QString target = absoluteResolved(path);
    const QString top = QDir::cleanPath(QFileInfo(programFolder()).absoluteFilePath());
    QStringList way{target};
    QString folder = QFileInfo(target).absolutePath();
    way.prepend(folder);
    while (folder.startsWith(top + QLatin1Char('/'))) {
        folder = QFileInfo(folder).absolutePath();
        if (folder.startsWith(top + QLatin1Char('/'))) way.prepend(folder);
    }
    for (const QString& step : way)
        if (isLink(step)) return QDir::toNativeSeparators(step);
    return {};
}

FileError linkRefused(const QString& link) {
    const QString shown = QDir::toNativeSeparators(link);
    return {ErrPathFileAccess,
            QStringLiteral("%1: %2 is a symbolic link").arg(fileErrorDescription(ErrPathFileAccess), shown), shown};
}

QString FileError::text() const { return description + QStringLiteral("  -  ") + QString::number(number); }

QString fileErrorDescription(int number) {
    for (const ErrorText& e : kErrorTexts) {
        if (e.number == number) return QString::fromLatin1(e.description);
    }
    return QString();
}

FileError makeFileError(int number) { return FileError{number, fileErrorDescription(number)}; }

FileError fileErrorFromErrno(int errnoValue) {
    switch (errnoValue) {
        case ENOSPC:
        case EDQUOT:
        case EFBIG: return makeFileError(ErrDiskFull);
        case EACCES:
        case EPERM:
        case EROFS:
        case ETXTBSY: return makeFileError(ErrPermissionDenied);
        case ENOENT:
        case ENOTDIR: return makeFileError(ErrPathNotFound);
        case EIO: return makeFileError(ErrDeviceIO);
        case ENAMETOOLONG: {
            FileError e = makeFileError(ErrPathFileAccess);
            e.description +=
                QStringLiteral(": the file's name is longer than the file system takes (%1 bytes)").arg(MostNameBytes);
            return e;
        }
        default: return makeFileError(ErrPathFileAccess);
    }
}

bool writeFileWhole(const QString& path, const QByteArray& bytes, FileError* err, Links links) {
    clear(err);
    Temporary temp = temporaryBeside(path, links, err);
    if (!temp.file.open()) return false;
    const int folder = temp.place.fd();
    const int fd = temp.file.fd();
    // held through the rename: a start tidying the folder leaves this temporary alone meanwhile
    const TemporaryLock lock(fd);
    const mode_t mode = temp.exists ? (temp.existing.st_mode & 07777) : newFileMode();
    ::fchmod(fd, mode);  // a file system that keeps no modes is no failure
    bool ok = writeAll(fd, bytes.constData(), bytes.size()) && syncFile(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(temp.file.release()) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::renameat(folder, temp.name.constData(), folder, temp.place.name.constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlinkat(folder, temp.name.constData(), 0);
        report(err, fileErrorFromErrno(failure));
        return false;
    }
    syncFolder(folder);  // the rename itself made durable
    return true;
}

QString temporaryNameOf(const QString& fileName) { return QLatin1Char('.') + fileName + QLatin1String(".tmp-XXXXXX"); }

bool nameFitsWholeWrite(const QString& fileName) {
    return nativePath(temporaryNameOf(fileName)).size() <= MostNameBytes;
}

bool canWriteWhole(const QString& path, FileError* err, Links links) {
    clear(err);
    Temporary temp = temporaryBeside(path, links, err);
    if (!temp.file.open()) return false;
    const TemporaryLock lock(temp.file.fd());  // a start tidying the folder leaves it alone meanwhile
    static const QByteArray page(ProbeBytes, ' ');
    const bool ok = writeAll(temp.file.fd(), page.constData(), page.size()) && syncFile(temp.file.fd()) == 0;
    const int failure = ok ? 0 : errno;
    ::close(temp.file.release());
    ::unlinkat(temp.place.fd(), temp.name.constData(), 0);
    if (!ok) report(err, fileErrorFromErrno(failure));
    return ok;
}

namespace {

// Reads at most `limit` bytes from the start of the file. With `refuseLonger`, a file with more than
// `limit` bytes is refused (ErrFileTooLarge) and nothing of it is kept.
std::optional<QByteArray> readUpTo(const QString& path, qint64 limit, bool refuseLonger, FileError* err) {
    clear(err);
    if (path.isEmpty()) {
        report(err, makeFileError(ErrFileNotFound));
        return std::nullopt;
    }
    const QString target = absoluteResolved(path);
    // A folder, pipe or device is no file to read (and a pipe would block).
    struct stat st;
    if (::stat(nativePath(target).constData(), &st) == 0 && !S_ISREG(st.st_mode)) {
        report(err, makeFileError(ErrPathFileAccess));
        return std::nullopt;
    }
    const int fd = ::open(nativePath(target).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        const int failure = errno;
        if (failure == ENOENT && isFolder(QFileInfo(target).absolutePath()))
            report(err, makeFileError(ErrFileNotFound));
        else
            report(err, fileErrorFromErrno(failure));
        return std::nullopt;
    }
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        report(err, makeFileError(ErrPathFileAccess));
        return std::nullopt;
    }
    limit = std::max<qint64>(0, limit);
    if (refuseLonger && qint64(st.st_size) > limit) {
        ::close(fd);
        report(err, makeFileError(ErrFileTooLarge));
        return std::nullopt;
    }
    QByteArray content;
    content.reserve(qsizetype(std::min<qint64>(std::max<qint64>(st.st_size, 0), limit)));
    char buffer[65536];
    // One byte past the limit tells a file that grew while it was read.
    const qint64 wanted = refuseLonger ? limit + 1 : limit;
    while (content.size() < wanted) {
        const ssize_t n = ::read(fd, buffer, size_t(std::min<qint64>(qint64(sizeof buffer), wanted - content.size())));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            const int failure = errno;
            ::close(fd);
            report(err, fileErrorFromErrno(failure));
            return std::nullopt;
        }
        content.append(buffer, qsizetype(n));
    }
    ::close(fd);
    if (refuseLonger && content.size() > limit) {
        report(err, makeFileError(ErrFileTooLarge));
        return std::nullopt;
    }
    return content;
}

}  // namespace

std::optional<QByteArray> readFileWhole(const QString& path, FileError* err, qint64 maxBytes) {
    return readUpTo(path, maxBytes, true, err);
}

std::optional<QByteArray> readFileStart(const QString& path, qint64 count, FileError* err) {
    return readUpTo(path, count, false, err);
}

QStringList readTextLines(const QString& path, bool* ok, FileError* err) {
    const std::optional<QByteArray> content = readFileWhole(path, err);
    if (ok) *ok = content.has_value();
    if (!content) return {};
    return splitTextLines(*content);
}

// CR LF, a bare LF and a bare CR each end a line. A last line without a line
// end counts; nothing after a final line end makes no extra line.
QStringList splitTextLines(const QByteArray& content) {
    QStringList lines;
    qsizetype start = 0;
    const qsizetype n = content.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char c = content.at(i);
        if (c != '\n' && c != '\r') continue;
        lines.append(fromCp1252(content.mid(start, i - start)));
        if (c == '\r' && i + 1 < n && content.at(i + 1) == '\n') ++i;
        start = i + 1;
    }
    if (start < n) lines.append(fromCp1252(content.mid(start)));
    return lines;
}

namespace {

// The names in an open folder, in byte order.
QList<QByteArray> namesIn(int folder) {
    QList<QByteArray> names;
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return names;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) names << QByteArray(entry->d_name);
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

}  // namespace

LeftTemporaries removeLeftTemporaries(const QString& folder) {
    LeftTemporaries out;
    const Descriptor dir = openFolderRefusingLinks(folder, nullptr);
    if (!dir.open()) return out;  // not there, or reached through a link: a folder of somewhere else
    for (const QByteArray& native : namesIn(dir.fd())) {
        const QString name = QFile::decodeName(native);
        if (!isTemporaryName(name)) continue;
        const QString path = QDir(folder).filePath(name);
        const Descriptor file(::openat(dir.fd(), native.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!file.open()) continue;  // a link, or gone meanwhile
        struct stat st;
        // its lock free: the write that made it has ended without its rename
        if (::fstat(file.fd(), &st) == 0 && S_ISREG(st.st_mode) && ::flock(file.fd(), LOCK_EX | LOCK_NB) == 0) {
            if (::unlinkat(dir.fd(), native.constData(), 0) == 0)
                out.removed << path;
            else if (errno != ENOENT)
                out.left << path;
        }
    }
    return out;
}

bool writeTextLines(const QString& path, const QStringList& lines, FileError* err) {
    QByteArray content;
    for (const QString& line : lines) {
        content += toCp1252(line);
        content += "\r\n";
    }
    return writeFileWhole(path, content, err);
}

namespace {

// The file a line is appended to, opened in its folder as folderway.h opens it (never through a link under
// the program folder): created when absent (`created` says so).
Descriptor openToAppend(const FileFolder& place, bool* created, FileError* err) {
    const int flags = O_WRONLY | O_APPEND | O_NONBLOCK | O_CLOEXEC | (place.refusesLinks ? O_NOFOLLOW : 0);
    const char* name = place.name.constData();
    *created = false;
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 2; ++attempt) {
        fd = ::openat(place.fd(), name, flags);
        if (fd >= 0 || errno != ENOENT) break;
        fd = ::openat(place.fd(), name, flags | O_CREAT | O_EXCL, 0666);
        *created = fd >= 0;
        if (fd < 0 && errno != EEXIST) break;  // EEXIST: made meanwhile by another, opened as it is
    }
    if (fd >= 0) return Descriptor(fd);
    const int failure = errno;
    struct stat st;
    if (place.refusesLinks && ::fstatat(place.fd(), name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
        report(err, linkRefused(place.filePath()));
    else
        report(err, fileErrorFromErrno(failure));
    return {};
}

// Appends `bytes` whole at the end of the open file, `toDisk` on the disk before it returns; bytes that cannot
// all be written are taken back (the file's old size restored). False with errno set when they were not.
bool appendWhole(int fd, const QByteArray& bytes, bool toDisk) {
    struct stat before;
    const off_t oldSize = ::fstat(fd, &before) == 0 ? before.st_size : -1;
    const bool ok = writeAll(fd, bytes.constData(), bytes.size()) && (!toDisk || syncFile(fd, true) == 0);
    if (ok) return true;
    const int failure = errno;
    if (oldSize >= 0 && ::ftruncate(fd, oldSize) != 0) {
        // the old size could not be restored: what is there stays, the failure is told all the same
    }
    errno = failure;
    return false;
}

// The file at `path` opened to append (openToAppend in its folder, reached as a write reaches it); `file`
// not open when it cannot be (the error says why).
struct AppendTarget {
    FileFolder place;
    Descriptor file;
    bool created = false;
};
AppendTarget openAppendTarget(const QString& path, FileError* err) {
    clear(err);
    AppendTarget t;
    t.place = fileFolderOf(path, Links::Follow, err);
    if (t.place.open()) t.file = openToAppend(t.place, &t.created, err);
    return t;
}

// One line appended whole at the end of the file at `path`, `toDisk` on the disk before it returns.
bool appendLine(const QString& path, const QString& line, bool toDisk, FileError* err) {
    AppendTarget t = openAppendTarget(path, err);
    if (!t.file.open()) return false;
    // a line that cannot be written whole is taken back, and a file this append created goes again, so a
    // full disk leaves no empty or half-written file; a line written to disk is there before the append
    // returns (a report's header and lines then outlast a power cut), a file made by it with its name
    bool ok = appendWhole(t.file.fd(), toCp1252(line) + "\r\n", toDisk);
    if (ok && toDisk && t.created) syncFolder(t.place.fd());
    int failure = ok ? 0 : errno;
    if (::close(t.file.release()) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok && t.created) ::unlinkat(t.place.fd(), t.place.name.constData(), 0);
    if (!ok) report(err, fileErrorFromErrno(failure));
    return ok;
}

}  // namespace

bool appendTextLine(const QString& path, const QString& line, FileError* err) {
    return appendLine(path, line, true, err);
}

bool appendLogLine(const QString& path, const QString& line, FileError* err) {
    return appendLine(path, line, false, err);
}

SyncCounts syncsSoFar() { return {fileSyncs.load(), folderSyncs.load()}; }

bool DurableAppend::open(const QString& path, FileError* err) {
    close();
    AppendTarget t = openAppendTarget(path, err);
    if (!t.file.open()) return false;
    if (::flock(t.file.fd(), LOCK_EX | LOCK_NB) != 0) {
        report(err, fileErrorFromErrno(EBUSY));  // another appends to it now
        return false;
    }
    if (t.created) syncFolder(t.place.fd());  // its name as durable as its records
    fd_ = t.file.release();
    folder_ = ::dup(t.place.fd());
    name_ = t.place.name;
    return true;
}

bool DurableAppend::append(const QByteArray& bytes, FileError* err) {
    clear(err);
    if (fd_ < 0) {
        report(err, makeFileError(ErrPathFileAccess));
        return false;
    }
    if (appendWhole(fd_, bytes, true)) return true;
    report(err, fileErrorFromErrno(errno));
    return false;
}

void DurableAppend::close() {
    if (fd_ >= 0) ::close(fd_);
    if (folder_ >= 0) ::close(folder_);
    fd_ = folder_ = -1;
}

void DurableAppend::closeAndRemove() {
    struct stat held, there;
    if (fd_ >= 0 && folder_ >= 0 && ::fstat(fd_, &held) == 0 &&
        ::fstatat(folder_, name_.constData(), &there, AT_SYMLINK_NOFOLLOW) == 0 && held.st_dev == there.st_dev &&
        held.st_ino == there.st_ino)
        ::unlinkat(folder_, name_.constData(), 0);
    close();
}

bool heldByAppend(const QString& path) {
    const FileFolder place = fileFolderOf(path, Links::Follow, nullptr, false);
    if (!place.open()) return false;
    const Descriptor file(::openat(place.fd(), place.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    return file.open() && ::flock(file.fd(), LOCK_EX | LOCK_NB) != 0;
}

bool removeFile(const QString& path, FileError* err) {
    clear(err);
    FileError reached;
    const FileFolder place = fileFolderOf(path, Links::Follow, &reached, false);
    if (!place.open()) {
        if (reached.number == ErrPathNotFound) return true;  // no folder, no file
        report(err, reached);
        return false;
    }
    struct stat st;
    if (::fstatat(place.fd(), place.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0) return true;
    if (S_ISDIR(st.st_mode)) {
        report(err, makeFileError(ErrPathFileAccess));
        return false;
    }
    if (::unlinkat(place.fd(), place.name.constData(), 0) == 0 || errno == ENOENT) return true;
    report(err, fileErrorFromErrno(errno));
    return false;
}

bool addSecondName(const QString& file, const QString& secondName, FileError* err) {
    clear(err);
    const FileFolder from = fileFolderOf(file, Links::Follow, err, false);
    if (!from.open()) return false;
    const FileFolder to = fileFolderOf(secondName, Links::Follow, err, false);
    if (!to.open()) return false;
    // a name already there, a link too, is never written through: the call fails
    if (::linkat(from.fd(), from.name.constData(), to.fd(), to.name.constData(), 0) == 0) return true;
    report(err, fileErrorFromErrno(errno));
    return false;
}

}  // namespace tarvo::files
