/*
 * Makes one RPC call at a time over a TCP connection and sorts what comes back into an outcome.
 * call() encodes the record, writes it and hands over to awaitReply(), which feeds received bytes
 * to the record stream and matches each complete record by its xid. Both share the descriptor and
 * the stream, and open() must succeed first, or call() returns Dropped. Failures that leave the
 * byte stream out of step go through closed(), so the next call needs a new open().
 */
#include "scpidrivers/link/rpcchannel.h"

#include <QRandomGenerator>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

#include "scpidrivers/link/transport.h"

namespace tarvo::scpi {

namespace {

constexpr qsizetype ReceiveBytes = 16 * 1024;  // what one read from the connection takes at most

}  // namespace

RpcChannel::RpcChannel(rpcprog_t program, rpcvers_t version)
    : program_(program), version_(version), nextXid_(QRandomGenerator::global()->generate()) {}

bool RpcChannel::open(const QString& host, int port, const Deadline& until, QString* why) {
    close();
    fd_ = connectTcp(host, port, until, why);
    return fd_ >= 0;
}

void RpcChannel::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    // A partial record of the old connection must not be joined to the first bytes of the next
    // one.
    stream_ = vxi11::RecordStream();
}

RpcChannel::Reply RpcChannel::closed(Outcome outcome, const QString& why) {
    close();
    return {outcome, why};
}

RpcChannel::Reply RpcChannel::call(rpcproc_t procedure, const vxi11::XdrValue& arguments,
                                   const vxi11::XdrValue& results, const Deadline& until) {
    if (fd_ < 0) return {Outcome::Dropped, {}};
    // Taken anew for each call, so that a late answer is told apart: if call 7 timed out, its
    // reply arriving during call 8 only raises `others`.
    const quint32 xid = nextXid_++;
    const QByteArray record = vxi11::callRecord(xid, program_, version_, procedure, arguments);
    // Nothing has been written yet, so the connection stays open here.
    if (record.isEmpty()) return {Outcome::Refused, QStringLiteral("the call's arguments do not encode")};
    // a record written in part leaves the connection in the middle of it
    if (!writeAll(fd_, record, true, until)) return closed(Outcome::Dropped, {});
    return awaitReply(xid, results, until);
}

// Reads until this call's reply has come or the deadline has passed, passing over other calls' replies.
RpcChannel::Reply RpcChannel::awaitReply(quint32 xid, const vxi11::XdrValue& results, const Deadline& until) {
    int others = 0;
    for (;;) {
        // Complete records are used up before the deadline is checked, so a reply already received
        // still counts.
        while (const std::optional<QByteArray> record = stream_.next()) {
            const vxi11::ReplyCheck check = vxi11::decodeReply(*record, xid, results);
            switch (check.to) {
                case vxi11::ReplyTo::ThisCall: return {Outcome::Answered, {}};
                case vxi11::ReplyTo::OtherCall: ++others; break;
                case vxi11::ReplyTo::Rejected: return closed(Outcome::Rejected, check.why);
                case vxi11::ReplyTo::Refused: return closed(Outcome::Refused, check.why);
            }
        }
        if (stream_.refused()) return closed(Outcome::Refused, stream_.why());
        if (until.passed()) {
            // Between records the connection can be kept; inside one, the rest would be read as
            // the next record's start. stillComing() runs before closed() resets the counts it
            // reads.
            if (stream_.midRecord()) return closed(Outcome::GaveUp, stillComing());
            return {Outcome::NoAnswer,
                    others == 0 ? QString()
                                : QStringLiteral("%1 replies to other calls came, none to this one").arg(others)};
        }
        const int ready = until.wait(fd_, POLLIN);
        if (ready < 0) return closed(Outcome::Dropped, QString::fromLocal8Bit(std::strerror(errno)));
        // The next round finds the deadline passed and returns from there.
        if (ready == 0) continue;
        char buffer[ReceiveBytes];
        const ssize_t n = ::recv(fd_, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0) return closed(Outcome::Dropped, {});  // the instrument closed the connection
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
        if (n < 0) return closed(Outcome::Dropped, QString::fromLocal8Bit(std::strerror(errno)));
        stream_.feed(buffer, n);
    }
}

QString RpcChannel::stillComing() const {
    if (stream_.fragmentsCome() > 0)
        return QStringLiteral("the reply did not end: %1 fragments, %2 bytes, none marked the last")
            .arg(stream_.fragmentsCome())
            .arg(stream_.bytesCome());
    return QStringLiteral("the reply was still coming, %1 bytes of it").arg(stream_.bytesCome());
}

}  // namespace tarvo::scpi
