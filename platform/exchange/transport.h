#pragma once
// Where registrations live and the socket helpers both sides share. Every registration is a Unix-domain
// stream socket in a folder private to the user: $TARVO_EXCHANGE_DIR, else $XDG_RUNTIME_DIR/tarvo-exchange,
// else /tmp/tarvo-exchange-<uid>.

#include <QByteArray>
#include <QString>

namespace tarvo::exchange {

// The exchange folder, created with mode 0700 when missing. Returns "" with a reason in *error when the
// folder is not a real folder owned by us or gives access to group or others.
QString exchangeFolder(QString* error = nullptr);

// The socket file name for application|topic: the lower-case names, characters unsafe in file names
// escaped as %XX, ".sock" appended; a name too long for a socket address is shortened with a hash.
QString socketFileName(const QString& application, const QString& topic);

// Full path of the registration socket ("" with *error when the folder is unusable).
QString socketPath(const QString& application, const QString& topic, QString* error = nullptr);

// True when both names denote the same application|topic (without regard to case).
bool sameName(const QString& a, const QString& b);

namespace net {

// Connects a stream socket (close-on-exec, non-blocking) to path. Returns the fd or -1 with errno set.
int connectTo(const QString& path);

// Writes all bytes (MSG_NOSIGNAL), waiting for room until deadlineMs (a monotonic time from nowMs()).
// Returns 0, or the errno of the failure (ETIMEDOUT when the deadline passed).
int sendAll(int fd, const QByteArray& bytes, qint64 deadlineMs);

// Monotonic milliseconds.
qint64 nowMs();

// Whether the machine has a CPU to spare: fewer runnable tasks than CPUs this process may use (read
// from /proc/loadavg, at most every 50 ms). Only then does looking for an answer for a moment before
// sleeping pay: on a busy machine the scheduler keeps both sides of an exchange on one CPU, and the side
// that looks holds the very CPU the other side needs to answer.
bool cpuToSpare();

}  // namespace net
}  // namespace tarvo::exchange
