#pragma once
// A raw serial port: the generator's RS232 line, or a pseudo-terminal standing in for it.
#include <QByteArray>
#include <QString>

namespace tarvo::gendriver {

class SerialDevice {
public:
    virtual ~SerialDevice() = default;
    // Opens the device raw at 115200 baud, 8 data bits, no parity, 1 stop bit, RTS off.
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
};

// The serial port on termios.
class TermiosSerial : public SerialDevice {
public:
    TermiosSerial() = default;
    ~TermiosSerial() override;
    TermiosSerial(const TermiosSerial&) = delete;
    TermiosSerial& operator=(const TermiosSerial&) = delete;

    bool open(const QString& path) override;
    void close() override;
    bool isOpen() const override { return fd_ >= 0; }
    int bytesWaiting() override;
    QByteArray readAll() override;
    bool write(const QByteArray& bytes) override;
    void drainOutput() override;
    void setBreak(bool on) override;
    bool waitForInput(int timeoutMs) override;

private:
    int fd_ = -1;
};

// The device that COM port n stands for: the line "COMn=device" of the ports file (lines
// "COM1=/dev/ttyUSB0"; ";" or "#" start a comment; "[section]" lines are ignored; the name
// matches without regard to case), else /dev/ttyS<n-1>. An empty iniPath or a missing file
// gives the default. A relative device path is taken from the folder of the file.
QString serialDevicePath(int comPort, const QString& iniPath);

}  // namespace tarvo::gendriver
