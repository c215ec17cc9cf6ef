#pragma once
// The ways to an SCPI instrument: raw SCPI over TCP (one connection per driver), the kernel's USBTMC
// character device (/dev/usbtmc*), a serial port of the port map (the lock the serial layer takes), and
// VXI-11 (ONC RPC, one locked link per driver). Messages end with a line feed both ways; a carriage
// return before it is dropped. Every reply is bounded before it is stored: in length (MaxReplyBytes,
// replylimit.h) and in time (its time-out, and the end of the driver's owner: deadline.h).

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/serial/serialdevice.h"
#include "scpidrivers/link/deadline.h"
#include "scpidrivers/link/replylimit.h"

namespace tarvo::scpi {

struct ModelFile;

enum class ReadStatus {
    Line,
    Timeout,  // no reply within the time-out
    Dropped,  // the connection dropped
    Refused,  // the reply broke the bounds (too long); the connection is closed, the rest of it unread
};

struct ReadResult {
    ReadStatus status = ReadStatus::Timeout;
    QByteArray line;  // without its line end
    QString why;      // Timeout: what came in place of the reply, if anything; Refused: what was wrong
};

class Transport {
public:
    virtual ~Transport() = default;
    // What the transport reaches ("192.168.0.20:5025", "/dev/usbtmc0", "COM3 (/dev/ttyUSB0)").
    virtual QString where() const = 0;
    // False with *why (which names where()) when the instrument cannot be reached.
    virtual bool open(QString* why) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends one message and its line feed. False when the connection has dropped.
    virtual bool writeLine(const QByteArray& message) = 0;
    // Why the connection was last found dropped, where the transport knows more than that it dropped
    // (an error code of the instrument's link); empty otherwise.
    virtual QString dropReason() const { return {}; }
    // Whether several messages may go in one write, one a line (a stream: TCP, a serial line). A USBTMC
    // device takes one message per write.
    virtual bool takesSeveralLines() const { return true; }
    // One reply line, waiting up to timeoutMs. A line longer than MaxReplyBytes is refused and the
    // connection closed (the rest of it is still coming); the next command connects again.
    ReadResult readLine(int timeoutMs);
    // Drops what came unasked (a late reply of an earlier query), MaxReplyBytes at most.
    void discardInput();
    // Every wait from now on also ends with the program that started the driver (null: none watched).
    void watchOwner(OwnerEnd* owner) { owner_ = owner; }
    // Waits `ms` (the settle time after a setting), less once the driver's owner has ended.
    void pause(int ms) const { deadline(ms).sleep(); }

protected:
    enum class Chunk {
        Data,      // bytes came
        Nothing,   // nothing yet: the read goes on while time is left
        TimedOut,  // the read is over without a reply (tell() why)
        Dropped,   // the connection dropped (dropReason() may say why)
        Refused,   // the reply is refused (tell() why); the transport has closed the connection
    };
    // Appends what arrives before `until` to `into` (bytes of a reply line: never more than the bound
    // and one read of the transport).
    virtual Chunk readChunk(const Deadline& until, QByteArray& into) = 0;
    // Says why the chunk just read timed out or was refused.
    void tell(const QString& why) { told_ = why; }
    // A deadline `ms` from now that the owner's end cuts short.
    Deadline deadline(int ms) const { return Deadline(ms, owner_); }
    void clearBuffer() { buffer_.clear(); }

private:
    ReadResult timedOut(const QString& why) const;

    QByteArray buffer_;
    QString told_;
    OwnerEnd* owner_ = nullptr;
};

// The transport a model file names. `comPort` is the start line's COM port (serial, when the model
// names none); `portsFile` the program folder's Var/ComPorts.ini.
std::unique_ptr<Transport> makeTransport(const ModelFile& model, int comPort, const QString& portsFile);

// TCP: `host`, `port`; the connection is made within the time-out.
std::unique_ptr<Transport> makeTcpTransport(const QString& host, int port, int connectTimeoutMs);
// A USBTMC device (or a pseudo-terminal standing in for one).
std::unique_ptr<Transport> makeUsbtmcTransport(const QString& device);
// A serial port; `device` empty with `fault` set when the port map names no usable device.
std::unique_ptr<Transport> makeSerialTransport(int comPort, const serial::PortLookup& port, int baud);
// VXI-11: the core channel's port from the portmapper at `host`:`portmapperPort`, a link to `device`
// ("inst0") that holds the device's lock; io_timeout and lock_timeout are `timeoutMs` (vxi11transport.cpp).
std::unique_ptr<Transport> makeVxi11Transport(const QString& host, const QString& device, int portmapperPort,
                                              int timeoutMs);

// A TCP connection to `host`:`port` made before `until`, non-blocking, with TCP_NODELAY: its
// descriptor, or -1 with *why (which names the host and port).
int connectTcp(const QString& host, int port, const Deadline& until, QString* why);
// Writes all of `bytes` to the socket (or, `socket` false, the file) `fd` before `until`. False when
// it took too long or the connection dropped. A socket's peer that has gone raises no signal.
bool writeAll(int fd, const QByteArray& bytes, bool socket, const Deadline& until);

}  // namespace tarvo::scpi
