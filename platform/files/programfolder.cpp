#include "platform/files/programfolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include <sys/stat.h>
#include <unistd.h>
#include <algorithm>

namespace tarvo::files {

namespace {

QMutex& folderMutex() {
    static QMutex mutex;
    return mutex;
}

QString& overriddenFolder() {
    static QString folder;
    return folder;
}

QString executableFolder() {
    if (QCoreApplication::instance()) return QCoreApplication::applicationDirPath();
    char buffer[4096];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) return QDir::currentPath();
    return QFileInfo(QString::fromLocal8Bit(buffer, int(n))).absolutePath();
}

// "\" counts as a separator wherever a path comes from a record or a table.
QString withSlashes(const QString& path) {
    QString p = path;
    p.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return p;
}

bool entryExists(const QString& path) {
    struct stat st;
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0;
}

// The entry of `folder` whose name matches `name` without case: the exact
// spelling when it exists, else the first match in byte order; empty when none.
QString matchInFolder(const QString& folder, const QString& name) {
    if (entryExists(folder + QLatin1Char('/') + name)) return name;
    QDir dir(folder);
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Unsorted);
    QByteArray best;
    QString bestName;
    for (const QString& entry : entries) {
        if (entry.compare(name, Qt::CaseInsensitive) != 0) continue;
        const QByteArray bytes = QFile::encodeName(entry);
        if (bestName.isEmpty() || bytes < best) {
            best = bytes;
            bestName = entry;
        }
    }
    return bestName;
}

}  // namespace

QString programFolder() {
    {
        QMutexLocker lock(&folderMutex());
        if (!overriddenFolder().isEmpty()) return overriddenFolder();
    }
    return executableFolder();
}

void setProgramFolder(const QString& folder) {
    QMutexLocker lock(&folderMutex());
    overriddenFolder() = folder.isEmpty() ? QString() : QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
}

QString resolveNoCase(const QString& absolutePath) {
    const QString slashed = withSlashes(absolutePath);
    if (slashed.isEmpty()) return slashed;
    const bool trailingSlash = slashed.size() > 1 && slashed.endsWith(QLatin1Char('/'));
    const QString cleaned = QDir::cleanPath(slashed);
    if (!cleaned.startsWith(QLatin1Char('/'))) return cleaned;

    const QStringList parts = cleaned.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString resolved;
    bool stillOnDisk = true;
    for (const QString& part : parts) {
        const QString folder = resolved.isEmpty() ? QStringLiteral("/") : resolved;
        QString name = part;
        if (stillOnDisk) {
            const QString match = matchInFolder(folder, part);
            if (match.isEmpty())
                stillOnDisk = false;  // the rest keeps the spelling given
            else
                name = match;
        }
        resolved += QLatin1Char('/') + name;
    }
    if (resolved.isEmpty()) resolved = QStringLiteral("/");
    if (trailingSlash && resolved != QLatin1String("/")) resolved += QLatin1Char('/');
    return QDir::toNativeSeparators(resolved);
}

QString programPath(const QString& backslashPath) {
    const QString folder = programFolder();
    QString relative = withSlashes(backslashPath);
    // A path that already names the program folder is taken as it is.
    if (relative == folder || relative.startsWith(folder + QLatin1Char('/'))) return resolveNoCase(relative);
    while (relative.startsWith(QLatin1Char('/'))) relative.remove(0, 1);
    if (relative.isEmpty()) return resolveNoCase(folder);
    return resolveNoCase(folder + QLatin1Char('/') + relative);
}

namespace {

// The canonical form of the deepest part of `path` that exists, with the
// rest appended, so a link inside the folder that points out of it is seen.
QString canonicalPrefix(const QString& cleanAbsolute) {
    QString existing = cleanAbsolute;
    QString rest;
    while (!existing.isEmpty() && existing != QLatin1String("/") && !QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        rest = existing.mid(slash) + rest;
        existing = slash <= 0 ? QStringLiteral("/") : existing.left(slash);
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    return QDir::cleanPath((canonical.isEmpty() ? existing : canonical) + rest);
}

// A text that begins with ":", Qt's name of its resources: no file of the lab is one.
bool namesNoFile(const QString& path) { return path.startsWith(QLatin1Char(':')); }

// The folder a relative path starts at, absolute and cleaned; empty for none.
QString folderBase(const QString& folder) {
    if (folder.isEmpty() || namesNoFile(folder)) return {};
    return QDir::cleanPath(QFileInfo(withSlashes(folder)).absoluteFilePath());
}

bool isSameOrBelow(const QString& path, const QString& folder) {
    if (folder == QLatin1String("/")) return true;
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

}  // namespace

QString pathFrom(const QString& path, const QString& folder) {
    if (path.isEmpty() || namesNoFile(path)) return {};
    QString target = withSlashes(path);
    if (!target.startsWith(QLatin1Char('/'))) {
        const QString base = folderBase(folder);
        if (base.isEmpty()) return {};
        target = base + QLatin1Char('/') + target;
    }
    return QDir::cleanPath(target);
}

QString labPath(const QString& path) { return pathFrom(path, programFolder()); }

QString labPathProblem(const QString& path) {
    if (!namesNoFile(path)) return {};
    return QStringLiteral("\"%1\" names no file: a path that begins with \":\" is none").arg(path);
}

QString pathInFolder(const QString& path, const QString& folder) {
    const QString base = folderBase(folder);
    const QString target = pathFrom(path, base);
    if (base.isEmpty() || target.isEmpty()) return {};
    if (!isSameOrBelow(target, base) || !isSameOrBelow(canonicalPrefix(target), canonicalPrefix(base))) return {};
    return target;
}

bool isInsideFolder(const QString& path, const QString& folder) { return !pathInFolder(path, folder).isEmpty(); }
namespace {

bool isFolder(const QString& path) { return QFileInfo(path).isDir(); }

}  // namespace

bool holdsProgramLayout(const QString& folder) {
    const QString at = folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
    if (!isFolder(resolveNoCase(at + QStringLiteral("Var")))) return false;
    const QFileInfo program(resolveNoCase(at + QStringLiteral("TarvoFendra")));
    return (program.isFile() && program.isExecutable()) || isFolder(resolveNoCase(at + QStringLiteral("Calibrations")));
}

QString otherProgramFolderOf(const QString& path) {
    QString at = withSlashes(path);
    if (!at.startsWith(QLatin1Char('/')) || isInsideFolder(at, programFolder())) return {};
    for (at = QDir::cleanPath(at); at != QLatin1String("/"); at = QFileInfo(at).path()) {
        if (!holdsProgramLayout(at)) continue;
        // the running program reached by another spelling (a link on the way) is no other
        if (QFileInfo(at).canonicalFilePath() == QFileInfo(programFolder()).canonicalFilePath()) return {};
        return at;
    }
    return {};
}

}  // namespace tarvo::files
