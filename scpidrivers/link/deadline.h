#pragma once
// How long a driver may wait on its instrument. Every wait for a reply, a write or a connection has a
// deadline: its time-out, and the end of the program that started the driver (TARVO_OWNER,
// platform/exchange/owner.h). A wait under way when that program ends stops at once, and so does every
// wait after it, so the command being handled is answered at once; only the generator's goodbye (RF and
// modulation off on the way out, beginGoodbye()) waits again, GoodbyeMs in all. So the driver ends soon
// after its owner whatever its instrument does (a reply dripping in, replies that never end).

#include <QByteArray>
#include <QElapsedTimer>

namespace tarvo::scpi {

class OwnerEnd {
public:
    // The goodbye's waits together, counted from beginGoodbye().
    static constexpr int GoodbyeMs = 1000;

    // Watches the process `ownerText` names ("<pid>:<start time>"); an empty or malformed text names
    // nobody and nothing ends the waits.
    explicit OwnerEnd(const QByteArray& ownerText);
    ~OwnerEnd();
    OwnerEnd(const OwnerEnd&) = delete;
    OwnerEnd& operator=(const OwnerEnd&) = delete;

    // Readable once the owner has ended; -1 when there is nothing to poll (no owner, or no pidfd: then
    // the owner is looked at when each wait begins and every CheckEveryMs of it).
    int fd() const { return ended_ ? -1 : pidfd_; }
    bool watched() const { return pid_ > 0 && !ended_; }
    static constexpr int CheckEveryMs = 250;
    // Looks whether the owner has ended (at once, without waiting); true once it has.
    bool look();
    bool ended() const { return ended_; }
    // The owner has ended: the waits from now on (RF off at the instrument) may take GoodbyeMs together.
    void beginGoodbye();
    // How long the goodbye's waits may still take; -1 before the goodbye, 0 outside it once the owner ended.
    int goodbyeLeftMs() const;

private:
    bool namedProcessRuns() const;

    qint64 pid_ = 0;
    QByteArray named_;  // the owner as TARVO_OWNER names it
    int pidfd_ = -1;
    bool ended_ = false;
    bool goodbye_ = false;
    QElapsedTimer sinceGoodbye_;
};

class Deadline {
public:
    // Ends `timeoutMs` from now; `owner` (may be null) ends it sooner.
    explicit Deadline(int timeoutMs, OwnerEnd* owner = nullptr);

    int timeoutMs() const { return timeoutMs_; }
    // What is left of the wait, 0 once it is over.
    int leftMs() const;
    bool passed() const { return leftMs() == 0; }
    // Waits until `fd` has one of `events` or the deadline passes: poll's revents, 0 when the deadline
    // passed first, -1 on an error (not EINTR, which counts as nothing yet). Looks at `fd` once even when
    // no time is left, so what is there already is still taken.
    int wait(int fd, short events) const;
    // Waits out the deadline (a settle time), or until the owner ends.
    void sleep() const;

private:
    QElapsedTimer clock_;
    int timeoutMs_;
    OwnerEnd* owner_;
};

}  // namespace tarvo::scpi
