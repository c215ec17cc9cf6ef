/*
 * Moves bytes between the driver and the generator over a serial device or a USB converter,
 * whichever bus_ was given at construction. A caller opens the bus, then writes, waits and reads;
 * while USB is not open, those calls return false, zero or empty data without touching the
 * backend. Serial openness is asked of the device each time, whereas USB openness is remembered in
 * usbIsOpen_. A failed serial open, or a failed USB open with report set, leaves its code in
 * lastBusError_, and fault_ can add the reason on serial.
 */
#include "gendriver/buslayer.h"

namespace tarvo::gendriver {

namespace {
constexpr int UsbListings = 4;
constexpr int UsbInTransfer = 320;
constexpr int UsbOutTransfer = 4096;
constexpr int Baud = 115200;
const QString GenericConverter = QStringLiteral("USB <-> Serial");
}  // namespace

BusLayer::BusLayer(const GenModel& model, BusKind bus, int comPort, SerialDevice* serial, UsbBackend* usb, Hooks hooks)
    : model_(model), bus_(bus), comPort_(comPort), serial_(serial), usb_(usb), hooks_(std::move(hooks)) {}

bool BusLayer::openBus(bool report, int mode) {
    if (bus_ == BusKind::Usb) return openUsbBus(report);
    return openSerialBus(mode);
}

// The result reflects the port's state after serialPort, not whether the mode was carried out: a
// close request that closes the port returns false.
bool BusLayer::openSerialBus(int mode) {
    // This comes before the mode is looked at, so under KeepOpen an open port also stays open on
    // busmode::Close.
    if (model_.serialPolicy == SerialPolicy::KeepOpen && serialIsOpen()) {
        lastBusError_ = status::Ok;
        return true;
    }
    serialPort(mode);
    if (serialIsOpen()) {
        lastBusError_ = status::Ok;
        return true;
    }
    lastBusError_ = status::SerialOpenFailed;
    return false;
}

void BusLayer::serialPort(int mode) {
    if (!serial_) return;
    // While the hook holds the port, Open and Close leave it as it is; only OpenEvenWhenHeld gets
    // past this point, and it then acts as Open.
    if (hooks_.keepOpen && hooks_.keepOpen()) {
        if (mode != busmode::OpenEvenWhenHeld) return;
        mode = busmode::Open;
    }
    if (mode != busmode::Close) {
        if (serial_->isOpen()) return;
        if (hooks_.showProgress)
            hooks_.showProgress(QStringLiteral("Connecting to serial port ") + QString::number(comPort_));
        fault_.clear();
        const PortLookup port = comPort_ >= 1 && hooks_.serialPath ? hooks_.serialPath(comPort_) : PortLookup{};
        if (!port.fault.isEmpty())
            fault_ = port.fault;  // a wrong port map never falls back to another port
        else if (!port.device.isEmpty() && !serial_->open(port.device))
            fault_ = serial_->openFailure();
        return;
    }
    if (serial_->isOpen()) serial_->close();
}

bool BusLayer::openUsbBus(bool report) {
    if (usbIsOpen_) return true;
    closeBus();
    const QString description = findUsbDevice(report);
    if (description.isEmpty()) return false;
    if (!usb_ || !usb_->open(description)) {
        if (report) lastBusError_ = status::UsbOpenFailed;
        return false;
    }
    usbIsOpen_ = true;
    usb_->setTransferSizes(UsbInTransfer, UsbOutTransfer);
    configureUsb();
    return true;
}

QString BusLayer::findUsbDevice(bool report) {
    // A listing without a match is repeated, up to four in all, while a missing listing ends the
    // search at once.
    for (int listing = 0; listing < UsbListings && usb_; ++listing) {
        const std::optional<QStringList> found = usb_->listDescriptions();
        if (!found) break;  // the USB library cannot be used: reported as "no device" below
        // The first entry matching either text wins, so a generic converter listed ahead of the
        // model's own device is taken. The search text is returned rather than the full entry, and
        // that is what open receives.
        for (const QString& description : *found) {
            if (description.contains(model_.usbDescription)) return model_.usbDescription;
            if (description.contains(GenericConverter)) return GenericConverter;
        }
    }
    if (report) lastBusError_ = status::NoUsbDevice;
    return {};
}

bool BusLayer::configureUsb() {
    if (!usb_->setBaudRate(Baud)) return false;
    if (!usb_->setLine8N1()) {
        if (hooks_.showMessage) hooks_.showMessage(QStringLiteral("USB line settings refused"));
        return false;
    }
    return true;
}

bool BusLayer::closeBus() {
    if (bus_ == BusKind::Serial) {
        if (serial_ && serial_->isOpen()) serial_->close();
        return false;
    }
    if (!usbIsOpen_) return true;
    // After a failed close the flag stays set, so a later closeBus tries again and openUsbBus
    // still counts the bus as open.
    if (!usb_->close()) return false;
    usbIsOpen_ = false;
    return true;
}

int BusLayer::bytesWaiting() {
    if (bus_ == BusKind::Serial) return serial_ ? serial_->bytesWaiting() : 0;
    if (!usbIsOpen_) return 0;
    const int n = usb_->queueStatus();
    // A negative queue status counts as nothing waiting, which lets callers use the result as a
    // read count.
    return n < 0 ? 0 : n;
}

QByteArray BusLayer::readBytes(int count) {
    if (count <= 0) return {};
    // Serial uses count only to rule out zero and below, then returns everything waiting, which
    // can be more than count.
    if (bus_ == BusKind::Serial) return serial_ ? serial_->readAll() : QByteArray();
    return usbIsOpen_ ? usb_->read(count) : QByteArray();
}

bool BusLayer::writeText(const QByteArray& text) {
    if (bus_ == BusKind::Serial) {
        if (!serial_) return false;
        if (serial_->write(text)) return true;
        // The line is gone (adapter unplugged, peer closed): the next command opens it anew.
        serial_->close();
        return false;
    }
    return usbIsOpen_ && usb_->write(text);
}

bool BusLayer::purge() {
    if (bus_ == BusKind::Serial) {
        if (serial_) serial_->readAll();
        return true;
    }
    return usbIsOpen_ && usb_->purge();
}

void BusLayer::drainOutput() {
    if (bus_ == BusKind::Serial && serial_) serial_->drainOutput();
}

void BusLayer::setBreak(bool on) {
    if (bus_ == BusKind::Serial && serial_) serial_->setBreak(on);
}

bool BusLayer::waitForInput(int timeoutMs) {
    if (bus_ == BusKind::Serial) return serial_ && serial_->waitForInput(timeoutMs);
    return usbIsOpen_ && usb_->waitForInput(timeoutMs);
}

}  // namespace tarvo::gendriver
