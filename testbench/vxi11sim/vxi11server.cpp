/*
 * Plays a VXI-11 instrument on loopback TCP, well-behaved or hostile, answering portmapper queries
 * and core-channel calls over ONC RPC. It has no thread of its own: once listen() has succeeded,
 * the caller keeps calling serve(), and each call polls once, sends what has fallen due, then
 * accepts and reads. Received bytes are gathered into records, decoded as calls and dispatched; a
 * finished write goes to the caller's handler, whose reply stays with the link until device_read
 * fetches it. Links, waiting reads and hostile replies belong to a connection's descriptor and are
 * dropped with it. Nothing is locked, so one thread must do all calls.
 */
#include "testbench/vxi11sim/vxi11server.h"

#include <QtEndian>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <rpc/rpc.h>

#include <rpc/pmap_prot.h>  // after rpc.h, which it needs
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "scpidrivers/link/vxi11protocol.h"

namespace tarvo::vxi11sim {

namespace vxi11 = scpi::vxi11;
using Clock = std::chrono::steady_clock;

namespace {

// The top bit of a fragment's header; the other 31 bits are its length, so 0x80000018 is a last
// fragment of 24 bytes.
constexpr quint32 LastFragment = 0x80000000u;
constexpr qsizetype MaxRecordBytes = 1 << 20;  // a call larger than this is garbage: its connection is closed

// The hostile instrument's numbers.
constexpr quint32 ClaimedBytes = 0xFFFFFFFFu;           // HugeClaim
// 268435456 bytes, which with the reply's header still fits the 31-bit fragment length.
constexpr quint64 HugeReplyBytes = quint64(256) << 20;  // HugeReply
// At one byte each 500 ms the whole record would take more than eight hours.
constexpr quint32 DripRecordBytes = 60000;              // Drip: a record under any client's bound, never done
constexpr int DripEveryMs = 500, StrayEveryMs = 200;
constexpr qsizetype FloodPieceBytes = 64 * 1024;

struct FaultName {
    const char* word;
    ReadFault fault;
};
// ReadFault::None has no word here, so it cannot be chosen by name. The words are compared
// exactly, case included.
const FaultName FaultNames[] = {{"huge-claim", ReadFault::HugeClaim},
                                {"huge-reply", ReadFault::HugeReply},
                                {"drip", ReadFault::Drip},
                                {"wrong-xid", ReadFault::WrongXid},
                                {"endless-record", ReadFault::EndlessRecord}};

QByteArray bigEndian(quint32 value) {
    QByteArray bytes(4, '\0');
    qToBigEndian<quint32>(value, bytes.data());
    return bytes;
}

// Sends on a non-blocking socket, waiting for room up to a second at a time; when none comes, the
// rest stays unsent. MSG_NOSIGNAL turns a write to a closed connection into an error instead of a
// SIGPIPE, which would end the process.
void sendAll(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.constData() + done, size_t(bytes.size() - done), MSG_NOSIGNAL);
        if (n > 0) {
            done += n;
        } else if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            if (::poll(&p, 1, 1000) <= 0) return;
        } else {
            return;  // the client has gone: its connection is closed when its socket says so
        }
    }
}

// A call's arguments decoded by their generated XDR routine, freed with it.
template <typename T>
struct Arguments {
    Arguments(XDR* x, bool_t (*routine)(XDR*, T*)) : routine_(routine) { ok = routine(x, &value); }
    ~Arguments() { vxi11::freeDecoded(routine_, &value); }
    // A copy would free the decoded memory twice.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;
    // Zeroed before the routine runs: XDR decoding allocates where it finds a null pointer and
    // writes through one that is not. The destructor also frees what a failed decoding had already
    // allocated.
    T value{};
    bool ok = false;

private:
    bool_t (*routine_)(XDR*, T*);
};

// A reply's result: its XDR routine and value (nothing: a procedure without a result).
struct Result {
    // xdr_void encodes no bytes and does not look at the value, so the null pointer below goes
    // with it.
    xdrproc_t routine = reinterpret_cast<xdrproc_t>(reinterpret_cast<void (*)()>(xdr_void));
    void* value = nullptr;
};

}  // namespace

std::optional<ReadFault> readFaultNamed(const QString& word) {
    for (const FaultName& f : FaultNames)
        if (word == QLatin1String(f.word)) return f.fault;
    return std::nullopt;
}

struct Server::Impl {
    struct Connection {
        // May hold a part of a fragment or several calls at once, as TCP keeps no message borders.
        QByteArray input;   // bytes not yet taken as record fragments
        QByteArray record;  // the fragments of the call being received
    };
    struct Link {
        int connection = -1;
        QByteArray message;  // the message being written (until END)
        QByteArray output;   // the reply not yet read
    };
    // A read that found nothing to return. It keeps the connection and not the link, so it is
    // still answered when its link is destroyed first.
    struct WaitingRead {
        int connection;
        quint32 xid;
        Clock::time_point due;
    };
    // What a hostile instrument keeps sending on a connection for the read it answers so.
    struct Hostile {
        ReadFault fault = ReadFault::None;
        quint32 xid = 0;
        QByteArray pending;     // bytes made and not yet sent (the other calls' replies queue here too)
        // Made piece by piece as the socket takes it, so the whole reply is not held in memory.
        quint64 floodLeft = 0;  // HugeReply: filler bytes still to make
        QByteArray dripSource;  // Drip: the record's first bytes, then filler without end
        quint64 dripped = 0;
        Clock::time_point next;  // the next drip, stray reply or fragment
    };
    ServerOptions options;
    Handler handler;
    int portmapperListener = -1, coreListener = -1;
    int portmapperPort = 0, corePort = 0;
    std::map<int, Connection> connections;  // by descriptor
    std::map<int, Link> links;              // by link id
    std::vector<WaitingRead> waiting;
    std::map<int, Hostile> hostile;  // by descriptor
    // Counts the reads on valid links while a read fault is set; without a fault it stays 0.
    int readsAnswered = 0;
    int lockHolder = 0;  // the link holding the device's lock, 0 for none
    // Ids start at 1, which leaves 0 free to mean "no lock" in lockHolder.
    int lastLink = 0;

    Impl(ServerOptions o, Handler h) : options(std::move(o)), handler(std::move(h)) {}
    // Closing removes the map's first entry, so the loop ends when none is left. Each closing is
    // logged, so what the log callback uses must outlive the server.
    ~Impl() {
        while (!connections.empty()) closeConnection(connections.begin()->first);
        for (int fd : {portmapperListener, coreListener})
            if (fd >= 0) ::close(fd);
    }

    void log(const QByteArray& event) const {
        if (options.log) options.log(event);
    }

    // ---- the connections

    void acceptOn(int listener) {
        // Takes the whole backlog and stops at the first failure, normally "none left". A blocking
        // listener would hang here after the last one.
        for (;;) {
            const int fd = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0) return;
            // With Nagle's algorithm off, small replies and single dripped bytes leave at once
            // instead of waiting for an acknowledgement.
            const int one = 1;
            ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            connections[fd] = {};
        }
    }

    // Drops all that hangs on the descriptor, because the system may give the same number to the
    // next client, which would inherit it. A second call for the same descriptor does nothing.
    // References into the maps may dangle afterwards, so callers return at once.
    void closeConnection(int fd) {
        if (!connections.erase(fd)) return;
        ::close(fd);
        for (auto it = links.begin(); it != links.end();) {
            if (it->second.connection == fd) {
                // A lock left behind would shut out the remaining links for good, as its holder
                // could no longer release it.
                if (lockHolder == it->first) lockHolder = 0;
                it = links.erase(it);
            } else {
                ++it;
            }
        }
        std::erase_if(waiting, [fd](const WaitingRead& w) { return w.connection == fd; });
        hostile.erase(fd);
        log("connection closed");
    }

    void readFrom(int fd) {
        char buffer[16384];
        // One recv per call: bytes beyond the buffer stay in the socket, and poll reports them
        // again in the next serve().
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // Zero means that the client has closed its side; any other error ends the connection too.
        if (n <= 0) {
            closeConnection(fd);
            return;
        }
        connections[fd].input.append(buffer, n);
        takeRecords(fd);
    }

    // Record marking: fragments of a 4-byte header (the last one's top bit set, the length) and bytes.
    void takeRecords(int fd) {
        for (;;) {
            // Looked up anew in each round, since handleCall may have erased the connection and
            // with it what `c` refers to.
            const auto it = connections.find(fd);
            if (it == connections.end()) return;  // a call closed it
            Connection& c = it->second;
            if (c.input.size() < 4) return;
            const quint32 header = qFromBigEndian<quint32>(c.input.constData());
            const qsizetype length = qsizetype(header & ~LastFragment);
            // Judged from the header alone, before the bytes arrive, and over all fragments:
            // 1000000 bytes held and a fragment of 50000 exceed the 1048576 allowed, so the
            // connection closes.
            if (length + c.record.size() > MaxRecordBytes) {
                closeConnection(fd);
                return;
            }
            // The header stays in the input until its whole fragment is there, and is then read
            // again.
            if (c.input.size() < 4 + length) return;
            c.record.append(c.input.constData() + 4, length);
            c.input.remove(0, 4 + length);
            if (header & LastFragment) {
                // The record is moved out before the call runs: the next fragment starts an empty
                // one, and the bytes outlive a connection that the call closes.
                QByteArray record = std::exchange(c.record, {});
                handleCall(fd, record);
            }
        }
    }

    // ---- the calls

    void handleCall(int fd, QByteArray& record) {
        // Decodes the header, then picks program, version and procedure in that order. The
        // listener a connection came by is not looked at, so both ports answer both programs.
        XDR x;
        xdrmem_create(&x, record.data(), u_int(record.size()), XDR_DECODE);
        char credentials[MAX_AUTH_BYTES], verifier[MAX_AUTH_BYTES];
        rpc_msg call{};
        // The decoder puts the credentials into these buffers; with null pointers it would
        // allocate memory that had to be freed.
        call.rm_call.cb_cred.oa_base = credentials;
        call.rm_call.cb_verf.oa_base = verifier;
        if (!xdr_callmsg(&x, &call) || call.rm_direction != CALL || call.rm_call.cb_rpcvers != RPC_MSG_VERSION) {
            closeConnection(fd);  // not an ONC RPC call
            return;
        }
        // From here `x` stands at the procedure's arguments, which the methods below go on
        // decoding.
        const quint32 xid = call.rm_xid;
        const rpcprog_t program = call.rm_call.cb_prog;
        const rpcvers_t version = call.rm_call.cb_vers;
        const rpcproc_t procedure = call.rm_call.cb_proc;
        if (program == PMAPPROG) {
            if (version != PMAPVERS) return reply(fd, xid, PROG_MISMATCH, {}, PMAPVERS);
            if (procedure == NULLPROC) return reply(fd, xid, SUCCESS);
            if (procedure == PMAPPROC_GETPORT) return getPort(fd, xid, &x);
            return reply(fd, xid, PROC_UNAVAIL);
        }
        if (program == DEVICE_CORE) {
            if (version != DEVICE_CORE_VERSION) return reply(fd, xid, PROG_MISMATCH, {}, DEVICE_CORE_VERSION);
            switch (procedure) {
                case NULLPROC: return reply(fd, xid, SUCCESS);
                case CREATE_LINK: return createLink(fd, xid, &x);
                case DEVICE_WRITE: return deviceWrite(fd, xid, &x);
                case DEVICE_READ: return deviceRead(fd, xid, &x);
                case DESTROY_LINK: return destroyLink(fd, xid, &x);
                default: return reply(fd, xid, PROC_UNAVAIL);
            }
        }
        reply(fd, xid, PROG_UNAVAIL);
    }

    // The result is encoded before this returns, so its value may be a local variable of the
    // caller. A reply that does not encode is dropped.
    void reply(int fd, quint32 xid, accept_stat status, Result result = {}, rpcvers_t onlyVersion = 0) {
        const QByteArray bytes = replyRecord(xid, status, result, onlyVersion);
        if (bytes.isEmpty()) return;
        // behind what a hostile read keeps sending, never inside one of its records
        if (const auto h = hostile.find(fd); h != hostile.end())
            h->second.pending += bytes;
        else
            sendAll(fd, bytes);
    }

    // A reply message: its record marking, then the message (empty when it does not encode).
    static QByteArray replyRecord(quint32 xid, accept_stat status, Result result = {}, rpcvers_t onlyVersion = 0) {
        rpc_msg message{};
        message.rm_xid = xid;
        message.rm_direction = REPLY;
        message.rm_reply.rp_stat = MSG_ACCEPTED;
        message.acpted_rply.ar_verf = _null_auth;
        message.acpted_rply.ar_stat = status;
        if (status == SUCCESS) {
            message.acpted_rply.ar_results.where = static_cast<caddr_t>(result.value);
            message.acpted_rply.ar_results.proc = result.routine;
        } else if (status == PROG_MISMATCH) {
            message.acpted_rply.ar_vers.low = onlyVersion;
            message.acpted_rply.ar_vers.high = onlyVersion;
        }
        // Upper bound for the encoding: 64 bytes cover the fixed header words, then comes the
        // largest verifier and the measured result. Beyond it the encoding would fail, not
        // overrun.
        const u_int room =
            64 + MAX_AUTH_BYTES + (status == SUCCESS ? u_int(xdr_sizeof(result.routine, result.value)) : 0);
        QByteArray bytes(4 + qsizetype(room), '\0');
        XDR x;
        xdrmem_create(&x, bytes.data() + 4, room, XDR_ENCODE);
        if (!xdr_replymsg(&x, &message)) return {};
        const u_int length = xdr_getpos(&x);
        // The header can be filled in only now that the length is known. A success without a
        // result takes six words, 24 bytes, so its header is 0x80000018.
        qToBigEndian<quint32>(LastFragment | length, bytes.data());
        bytes.truncate(4 + qsizetype(length));
        return bytes;
    }

    // Sharing T makes the compiler check that routine and value belong together; the cast to
    // xdrproc_t then drops the type.
    template <typename T>
    void replyWith(int fd, quint32 xid, bool_t (*routine)(XDR*, T*), T* value) {
        reply(fd, xid, SUCCESS, {vxi11::xdrOf(routine), value});
    }

    void getPort(int fd, quint32 xid, XDR* x) {
        pmap query{};
        if (!xdr_pmap(x, &query)) return reply(fd, xid, GARBAGE_ARGS);
        const bool core =
            query.pm_prog == DEVICE_CORE && query.pm_vers == DEVICE_CORE_VERSION && query.pm_prot == IPPROTO_TCP;
        // Port 0 is the portmapper's answer for "not registered", so an unknown program gets a
        // successful reply and no RPC error.
        u_int port = core ? u_int(corePort) : 0;
        replyWith(fd, xid, xdr_u_int, &port);
    }

    // The link `lid` of this connection; error 4 for none, 11 while another link holds the lock.
    Link* linkFor(int fd, Device_Link lid, Device_ErrorCode* error) {
        const auto it = links.find(lid);
        if (it == links.end() || it->second.connection != fd) {
            *error = vxi11::error::InvalidLink;
            return nullptr;
        }
        if (lockHolder != 0 && lockHolder != lid) {
            *error = vxi11::error::Locked;
            return nullptr;
        }
        *error = vxi11::error::None;
        return &it->second;
    }

    void createLink(int fd, quint32 xid, XDR* x) {
        Arguments<Create_LinkParms> in(x, xdr_Create_LinkParms);
        if (!in.ok) return reply(fd, xid, GARBAGE_ARGS);
        Create_LinkResp out{};
        // A null name is taken as an empty one.
        const QByteArray device(in.value.device ? in.value.device : "");
        if (device.compare(options.device, Qt::CaseInsensitive) != 0) {
            // A wanted lock that is taken is refused at once, without waiting. A link that asks
            // for no lock is still created meanwhile, but its reads and writes get the lock error
            // until the holder lets go.
            out.error = vxi11::error::NotAccessible;
        } else if (in.value.lockDevice && lockHolder != 0) {
            out.error = vxi11::error::Locked;
        } else {
            // Ids count up and are not handed out again after a link ends, so an old id does not
            // reach a newer link.
            out.lid = ++lastLink;
            out.maxRecvSize = options.maxRecvSize;
            links[out.lid].connection = fd;
            if (in.value.lockDevice) lockHolder = out.lid;
        }
        log("create_link " + device +
            (out.error ? ": " + vxi11::errorText(out.error).toLatin1() : ": link " + QByteArray::number(out.lid)));
        replyWith(fd, xid, xdr_Create_LinkResp, &out);
    }

    void deviceWrite(int fd, quint32 xid, XDR* x) {
        Arguments<Device_WriteParms> in(x, xdr_Device_WriteParms);
        if (!in.ok) return reply(fd, xid, GARBAGE_ARGS);
        Device_WriteResp out{};
        Link* link = linkFor(fd, in.value.lid, &out.error);
        if (link) {
            // Takes at most maxRecvSize bytes and tells the client how many. With 1024 allowed, a
            // write of 1500 with END is answered with 1024 and the message stays open; the other
            // 476 with END then complete it.
            const u_int taken = std::min(in.value.data.data_len, options.maxRecvSize);
            if (link->message.isEmpty()) link->output.clear();  // a new message: a reply nobody read is gone
            link->message.append(in.value.data.data_val, qsizetype(taken));
            out.size = taken;
            if ((in.value.flags & DEVICE_FLAG_END) && taken == in.value.data.data_len) {
                QByteArray message = std::exchange(link->message, {});
                // Takes off a single newline; a carriage return before it stays.
                if (message.endsWith('\n')) message.chop(1);
                const Answer answer = handler(message);
                // Closing has erased the link, so `link` dangles from here, and the write gets no
                // reply.
                if (answer.dropConnection) return closeConnection(fd);
                link->output = answer.reply;
            }
        }
        replyWith(fd, xid, xdr_Device_WriteResp, &out);
    }

    void deviceRead(int fd, quint32 xid, XDR* x) {
        Arguments<Device_ReadParms> in(x, xdr_Device_ReadParms);
        if (!in.ok) return reply(fd, xid, GARBAGE_ARGS);
        Device_ReadResp out{};
        Link* link = linkFor(fd, in.value.lid, &out.error);
        // The count goes up only for a valid link with a fault set. With readFaultAfter 2, two
        // reads go the normal way and the third and later ones are answered by the fault.
        if (link && options.readFault != ReadFault::None && readsAnswered++ >= options.readFaultAfter)
            return answerHostile(fd, xid);
        // No reply is sent now; answerReadsDue sends the time-out when it is due, and other calls
        // are served in the meantime.
        if (link && link->output.isEmpty()) {
            // nothing to read: the reply comes no more, so the read ends with its time-out
            waiting.push_back({fd, xid, Clock::now() + std::chrono::milliseconds(in.value.io_timeout)});
            return;
        }
        QByteArray data;
        if (link) {
            qsizetype count = std::min<qsizetype>(link->output.size(), qsizetype(in.value.requestSize));
            bool atTermChar = false;
            if (in.value.flags & DEVICE_FLAG_TERMCHRSET) {
                // With "1.5\n2.5\n" held, a newline as termChar and 100 bytes asked for, it is
                // found at 3, so 4 bytes go out with reason CHR alone. The next read returns
                // "2.5\n" with CHR and END, as nothing is left.
                const qsizetype at = link->output.indexOf(in.value.termChar);
                if (at >= 0 && at < count) {
                    count = at + 1;
                    atTermChar = true;
                }
            }
            data = link->output.left(count);
            link->output.remove(0, count);
            out.reason = (link->output.isEmpty() ? DEVICE_REASON_END : 0) |
                         (count == qsizetype(in.value.requestSize) ? DEVICE_REASON_REQCNT : 0) |
                         (atTermChar ? DEVICE_REASON_CHR : 0);
        }
        out.data.data_len = u_int(data.size());
        // Points into `data`, which must live until replyWith has encoded it.
        out.data.data_val = data.data();
        replyWith(fd, xid, xdr_Device_ReadResp, &out);
    }

    void destroyLink(int fd, quint32 xid, XDR* x) {
        Device_Link lid = 0;
        if (!xdr_Device_Link(x, &lid)) return reply(fd, xid, GARBAGE_ARGS);
        Device_Error out{};
        const auto it = links.find(lid);
        if (it == links.end() || it->second.connection != fd) {
            out.error = vxi11::error::InvalidLink;
        } else {
            // The lock goes with its link, or no other link could work again.
            if (lockHolder == lid) lockHolder = 0;
            links.erase(it);
            log("destroy_link " + QByteArray::number(lid));
        }
        replyWith(fd, xid, xdr_Device_Error, &out);
    }

    // ---- the hostile instrument

    // A device_read reply's message up to its data: the RPC header (accepted), error 0, reason END and
    // the data's length as claimed.
    static QByteArray readReplyStart(quint32 xid, quint32 claimed) {
        // Without its 4-byte record header the message is 24 bytes; the three words added make 36.
        // Callers put their own record header in front.
        QByteArray header = replyRecord(xid, SUCCESS).mid(4);  // an accepted reply of no results
        return header + bigEndian(0) + bigEndian(DEVICE_REASON_END) + bigEndian(claimed);
    }
    // A whole device_read reply record holding `data` (its length told truly).
    static QByteArray readReplyRecord(quint32 xid, const QByteArray& data) {
        QByteArray message = readReplyStart(xid, quint32(data.size())) + data;
        // XDR fills data up to a multiple of four: 2 bytes get two zeros, 4 bytes get none thanks
        // to the outer modulo.
        message.append((4 - data.size() % 4) % 4, '\0');
        return bigEndian(LastFragment | quint32(message.size())) + message;
    }

    // Queues the first bytes of the faulty reply; feedHostile and flushHostile send from later
    // serve() calls. The entry stays until the connection closes, so later replies on it queue
    // behind.
    void answerHostile(int fd, quint32 xid) {
        Hostile& h = hostile[fd];
        h.fault = options.readFault;
        h.xid = xid;
        // Due at once, so the next feedHostile makes the first piece.
        h.next = Clock::now();
        switch (h.fault) {
            case ReadFault::None: break;
            case ReadFault::HugeClaim: {
                // The record header tells the true 40 bytes; just the data length inside is false.
                // The explicit 4 keeps the two zero bytes.
                QByteArray message = readReplyStart(xid, ClaimedBytes) + QByteArray("1\n\0\0", 4);
                h.pending += bigEndian(LastFragment | quint32(message.size())) + message;
                log("device_read: a reply claiming 4 GiB");
                break;
            }
            case ReadFault::HugeReply: {
                const QByteArray start = readReplyStart(xid, quint32(HugeReplyBytes));
                h.pending += bigEndian(LastFragment | quint32(start.size() + HugeReplyBytes)) + start;
                h.floodLeft = HugeReplyBytes;
                log("device_read: a reply of 256 MiB");
                break;
            }
            case ReadFault::Drip: {
                // The 36 bytes are the reply's start, so with the claimed data the record would
                // come to exactly 60000.
                const QByteArray start = readReplyStart(xid, DripRecordBytes - 36);
                h.dripSource = bigEndian(LastFragment | DripRecordBytes) + start;
                h.dripped = 0;
                log("device_read: a reply dripping in");
                break;
            }
            // Nothing to queue yet: feedHostile makes the stray replies.
            case ReadFault::WrongXid: log("device_read: replies to other calls"); break;
            case ReadFault::EndlessRecord:
                // This header lacks the last-fragment bit, so the client has to wait for more
                // although the 36 bytes look like the start of a normal reply.
                h.pending += bigEndian(quint32(readReplyStart(xid, 2).size())) + readReplyStart(xid, 2);
                log("device_read: a record that never ends");
                break;
        }
    }

    // What falls due of the hostile reads: a drip, a stray reply, another fragment.
    void feedHostile() {
        const auto now = Clock::now();
        for (auto& [fd, h] : hostile) {
            // One piece per round. The next time counts from now, so a late call does not catch up
            // on missed pieces.
            if (h.next > now) continue;
            switch (h.fault) {
                case ReadFault::Drip:
                    // The first 40 bytes are the record header and the reply's start; after them
                    // comes filler.
                    h.pending += h.dripped < quint64(h.dripSource.size()) ? h.dripSource[qsizetype(h.dripped)] : 'x';
                    ++h.dripped;
                    h.next = now + std::chrono::milliseconds(DripEveryMs);
                    break;
                case ReadFault::WrongXid:
                    // XOR with a constant other than zero gives an id that differs from the
                    // awaited one whatever that is: 1 becomes 0x5a5a0000.
                    h.pending += readReplyRecord(h.xid ^ 0x5a5a0001u, "1\n");
                    h.next = now + std::chrono::milliseconds(StrayEveryMs);
                    break;
                case ReadFault::EndlessRecord:
                    h.pending += bigEndian(16) + QByteArray(16, 'x');
                    h.next = now + std::chrono::milliseconds(StrayEveryMs);
                    break;
                case ReadFault::None:
                case ReadFault::HugeClaim:
                // Nothing more is timed for these; flushHostile alone sends their bytes, and
                // msToNextDue passes over the maximum.
                case ReadFault::HugeReply: h.next = Clock::time_point::max(); break;
            }
        }
    }

    // Sends what the socket takes of each hostile connection's bytes without waiting; a client that
    // has gone ends its connection.
    void flushHostile() {
        // Collected first, because closeConnection erases from the map that the loop walks.
        std::vector<int> gone;
        for (auto& [fd, h] : hostile) {
            for (;;) {
                // New filler is made only when all queued bytes are out, so at most 64 KiB of it
                // waits in memory.
                if (h.pending.isEmpty() && h.floodLeft > 0) {
                    const qsizetype piece = qsizetype(std::min<quint64>(h.floodLeft, FloodPieceBytes));
                    h.pending = QByteArray(piece, 'x');
                    h.floodLeft -= quint64(piece);
                }
                if (h.pending.isEmpty()) break;
                const ssize_t n =
                    ::send(fd, h.pending.constData(), size_t(h.pending.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
                if (n > 0) {
                    h.pending.remove(0, n);
                    continue;
                }
                // The socket is full: the rest stays queued until poll reports room.
                if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) break;
                gone.push_back(fd);
                break;
            }
        }
        for (int fd : gone) closeConnection(fd);
    }

    // Tells serve() when to ask for POLLOUT. Asked for without need, it would make poll return at
    // once for an idle socket that has room.
    bool hasOutput(int fd) const {
        const auto h = hostile.find(fd);
        return h != hostile.end() && (!h->second.pending.isEmpty() || h->second.floodLeft > 0);
    }

    void answerReadsDue() {
        const auto now = Clock::now();
        for (auto it = waiting.begin(); it != waiting.end();) {
            if (it->due > now) {
                ++it;
                continue;
            }
            // Copied, since erasing ends the entry before the reply is sent.
            const WaitingRead w = *it;
            it = waiting.erase(it);
            Device_ReadResp out{};
            out.error = vxi11::error::IoTimeout;
            replyWith(w.connection, w.xid, xdr_Device_ReadResp, &out);
        }
    }

    // Shortens the wait to the nearest due time. waitMs must not be negative, as std::clamp needs
    // its lower bound, 0, not above the upper.
    int msToNextDue(int waitMs) const {
        const auto now = Clock::now();
        const auto until = [&](Clock::time_point due) {
            if (due == Clock::time_point::max()) return;
            // The cast cuts fractions off, so one is added: 1.7 ms left gives 2, and poll does not
            // wake just before the time. Overdue gives 0 or less and is clamped to 0.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(due - now).count() + 1;
            waitMs = int(std::clamp<qint64>(left, 0, waitMs));
        };
        for (const WaitingRead& w : waiting) until(w.due);
        for (const auto& [fd, h] : hostile) until(h.next);
        return waitMs;
    }
};

Server::Server(ServerOptions options, Handler handler)
    : d(std::make_unique<Impl>(std::move(options), std::move(handler))) {}

// Defined here, where Impl is complete, as the unique_ptr needs to delete it.
Server::~Server() = default;

// To be called before serve(). Both listeners are non-blocking, as acceptOn requires. The core
// channel takes a port the system picks, which clients learn through the portmapper's GETPORT.
bool Server::listen(QString* why) {
    d->portmapperListener = listenOnLoopback(d->options.portmapperPort, &d->portmapperPort, true);
    d->coreListener = d->portmapperListener < 0 ? -1 : listenOnLoopback(0, &d->corePort, true);
    if (d->coreListener >= 0) return true;
    *why = QStringLiteral("cannot listen on port %1: %2")
               .arg(d->options.portmapperPort)
               .arg(QString::fromLocal8Bit(std::strerror(errno)));
    return false;
}

int Server::portmapperPort() const { return d->portmapperPort; }

int Server::corePort() const { return d->corePort; }

int Server::linkCount() const { return int(d->links.size()); }

void Server::serve(int waitMs) {
    // Built anew for each call, as connections come and go; one accepted below is first polled in
    // the next call.
    std::vector<pollfd> fds{{d->portmapperListener, POLLIN, 0}, {d->coreListener, POLLIN, 0}};
    for (const auto& [fd, connection] : d->connections)
        fds.push_back({fd, short(POLLIN | (d->hasOutput(fd) ? POLLOUT : 0)), 0});
    const int ready = ::poll(fds.data(), nfds_t(fds.size()), d->msToNextDue(waitMs));
    // Done before looking at `ready`, because a poll that timed out is often just the moment when
    // something is due.
    d->answerReadsDue();
    d->feedHostile();
    d->flushHostile();
    if (ready <= 0) return;
    for (const pollfd& p : fds) {
        // Room to write needs nothing here, as flushHostile has run. Hang-ups and errors go on to
        // readFrom, where recv reports the end and the connection is closed.
        if (!(p.revents & (POLLIN | POLLHUP | POLLERR))) continue;
        // A descriptor polled above may have been closed since, hence the check below. If a new
        // client already got its number, readFrom finds no data yet or reads that client's own.
        if (p.fd == d->portmapperListener || p.fd == d->coreListener)
            d->acceptOn(p.fd);
        else if (d->connections.count(p.fd))
            d->readFrom(p.fd);
    }
}

// Reachable from this machine only. Returns a descriptor that the caller must close, or -1 with
// `chosen` left as it was.
int listenOnLoopback(int port, int* chosen, bool nonBlocking) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | (nonBlocking ? SOCK_NONBLOCK : 0), 0);
    if (fd < 0) return -1;
    // Lets a restarted server bind its port again while old connections on it are still timing
    // out.
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(quint16(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    // Asks for the bound port, as with port 0 the system has picked one.
    socklen_t length = sizeof address;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    *chosen = ntohs(address.sin_port);
    return fd;
}

}  // namespace tarvo::vxi11sim
