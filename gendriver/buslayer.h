#pragma once
// The bus layer: hides whether the generator hangs on a serial port or on USB. Opens and
// closes the chosen bus per the model's port policy, writes command text, reads what came
// back and keeps the last bus error code.
#include "gendriver/commandline.h"
#include "gendriver/model.h"
#include "gendriver/serialdevice.h"
#include "gendriver/usbbackend.h"

#include <QByteArray>
#include <QString>

#include <functional>

namespace tarvo::gendriver {

// Status codes of the driver.
namespace status {
constexpr int Ok = 1;
constexpr int NoAcknowledge = 300;
constexpr int WrongIdentity = 301;
constexpr int UsbOpenFailed = 302;
constexpr int SerialOpenFailed = 303;
constexpr int NoUsbDevice = 304;
}  // namespace status

// Modes of openBus.
namespace busmode {
constexpr int Close = 0;
constexpr int Open = -1;
constexpr int OpenEvenWhenHeld = 2;
}  // namespace busmode

class BusLayer {
public:
    struct Hooks {
        std::function<bool()> keepOpen;                    // the keep-open switch is set
        std::function<void(const QString&)> showProgress;  // progress line of the window
        std::function<void(const QString&)> showMessage;   // a plain message box
        std::function<PortLookup(int)> serialPath;         // device of COM port n
    };

    BusLayer(const GenModel& model, BusKind bus, int comPort, SerialDevice* serial, UsbBackend* usb, Hooks hooks);

    bool openBus(bool report, int mode);
    bool closeBus();
    int bytesWaiting();
    QByteArray readBytes(int count);
    bool writeText(const QByteArray& text);
    // Discards pending input; false when the USB purge failed.
    bool purge();
    // Serial: returns once the transmit queue is empty. USB: at once.
    void drainOutput();
    // Serial line break; nothing on USB.
    void setBreak(bool on);
    // Blocks until input is waiting or the time is up.
    bool waitForInput(int timeoutMs);

    int lastBusError() const { return lastBusError_; }
    // Why the serial port could not be opened last time (a wrong port map line, a port in use
    // by another driver); empty when it opened or the reason is unknown.
    const QString& fault() const { return fault_; }
    bool serialIsOpen() const { return serial_ && serial_->isOpen(); }
    bool usbIsOpen() const { return usbIsOpen_; }
    BusKind bus() const { return bus_; }

private:
    bool openSerialBus(int mode);
    bool openUsbBus(bool report);
    void serialPort(int mode);
    QString findUsbDevice(bool report);
    bool configureUsb();

    const GenModel& model_;
    BusKind bus_;
    int comPort_;
    SerialDevice* serial_;
    UsbBackend* usb_;
    Hooks hooks_;
    int lastBusError_ = 0;
    bool usbIsOpen_ = false;
    QString fault_;
};

}  // namespace tarvo::gendriver
