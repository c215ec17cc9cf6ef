#pragma once
// ONC RPC calls over TCP for the VXI-11 client (vxi11transport.cpp): a call's record written, then its
// reply awaited until the call's deadline, whatever the instrument sends meanwhile. Replies to other
// calls (a late answer) are passed over; a reply record longer than the bound is refused before its
// bytes are taken; a reply still coming at the deadline (dripping in, or a record that never ends) is
// given up. Where the connection's bytes can no longer be trusted to start a record, it is closed.

#include <QString>

#include "scpidrivers/link/deadline.h"
#include "scpidrivers/link/vxi11protocol.h"

namespace tarvo::scpi {

class RpcChannel {
public:
    RpcChannel(rpcprog_t program, rpcvers_t version);
    ~RpcChannel() { close(); }
    RpcChannel(const RpcChannel&) = delete;
    RpcChannel& operator=(const RpcChannel&) = delete;

    // Connects to `host`:`port` before `until`; false with *why (which names the host and port).
    bool open(const QString& host, int port, const Deadline& until, QString* why);
    void close();
    bool isOpen() const { return fd_ >= 0; }

    enum class Outcome {
        Answered,  // the reply came and its results were decoded
        NoAnswer,  // none by the deadline; the connection stays (the late answer is passed over later)
        GaveUp,    // the reply was still coming at the deadline: closed
        Rejected,  // the call was refused (RPC: program unavailable, ...): closed
        Refused,   // the reply is too long or does not decode: closed
        Dropped,   // the connection closed or failed: closed
    };
    struct Reply {
        Outcome outcome = Outcome::Dropped;
        QString why;  // what came instead (NoAnswer: replies to other calls), what is wrong with it
    };

    template <typename In, typename Out>
    Reply call(rpcproc_t procedure, bool_t (*in)(XDR*, In*), const In* arguments, bool_t (*out)(XDR*, Out*),
               Out* result, const Deadline& until) {
        return call(procedure, vxi11::xdrValue(in, arguments), vxi11::xdrValue(out, result), until);
    }
    Reply call(rpcproc_t procedure, const vxi11::XdrValue& arguments, const vxi11::XdrValue& results,
               const Deadline& until);

private:
    Reply awaitReply(quint32 xid, const vxi11::XdrValue& results, const Deadline& until);
    Reply closed(Outcome outcome, const QString& why);
    QString stillComing() const;

    rpcprog_t program_;
    rpcvers_t version_;
    int fd_ = -1;
    quint32 nextXid_;
    vxi11::RecordStream stream_;
};

}  // namespace tarvo::scpi
