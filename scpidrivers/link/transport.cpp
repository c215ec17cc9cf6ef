/*
 * Carries text lines to and from an instrument over a TCP socket, a USBTMC character device or a
 * serial port. makeTransport picks the class from the model, and its caller opens it before the
 * first line. Going out, writeLine adds the line feed. Coming in, readLine looks for a line feed
 * in buffer_ and, while there is none, has the class's readChunk append more until the deadline
 * passes. buffer_ outlives a call, so the three classes here clear it in close(), and their open()
 * starts with close(): bytes of an old connection do not answer a query on a new one.
 */
#include "scpidrivers/link/transport.h"

#include <QFile>

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "scpidrivers/model/modelfile.h"

namespace tarvo::scpi {

namespace {

QString systemError(int number) { return QString::fromLocal8Bit(std::strerror(number)); }

}  // namespace

// Sends in as many pieces as the kernel takes: of 10 bytes, a first call that takes 6 leaves done
// at 6 and the next one starts there with 4. On false a part of the message may already have gone
// out, so the caller cannot take it as unsent.
bool writeAll(int fd, const QByteArray& bytes, bool socket, const Deadline& until) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const char* from = bytes.constData() + done;
        const size_t count = size_t(bytes.size() - done);
        const ssize_t n = socket ? ::send(fd, from, count, MSG_NOSIGNAL) : ::write(fd, from, count);
        if (n > 0) {
            done += n;
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (until.passed() || until.wait(fd, POLLOUT) <= 0) return false;
        } else {
            return false;
        }
    }
    return true;
}

namespace {

// Connects `fd` (non-blocking) to `a` before `until`; false with *failure.
bool connectWithin(int fd, const addrinfo* a, const Deadline& until, const QString& where, QString* failure) {
    if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0) return true;
    if (errno != EINPROGRESS) {
        *failure = where + QStringLiteral(": ") + systemError(errno);
        return false;
    }
    if (until.wait(fd, POLLOUT) <= 0) {
        *failure = where + QStringLiteral(": no answer to the connection within %1 ms").arg(until.timeoutMs());
        return false;
    }
    // A socket also turns writable when its connection attempt has failed, so the outcome has to
    // be fetched from SO_ERROR; 0 there means connected.
    int error = 0;
    socklen_t length = sizeof error;
    ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length);
    if (error != 0) *failure = where + QStringLiteral(": ") + systemError(error);
    return error == 0;
}

// ---- TCP ---------------------------------------------------------------------------------------

class TcpTransport : public Transport {
public:
    TcpTransport(QString host, int port, int timeoutMs) : host_(std::move(host)), port_(port), timeoutMs_(timeoutMs) {}
    ~TcpTransport() override { close(); }

    QString where() const override { return host_ + QLatin1Char(':') + QString::number(port_); }
    bool isOpen() const override { return fd_ >= 0; }

    bool open(QString* why) override {
        close();
        fd_ = connectTcp(host_, port_, deadline(timeoutMs_), why);
        return fd_ >= 0;
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        // Marks the descriptor as gone, so a second close(), such as the destructor's, cannot
        // close a number the system has since given to something else.
        fd_ = -1;
        clearBuffer();
    }

    bool writeLine(const QByteArray& message) override {
        return fd_ >= 0 && writeAll(fd_, message + '\n', true, deadline(timeoutMs_));
    }

protected:
    Chunk readChunk(const Deadline& until, QByteArray& into) override {
        if (fd_ < 0) return Chunk::Dropped;
        const int ready = until.wait(fd_, POLLIN);
        if (ready == 0) return Chunk::Nothing;
        if (ready < 0) return Chunk::Dropped;
        char buffer[4096];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            into.append(buffer, n);
            return Chunk::Data;
        }
        // Neither case means the connection is lost: readLine checks its deadline and calls again.
        // A recv of 0, the peer's orderly close, falls through to Dropped, which leaves fd_ open
        // until the next close() or open().
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) return Chunk::Nothing;
        return Chunk::Dropped;  // the instrument closed the connection, or it broke
    }

private:
    QString host_;
    int port_;
    int timeoutMs_;
    int fd_ = -1;
};

// ---- USBTMC --------------------------------------------------------------------------------------

// The kernel's USBTMC driver takes one message per write and gives one per read (its own time-out,
// 5 s by default, ends a read the instrument does not answer). A pseudo-terminal stands in for it in
// tests: there the input is polled like a socket's.
class UsbtmcTransport : public Transport {
    static constexpr int KernelTimeoutMs = 5000;  // the USBTMC driver's own time-out

public:
    explicit UsbtmcTransport(QString device) : device_(std::move(device)) {}
    ~UsbtmcTransport() override { close(); }

    QString where() const override { return device_; }
    bool isOpen() const override { return fd_ >= 0; }
    bool takesSeveralLines() const override { return terminal_; }

    // Only a character device is opened: a model file's path to anything else never gets a command.
    bool open(QString* why) override {
        close();
        struct stat before {};
        if (::stat(QFile::encodeName(device_).constData(), &before) != 0) {
            *why = device_ + QStringLiteral(": ") + systemError(errno);
            return false;
        }
        if (!S_ISCHR(before.st_mode)) {
            *why = notADevice();
            return false;
        }
        // O_NOCTTY keeps a pseudo-terminal from becoming the program's controlling terminal, and
        // O_CLOEXEC keeps the device from programs it executes. Without O_NONBLOCK a USBTMC read
        // waits in the kernel, which readChunk counts on.
        const int fd = ::open(QFile::encodeName(device_).constData(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) {
            *why = device_ + QStringLiteral(": ") + systemError(errno);
            return false;
        }
        struct stat opened {};
        if (::fstat(fd, &opened) != 0 || !S_ISCHR(opened.st_mode)) {  // replaced between the two looks
            ::close(fd);
            *why = notADevice();
            return false;
        }
        terminal_ = ::isatty(fd);
        fd_ = fd;
        return true;
    }

    void close() override {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
        clearBuffer();
    }

    bool writeLine(const QByteArray& message) override {
        return fd_ >= 0 && writeAll(fd_, message + '\n', false, deadline(KernelTimeoutMs));
    }

protected:
    Chunk readChunk(const Deadline& until, QByteArray& into) override {
        if (fd_ < 0) return Chunk::Dropped;
        if (terminal_) {
            const int ready = until.wait(fd_, POLLIN);
            if (ready == 0) return Chunk::Nothing;
            if (ready < 0) return Chunk::Dropped;
            // With input still queued POLLIN is set beside the hang-up bit, so the last bytes are
            // read before the drop is reported.
            if (!(ready & POLLIN)) return Chunk::Dropped;  // the other side of the stand-in has gone
        } else if (until.passed()) {
            return Chunk::Nothing;  // a USBTMC read blocks until the instrument answers: never to look
        }
        char buffer[4096];
        const ssize_t n = ::read(fd_, buffer, sizeof buffer);
        if (n > 0) {
            into.append(buffer, n);
            return Chunk::Data;
        }
        // ETIMEDOUT is the kernel driver giving up on one read, not the end of the wait. The
        // deadline is checked only between reads: with readLine(12000), 5 s kernel reads and a
        // silent instrument, reads start at about 0, 5 and 10 s and the time-out is returned at
        // about 15 s.
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == ETIMEDOUT)) return Chunk::Nothing;
        return Chunk::Dropped;
    }

private:
    QString notADevice() const {
        return device_ + QStringLiteral(
                             ": not a character device (a USBTMC instrument is /dev/usbtmc0, /dev/usbtmc1 ...): "
                             "nothing sent");
    }

    QString device_;
    int fd_ = -1;
    bool terminal_ = false;
};

// ---- serial --------------------------------------------------------------------------------------

class SerialTransport : public Transport {
public:
    SerialTransport(int comPort, serial::PortLookup port, int baud) : comPort_(comPort), port_(std::move(port)) {
        serial_.setBaudRate(baud);
    }

    QString where() const override {
        return QStringLiteral("COM%1").arg(comPort_) +
               (port_.device.isEmpty() ? QString() : QStringLiteral(" (") + port_.device + QLatin1Char(')'));
    }
    bool isOpen() const override { return serial_.isOpen(); }

    bool open(QString* why) override {
        close();
        if (comPort_ <= 0) {
            *why = QStringLiteral("no COM port: the start line names none and the model file neither");
            return false;
        }
        if (port_.device.isEmpty()) {
            *why = port_.fault;
            return false;
        }
        if (!serial_.open(port_.device)) {
            *why = serial_.openFailure();
            return false;
        }
        return true;
    }

    void close() override {
        serial_.close();
        clearBuffer();
    }

    bool writeLine(const QByteArray& message) override { return serial_.write(message + '\n'); }

protected:
    Chunk readChunk(const Deadline& until, QByteArray& into) override {
        if (!serial_.isOpen()) return Chunk::Dropped;
        // Silence gives Nothing, and readLine turns it into a time-out once the deadline has
        // passed; Dropped comes only from a port that is not open.
        if (!serial_.waitForInput(until.leftMs())) return Chunk::Nothing;
        into += serial_.readAll();
        return Chunk::Data;
    }

private:
    int comPort_;
    serial::PortLookup port_;
    serial::TermiosSerial serial_;
};

}  // namespace

// One deadline covers the whole line, however many chunks it takes. Bytes after the line feed stay
// for the next call: from "1.5\r\n2\n" the first call returns "1.5" and the second returns "2"
// without reading.
ReadResult Transport::readLine(int timeoutMs) {
    const Deadline until = deadline(timeoutMs);
    for (;;) {
        const qsizetype end = buffer_.indexOf('\n');
        // The bound holds for a finished line and for one still growing; exactly MaxReplyBytes
        // before the line feed is still accepted.
        if (end > MaxReplyBytes || (end < 0 && buffer_.size() > MaxReplyBytes)) {
            close();  // what is left of the reply would be taken for the next one
            return {ReadStatus::Refused, {}, QStringLiteral("it is longer than %1 bytes").arg(MaxReplyBytes)};
        }
        if (end >= 0) {
            QByteArray line = buffer_.left(end);
            buffer_.remove(0, end + 1);
            if (line.endsWith('\r')) line.chop(1);
            return {ReadStatus::Line, line, {}};
        }
        // Tested after the buffer, so a line that has already come is returned even when no time
        // is left.
        if (until.passed()) return timedOut({});
        // Otherwise a reason told for an earlier chunk could be given for this one.
        told_.clear();
        switch (readChunk(until, buffer_)) {
            case Chunk::Dropped: return {ReadStatus::Dropped, {}, {}};
            case Chunk::TimedOut: return timedOut(told_);
            case Chunk::Refused: close(); return {ReadStatus::Refused, {}, told_};
            case Chunk::Nothing:
            case Chunk::Data: break;
        }
    }
}

// A reason from the transport goes first; without one, unfinished input is described, such as 7
// bytes without a line end. Those bytes stay in buffer_, and discardInput() has to clear them if
// the next reply must start afresh.
ReadResult Transport::timedOut(const QString& why) const {
    if (why.isEmpty() && !buffer_.isEmpty())
        return {ReadStatus::Timeout, {}, QStringLiteral("%1 bytes came without a line end").arg(buffer_.size())};
    return {ReadStatus::Timeout, {}, why};
}

void Transport::discardInput() {
    buffer_.clear();
    // No time to wait: only what is already there is taken. On a real USBTMC device readChunk then
    // returns at once without reading.
    const Deadline now = deadline(0);
    QByteArray ignored;
    // Each chunk counts towards the bound and is thrown away, so an instrument that sends without
    // pause cannot hold the loop; the last chunk may go past the bound.
    for (qsizetype dropped = 0; dropped <= MaxReplyBytes && readChunk(now, ignored) == Chunk::Data;) {
        dropped += ignored.size();
        ignored.clear();
    }
}

// Tries the host's addresses in the order getaddrinfo gives them, under one deadline: time spent
// on a silent address is lost to the next. When all fail, *why holds the failure of the last one a
// connection was tried to.
int connectTcp(const QString& host, int port, const Deadline& until, QString* why) {
    const QString where = host + QLatin1Char(':') + QString::number(port);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int rc = ::getaddrinfo(host.toLatin1().constData(), QByteArray::number(port).constData(), &hints, &found);
    if (rc != 0) {
        *why = where + QStringLiteral(": ") + QString::fromLocal8Bit(::gai_strerror(rc));
        return -1;
    }
    QString failure = where + QStringLiteral(": no address");
    int connected = -1;
    for (addrinfo* a = found; a && connected < 0; a = a->ai_next) {
        // Non-blocking from the start: connect returns at once and connectWithin does the waiting,
        // and later a send into a full buffer gives EAGAIN, on which writeAll waits until its own
        // deadline.
        const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0) continue;
        if (connectWithin(fd, a, until, where, &failure)) {
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connected = fd;
        } else {
            ::close(fd);
        }
    }
    ::freeaddrinfo(found);
    if (connected < 0) *why = failure;
    return connected;
}

std::unique_ptr<Transport> makeTcpTransport(const QString& host, int port, int connectTimeoutMs) {
    return std::make_unique<TcpTransport>(host, port, connectTimeoutMs);
}

std::unique_ptr<Transport> makeUsbtmcTransport(const QString& device) {
    return std::make_unique<UsbtmcTransport>(device);
}

std::unique_ptr<Transport> makeSerialTransport(int comPort, const serial::PortLookup& port, int baud) {
    return std::make_unique<SerialTransport>(comPort, port, baud);
}

std::unique_ptr<Transport> makeTransport(const ModelFile& model, int comPort, const QString& portsFile) {
    switch (model.connection) {
        case Connection::Lan: return makeTcpTransport(model.host, model.port, model.timeoutMs);
        case Connection::Usbtmc: return makeUsbtmcTransport(model.device);
        case Connection::Vxi11:
            return makeVxi11Transport(model.host, model.device, model.portmapperPort, model.timeoutMs);
        case Connection::Serial: {
            // The model's port wins: with 3 in the model and 5 on the start line COM3 is used,
            // with 0 in the model COM5. If neither is above 0, open() reports it.
            const int n = model.comPort > 0 ? model.comPort : comPort;
            return makeSerialTransport(n, serial::lookUpComPort(n, portsFile), model.baud);
        }
    }
    return nullptr;
}

}  // namespace tarvo::scpi
