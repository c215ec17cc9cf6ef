#pragma once
// Starting a driver program: a separate, detached process started from an argument list, never through
// a shell. A StartedProcess handle can end that very process later (never another that took its id).

#include <QString>
#include <QStringList>

namespace tarvo::exchange {

// A program started by startProgram. The handle holds the process itself (a pidfd), not only its id,
// so ending it can never hit another process that got the same id after it ended. Dropping the handle
// leaves the process running (a driver lives on after the call that started it).
class StartedProcess {
public:
    StartedProcess() = default;
    ~StartedProcess();
    StartedProcess(StartedProcess&& other) noexcept;
    StartedProcess& operator=(StartedProcess&& other) noexcept;
    StartedProcess(const StartedProcess&) = delete;
    StartedProcess& operator=(const StartedProcess&) = delete;

    bool isValid() const { return pid_ > 0; }
    qint64 pid() const { return pid_; }
    // True while the process runs (an ended process not yet reaped counts as ended).
    bool isAlive() const;
    // Ends the process: SIGTERM, then SIGKILL when it has not gone within `graceMs`. True once it has
    // gone (also when it had gone before); the handle stays valid.
    bool end(int graceMs = 2000);

private:
    friend bool startProgram(const QString&, const QStringList&, StartedProcess*, QString*);
    bool waitGone(int ms) const;
    void close();
    qint64 pid_ = 0;
    int pidfd_ = -1;  // -1 where the system offers none: the id is used, checked before each signal
};

// As below, and `process` (when given) receives the handle of the started program.
bool startProgram(const QString& program, const QStringList& arguments, StartedProcess* process,
                  QString* error = nullptr);

// Starts `program` (a path; no search of PATH) with `arguments` as given, each one argument of its own.
// The process runs in a session of its own with stdin from /dev/null and is never left as a zombie.
// Its environment names this process as its owner (TARVO_OWNER, owner.h): a driver program ends when
// the program that started it is gone.
// When the environment names a process group of this session in TARVO_PROCESS_GROUP (a test fixture
// does), the program joins that group instead, so that the fixture can end everything it caused at once.
// Returns false with a clear text in *error when the program is missing, not executable or cannot be
// started; *pid receives the new process id on success.
bool startProgram(const QString& program, const QStringList& arguments, QString* error = nullptr,
                  qint64* pid = nullptr);

// True while the process runs. A process that has ended but is not yet reaped (a zombie, which a
// started program may briefly be once its new parent owns it) counts as ended.
bool isProcessAlive(qint64 pid);

}  // namespace tarvo::exchange
