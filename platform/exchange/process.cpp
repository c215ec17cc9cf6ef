#include "platform/exchange/process.h"

#include "platform/exchange/owner.h"

#include <QFile>
#include <QFileInfo>

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <utility>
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

// The process itself, held by a descriptor (none on a system without pidfds).
int openPidfd(pid_t pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid, 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

int signalProcess(int pidfd, qint64 pid, int signal) {
#ifdef SYS_pidfd_send_signal
    if (pidfd >= 0) return int(::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0));
#endif
    return ::kill(pid_t(pid), signal);
}

// In the grandchild: only async-signal-safe calls from here on. The program is not executed before the
// starter holds its handle (`goFd` delivers a byte or ends), so the handle is certainly this process.
[[noreturn]] void execProgram(const char* path, char* const argv[], char* const envp[], int reportFd, int goFd) {
    char go = 0;
    while (::read(goFd, &go, 1) < 0 && errno == EINTR) {}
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
    ::execve(path, argv, envp);
    const int failure = errno;
    writeFully(reportFd, &failure, sizeof(failure));
    _exit(127);
}

// This process's environment with TARVO_OWNER naming this process: the program started knows who
// started it, and a driver ends when its starter is gone.
std::vector<QByteArray> environmentNamingUs() {
    const QByteArray prefix = QByteArray(OwnerVariable) + '=';
    std::vector<QByteArray> entries;
    for (char** e = environ; e && *e; ++e)
        if (!QByteArray::fromRawData(*e, qsizetype(strlen(*e))).startsWith(prefix)) entries.emplace_back(*e);
    const QByteArray own = ownOwnerText();
    if (!own.isEmpty()) entries.push_back(prefix + own);
    return entries;
}

// The process group a started program joins (TARVO_PROCESS_GROUP), or 0 for a session of its own.
pid_t joinedGroup() {
    bool ok = false;
    const qint64 group = qEnvironmentVariable("TARVO_PROCESS_GROUP").toLongLong(&ok);
    return ok && group > 1 ? pid_t(group) : 0;
}

}  // namespace

bool startProgram(const QString& program, const QStringList& arguments, QString* error, qint64* pid) {
    StartedProcess process;
    if (!startProgram(program, arguments, &process, error)) return false;
    if (pid) *pid = process.pid();
    return true;
}

bool startProgram(const QString& program, const QStringList& arguments, StartedProcess* process, QString* error) {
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
    std::vector<QByteArray> environment = environmentNamingUs();
    std::vector<char*> envp;
    for (QByteArray& e : environment) envp.push_back(e.data());
    envp.push_back(nullptr);

    const pid_t group = joinedGroup();

    // Three pipes: the middle process reports the program's pid, the program reports a failed exec,
    // and the starter tells the program to go once it holds the handle.
    int pidPipe[2] = {-1, -1};
    int execPipe[2] = {-1, -1};
    int goPipe[2] = {-1, -1};
    if (pipe2(pidPipe, O_CLOEXEC) != 0 || pipe2(execPipe, O_CLOEXEC) != 0 || pipe2(goPipe, O_CLOEXEC) != 0) {
        const int failure = errno;
        for (int fd : {pidPipe[0], pidPipe[1], execPipe[0], execPipe[1], goPipe[0], goPipe[1]})
            if (fd >= 0) ::close(fd);
        return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
    }

    // Double fork: the program is re-parented at once and never left as our zombie.
    const pid_t middle = fork();
    if (middle < 0) {
        const int failure = errno;
        for (int fd : {pidPipe[0], pidPipe[1], execPipe[0], execPipe[1], goPipe[0], goPipe[1]}) ::close(fd);
        return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
    }
    if (middle == 0) {
        ::close(pidPipe[0]);
        ::close(execPipe[0]);
        ::close(goPipe[1]);
        const bool placed = group > 0 ? setpgid(0, group) == 0 : (setsid(), true);
        const pid_t child = placed ? fork() : -1;
        if (child == 0) execProgram(path.constData(), argv.data(), envp.data(), execPipe[1], goPipe[0]);
        const qint64 started = child;  // -1 when the group or the second fork failed
        writeFully(pidPipe[1], &started, sizeof(started));
        _exit(0);
    }
    ::close(pidPipe[1]);
    ::close(execPipe[1]);
    ::close(goPipe[0]);
    while (waitpid(middle, nullptr, 0) < 0 && errno == EINTR) {}

    qint64 started = -1;
    int failure = 0;
    const bool gotPid = readFully(pidPipe[0], &started, sizeof(started)) == ssize_t(sizeof(started));
    // The program waits for the go: its handle is taken while it cannot have ended.
    const int pidfd = gotPid && started > 0 ? openPidfd(pid_t(started)) : -1;
    const char go = 1;
    writeFully(goPipe[1], &go, 1);
    ::close(goPipe[1]);
    // The exec pipe ends (EOF) when the program was started; a failed exec sends its errno first.
    const bool execFailed = readFully(execPipe[0], &failure, sizeof(failure)) == ssize_t(sizeof(failure));
    ::close(pidPipe[0]);
    ::close(execPipe[0]);

    if (!gotPid || started <= 0 || execFailed) {
        if (pidfd >= 0) ::close(pidfd);
        if (execFailed) return fail(error, QStringLiteral("Cannot start %1: %2").arg(program, errnoText(failure)));
        return fail(error, QStringLiteral("Cannot start %1: the process could not be created").arg(program));
    }
    if (process) {
        process->close();
        process->pid_ = started;
        process->pidfd_ = pidfd;
    } else if (pidfd >= 0) {
        ::close(pidfd);
    }
    return true;
}

StartedProcess::~StartedProcess() { close(); }

StartedProcess::StartedProcess(StartedProcess&& other) noexcept
    : pid_(std::exchange(other.pid_, 0)), pidfd_(std::exchange(other.pidfd_, -1)) {}

StartedProcess& StartedProcess::operator=(StartedProcess&& other) noexcept {
    if (this != &other) {
        close();
        pid_ = std::exchange(other.pid_, 0);
        pidfd_ = std::exchange(other.pidfd_, -1);
    }
    return *this;
}

void StartedProcess::close() {
    if (pidfd_ >= 0) ::close(pidfd_);
    pidfd_ = -1;
    pid_ = 0;
}

bool StartedProcess::isAlive() const {
    if (pid_ <= 0) return false;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        const int ready = ::poll(&p, 1, 0);
        if (ready > 0) return false;  // readable: the process has ended
        if (ready == 0) return true;
    }
    return isProcessAlive(pid_);
}

bool StartedProcess::waitGone(int ms) const {
    const qint64 deadline = qint64(ms);
    for (qint64 waited = 0;; waited += 10) {
        if (!isAlive()) return true;
        if (waited >= deadline) return false;
        if (pidfd_ >= 0) {
            pollfd p{pidfd_, POLLIN, 0};
            ::poll(&p, 1, 10);
        } else {
            ::usleep(10000);
        }
    }
}

bool StartedProcess::end(int graceMs) {
    if (!isAlive()) return true;
    // Without a pidfd the id is checked just before each signal; it is ours while it has not ended.
    if (signalProcess(pidfd_, pid_, SIGTERM) != 0 && errno == ESRCH) return true;
    if (waitGone(graceMs)) return true;
    if (!isAlive()) return true;
    signalProcess(pidfd_, pid_, SIGKILL);
    return waitGone(2000);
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
