#include "platform/files/fileio.h"

#include "platform/files/programfolder.h"
#include "platform/files/textcodec.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>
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

QString absoluteResolved(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolveNoCase(QFileInfo(p).absoluteFilePath());
}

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

// Follows a symbolic link to the file it names, so that the rename replaces
// that file and not the link.
QString followLink(const QString& target) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

bool isLink(const QString& path) {
    struct stat st;
    return ::lstat(nativePath(path).constData(), &st) == 0 && S_ISLNK(st.st_mode);
}

// The whole-file writer's temporary beside `target`: ".<name>.tmp-XXXXXX" (mkstemp's six letters).
const QLatin1String kTemporaryEnd(".tmp-XXXXXX");
QByteArray temporaryPattern(const QString& folder, const QString& name) {
    return nativePath(folder + QLatin1String("/.") + name + kTemporaryEnd);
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
    return {ErrPathFileAccess, QStringLiteral("%1: %2 is a symbolic link")
                                   .arg(fileErrorDescription(ErrPathFileAccess), QDir::toNativeSeparators(link))};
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
        default: return makeFileError(ErrPathFileAccess);
    }
}

bool writeFileWhole(const QString& path, const QByteArray& bytes, FileError* err, Links links) {
    clear(err);
    if (path.isEmpty()) {
        report(err, makeFileError(ErrPathNotFound));
        return false;
    }
    if (links == Links::Refuse) {
        if (const QString link = linkOnTheWay(path); !link.isEmpty()) {
            report(err, linkRefused(link));
            return false;
        }
    }
    const QString target = links == Links::Follow ? followLink(absoluteResolved(path)) : absoluteResolved(path);
    const QFileInfo targetInfo(target);
    const QString folder = targetInfo.absolutePath();
    if (!isFolder(folder)) {
        report(err, makeFileError(ErrPathNotFound));
        return false;
    }
    struct stat existing;
    const bool exists = ::stat(nativePath(target).constData(), &existing) == 0;
    if (exists && !S_ISREG(existing.st_mode)) {
        report(err, makeFileError(ErrPathFileAccess));
        return false;
    }
    // A read-only file stays as it is, as an open for writing would refuse it.
    if (exists && ::access(nativePath(target).constData(), W_OK) != 0) {
        report(err, fileErrorFromErrno(errno));
        return false;
    }

    QByteArray temp = temporaryPattern(folder, targetInfo.fileName());
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        report(err, fileErrorFromErrno(errno));
        return false;
    }
    // held through the rename: a start tidying the folder leaves this temporary alone meanwhile
    const TemporaryLock lock(fd);
    const mode_t mode = exists ? (existing.st_mode & 07777) : newFileMode();
    ::fchmod(fd, mode);  // a file system that keeps no modes is no failure
    bool ok = writeAll(fd, bytes.constData(), bytes.size()) && ::fsync(fd) == 0;
    int failure = ok ? 0 : errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (ok && ::rename(temp.constData(), nativePath(target).constData()) != 0) {
        ok = false;
        failure = errno;
    }
    if (!ok) {
        ::unlink(temp.constData());
        report(err, fileErrorFromErrno(failure));
        return false;
    }
    // Make the rename itself durable.
    const int dirFd = ::open(nativePath(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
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

LeftTemporaries removeLeftTemporaries(const QString& folder) {
    LeftTemporaries out;
    if (!linkOnTheWay(folder).isEmpty()) return out;  // a folder of somewhere else
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name)) {
        if (!isTemporaryName(name)) continue;
        const QString path = dir.filePath(name);
        const int fd = ::open(nativePath(path).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;  // a link, or gone meanwhile
        struct stat st;
        // its lock free: the write that made it has ended without its rename
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
            if (::unlink(nativePath(path).constData()) == 0)
                out.removed << path;
            else if (errno != ENOENT)
                out.left << path;
        }
        ::close(fd);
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

bool appendTextLine(const QString& path, const QString& line, FileError* err) {
    clear(err);
    if (path.isEmpty()) {
        report(err, makeFileError(ErrPathNotFound));
        return false;
    }
    const QString target = absoluteResolved(path);
    const QByteArray native = nativePath(target);
    struct stat existing;
    const bool existed = ::stat(native.constData(), &existing) == 0;
    const int fd = ::open(native.constData(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        report(err, fileErrorFromErrno(errno));
        return false;
    }
    // The size before the line: a line that cannot be written whole is taken back, and a file this
    // append created goes again, so a full disk leaves no empty or half-written file.
    struct stat before;
    const off_t oldSize = ::fstat(fd, &before) == 0 ? before.st_size : -1;
    const QByteArray bytes = toCp1252(line) + "\r\n";
    bool ok = writeAll(fd, bytes.constData(), bytes.size());
    int failure = ok ? 0 : errno;
    if (!ok && oldSize >= 0 && ::ftruncate(fd, oldSize) != 0) {
        // the old size could not be restored: what is there stays, the failure is told all the same
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        failure = errno;
    }
    if (!ok && !existed) ::unlink(native.constData());
    if (!ok) report(err, fileErrorFromErrno(failure));
    return ok;
}

}  // namespace tarvo::files
