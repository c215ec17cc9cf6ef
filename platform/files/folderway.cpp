#include "platform/files/folderway.h"

#include "platform/files/programfolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <optional>

namespace tarvo::files {

Descriptor::~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
}

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        fd_ = other.release();
    }
    return *this;
}

int Descriptor::release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
}

namespace {

void report(FileError* err, const FileError& error) {
    if (err) *err = error;
}

QByteArray nativePath(const QString& path) { return QFile::encodeName(path); }

// Follows a symbolic link to the file it names, so that the write replaces that file and not the link.
QString followLink(const QString& target) {
    const QFileInfo info(target);
    if (!info.isSymLink()) return target;
    const QString canonical = info.canonicalFilePath();
    return canonical.isEmpty() ? info.symLinkTarget() : canonical;
}

// A folder below the program folder: the program folder as it was reached and the names on the way down.
struct BelowProgramFolder {
    QString top;
    QStringList names;
};

// Where `cleanPath` lies below the program folder, as the program names the folder or as it is on disk
// (a path given in its canonical form); none when it lies elsewhere.
std::optional<BelowProgramFolder> belowProgramFolder(const QString& cleanPath) {
    const QString named = QDir::cleanPath(QFileInfo(programFolder()).absoluteFilePath());
    for (const QString& top : {named, QFileInfo(named).canonicalFilePath()}) {
        if (top.isEmpty()) continue;
        if (cleanPath == top) return BelowProgramFolder{top, {}};
        const QString prefix = top.endsWith(QLatin1Char('/')) ? top : top + QLatin1Char('/');
        if (cleanPath.startsWith(prefix))
            return BelowProgramFolder{top, cleanPath.mid(prefix.size()).split(QLatin1Char('/'), Qt::SkipEmptyParts)};
    }
    return std::nullopt;
}

// A folder opened by its path, links and all (the program folder itself, a folder of the lab's).
Descriptor openByPath(const QString& folder, FileError* err) {
    const int fd = ::open(nativePath(folder).constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) report(err, fileErrorFromErrno(errno));
    return Descriptor(fd);
}

// Whether the folder's walk makes a folder that is not there.
enum class Missing { Fails, Made };

// The folders `names` opened one below the other from `from` (named `fromPath`), never through a link;
// with Missing::Made a folder not there is made first.
Descriptor walkDown(Descriptor from, QString fromPath, const QStringList& names, FileError* err,
                    Missing missing = Missing::Fails) {
    for (const QString& name : names) {
        if (!from.open()) return from;
        const QByteArray native = nativePath(name);
        const QString here = fromPath + QLatin1Char('/') + name;
        auto openNext = [&] {
            return ::openat(from.fd(), native.constData(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        };
        int next = openNext();
        if (next < 0 && errno == ENOENT && missing == Missing::Made &&
            (::mkdirat(from.fd(), native.constData(), 0777) == 0 || errno == EEXIST))
            next = openNext();
        if (next < 0) {
            const int failure = errno;
            struct stat st;
            if (::fstatat(from.fd(), native.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                report(err, linkRefused(here));
            else
                report(err, fileErrorFromErrno(failure));
            return {};
        }
        from = Descriptor(next);
        fromPath = here;
    }
    return from;
}

// The descriptor a folder's contents are read and its changes made durable through (an O_PATH one does
// neither); the O_PATH one when the folder cannot be read.
Descriptor readable(Descriptor folder) {
    if (!folder.open()) return folder;
    const int fd = ::openat(folder.fd(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    return fd >= 0 ? Descriptor(fd) : std::move(folder);
}

}  // namespace

QString absoluteResolved(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return resolveNoCase(QFileInfo(p).absoluteFilePath());
}

bool refusesLinks(const QString& path, Links links) {
    return links == Links::Refuse || belowProgramFolder(QDir::cleanPath(path)).has_value();
}

Descriptor openFolderRefusingLinks(const QString& folder, FileError* err) {
    const QString clean = QDir::cleanPath(folder);
    if (const std::optional<BelowProgramFolder> below = belowProgramFolder(clean))
        return readable(walkDown(openByPath(below->top, err), below->top, below->names, err));
    const QFileInfo info(clean);
    if (info.fileName().isEmpty()) return readable(openByPath(clean, err));  // the root
    return readable(walkDown(openByPath(info.absolutePath(), err), info.absolutePath(), {info.fileName()}, err));
}

FileFolder fileFolderOf(const QString& path, Links links, FileError* err, bool followFileLink) {
    FileFolder place;
    if (path.isEmpty()) {
        report(err, makeFileError(ErrPathNotFound));
        return place;
    }
    QString target = QDir::cleanPath(absoluteResolved(path));
    place.refusesLinks = refusesLinks(target, links);
    if (!place.refusesLinks && followFileLink) target = followLink(target);
    const QFileInfo info(target);
    place.folderPath = info.absolutePath();
    place.fileName = info.fileName();
    place.name = nativePath(place.fileName);
    if (place.fileName.isEmpty()) {
        report(err, makeFileError(ErrPathFileAccess));
        return place;
    }
    place.folder = place.refusesLinks ? openFolderRefusingLinks(place.folderPath, err)
                                      : readable(openByPath(place.folderPath, err));
    return place;
}

bool makeFolder(const QString& folder, FileError* err) {
    if (err) *err = FileError{};
    const QString clean = QDir::cleanPath(absoluteResolved(folder));
    if (const std::optional<BelowProgramFolder> below = belowProgramFolder(clean))
        return walkDown(openByPath(below->top, err), below->top, below->names, err, Missing::Made).open();
    if (QDir().mkpath(clean)) return true;
    report(err, fileErrorFromErrno(errno));
    return false;
}

}  // namespace tarvo::files
