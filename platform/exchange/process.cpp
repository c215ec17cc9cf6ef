#include "platform/exchange/process.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

namespace tarvo::exchange {
namespace {

bool fail(QString* error, const QString& text) {
    if (error) *error = text;
    return false;
}

QString errnoText(int number) { return QString::fromLocal8Bit(strerror(number)); }

bool checkExecutable(const QByteArray& path, const QString& program, QString* error) {
    struct stat st {};
    if (program.isEmpty()) return fail(error, QStringLiteral("No program given"));
    if (stat(path.constData(), &st) != 0) return fail(error, QStringLiteral("Program not found: %1").arg(program));
    if (!S_ISREG(st.st_mode)) return fail(error, QStringLiteral("Not a program file: %1").arg(program));
    if (access(path.constData(), X_OK) != 0)
        return fail(error, QStringLiteral("Program is not executable: %1").arg(program));
    return true;
}

// Reads exactly `size` bytes unless the pipe ends first; returns the count read.
ssize_t readFully(int fd, void* buffer, size_t size) {
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, static_cast<char*>(buffer) + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

void writeFully(int fd, const void* buffer, size_t size) {
    const char* p = static_cast<const char*>(buffer);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        p += n;
        size -= size_t(n);
    }
}

// In the grandchild: only async-signal-safe calls from here on.
[[noreturn]] void execProgram(const char* path, char* const argv[], int reportFd) {
    const int null = ::open("/dev/null", O_RDONLY);
    if (null >= 0 && null != STDIN_FILENO) {
        ::dup2(null, STDIN_FILENO);
        ::close(null);
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    struct sigaction defaults {};
    defaults.sa_handler = SIG_DFL;
    sigaction(SIGPIPE, &defaults, nullptr);
    sigaction(SIGCHLD, &defaults, nullptr);
    ::execv(path, argv);
    const int failure = errno;
    writeFully(reportFd, &failure, sizeof(failure));
    _exit(127);
}

// The process group a started program joins (TARVO_PROCESS_GROUP), or 0 for a session of its own.
pid_t joinedGroup() {
    bool ok = false;
    const qint64 group = qEnvironmentVariable("TARVO_PROCESS_GROUP").toLongLong(&ok);
    return ok && group > 1 ? pid_t(group) : 0;
}

}  // namespace

bool startProgram(const QString& program, const QStringList& arguments, QString* error, qint64* pid) {
    const QByteArray path = QFile::encodeName(program);
    if (!checkExecutable(path, program, error)) return false;

    // Everything the children need is prepared before fork.
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(path);
    for (const QString& argument : arguments) storage.push_back(argument.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& a : storage) argv.push_back(a.data());
    argv.push_back(nullptr);

    const pid_t group = joinedGroup();

    // Two pipes: the middle process reports the program's pid, the program reports a failed exec.
    int pidPipe[2];
    int execPipe[2];
    if (pipe2(pidPipe, O_CLOEXEC) != 0)
        return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(errno)));
    if (pipe2(execPipe, O_CLOEXEC) != 0) {
        const int failure = errno;
        ::close(pidPipe[0]);
        ::close(pidPipe[1]);
        return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
    }

    // Double fork: the program is re-parented at once and never left as our zombie.
    const pid_t middle = fork();
    if (middle < 0) {
        const int failure = errno;
        for (int fd : {pidPipe[0], pidPipe[1], execPipe[0], execPipe[1]}) ::close(fd);
        return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
    }
    if (middle == 0) {
        ::close(pidPipe[0]);
        ::close(execPipe[0]);
        const bool placed = group > 0 ? setpgid(0, group) == 0 : (setsid(), true);
        const pid_t child = placed ? fork() : -1;
        if (child == 0) execProgram(path.constData(), argv.data(), execPipe[1]);
        const qint64 started = child;  // -1 when the group or the second fork failed
        writeFully(pidPipe[1], &started, sizeof(started));
        _exit(0);
    }
    ::close(pidPipe[1]);
    ::close(execPipe[1]);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {}

    qint64 started = -1;
    int failure = 0;
    const bool gotPid = readFully(pidPipe[0], &started, sizeof(started)) == ssize_t(sizeof(started));
    // The exec pipe ends (EOF) when the program was started; a failed exec sends its errno first.
    const bool execFailed = readFully(execPipe[0], &failure, sizeof(failure)) == ssize_t(sizeof(failure));
    ::close(pidPipe[0]);
    ::close(execPipe[0]);

    if (!gotPid || started <= 0)
        return fail(error, QStringLiteral("Cannot start %1: the process could not be created").arg(program));
    if (execFailed) return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
    if (pid) *pid = started;
    return true;
}

bool isProcessAlive(qint64 pid) {
    if (pid <= 0 || (::kill(pid_t(pid), 0) != 0 && errno == ESRCH)) return false;
    // /proc/<pid>/stat: "pid (name) S ...": the state follows the last ')'.
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly)) return true;
    const QByteArray line = stat.readAll();
    const qsizetype close = line.lastIndexOf(')');
    if (close < 0 || close + 2 >= line.size()) return true;
    const char state = line.at(close + 2);
    return state != 'Z' && state != 'X';
}

}  // namespace tarvo::exchange
