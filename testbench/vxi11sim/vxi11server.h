#pragma once
// A VXI-11 instrument for tests: the core channel (create_link, device_write, device_read, destroy_link)
// of the RPC definition the SCPI drivers use (scpidrivers/link/vxi11rpc.x), with a portmapper of its own
// that answers GETPORT for it, so that tests need neither the system's rpcbind nor root. Both listen on
// 127.0.0.1. Every message a link writes (up to END, its line feed dropped) goes to the handler; what the
// handler answers is the reply the link reads, END at its end. One thread serves it all (serve()).
//
// As an instrument does: a new message discards a reply nobody read; a read with no reply waiting waits
// its io_timeout and answers error 15; a link that took the device's lock keeps every other link out
// (error 11, at once: this instrument does not wait lock_timeout); a connection that closes ends its links.
//
// A hostile instrument (ServerOptions::readFault) answers device_read in ways that test a client's
// bounds: a reply claiming 4 GiB of data, a reply of 256 MiB, a reply dripping in one byte every 0.5 s
// without end, replies to other calls every 0.2 s, a reply record whose fragments never end. It keeps
// on until the client closes the connection, and serves every other call meanwhile.

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::vxi11sim {

// A TCP listener on the loopback address at `port` (0: a free one, told in *chosen); -1 when it cannot
// listen. The simulators' raw SCPI port and the VXI-11 ports both open theirs here.
int listenOnLoopback(int port, int* chosen, bool nonBlocking);

struct Answer {
    QByteArray reply;             // the reply message (empty: none)
    bool dropConnection = false;  // close the link's connection instead, the call unanswered
};
using Handler = std::function<Answer(const QByteArray& message)>;
// What happened to the links ("create_link inst0: link 1", "destroy_link 1", "connection closed"), for a log.
using EventLog = std::function<void(const QByteArray& event)>;

enum class ReadFault {
    None,
    HugeClaim,      // the reply's data claims 4 GiB (0xFFFFFFFF bytes) and holds two
    HugeReply,      // one reply record of 256 MiB, sent as fast as the client takes it
    Drip,           // a reply one byte every 500 ms, without end
    WrongXid,       // every 200 ms a whole reply to another call (another xid), never one to the read
    EndlessRecord,  // every 200 ms another fragment of the reply's record, none marked the last
};
// "huge-claim", "huge-reply", "drip", "wrong-xid", "endless-record"; nothing for another word.
std::optional<ReadFault> readFaultNamed(const QString& word);

struct ServerOptions {
    int portmapperPort = 0;       // 0: any free port
    QByteArray device = "inst0";  // the name a link must give (without regard to case)
    unsigned maxRecvSize = 4096;  // the most one device_write may carry; more is taken in part
    ReadFault readFault = ReadFault::None;
    int readFaultAfter = 0;  // device_reads answered as they should be before the fault
    EventLog log;
};

class Server {
public:
    Server(ServerOptions options, Handler handler);
    ~Server();
    Server(const Server&) = delete;
    Server& operator=(const Server&) = delete;

    // Opens the portmapper's port and the core channel's. False with *why.
    bool listen(QString* why);
    int portmapperPort() const;
    int corePort() const;
    // Waits up to waitMs for calls and serves what came (and read time-outs that fell due).
    void serve(int waitMs);
    int linkCount() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

}  // namespace tarvo::vxi11sim
