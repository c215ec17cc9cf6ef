#pragma once
// A raw serial port: an instrument's RS232 line, or a pseudo-terminal standing in for it. The drivers
// of the generator and of the SCPI instruments share it, and with it the port map and the lock.
#include <QByteArray>
#include <QString>

namespace tarvo::serial {

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Opens the device raw at 115200 baud (TermiosSerial: the rate set), 8 data bits, no parity, 1 stop
    // bit, RTS off.
    virtual bool open(const QString& path) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int bytesWaiting() = 0;
    virtual QByteArray readAll() = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    // Returns once the transmit queue is empty.
    virtual void drainOutput() = 0;
    // Line-break signal; a device that cannot send a break ignores it.
    virtual void setBreak(bool on) = 0;
    // Blocks until input is waiting or the time is up; true when input is waiting.
    virtual bool waitForInput(int timeoutMs) = 0;
    // Why the last open failed, for the window; empty when unknown or after a successful open.
    virtual QString openFailure() const { return {}; }
};

// The serial port on termios. While a driver has the port open it holds an advisory lock on
// the device, so a second driver of ours cannot drive the same line; the lock goes with the
// file (and so with the process), never outliving a killed driver.
class TermiosSerial : public SerialDevice {
public:
    TermiosSerial() = default;
    ~TermiosSerial() override;
    TermiosSerial(const TermiosSerial&) = delete;
    TermiosSerial& operator=(const TermiosSerial&) = delete;

    // 9600, 19200, 38400, 57600 or 115200 (the default); any other rate is 115200. Taken at the next open.
    static bool baudSupported(int baud);
    void setBaudRate(int baud);

    bool open(const QString& path) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int bytesWaiting() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    void drainOutput() override;
    void setBreak(bool on) override;
    bool waitForInput(int timeoutMs) override;
    // Why the last open failed ("in use by another driver", the system's reason); empty after
    // a successful open.
    QString openFailure() const override { return openFailure_; }

private:
    int fd_ = -1;
    int baud_ = 115200;
    QString openFailure_;
};

// The device that COM port n stands for, from the port map `Var/ComPorts.ini`: lines
// "COMn=device" ("COM1=/dev/ttyUSB0"; the name matches without regard to case; a relative device
// path starts at the folder of the file, "\" a separator, and nothing beginning with ":" names a device:
// files::pathFrom), blank lines, comments starting with ";" or "#" and
// "[section]" lines. Without a map (an empty iniPath or no file) or without a line for n, the
// port is /dev/ttyS<n-1>. A map that cannot be read, or that holds any other line, a line for a
// port without a device or a port named twice, names no device at all: commands must never go
// to another serial port than the one the lab meant, so the bus cannot be used and `fault` says
// which line is wrong.
struct PortLookup {
    QString device;  // empty when the port cannot be used
    QString fault;   // why not ("Var/ComPorts.ini line 3: ..."); empty when device is set
};
PortLookup lookUpComPort(int comPort, const QString& iniPath);

}  // namespace tarvo::serial
