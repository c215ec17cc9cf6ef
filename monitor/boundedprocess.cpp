#include "monitor/boundedprocess.h"

#include <QElapsedTimer>
#include <QFile>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <thread>
#include <vector>

#include "platform/exchange/owner.h"

namespace tarvo::monitor {

namespace {

constexpr int ReapAfterKillMs = 250;           // SIGKILL takes at once, unless the kernel holds the program
constexpr qsizetype ReadSlice = 256 * 1024;    // read at one go at most, so a deadline is looked at
constexpr qsizetype DrainLimit = 1024 * 1024;  // read after the end, at most (a child may write on)

QString errnoText(int number) { return QString::fromLocal8Bit(strerror(number)); }

std::optional<QString> notExecutable(const QByteArray& path, const QString& program) {
    struct stat st {};
    if (program.isEmpty()) return QStringLiteral("No program given");
    if (::stat(path.constData(), &st) != 0) return QStringLiteral("Program not found: %1").arg(program);
    if (!S_ISREG(st.st_mode)) return QStringLiteral("Not a program file: %1").arg(program);
    if (::access(path.constData(), X_OK) != 0) return QStringLiteral("Program is not executable: %1").arg(program);
    return std::nullopt;
}

// The caller's environment with `set` in it (each name once, the new value).
std::vector<QByteArray> environmentWith(const QList<QPair<QByteArray, QByteArray>>& set) {
    std::vector<QByteArray> entries;
    for (char** e = environ; e && *e; ++e) {
        const QByteArray entry(*e);
        bool replaced = false;
        for (const auto& [name, value] : set) replaced = replaced || entry.startsWith(name + '=');
        if (!replaced) entries.push_back(entry);
    }
    for (const auto& [name, value] : set) entries.push_back(name + '=' + value);
    return entries;
}

std::vector<char*> pointersTo(std::vector<QByteArray>& texts) {
    std::vector<char*> pointers;
    for (QByteArray& t : texts) pointers.push_back(t.data());
    pointers.push_back(nullptr);
    return pointers;
}

// A pipe the program writes into and this process reads, up to OutputLimit kept.
struct OutputPipe {
    int fd = -1;
    QByteArray* kept = nullptr;
    qsizetype drained = 0;

    bool open() const { return fd >= 0; }
    // Reads what is there now, `most` bytes at most. False once the pipe has ended.
    bool readAvailable(qsizetype most = ReadSlice) {
        char buffer[16384];
        for (qsizetype read = 0; read < most;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n > 0) {
                const qsizetype room = OutputLimit - kept->size();
                if (room > 0) kept->append(buffer, std::min<qsizetype>(room, n));
                drained += n;
                read += n;
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
            ::close(fd);  // its end (or an error): nothing more comes
            fd = -1;
            return false;
        }
        return true;
    }
    void close() {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
};

// The started program: its pid, a pidfd where the system has them, its two pipes.
class Running {
public:
    Running(pid_t pid, int out, int err, ProgramRun& run) : pid_(pid), pidfd_(exchange::openPidfd(pid)) {
        pipes_[0] = {out, &run.output};
        pipes_[1] = {err, &run.errorOutput};
        for (const OutputPipe& p : pipes_) ::fcntl(p.fd, F_SETFL, ::fcntl(p.fd, F_GETFL) | O_NONBLOCK);
    }
    ~Running() {
        for (OutputPipe& p : pipes_) p.close();
        if (pidfd_ >= 0) ::close(pidfd_);
    }

    // True once the program has ended; it is not reaped, so its pid and group stay its own.
    bool ended() const {
        siginfo_t info{};
        return ::waitid(P_PID, id_t(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 && info.si_pid == pid_;
    }

    // Reads the pipes until the program has ended or `ms` have passed. True when it has ended.
    bool readUntilEnd(qint64 ms) { return readFor(ms, true); }
    // Reads the pipes for `ms`, whatever the program does.
    void readOn(qint64 ms) { readFor(ms, false); }

    // What is left in the pipes once the program has ended (a child it left may write on: bounded).
    void drain() {
        for (OutputPipe& p : pipes_)
            if (p.open()) p.readAvailable(DrainLimit);
    }

    void signalGroup(int signal) const { ::kill(-pid_, signal); }

    // Reaps the program; one the kernel still holds after SIGKILL is reaped by a thread of its own.
    void reap(ProgramRun& run) {
        int status = 0;
        if (!readUntilEnd(ReapAfterKillMs)) {
            const pid_t pid = pid_;
            std::thread([pid] {
                int ignored = 0;
                while (::waitpid(pid, &ignored, 0) < 0 && errno == EINTR) {}
            }).detach();
            return;
        }
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        if (run.end == ProgramRun::End::TimeLimit) return;
        if (WIFEXITED(status)) {
            run.end = ProgramRun::End::Exited;
            run.code = WEXITSTATUS(status);
        } else {
            run.end = ProgramRun::End::Signalled;
            run.code = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
        }
    }

private:
    bool readFor(qint64 ms, bool untilEnd) {
        QElapsedTimer waited;
        waited.start();
        for (;;) {
            const bool end = untilEnd && ended();
            if (end) return true;
            const qint64 left = ms - waited.elapsed();
            if (left <= 0) return false;
            std::vector<pollfd> fds;
            for (const OutputPipe& p : pipes_)
                if (p.open()) fds.push_back({p.fd, POLLIN, 0});
            if (untilEnd && pidfd_ >= 0) fds.push_back({pidfd_, POLLIN, 0});
            // without a pidfd the end is looked for every 10 ms
            const int wait = int(!untilEnd || pidfd_ >= 0 ? left : std::min<qint64>(left, 10));
            if (::poll(fds.data(), nfds_t(fds.size()), wait) > 0)
                for (OutputPipe& p : pipes_)
                    if (p.open()) p.readAvailable();
        }
    }

    pid_t pid_;
    int pidfd_;
    OutputPipe pipes_[2];
};

// Starts the program in a session of its own, stdin from /dev/null, stdout and stderr into the pipes.
int spawn(const QByteArray& path, std::vector<char*>& argv, std::vector<char*>& envp, int out, int err, pid_t* pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, defaults;
    sigemptyset(&none);
    sigemptyset(&defaults);
    for (int s : {SIGPIPE, SIGCHLD, SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGUSR1, SIGUSR2, SIGALRM})
        sigaddset(&defaults, s);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    const int result = posix_spawn(pid, path.constData(), &actions, &attributes, argv.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

}  // namespace

ProgramRun runProgram(const ProgramStart& start) {
    ProgramRun run;
    const QByteArray path = QFile::encodeName(start.program);
    if (const std::optional<QString> problem = notExecutable(path, start.program)) {
        run.problem = *problem;
        return run;
    }
    std::vector<QByteArray> arguments{path};
    for (const QString& a : start.arguments) arguments.push_back(a.toLocal8Bit());
    std::vector<QByteArray> environment = environmentWith(start.environment);
    std::vector<char*> argv = pointersTo(arguments), envp = pointersTo(environment);

    int out[2] = {-1, -1}, err[2] = {-1, -1};
    if (::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) {
        run.problem = QStringLiteral("Cannot start %1: %2").arg(start.program, errnoText(errno));
        for (int fd : {out[0], out[1], err[0], err[1]})
            if (fd >= 0) ::close(fd);
        return run;
    }
    QElapsedTimer clock;
    clock.start();
    pid_t pid = 0;
    const int failure = spawn(path, argv, envp, out[1], err[1], &pid);
    ::close(out[1]);
    ::close(err[1]);
    if (failure != 0) {
        ::close(out[0]);
        ::close(err[0]);
        run.problem = QStringLiteral("Cannot start %1: %2").arg(start.program, errnoText(failure));
        return run;
    }

    Running program(pid, out[0], err[0], run);
    if (program.readUntilEnd(start.timeLimitMs - clock.elapsed())) {
        program.drain();
        program.signalGroup(SIGKILL);  // what it left running in its group
        program.reap(run);
        return run;
    }
    run.end = ProgramRun::End::TimeLimit;
    program.signalGroup(SIGTERM);
    program.readOn(TermToKillMs);  // its whole group has the time, not only the program
    program.signalGroup(SIGKILL);
    program.drain();
    program.reap(run);
    return run;
}

}  // namespace tarvo::monitor
