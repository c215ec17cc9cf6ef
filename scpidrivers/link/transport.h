#pragma once
// The ways to an SCPI instrument: raw SCPI over TCP (one connection per driver), the kernel's USBTMC
// character device (/dev/usbtmc*), a serial port of the port map (the lock the serial layer takes), and
// VXI-11 (ONC RPC, one locked link per driver). Messages end with a line feed both ways; a carriage
// return before it is dropped.

#include <QByteArray>
#include <QString>

#include <memory>

#include "platform/serial/serialdevice.h"

namespace tarvo::scpi {

struct ModelFile;

enum class ReadStatus { Line, Timeout, Dropped };

struct ReadResult {
    ReadStatus status = ReadStatus::Timeout;
    QByteArray line;  // without its line end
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
    // One reply line, waiting up to timeoutMs.
    ReadResult readLine(int timeoutMs);
    // Drops what came unasked (a late reply of an earlier query).
    void discardInput();

protected:
    enum class Chunk { Data, Nothing, Dropped };
    // Appends what arrives within timeoutMs to `into`.
    virtual Chunk readChunk(int timeoutMs, QByteArray& into) = 0;
    void clearBuffer() { buffer_.clear(); }

private:
    QByteArray buffer_;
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

// A TCP connection to `host`:`port` made within `timeoutMs`, blocking or not as `blocking` says, with
// TCP_NODELAY: its descriptor, or -1 with *why (which names the host and port).
int connectTcp(const QString& host, int port, int timeoutMs, bool blocking, QString* why);

}  // namespace tarvo::scpi
