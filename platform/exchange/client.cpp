#include "platform/exchange/client.h"
#include <chrono>

#include "platform/exchange/errors.h"
#include "platform/exchange/frame.h"
#include "platform/exchange/transport.h"

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <utility>

namespace tarvo::exchange {

struct Link::Impl {
    int fd = -1;
    QString application;
    QString topic;
    int timeoutMs = DefaultTimeoutMs;
    quint32 nextSequence = 1;
    QByteArray pending;  // received bytes not yet decoded (a late reply may sit here)

    ~Impl() { closeSocket(); }

    void closeSocket() {
        if (fd >= 0) ::close(fd);
        fd = -1;
        pending.clear();
    }

    qint64 deadline() const { return net::nowMs() + qMax(timeoutMs, 0); }

    static int sendErrorToExchangeError(int err) { return err == ETIMEDOUT ? ErrTimeout : ErrPeerQuit; }

    // Waits for the reply to `sequence`; replies to earlier (timed-out) messages are dropped.
    int awaitReply(quint32 sequence, qint64 deadlineMs, Message* reply) {
        for (;;) {
            const DecodeResult decoded = decodeFrame(pending);
            if (decoded.status == DecodeResult::Malformed) {
                closeSocket();
                return ErrBadFormat;
            }
            if (decoded.status == DecodeResult::Complete) {
                pending.remove(0, decoded.consumed);
                if (decoded.message.sequence != sequence) continue;  // the late answer to an earlier message
                *reply = decoded.message;
                return 0;
            }
            const int err = readMore(deadlineMs);
            if (err != 0) return err;
        }
    }

    // A driver answers a status request in a few tens of microseconds: looking for the answer
    // for a short while before going to sleep saves the wake-up latency of a blocking poll, where a
    // CPU is free for the driver (on a busy machine the look would hold the CPU the driver waits for).
    static int spinForInput(pollfd& p) {
        using namespace std::chrono;
        if (!net::cpuToSpare()) return 0;
        const auto until = steady_clock::now() + microseconds(60);
        do {
            const int ready = ::poll(&p, 1, 0);
            if (ready != 0) return ready;
            sched_yield();  // on a busy machine the driver may need this very core to answer
        } while (steady_clock::now() < until);
        return 0;
    }

    // Waits (poll first: the answer is rarely there already) and appends what arrived.
    int readMore(qint64 deadlineMs) {
        for (;;) {
            const qint64 left = deadlineMs - net::nowMs();
            if (left <= 0) return ErrTimeout;
            pollfd p{fd, POLLIN, 0};
            int ready = spinForInput(p);
            if (ready == 0) ready = ::poll(&p, 1, int(qMin<qint64>(left, 1 << 30)));
            if (ready < 0 && errno != EINTR) {
                closeSocket();
                return ErrPeerQuit;
            }
            if (ready <= 0) continue;
            char buffer[16384];
            const ssize_t n = ::recv(fd, buffer, sizeof(buffer), 0);
            if (n > 0) {
                pending.append(buffer, n);
                return 0;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
                closeSocket();  // the driver closed its end or the connection broke
                return ErrPeerQuit;
            }
        }
    }

    // One message out, its reply in. Returns 0 with *reply filled, or an exchange error.
    int exchange(Message message, Message* reply) {
        if (fd < 0) return ErrNoChannel;
        message.sequence = nextSequence++;
        const QByteArray frame = encodeFrame(message);
        if (frame.size() > qsizetype(MaxFramePayload))
            return ErrNotPerformed;  // a text no driver would take; the link stays as it was
        const qint64 deadlineMs = deadline();
        const int sendError = net::sendAll(fd, frame, deadlineMs);
        if (sendError != 0) {
            if (sendError != ETIMEDOUT) closeSocket();
            return sendErrorToExchangeError(sendError);
        }
        return awaitReply(message.sequence, deadlineMs, reply);
    }

    int connectWithin(const QString& path, qint64 deadlineMs) {
        for (;;) {
            fd = net::connectTo(path);
            if (fd >= 0) return 0;
            if (errno != EAGAIN && errno != EINTR) return ErrNoServer;  // no socket file, or nobody listening on it
            if (net::nowMs() >= deadlineMs) return ErrTimeout;
            ::usleep(1000);  // the server's backlog is full: it is alive but busy
        }
    }
};

int replyError(const Message& reply) {
    if (reply.kind == MessageKind::ReplyOk) return 0;
    if (reply.kind == MessageKind::ReplyError) return isExchangeError(reply.error) ? reply.error : ErrNotPerformed;
    return ErrBadFormat;
}

Link::Link() : d(std::make_unique<Impl>()) {}
Link::~Link() = default;
// A moved-from link is a closed link, never a dangling one.
Link::Link(Link&& other) noexcept : d(std::exchange(other.d, std::make_unique<Impl>())) {}
Link& Link::operator=(Link&& other) noexcept {
    std::swap(d, other.d);
    other.close();
    return *this;
}

int Link::open(const QString& application, const QString& topic, int timeoutMs) {
    close();
    d->application = application;
    d->topic = topic;
    d->timeoutMs = timeoutMs;
    const QString path = socketPath(application, topic);
    if (path.isEmpty()) return ErrNoServer;
    const qint64 deadlineMs = d->deadline();
    if (const int err = d->connectWithin(path, deadlineMs); err != 0) return err;

    Message hello;
    hello.kind = MessageKind::Hello;
    hello.first = application;
    hello.second = topic;
    Message reply;
    int err = d->exchange(hello, &reply);
    if (err == 0) err = replyError(reply);
    if (err == ErrPeerQuit) err = ErrNoServer;  // the registration's owner went away while we knocked
    if (err != 0) d->closeSocket();
    return err;
}

void Link::close() { d->closeSocket(); }

bool Link::isOpen() const { return d->fd >= 0; }

int Link::poke(const QString& item, const QString& text) {
    Message poke;
    poke.kind = MessageKind::Poke;
    poke.first = item;
    poke.second = text;
    Message reply;
    const int err = d->exchange(poke, &reply);
    return err != 0 ? err : replyError(reply);
}

int Link::request(const QString& item, QString* text) {
    Message request;
    request.kind = MessageKind::Request;
    request.first = item;
    Message reply;
    int err = d->exchange(request, &reply);
    if (err == 0) err = replyError(reply);
    if (err == 0 && text) *text = reply.first;
    return err;
}

int Link::timeoutMs() const { return d->timeoutMs; }

void Link::setTimeoutMs(int timeoutMs) { d->timeoutMs = timeoutMs; }

QString Link::application() const { return d->application; }

QString Link::topic() const { return d->topic; }

}  // namespace tarvo::exchange
