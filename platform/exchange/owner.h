#pragma once
// The program that started a driver, and the watch that tells the driver when that program is gone.
// startProgram names the starter in the new process's environment (TARVO_OWNER = "<pid>:<start time>",
// the start time being the kernel's clock ticks since boot, so that a process id used again later never
// passes for the starter). A program started by hand has no owner and is never told anything.

#include <QByteArray>
#include <QObject>

#include <functional>

class QSocketNotifier;
class QTimer;

namespace tarvo::exchange {

inline constexpr char OwnerVariable[] = "TARVO_OWNER";

// How a process is named as an owner: "<pid>:<start time>"; "" when it does not run.
QByteArray ownerText(qint64 pid);
// A pidfd of process `pid` (readable once it has ended), or -1 with errno set (ENOSYS where the kernel
// has none).
int openPidfd(qint64 pid);

// "<pid>:<start time>" of the calling process (taken once).
QByteArray ownOwnerText();

// Watches the owner that `owner` names (the text of TARVO_OWNER). The owner is taken hold of (a pidfd)
// when the watch is made: when it has already gone by then, or its id belongs to a process started at
// another time, it counts as gone at once. `gone` runs once, from the event loop of the watch's thread:
// at once through the pidfd, or within half a second where the system offers none. An empty or
// malformed text names no owner: nothing is watched and `gone` never runs.
class OwnerWatch : public QObject {
public:
    OwnerWatch(const QByteArray& owner, std::function<void()> gone, QObject* parent = nullptr);
    ~OwnerWatch() override;

    bool hasOwner() const { return pid_ > 0; }
    qint64 ownerPid() const { return pid_; }

private:
    bool namedProcessRuns() const;  // by its id and start time
    void check();
    void report();

    std::function<void()> gone_;
    qint64 pid_ = 0;
    QByteArray startTime_;
    int pidfd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer* timer_ = nullptr;
    bool reported_ = false;
};

}  // namespace tarvo::exchange
