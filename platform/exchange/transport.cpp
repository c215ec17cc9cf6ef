/*
 * Turns an application and topic into the path of a Unix-domain socket in a folder private to the
 * user, and gives both sides the means to connect and send. A path is built by choosing the
 * folder, creating and checking it, then adding the escaped name, hashed when it is too long. The
 * same two names must give the same path in every process, since nothing else links a client to
 * its server. Deadlines are points on the monotonic clock of nowMs, not durations. The one state
 * kept between calls is the per-thread result in cpuToSpare.
 */
#include "platform/exchange/transport.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace tarvo::exchange {
namespace {

// One byte of sun_path is kept for the terminating zero; on Linux this gives 108 - 1 = 107.
constexpr int MaxSocketPath = int(sizeof(sockaddr_un::sun_path)) - 1;

// An empty variable counts as unset. The last choice carries the user id because /tmp is shared by
// all users.
QString defaultFolder() {
    const QByteArray own = qgetenv("TARVO_EXCHANGE_DIR");
    if (!own.isEmpty()) return QString::fromLocal8Bit(own);
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty()) return QString::fromLocal8Bit(runtime) + QStringLiteral("/tarvo-exchange");
    return QStringLiteral("/tmp/tarvo-exchange-%1").arg(geteuid());
}

// The constant false lets a check fail and give its reason in one return statement.
bool setError(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

// Uses lstat, so a symbolic link is judged as a link and refused by the S_ISDIR test, even when it
// leads to a good folder.
bool checkPrivateFolder(const QString& folder, QString* error) {
    struct stat st {};
    const QByteArray path = QFile::encodeName(folder);
    if (lstat(path.constData(), &st) != 0)
        return setError(error,
                        QStringLiteral("Exchange folder %1: %2").arg(folder, QString::fromLocal8Bit(strerror(errno))));
    if (!S_ISDIR(st.st_mode)) return setError(error, QStringLiteral("Exchange folder %1 is not a folder").arg(folder));
    if (st.st_uid != geteuid())
        return setError(error, QStringLiteral("Exchange folder %1 belongs to another user").arg(folder));
    // Any permission bit for group or others refuses the folder: 0750 & 077 leaves 050, and the
    // message shows 750.
    if ((st.st_mode & 077) != 0)
        return setError(error, QStringLiteral("Exchange folder %1 is open to other users (mode %2)")
                                   .arg(folder)
                                   .arg(st.st_mode & 0777, 3, 8, QLatin1Char('0')));
    return true;
}

bool isSafeFileChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
           c == '.';
}

// Works on the UTF-8 bytes of the lower-case name, so "K81 Meter" becomes "k81%20meter" and a
// letter outside ASCII becomes one escape per byte.
QString escapeForFileName(const QString& name) {
    const QByteArray utf8 = name.toLower().toUtf8();
    QString out;
    for (char c : utf8) {
        if (isSafeFileChar(c))
            out.append(QLatin1Char(c));
        else
            out.append(QStringLiteral("%%1").arg(quint8(c), 2, 16, QLatin1Char('0')).toUpper());
    }
    if (out.startsWith(QLatin1Char('.')))  // no hidden files, no "." or ".."
        out.replace(0, 1, QStringLiteral("%2E"));
    return out;
}

}  // namespace

QString exchangeFolder(QString* error) {
    const QString folder = QDir::cleanPath(defaultFolder());
    const QByteArray path = QFile::encodeName(folder);
    // A folder that exists already is no error here, but it may be anyone's, so the check below
    // runs in both cases. Only the last level is created; a missing parent fails.
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        setError(error, QStringLiteral("Cannot create the exchange folder %1: %2")
                            .arg(folder, QString::fromLocal8Bit(strerror(errno))));
        return {};
    }
    if (!checkPrivateFolder(folder, error)) return {};
    return folder;
}

QString socketFileName(const QString& application, const QString& topic) {
    return escapeForFileName(application) + QStringLiteral("%7C") + escapeForFileName(topic) + QStringLiteral(".sock");
}

QString socketPath(const QString& application, const QString& topic, QString* error) {
    const QString folder = exchangeFolder(error);
    if (folder.isEmpty()) return {};
    QString name = socketFileName(application, topic);
    // The last 1 is for the slash: a folder of 30 bytes leaves 107 - 30 - 1 = 76 for the name.
    const int room = MaxSocketPath - int(QFile::encodeName(folder).size()) - 1;
    if (int(name.toUtf8().size()) > room) {
        // The hash is taken from the escaped lower-case name, so spelling in another case still
        // finds the same socket. The short name has 24 + 5 = 29 bytes.
        const QByteArray hash = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha1).toHex().left(24);
        name = QString::fromLatin1(hash) + QStringLiteral(".sock");
        if (int(name.size()) > room) {
            setError(error, QStringLiteral("Exchange folder path %1 is too long for a socket").arg(folder));
            return {};
        }
    }
    return folder + QLatin1Char('/') + name;
}

bool sameName(const QString& a, const QString& b) { return a.toLower() == b.toLower(); }

namespace net {

qint64 nowMs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return qint64(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

namespace {

// The runnable tasks of the whole machine now ("0.50 0.40 0.30 3/456 7890": the 3); -1 when unknown.
int runnableTasks() {
    const int fd = ::open("/proc/loadavg", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return -1;
    char text[128];
    const ssize_t n = ::read(fd, text, sizeof text - 1);
    ::close(fd);
    if (n <= 0) return -1;
    text[n] = '\0';
    const char* at = text;
    // Steps past three spaces to the fourth field, "3/456", where atoi stops at the slash.
    for (int field = 0; field < 3 && at; ++field) {
        at = std::strchr(at, ' ');
        if (at) ++at;
    }
    return at ? std::atoi(at) : -1;
}

int usableCpus() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the CPUs this process is allowed to run on, and falls back to all that are online
    // when the mask cannot be read.
    return sched_getaffinity(0, sizeof set, &set) == 0 ? CPU_COUNT(&set) : int(sysconf(_SC_NPROCESSORS_ONLN));
}

}  // namespace

bool cpuToSpare() {
    // Kept per thread, so no lock is needed; -1 forces a reading on the first call.
    thread_local qint64 checkedMs = -1;
    thread_local bool spare = true;
    const qint64 now = nowMs();
    if (checkedMs < 0 || now - checkedMs >= 50) {
        checkedMs = now;
        const int runnable = runnableTasks();  // this task among them
        // With 4 usable CPUs, 3 runnable tasks give true and 4 give false. An unknown count gives
        // true.
        spare = runnable < 0 || runnable < usableCpus();
    }
    return spare;
}

int connectTo(const QString& path) {
    const QByteArray encoded = QFile::encodeName(path);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (encoded.size() > MaxSocketPath) {
        errno = ENAMETOOLONG;
        return -1;
    }
    // The address was zeroed and the length checked, so a zero byte always follows the path.
    memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    // A Unix-domain connect completes at once or fails (EAGAIN when the backlog is full).
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        // close may change errno, and the caller needs the one from connect.
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// Sends first and looks at the deadline only when the socket takes no more, so bytes that fit at
// once go out even after the deadline. A failure can leave part of the bytes sent.
int sendAll(int fd, const QByteArray& bytes, qint64 deadlineMs) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return errno;
        const qint64 left = deadlineMs - nowMs();
        if (left <= 0) return ETIMEDOUT;
        pollfd p{fd, POLLOUT, 0};
        // The wait is capped to fit poll's int. A timeout or a signal just leads round the loop to
        // another send and a new look at the deadline.
        if (::poll(&p, 1, int(qMin<qint64>(left, 1 << 30))) < 0 && errno != EINTR) return errno;
        if (p.revents & (POLLERR | POLLHUP)) return EPIPE;
    }
    return 0;
}

}  // namespace net
}  // namespace tarvo::exchange
