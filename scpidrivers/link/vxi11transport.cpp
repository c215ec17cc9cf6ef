// VXI-11: SCPI over the core channel of a LAN instrument (ONC RPC with libtirpc). The instrument's
// portmapper gives the core channel's port (GETPORT over TCP); a link to the device ("inst0") is made
// holding the device's lock, so a second driver cannot talk to the same instrument; each message is one
// device_write ending with END, each reply is read with device_read until the instrument says END. An
// instrument error code or a broken RPC connection drops the link (the next command makes a new one);
// an instrument that has no reply within the time-out (error 15, or no RPC answer at all) is a time-out.
#include <QByteArray>
#include <QString>

#include <netinet/in.h>
#include <rpc/rpc.h>

#include <rpc/pmap_prot.h>  // after rpc.h, which it needs
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <csignal>

#include "scpidrivers/link/transport.h"
#include "scpidrivers/link/vxi11protocol.h"

namespace tarvo::scpi {

namespace {

constexpr unsigned ReadRequestBytes = 4096;  // what one device_read asks for
constexpr unsigned SmallestRecvSize = 1024;  // VXI-11's least maxRecvSize, for an instrument answering 0
constexpr int RpcGraceMs = 1000;             // an RPC answer may come this long after the instrument's time-out
constexpr int GoodbyeMs = 500;               // destroy_link when the link ends: a courtesy, not waited for long

// libtirpc writes to its socket with write(): an instrument that has gone would raise SIGPIPE, whose
// default ends the driver. A program that speaks VXI-11 ignores it (the write fails, the link is
// dropped), unless it handles the signal itself. Once, not around every call: each call would cost three
// system calls more.
void ignoreSigpipe() {
    struct sigaction now {};
    if (sigaction(SIGPIPE, nullptr, &now) == 0 && now.sa_handler == SIG_DFL) std::signal(SIGPIPE, SIG_IGN);
}

// One RPC call, its arguments and result typed by their generated XDR routines.
template <typename In, typename Out>
clnt_stat call(CLIENT* client, rpcproc_t procedure, bool_t (*in)(XDR*, In*), In* arguments, bool_t (*out)(XDR*, Out*),
               Out* result, int waitMs) {
    const timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    return clnt_call(client, procedure, vxi11::xdrOf(in), reinterpret_cast<caddr_t>(arguments), vxi11::xdrOf(out),
                     reinterpret_cast<caddr_t>(result), wait);
}

QString rpcError(clnt_stat status) { return QString::fromLocal8Bit(clnt_sperrno(status)); }

// An RPC client over a connected socket; it closes the socket when it is destroyed. nullptr with *why.
CLIENT* rpcClient(int fd, rpcprog_t program, rpcvers_t version, QString* why) {
    sockaddr_storage peer{};
    socklen_t length = sizeof peer;
    ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &length);
    const netbuf address{length, length, &peer};
    CLIENT* client = clnt_vc_create(fd, &address, program, version, 0, 0);
    if (!client) {
        *why = rpcError(rpc_createerr.cf_stat);
        ::close(fd);
        return nullptr;
    }
    clnt_control(client, CLSET_FD_CLOSE, nullptr);
    return client;
}

class Vxi11Transport : public Transport {
public:
    Vxi11Transport(QString host, QString device, int portmapperPort, int timeoutMs)
        : host_(std::move(host)), device_(std::move(device)), portmapperPort_(portmapperPort), timeoutMs_(timeoutMs) {
        ignoreSigpipe();
    }
    ~Vxi11Transport() override { close(); }

    QString where() const override { return host_ + QLatin1Char(' ') + device_ + QStringLiteral(" (VXI-11)"); }
    bool isOpen() const override { return client_ != nullptr; }
    // One message per device_write, as IEEE 488.2 asks: a query's reply is read before the next message.
    bool takesSeveralLines() const override { return false; }
    QString dropReason() const override { return dropReason_; }

    bool open(QString* why) override {
        close();
        dropReason_.clear();
        int port = 0;
        if (!lookUpCorePort(&port, why)) return false;
        QString failure;
        const int fd = connectTcp(host_, port, timeoutMs_, true, &failure);
        CLIENT* client = fd < 0 ? nullptr : rpcClient(fd, DEVICE_CORE, DEVICE_CORE_VERSION, &failure);
        if (!client) {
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
        const clnt_stat status = call(client, CREATE_LINK, xdr_Create_LinkParms, &parameters, xdr_Create_LinkResp,
                                      &reply, timeoutMs_ + RpcGraceMs);
        if (status != RPC_SUCCESS || reply.error != vxi11::error::None) {
            *why = where() + QStringLiteral(": create_link: ") +
                   (status != RPC_SUCCESS ? rpcError(status) : vxi11::errorText(reply.error));
            clnt_destroy(client);
            return false;
        }
        client_ = client;
        link_ = reply.lid;
        maxRecvSize_ = std::max(reply.maxRecvSize, SmallestRecvSize);
        return true;
    }

    void close() override {
        if (client_ && !broken_) {
            Device_Link link = link_;
            Device_Error reply{};
            call(client_, DESTROY_LINK, xdr_Device_Link, &link, xdr_Device_Error, &reply,
                 std::min(timeoutMs_, GoodbyeMs));
        }
        if (client_) clnt_destroy(client_);
        client_ = nullptr;
        broken_ = false;
        clearBuffer();
    }

    // The message and its line feed, in pieces of at most maxRecvSize, END with the last; an instrument
    // that takes fewer bytes gets the rest in the next call.
    bool writeLine(const QByteArray& message) override {
        if (!client_) return false;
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
            const clnt_stat status = call(client_, DEVICE_WRITE, xdr_Device_WriteParms, &parameters,
                                          xdr_Device_WriteResp, &reply, timeoutMs_ + RpcGraceMs);
            if (status != RPC_SUCCESS) return failed("device_write", status);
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
    Chunk readChunk(int timeoutMs, QByteArray& into) override {
        if (!client_) return Chunk::Dropped;
        if (timeoutMs <= 0) return Chunk::Nothing;  // a read waits for the instrument: never only to look
        Device_ReadParms parameters{};
        parameters.lid = link_;
        parameters.requestSize = ReadRequestBytes;
        parameters.io_timeout = u_int(timeoutMs);
        parameters.lock_timeout = u_int(timeoutMs);
        Device_ReadResp reply{};
        const clnt_stat status = call(client_, DEVICE_READ, xdr_Device_ReadParms, &parameters, xdr_Device_ReadResp,
                                      &reply, timeoutMs + RpcGraceMs);
        Chunk chunk = Chunk::Data;
        if (status == RPC_TIMEDOUT) {
            broken_ = true;  // the instrument has not answered the call itself: no goodbye waits for it
            chunk = Chunk::Nothing;
        } else if (status != RPC_SUCCESS) {
            failed("device_read", status);
            chunk = Chunk::Dropped;
        } else if (reply.error == vxi11::error::IoTimeout) {
            chunk = Chunk::Nothing;
        } else if (reply.error != vxi11::error::None) {
            refused("device_read", reply.error);
            chunk = Chunk::Dropped;
        } else {
            into.append(reply.data.data_val, qsizetype(reply.data.data_len));
            if ((reply.reason & DEVICE_REASON_END) && !into.endsWith('\n')) into.append('\n');
        }
        vxi11::freeDecoded(xdr_Device_ReadResp, &reply);
        return chunk;
    }

private:
    // The core channel's port, from the instrument's portmapper.
    bool lookUpCorePort(int* port, QString* why) {
        const QString where = this->where() + QStringLiteral(": the portmapper");
        QString failure;
        const int fd = connectTcp(host_, portmapperPort_, timeoutMs_, true, &failure);
        CLIENT* client = fd < 0 ? nullptr : rpcClient(fd, PMAPPROG, PMAPVERS, &failure);
        if (!client) {
            *why = where + QStringLiteral(": ") + failure;
            return false;
        }
        pmap query{DEVICE_CORE, DEVICE_CORE_VERSION, IPPROTO_TCP, 0};
        u_int answer = 0;
        const clnt_stat status = call(client, PMAPPROC_GETPORT, xdr_pmap, &query, xdr_u_int, &answer, timeoutMs_);
        clnt_destroy(client);
        if (status != RPC_SUCCESS) {
            *why = where + QStringLiteral(": GETPORT: ") + rpcError(status);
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

    // A call that failed as an RPC: the link is gone. Always false.
    bool failed(const char* procedure, clnt_stat status) {
        broken_ = true;
        if (status != RPC_CANTRECV && status != RPC_CANTSEND)  // the connection closed: nothing more to say
            dropReason_ = QLatin1String(procedure) + QStringLiteral(": ") + rpcError(status);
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
    CLIENT* client_ = nullptr;
    Device_Link link_ = 0;
    u_int maxRecvSize_ = SmallestRecvSize;
    bool broken_ = false;  // the RPC connection failed or an answer is outstanding: end without destroy_link
    QString dropReason_;
};

}  // namespace

std::unique_ptr<Transport> makeVxi11Transport(const QString& host, const QString& device, int portmapperPort,
                                              int timeoutMs) {
    return std::make_unique<Vxi11Transport>(host, device, portmapperPort, timeoutMs);
}

}  // namespace tarvo::scpi
