#include "scpidrivers/link/deadline.h"

#include <poll.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "platform/exchange/owner.h"

namespace tarvo::scpi {

namespace {

// Whether `fd` is readable now (a pidfd: its process has ended).
bool readableNow(int fd) {
    pollfd p{fd, POLLIN, 0};
    return ::poll(&p, 1, 0) > 0;
}

}  // namespace

OwnerEnd::OwnerEnd(const QByteArray& ownerText) {
    const qsizetype colon = ownerText.indexOf(':');
    bool ok = false;
    const qint64 pid = colon > 0 ? ownerText.left(colon).toLongLong(&ok) : 0;
    if (!ok || pid <= 1) return;  // nobody named
    pid_ = pid;
    named_ = ownerText;
    // taken hold of first, then checked to be the process named: from then on the handle cannot change hands
    pidfd_ = exchange::openPidfd(pid_);
    const bool goneAlready = pidfd_ < 0 && errno == ESRCH;
    ended_ = goneAlready || !namedProcessRuns();
}

OwnerEnd::~OwnerEnd() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

// The process of the owner's id runs and started when the owner did (where /proc tells both times).
bool OwnerEnd::namedProcessRuns() const {
    const QByteArray now = exchange::ownerText(pid_);
    const QByteArray startTime = now.mid(now.indexOf(':') + 1), named = named_.mid(named_.indexOf(':') + 1);
    return !now.isEmpty() && (startTime.isEmpty() || named.isEmpty() || startTime == named);
}

bool OwnerEnd::look() {
    if (pid_ <= 0 || ended_) return ended_;
    if (pidfd_ >= 0 ? readableNow(pidfd_) : !namedProcessRuns()) ended_ = true;
    return ended_;
}

void OwnerEnd::beginGoodbye() {
    ended_ = true;
    if (goodbye_) return;
    goodbye_ = true;
    sinceGoodbye_.start();
}

int OwnerEnd::goodbyeLeftMs() const {
    if (!ended_) return -1;
    if (!goodbye_) return 0;
    return int(std::max<qint64>(0, GoodbyeMs - sinceGoodbye_.elapsed()));
}

Deadline::Deadline(int timeoutMs, OwnerEnd* owner) : timeoutMs_(std::max(0, timeoutMs)), owner_(owner) {
    clock_.start();
    if (owner_) owner_->look();
}

int Deadline::leftMs() const {
    int left = int(std::max<qint64>(0, timeoutMs_ - clock_.elapsed()));
    if (owner_ && owner_->ended()) left = std::min(left, owner_->goodbyeLeftMs());
    return left;
}

int Deadline::wait(int fd, short events) const {
    for (;;) {
        const int left = leftMs();
        const bool watching = owner_ && owner_->watched();
        pollfd p[2] = {{fd, events, 0}, {watching ? owner_->fd() : -1, POLLIN, 0}};
        // without a pidfd the owner is looked at between slices of the wait
        const int slice = watching && p[1].fd < 0 ? std::min(left, OwnerEnd::CheckEveryMs) : left;
        const int ready = ::poll(p, p[1].fd >= 0 ? 2 : 1, slice);
        if (ready < 0 && errno != EINTR) return -1;
        if (ready > 0 && p[0].revents) return p[0].revents;
        if (watching && (p[1].revents || p[1].fd < 0)) owner_->look();
        if (leftMs() == 0) return 0;
    }
}

void Deadline::sleep() const {
    for (int left = leftMs(); left > 0; left = leftMs()) {
        const bool watching = owner_ && owner_->watched();
        pollfd p{watching ? owner_->fd() : -1, POLLIN, 0};
        ::poll(&p, 1, watching && p.fd < 0 ? std::min(left, OwnerEnd::CheckEveryMs) : left);
        if (watching) owner_->look();
    }
}

}  // namespace tarvo::scpi
