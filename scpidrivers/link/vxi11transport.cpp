// VXI-11: SCPI over the core channel of a LAN instrument (ONC RPC, its XDR routines from libtirpc and
// rpcgen, the calls over our own bounded RpcChannel). The instrument's portmapper gives the core
// channel's port (GETPORT over TCP); a link to the device ("inst0") is made holding the device's lock,
// so a second driver cannot talk to the same instrument; each message is one device_write ending with
// END, each reply is read with device_read until the instrument says END. An instrument error code or a
// broken connection drops the link (the next command makes a new one); an instrument that has no reply
// within the time-out (error 15, or no RPC answer at all) is a time-out, and so is a reply that is still
// coming at the time-out (dripping in, a record that never ends) or replies to other calls only. A reply
// whose data would pass MaxReplyBytes is refused before anything is stored.
#include <QByteArray>
#include <QString>

#include <netinet/in.h>
#include <rpc/rpc.h>

#include <rpc/pmap_prot.h>  // after rpc.h, which it needs
#include <unistd.h>
#include <algorithm>

#include "scpidrivers/link/rpcchannel.h"
#include "scpidrivers/link/transport.h"
#include "scpidrivers/link/vxi11protocol.h"

namespace tarvo::scpi {

namespace {

constexpr unsigned ReadRequestBytes = 4096;  // what one device_read asks for
constexpr unsigned SmallestRecvSize = 1024;  // VXI-11's least maxRecvSize, for an instrument answering 0
constexpr int RpcGraceMs = 1000;             // an RPC answer may come this long after the instrument's time-out
constexpr int GoodbyeMs = 500;               // destroy_link when the link ends: a courtesy, not waited for long

// Why a call brought no answer to use, for a status text.
QString failureOf(const RpcChannel::Reply& reply, const Deadline& until) {
    using Outcome = RpcChannel::Outcome;
    switch (reply.outcome) {
        case Outcome::NoAnswer:
            return QStringLiteral("no answer within %1 ms").arg(until.timeoutMs()) +
                   (reply.why.isEmpty() ? QString() : QStringLiteral(" (") + reply.why + QLatin1Char(')'));
        case Outcome::Dropped:
            return QStringLiteral("the connection dropped") +
                   (reply.why.isEmpty() ? QString() : QStringLiteral(": ") + reply.why);
        case Outcome::Answered:
        case Outcome::GaveUp:
        case Outcome::Rejected:
        case Outcome::Refused: break;
    }
    return reply.why;
}

class Vxi11Transport : public Transport {
public:
    Vxi11Transport(QString host, QString device, int portmapperPort, int timeoutMs)
        : host_(std::move(host)),
          device_(std::move(device)),
          portmapperPort_(portmapperPort),
          timeoutMs_(timeoutMs),
          core_(DEVICE_CORE, DEVICE_CORE_VERSION) {}
    ~Vxi11Transport() override { close(); }

    QString where() const override { return host_ + QLatin1Char(' ') + device_ + QStringLiteral(" (VXI-11)"); }
    bool isOpen() const override { return core_.isOpen(); }
    // One message per device_write, as IEEE 488.2 asks: a query's reply is read before the next message.
    bool takesSeveralLines() const override { return false; }
    QString dropReason() const override { return dropReason_; }

    bool open(QString* why) override {
        close();
        dropReason_.clear();
        int port = 0;
        if (!lookUpCorePort(&port, why)) return false;
        QString failure;
        if (!core_.open(host_, port, deadline(timeoutMs_), &failure)) {
            *why = where() + QStringLiteral(": the core channel: ") + failure;
            return false;
        }
        QByteArray device = device_.toLatin1();
        Create_LinkParms parameters{};
        parameters.clientId = int(::getpid());
        parameters.lockDevice = TRUE;
        parameters.lock_timeout = u_int(timeoutMs_);
        parameters.device = device.data();
        Create_LinkResp reply{};
        const Deadline until = deadline(timeoutMs_ + RpcGraceMs);
        const RpcChannel::Reply r =
            core_.call(CREATE_LINK, xdr_Create_LinkParms, &parameters, xdr_Create_LinkResp, &reply, until);
        if (r.outcome != RpcChannel::Outcome::Answered || reply.error != vxi11::error::None) {
            *why = where() + QStringLiteral(": create_link: ") +
                   (r.outcome != RpcChannel::Outcome::Answered ? failureOf(r, until) : vxi11::errorText(reply.error));
            core_.close();
            return false;
        }
        link_ = reply.lid;
        maxRecvSize_ = std::max(reply.maxRecvSize, SmallestRecvSize);
        return true;
    }

    void close() override {
        if (core_.isOpen() && !answerOwed_) {
            Device_Link link = link_;
            Device_Error reply{};
            core_.call(DESTROY_LINK, xdr_Device_Link, &link, xdr_Device_Error, &reply,
                       deadline(std::min(timeoutMs_, GoodbyeMs)));
        }
        core_.close();
        answerOwed_ = false;
        clearBuffer();
    }

    // The message and its line feed, in pieces of at most maxRecvSize, END with the last; an instrument
    // that takes fewer bytes gets the rest in the next call.
    bool writeLine(const QByteArray& message) override {
        if (!core_.isOpen()) return false;
        QByteArray bytes = message + '\n';
        qsizetype done = 0;
        while (done < bytes.size()) {
            const qsizetype piece = std::min<qsizetype>(bytes.size() - done, maxRecvSize_);
            Device_WriteParms parameters{};
            parameters.lid = link_;
            parameters.io_timeout = u_int(timeoutMs_);
            parameters.lock_timeout = u_int(timeoutMs_);
            parameters.flags = done + piece == bytes.size() ? DEVICE_FLAG_END : 0;
            parameters.data.data_len = u_int(piece);
            parameters.data.data_val = bytes.data() + done;
            Device_WriteResp reply{};
            const Deadline until = deadline(timeoutMs_ + RpcGraceMs);
            const RpcChannel::Reply r =
                core_.call(DEVICE_WRITE, xdr_Device_WriteParms, &parameters, xdr_Device_WriteResp, &reply, until);
            if (r.outcome == RpcChannel::Outcome::Dropped) return failed("device_write", r.why);
            if (r.outcome != RpcChannel::Outcome::Answered) return failed("device_write", failureOf(r, until));
            if (reply.error != vxi11::error::None) return refused("device_write", reply.error);
            if (reply.size == 0 || reply.size > u_int(piece)) {
                dropReason_ = QStringLiteral("device_write took %1 of %2 bytes").arg(reply.size).arg(piece);
                return false;
            }
            done += reply.size;
        }
        return true;
    }

protected:
    // One device_read. Its bytes are appended; where the instrument says the reply ends (END) without a
    // line feed, one is added: the reply is a line all the same.
    Chunk readChunk(const Deadline& until, QByteArray& into) override {
        if (!core_.isOpen()) return Chunk::Dropped;
        if (until.passed()) return Chunk::Nothing;  // a read waits for the instrument: never only to look
        const int left = until.leftMs();
        Device_ReadParms parameters{};
        parameters.lid = link_;
        parameters.requestSize = ReadRequestBytes;
        parameters.io_timeout = u_int(left);
        parameters.lock_timeout = u_int(left);
        vxi11::ReadReply reply;
        const RpcChannel::Reply r = core_.call(DEVICE_READ, xdr_Device_ReadParms, &parameters, vxi11::xdrReadReply,
                                               &reply, deadline(left + RpcGraceMs));
        using Outcome = RpcChannel::Outcome;
        switch (r.outcome) {
            case Outcome::Answered: break;
            case Outcome::NoAnswer:
                answerOwed_ = true;  // the instrument has not answered the call itself: no goodbye waits for it
                if (r.why.isEmpty()) return Chunk::Nothing;
                tell(QStringLiteral("device_read: ") + r.why);
                return Chunk::TimedOut;
            case Outcome::GaveUp:
                tell(QStringLiteral("device_read: ") + r.why +
                     QStringLiteral(" (the next command makes the link again)"));
                return Chunk::TimedOut;
            case Outcome::Refused:
                tell(QStringLiteral("device_read: ") + (reply.refusal.isEmpty() ? r.why : reply.refusal));
                return Chunk::Refused;
            case Outcome::Rejected:
            case Outcome::Dropped: failed("device_read", r.why); return Chunk::Dropped;
        }
        if (reply.error == vxi11::error::IoTimeout) return Chunk::Nothing;
        if (reply.error != vxi11::error::None) {
            refused("device_read", reply.error);
            return Chunk::Dropped;
        }
        into.append(reply.data);
        if ((reply.reason & DEVICE_REASON_END) && !into.endsWith('\n')) into.append('\n');
        return Chunk::Data;
    }

private:
    // The core channel's port, from the instrument's portmapper.
    bool lookUpCorePort(int* port, QString* why) {
        const QString where = this->where() + QStringLiteral(": the portmapper");
        RpcChannel portmapper(PMAPPROG, PMAPVERS);
        QString failure;
        if (!portmapper.open(host_, portmapperPort_, deadline(timeoutMs_), &failure)) {
            *why = where + QStringLiteral(": ") + failure;
            return false;
        }
        const pmap query{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
        u_int answer = 0;
        const Deadline until = deadline(timeoutMs_);
        const RpcChannel::Reply r = portmapper.call(PMAPPROC_GETPORT, xdr_pmap, &query, xdr_u_int, &answer, until);
        if (r.outcome != RpcChannel::Outcome::Answered) {
            *why = where + QStringLiteral(": GETPORT: ") + failureOf(r, until);
            return false;
        }
        if (answer == 0 || answer > 65535) {
            *why = where + QStringLiteral(" at port %1 knows no VXI-11 core channel (program 0x0607AF, version 1, TCP)")
                               .arg(portmapperPort_);
            return false;
        }
        *port = int(answer);
        return true;
    }

    // A call that brought no answer: the link is gone. Always false.
    bool failed(const char* procedure, const QString& why) {
        answerOwed_ = true;
        if (!why.isEmpty()) dropReason_ = QLatin1String(procedure) + QStringLiteral(": ") + why;
        return false;
    }
    // The instrument refused the call with an error code: the link is made again. Always false.
    bool refused(const char* procedure, int code) {
        dropReason_ = QLatin1String(procedure) + QStringLiteral(" answered ") + vxi11::errorText(code);
        return false;
    }

    QString host_, device_;
    int portmapperPort_;
    int timeoutMs_;
    RpcChannel core_;
    Device_Link link_ = 0;
    u_int maxRecvSize_ = SmallestRecvSize;
    bool answerOwed_ = false;  // a call went unanswered or the connection failed: end without destroy_link
    QString dropReason_;
};

}  // namespace

std::unique_ptr<Transport> makeVxi11Transport(const QString& host, const QString& device, int portmapperPort,
                                              int timeoutMs) {
    return std::make_unique<Vxi11Transport>(host, device, portmapperPort, timeoutMs);
}

}  // namespace tarvo::scpi
