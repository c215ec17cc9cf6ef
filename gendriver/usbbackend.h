#pragma once
// Access to the generator's USB-to-serial converter. The bus layer talks to this interface;
// the program uses libftdi1, tests use FakeUsb.
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace tarvo::gendriver {

class UsbBackend {
public:
    virtual ~UsbBackend() = default;
    // Descriptions of the connected converters in listing order; nullopt when the USB
    // library cannot be used at all.
    virtual std::optional<QStringList> listDescriptions() = 0;
    // Opens the converter whose description is exactly this text.
    virtual bool open(const QString& description) = 0;
    virtual bool setTransferSizes(int inSize, int outSize) = 0;
    virtual bool setBaudRate(int baud) = 0;
    virtual bool setLine8N1() = 0;
    // Bytes received and not yet read; negative when the call fails.
    virtual int queueStatus() = 0;
    // At most count bytes: only what was really read.
    virtual QByteArray read(int count) = 0;
    virtual bool write(const QByteArray& bytes) = 0;
    virtual bool purge() = 0;
    virtual bool close() = 0;
    // Blocks until input is waiting or the time is up; true when input is waiting.
    virtual bool waitForInput(int timeoutMs) = 0;
};

// The converter through libftdi1 (the FTDI vendor and product ids that libftdi1 lists by default). Without
// libftdi1 at build time, or when libusb cannot start, the library counts as missing.
std::unique_ptr<UsbBackend> makeFtdiBackend();

// A scripted converter for tests.
class FakeUsb : public UsbBackend {
public:
    bool libraryMissing = false;
    QStringList descriptions;  // what a listing finds
    bool refuseOpen = false;
    bool failPurge = false;  // the converter no longer answers a purge (unplugged)
    bool failBaud = false;
    bool failLine = false;
    QByteArray input;    // bytes the "generator" has sent, waiting to be read
    QByteArray written;  // everything the driver wrote
    // Called after each write: lets a test answer like a generator.
    std::function<void(FakeUsb&, const QByteArray&)> onWrite;

    int listings = 0;
    QStringList openRequests;
    bool isOpen = false;
    int closes = 0;

    std::optional<QStringList> listDescriptions() override;
    bool open(const QString& description) override;
    bool setTransferSizes(int, int) override { return true; }
    bool setBaudRate(int) override { return !failBaud; }
    bool setLine8N1() override { return !failLine; }
    int queueStatus() override { return int(input.size()); }
    QByteArray read(int count) override;
    bool write(const QByteArray& bytes) override;
    bool purge() override {
        if (failPurge) return false;
        input.clear();
        return true;
    }
    bool close() override;
    bool waitForInput(int) override { return !input.isEmpty(); }
};

}  // namespace tarvo::gendriver
