#include "platform/exchange/server.h"

#include "platform/exchange/errors.h"
#include "platform/exchange/frame.h"
#include "platform/exchange/owner.h"
#include "platform/exchange/transport.h"

#include <QCoreApplication>
#include <QFile>
#include <QPointer>
#include <QSocketNotifier>

#include <poll.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <list>
#include <optional>
#include <utility>
#include <vector>

namespace tarvo::exchange {
namespace {

// A reply waits this long for room in a client's socket before that client is dropped.
constexpr qint64 ReplySendLimitMs = 5000;
// After an answer, how long the server looks for the same client's next message before it goes
// back to the event loop.
constexpr int NextMessageSpinUs = 100;
// Messages answered one after the other before the event loop runs again.
constexpr int ServedInARow = 32;

struct Connection {
    quint64 id = 0;  // never reused, unlike the fd
    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray pending;
};

QString errnoText() { return QString::fromLocal8Bit(strerror(errno)); }

Message errorReply(Message reply, int error) {
    reply.kind = MessageKind::ReplyError;
    reply.error = error;
    reply.first = errorText(error);
    return reply;
}

bool peerIsOurUser(int fd) {
    ucred credentials{};
    socklen_t length = sizeof(credentials);
    if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0) return false;
    return credentials.uid == geteuid();
}

int bindListening(const QByteArray& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return -1;
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0 || listen(fd, SOMAXCONN) != 0) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
        return -1;
    }
    return fd;
}

// True when some process still accepts on the socket file.
bool someoneListens(const QString& path) {
    const int fd = net::connectTo(path);
    if (fd >= 0) {
        ::close(fd);
        return true;
    }
    return errno == EAGAIN;  // listening, only its backlog is full
}

}  // namespace

struct Server::Impl {
    Server* q;
    QString application;
    QString topic;
    ItemHost* host;
    QString path;
    int listenFd = -1;
    QSocketNotifier* listenNotifier = nullptr;
    std::list<Connection> connections;
    std::vector<quint64> setAside;
    quint64 lastConnectionId = 0;
    bool handling = false;  // a message is being handled: no other is taken meanwhile
    bool quitRequested = false;
    int quitCode = 0;
    std::unique_ptr<OwnerWatch> ownerWatch;
    std::function<void()> ownerGoneHook;
    bool ownerGonePending = false;  // the owner went while a message was handled

    Impl(Server* server, const QString& app, const QString& top, ItemHost* itemHost)
        : q(server), application(app), topic(top), host(itemHost) {}

    bool fail(QString* error, const QString& text) {
        if (error) *error = text;
        return false;
    }

    bool start(QString* error) {
        if (listenFd >= 0) return true;
        QString folderError;
        path = exchange::socketPath(application, topic, &folderError);
        if (path.isEmpty()) return fail(error, folderError);
        const QByteArray encoded = QFile::encodeName(path);
        listenFd = bindListening(encoded);
        if (listenFd < 0 && errno == EADDRINUSE) {
            if (someoneListens(path))
                return fail(error,
                            QStringLiteral("%1|%2 is already registered by a running program").arg(application, topic));
            ::unlink(encoded.constData());  // a stale registration left by a program that ended
            listenFd = bindListening(encoded);
        }
        if (listenFd >= 0) ::chmod(encoded.constData(), 0600);
        if (listenFd < 0)
            return fail(error,
                        QStringLiteral("Cannot register %1|%2 at %3: %4").arg(application, topic, path, errnoText()));
        listenNotifier = new QSocketNotifier(listenFd, QSocketNotifier::Read, q);
        QObject::connect(listenNotifier, &QSocketNotifier::activated, q, [this] { acceptAll(); });
        if (!ownerWatch) ownerWatch = std::make_unique<OwnerWatch>(qgetenv(OwnerVariable), [this] { ownerGone(); });
        return true;
    }

    void ownerGone() {
        if (handling) {
            ownerGonePending = true;
            return;
        }
        endForGoneOwner();
    }

    // Nobody is left to talk to: unregister, let the driver make its instrument safe, quit. A server
    // stopped meanwhile belongs to a program that is ending anyway.
    void endForGoneOwner() {
        ownerGonePending = false;
        if (listenFd < 0) return;
        stop();
        handling = true;
        if (ownerGoneHook) ownerGoneHook();
        handling = false;
        if (QCoreApplication::instance()) QCoreApplication::exit(0);
    }

    void stop() {
        if (listenFd < 0) return;
        delete listenNotifier;
        listenNotifier = nullptr;
        ::close(listenFd);
        listenFd = -1;
        ::unlink(QFile::encodeName(path).constData());
        while (!connections.empty()) drop(connections.begin());
    }

    void acceptAll() {
        for (;;) {
            const int fd = accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            if (!peerIsOurUser(fd)) {
                ::close(fd);  // only our own user may drive the instruments
                continue;
            }
            const quint64 id = ++lastConnectionId;
            connections.push_back(Connection{id, fd, nullptr, {}});
            auto it = std::prev(connections.end());
            it->notifier = new QSocketNotifier(fd, QSocketNotifier::Read, q);
            QObject::connect(it->notifier, &QSocketNotifier::activated, q, [this, id] { readFrom(id); });
        }
    }

    std::list<Connection>::iterator find(quint64 id) {
        for (auto it = connections.begin(); it != connections.end(); ++it)
            if (it->id == id) return it;
        return connections.end();
    }

    void drop(std::list<Connection>::iterator it) {
        it->notifier->setEnabled(false);
        it->notifier->deleteLater();
        ::close(it->fd);
        connections.erase(it);
    }

    // A connection that has something to say while a handler runs (the handler let the event loop
    // run) is set aside until the handler has finished: no message starts before the current ends.
    void putAside(Connection& c) {
        c.notifier->setEnabled(false);
        setAside.push_back(c.id);
    }

    void takeBackSetAside() {
        for (quint64 id : std::exchange(setAside, {})) {
            auto it = find(id);
            if (it != connections.end()) it->notifier->setEnabled(true);
        }
    }

    void readFrom(quint64 id) {
        auto it = find(id);
        if (it == connections.end()) return;
        if (handling) {
            putAside(*it);
            return;
        }
        char buffer[16384];
        const ssize_t n = ::recv(it->fd, buffer, sizeof(buffer), 0);
        if (n == 0 || (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)) {
            drop(it);
            return;
        }
        if (n > 0) it->pending.append(buffer, n);
        serve(id);
    }

    enum class Served { Nothing, Answered, Stop };  // Stop: the server went away, quits or stopped

    // Answers every whole message waiting on the connection.
    Served handlePending(quint64 id) {
        Served served = Served::Nothing;
        for (;;) {
            auto it = find(id);
            if (listenFd < 0) return Served::Stop;
            if (it == connections.end()) return served;
            const DecodeResult decoded = decodeFrame(it->pending);
            if (decoded.status == DecodeResult::NeedMore) return served;
            if (decoded.status == DecodeResult::Malformed) {
                drop(it);  // this connection only; the others carry on
                return served;
            }
            it->pending.remove(0, decoded.consumed);
            const std::optional<Message> reply = handleGuarded(decoded.message);
            if (!reply) return Served::Stop;  // the handler destroyed the server: touch nothing
            sendReply(id, *reply);
            served = Served::Answered;
            if (quitRequested) {
                finishQuit();
                return Served::Stop;
            }
            if (ownerGonePending) {
                endForGoneOwner();
                return Served::Stop;
            }
        }
    }

    // Serves the connection and then, while messages keep coming at once, the next one of any
    // client; after a run of them the event loop gets its turn (timers, the window, new clients).
    void serve(quint64 id) {
        for (int round = 0; id != 0 && handlePending(id) == Served::Answered && round < ServedInARow; ++round)
            id = awaitNextMessage();
    }

    // A client that just got its answer usually sends its next message at once (a poke is followed
    // by its status request, often on the link of another item): looking for it on every connection
    // for a short while saves going back through the event loop and being woken again, where a CPU is
    // free for the client (on a busy machine the look would hold the CPU the client needs to send it).
    // The connection whose bytes arrived, or 0.
    quint64 awaitNextMessage() {
        using namespace std::chrono;
        if (!net::cpuToSpare()) return 0;
        std::vector<pollfd> fds;
        std::vector<quint64> ids;
        for (const Connection& c : connections) {
            fds.push_back({c.fd, POLLIN, 0});
            ids.push_back(c.id);
        }
        if (fds.empty()) return 0;
        const auto until = steady_clock::now() + microseconds(NextMessageSpinUs);
        do {
            if (::poll(fds.data(), nfds_t(fds.size()), 0) > 0) {
                for (std::size_t i = 0; i < fds.size(); ++i) {
                    if (fds[i].revents == 0) continue;
                    auto it = find(ids[i]);
                    if (it == connections.end()) return 0;
                    char buffer[16384];
                    const ssize_t n = ::recv(it->fd, buffer, sizeof(buffer), 0);
                    if (n <= 0) return 0;  // closed or broken: the connection's notifier handles it
                    it->pending.append(buffer, n);
                    return ids[i];
                }
                return 0;
            }
            sched_yield();  // on a busy machine the client may need this very core to send it
        } while (steady_clock::now() < until);
        return 0;
    }

    // Runs the handler; nullopt when the server was destroyed by it.
    std::optional<Message> handleGuarded(const Message& message) {
        QPointer<Server> alive(q);
        handling = true;
        Message reply = answerMessage(message, application, topic, host);
        if (!alive) return std::nullopt;
        handling = false;
        takeBackSetAside();
        return reply;
    }

    void sendReply(quint64 id, const Message& reply) {
        auto it = find(id);
        if (it == connections.end()) return;
        QByteArray frame = encodeFrame(reply);
        if (frame.size() > qsizetype(MaxFramePayload))
            frame = encodeFrame(errorReply(reply, ErrNotPerformed));  // an item text too long to send
        if (net::sendAll(it->fd, frame, net::nowMs() + ReplySendLimitMs) != 0) drop(it);
    }

    void finishQuit() {
        stop();
        if (QCoreApplication::instance()) QCoreApplication::exit(quitCode);
    }
};

Message answerMessage(const Message& message, const QString& application, const QString& topic, ItemHost* host) {
    Message reply;
    reply.sequence = message.sequence;
    reply.kind = MessageKind::ReplyOk;
    switch (message.kind) {
        case MessageKind::Hello:
            if (!sameName(message.first, application) || !sameName(message.second, topic))
                return errorReply(reply, ErrNoServer);
            return reply;
        case MessageKind::Poke:
            if (!host || !host->hasItem(message.first)) return errorReply(reply, ErrNotPerformed);
            host->pokeItem(message.first, message.second);
            return reply;
        case MessageKind::Request:
            if (!host || !host->hasItem(message.first)) return errorReply(reply, ErrNotPerformed);
            reply.first = host->itemText(message.first);
            return reply;
        case MessageKind::ReplyOk:
        case MessageKind::ReplyError: break;
    }
    return errorReply(reply, ErrNotPerformed);
}

Server::Server(const QString& application, const QString& topic, ItemHost* host, QObject* parent)
    : QObject(parent), d(std::make_unique<Impl>(this, application, topic, host)) {}

Server::~Server() { d->stop(); }

bool Server::start(QString* error) { return d->start(error); }

void Server::stop() { d->stop(); }

bool Server::isRunning() const { return d->listenFd >= 0; }

void Server::quitAfterReply(int exitCode) {
    d->quitCode = exitCode;
    d->quitRequested = true;
    if (!d->handling) d->finishQuit();
}

void Server::onOwnerGone(std::function<void()> beforeQuit) { d->ownerGoneHook = std::move(beforeQuit); }

QString Server::application() const { return d->application; }

QString Server::topic() const { return d->topic; }

QString Server::socketPath() const {
    return d->path.isEmpty() ? exchange::socketPath(d->application, d->topic) : d->path;
}

int Server::connectionCount() const { return int(d->connections.size()); }

}  // namespace tarvo::exchange
