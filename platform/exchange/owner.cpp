#include "platform/exchange/owner.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <poll.h>
#include <sys/syscall.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>

namespace tarvo::exchange {
namespace {

// Where the system offers no pidfd, the owner is looked at this often.
constexpr int CheckEveryMs = 500;

struct ProcessStat {
    bool running = false;
    QByteArray startTime;  // clock ticks since boot; empty when /proc does not tell
};

// /proc/<pid>/stat: "pid (name) S ppid ...": the state follows the last ')', the start time is field 22.
ProcessStat readStat(qint64 pid) {
    ProcessStat stat;
    if (pid <= 0) return stat;
    QFile file(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!file.open(QIODevice::ReadOnly)) {
        stat.running = ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
        return stat;
    }
    const QByteArray line = file.readAll();
    const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
    constexpr int StateField = 0, StartTimeField = 22 - 3;
    if (fields.size() <= StartTimeField) return stat;
    stat.running = fields[StateField] != "Z" && fields[StateField] != "X";
    stat.startTime = fields[StartTimeField];
    return stat;
}

bool allDigits(const QByteArray& text) {
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace

int openPidfd(qint64 pid) {
#ifdef SYS_pidfd_open
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
#else
    (void)pid;
    errno = ENOSYS;
    return -1;
#endif
}

QByteArray ownerText(qint64 pid) {
    const ProcessStat stat = readStat(pid);
    if (!stat.running) return {};
    return QByteArray::number(pid) + ':' + stat.startTime;
}

QByteArray ownOwnerText() {
    static const QByteArray own = ownerText(::getpid());
    return own;
}

OwnerWatch::OwnerWatch(const QByteArray& owner, std::function<void()> gone, QObject* parent)
    : QObject(parent), gone_(std::move(gone)) {
    const qsizetype colon = owner.indexOf(':');
    bool ok = false;
    const qint64 pid = colon > 0 ? owner.left(colon).toLongLong(&ok) : 0;
    const QByteArray startTime = owner.mid(colon + 1);
    if (!ok || pid <= 1 || !allDigits(startTime)) return;  // no owner named
    pid_ = pid;
    startTime_ = startTime;

    // The process is taken hold of first, then checked to be the one that was named: from then on the
    // handle cannot change hands.
    pidfd_ = openPidfd(pid_);
    const bool goneAlready = pidfd_ < 0 && errno == ESRCH;
    if (goneAlready || !namedProcessRuns()) {
        report();
        return;
    }
    if (pidfd_ >= 0) {
        notifier_ = new QSocketNotifier(pidfd_, QSocketNotifier::Read, this);
        connect(notifier_, &QSocketNotifier::activated, this, [this] { check(); });
    } else {
        timer_ = new QTimer(this);
        connect(timer_, &QTimer::timeout, this, [this] { check(); });
        timer_->start(CheckEveryMs);
    }
}

OwnerWatch::~OwnerWatch() {
    if (pidfd_ >= 0) ::close(pidfd_);
}

bool OwnerWatch::namedProcessRuns() const {
    const ProcessStat stat = readStat(pid_);
    return stat.running && (startTime_.isEmpty() || stat.startTime.isEmpty() || stat.startTime == startTime_);
}

void OwnerWatch::check() {
    bool running = false;
    if (pidfd_ >= 0) {
        pollfd p{pidfd_, POLLIN, 0};
        running = ::poll(&p, 1, 0) == 0;  // readable once the process has ended
    } else {
        running = namedProcessRuns();
    }
    if (!running) report();
}

void OwnerWatch::report() {
    if (reported_) return;
    reported_ = true;
    if (notifier_) notifier_->setEnabled(false);  // nothing more to watch
    if (timer_) timer_->stop();
    QTimer::singleShot(0, this, [this] {
        if (gone_) gone_();
    });
}

}  // namespace tarvo::exchange
